#pragma once
// The reader's command line: parsed before any window exists, so that --help and --version work
// without a display.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
    std::string Disc;   // --disc DIR or DIR (UTF-8), empty: the program folder
    std::string Struct; // --struct FILE: build one structure file in a generic window
    std::string Shot;   // --shot FILE.png: save a picture of the window and exit
    bool Dump = false;  // --dump: print the built objects and exit
    std::string Html;   // --html NAME: with --struct, print the page the HTML object NAME shows
    std::string Print;  // --print DOC: print the document (archive name, UTF-8) to --pdf
    std::string Pdf;    // --pdf OUT.pdf (UTF-8)
    int FirstPage = 1;  // --pages FIRST-LAST
    int LastPage = 9999;
    int Parity = -1;        // --odd: 1, --even: 0
    bool Numbers = false;   // --numbers
    bool Landscape = false; // --landscape
    double Scale = 1.0;     // --scale PERCENT, as a print scale (100: 1.0)
    std::string Preview;    // --preview DOC: the print preview of the document
    bool Help = false;
    bool Version = false;
    std::string Error; // non-empty: the arguments were not understood
};

// Error texts are Russian or English (platform/Language.h decides which), UTF-8.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, bool russian = false);
// The disc folder to open (UTF-8): the given folder, the folder of a given interface.dat, or,
// when nothing is given and programFolder holds no "interface.dat", installedDemo if that holds
// one. Empty: the program folder. Sets error when the given name is neither.
std::string ChooseDiscFolder(const std::string& given, const std::string& programFolder,
                             const std::string& installedDemo, std::string& error,
                             bool russian = false);

// What keeps the folder (UTF-8) from being read as a disc, one sentence in Russian or English
// (UTF-8); empty when nothing does. wholeDisc: the main window's disc, which needs
// "struct_main.txt" in its "interface.dat" or beside it; otherwise the folder need only exist.
// Makes the folder the program folder, as the reader then reads it.
std::string DiscFolderProblem(const std::string& folder, bool wholeDisc, bool russian);

// The disc folder to read (UTF-8): the folder itself when it holds a disc. Otherwise the problem
// is said once: with ask on, in a message that offers another folder (the dialog service's Confirm,
// then its FolderDialog, again until a chosen folder holds a disc); with ask off, on err as one
// "chitalka: " line. None when no disc was chosen: the reader then ends with status 1.
std::optional<std::string> SettleDiscFolder(const std::string& folder, bool wholeDisc, bool ask,
                                            bool russian, std::ostream& err);

// The texts in Russian or English (platform/Language.h decides which), UTF-8.
std::string UsageText(bool russian);
// The one line that follows an error: where the options are listed.
std::string HintText(bool russian);
