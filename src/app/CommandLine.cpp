#include "app/CommandLine.h"

#include <charconv>

namespace {

// A whole number and nothing else.
bool ReadInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    TCommandLine line;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                line.Error = a + " needs a value";
                return;
            }
            target = args[++i];
        };
        if (a == "-h" || a == "--help" || a == "--help-all")
            line.Help = true;
        else if (a == "-v" || a == "--version")
            line.Version = true;
        else if (a == "--disc")
            value(line.Disc);
        else if (a == "--struct")
            value(line.Struct);
        else if (a == "--shot")
            value(line.Shot);
        else if (a == "--dump")
            line.Dump = true;
        else if (a == "--html")
            value(line.Html);
        else if (a == "--print")
            value(line.Print);
        else if (a == "--pdf")
            value(line.Pdf);
        else if (a == "--preview")
            value(line.Preview);
        else if (a == "--odd")
            line.Parity = 1;
        else if (a == "--even")
            line.Parity = 0;
        else if (a == "--numbers")
            line.Numbers = true;
        else if (a == "--landscape")
            line.Landscape = true;
        else if (a == "--pages") {
            std::string range;
            value(range);
            const size_t dash = range.find('-');
            if (line.Error.empty() &&
                (dash == std::string::npos || !ReadInt(range.substr(0, dash), line.FirstPage) ||
                 !ReadInt(range.substr(dash + 1), line.LastPage) || line.FirstPage < 1 ||
                 line.LastPage < line.FirstPage))
                line.Error = "--pages needs FIRST-LAST, such as 2-5";
        } else if (a == "--scale") {
            std::string percent;
            value(percent);
            int number = 0;
            if (line.Error.empty() && (!ReadInt(percent, number) || number < 25 || number > 400))
                line.Error = "--scale needs a percentage from 25 to 400";
            line.Scale = number / 100.0;
        } else if (a.rfind("-platform", 0) == 0 || a.rfind("-style", 0) == 0 ||
                   a.rfind("-display", 0) == 0) {
            ++i; // Qt's own options, with their value, are Qt's business
        } else {
            line.Error = "unknown argument: " + a;
        }
        if (!line.Error.empty())
            break;
    }
    if (line.Error.empty() && !line.Print.empty() && line.Pdf.empty())
        line.Error = "--print needs --pdf OUT.pdf";
    if (line.Error.empty() && line.Print.empty() && !line.Pdf.empty())
        line.Error = "--pdf goes with --print DOC";
    if (line.Error.empty() && !line.Html.empty() && line.Struct.empty())
        line.Error = "--html goes with --struct FILE";
    return line;
}

std::string UsageText() {
    return "Usage: chitalka [--disc DIR] [--struct FILE] [--dump] [--shot FILE.png]\n"
           "       chitalka [--disc DIR] --struct FILE --html NAME\n"
           "       chitalka [--disc DIR] --print DOC --pdf OUT.pdf [--pages FIRST-LAST | --odd |\n"
           "                --even] [--numbers] [--landscape] [--scale PERCENT]\n"
           "       chitalka [--disc DIR] --preview DOC [--dump] [--shot FILE.png]\n"
           "\n"
           "Reads the essay collection on the disc in DIR (default: the program's folder),\n"
           "from its interface.dat archive or from loose files.\n"
           "\n"
           "  --disc DIR       the disc folder to read\n"
           "  --struct FILE    build one structure file in a generic window (author's preview)\n"
           "  --dump           print what was built, one line per object, then exit\n"
           "  --shot FILE.png  save a picture of the window, then exit\n"
           "  --html NAME      print the page that the object NAME (html, html_grid, list_img)\n"
           "                   shows once FILE is built, then exit\n"
           "  --print DOC      lay the document DOC (its name in the archive) out as the print\n"
           "                   preview does and write its pages to the PDF file of --pdf\n"
           "  --pages A-B      only pages A to B; --odd, --even: only the odd or even pages\n"
           "  --numbers        print page numbers at the top right of each page\n"
           "  --landscape      landscape paper instead of portrait\n"
           "  --scale PERCENT  the print scale, 25 to 400 (larger prints larger type)\n"
           "  --preview DOC    open the print preview of DOC (with --dump: list its objects and\n"
           "                   its pages, page, zoom and labels; with --shot: save its picture)\n"
           "  -h, --help       show this help\n"
           "  -v, --version    show the version\n";
}
