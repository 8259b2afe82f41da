/*
 * Builds a seeded corpus of synthetic HTML essays in Windows-1251 and hands it out either as an
 * archive or as loose files, each time with the index "file.ind". MakeSearchCorpus calls Essay
 * until the byte total is reached. Essay, Paragraph, Table and Sentence all draw from the one
 * TRandom passed down to them, so the bytes depend on the seed and on the exact order of every
 * draw; adding or moving a draw changes everything after it. All text goes through TWriter, which
 * tracks the output column for wrapping. All words come from the list that Words converts once
 * from UTF-8.
 */
#include "SearchCorpus.h"

#include "archive/ArchiveWriter.h"
#include "platform/Codec1251.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// xorshift32: the same numbers on every platform and library, unlike the standard engines'
// distributions.
class TRandom {
public:
    // A zero seed is replaced because xorshift maps zero to zero, and the generator would then
    // return 0 forever.
    explicit TRandom(uint32_t seed) : State(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
    // Takes the remainder of one draw, so n must be nonzero and fit in 32 bits; for example,
    // Below(6) gives 0 to 5.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % static_cast<uint32_t>(n)); }
    // True when one draw modulo 100 falls under percent, so Chance(8) holds in about 8 of every
    // 100 calls and Chance(0) never holds.
    bool Chance(unsigned percent) { return Next() % 100 < percent; }

private:
    uint32_t State;
};

// Built on the first call and kept for the program's life. The words are stored in Windows-1251,
// so every word written into an essay is already in the page's declared charset.
const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = [] {
        const char* utf8[] = {
            "и",         "в",           "не",         "на",         "что",         "он",
            "с",         "как",         "это",        "по",         "но",          "из",
            "к",         "у",           "за",         "от",         "о",           "же",
            "для",       "всё",         "так",        "его",        "время",       "жизнь",
            "человек",   "мир",         "слово",      "дело",       "история",     "земля",
            "народ",     "город",       "война",      "книга",      "память",      "смысл",
            "искусство", "культура",    "традиция",   "общество",   "государство", "свобода",
            "власть",    "истина",      "философия",  "литература", "поэзия",      "роман",
            "автор",     "читатель",    "эпоха",      "век",        "язык",        "мысль",
            "образ",     "судьба",      "природа",    "душа",       "вера",        "церковь",
            "летопись",  "князь",       "дружина",    "поход",      "степь",       "река",
            "лес",       "поле",        "дорога",     "путь",       "начало",      "конец",
            "большой",   "новый",       "старый",     "русский",    "великий",     "древний",
            "первый",    "последний",   "важный",     "простой",    "сложный",     "глубокий",
            "говорил",   "писал",       "видел",      "понимал",    "знал",        "думал",
            "стоит",     "остаётся",    "становится", "кажется",    "приходит",    "уходит",
            "Москва",    "Киев",        "Новгород",   "Россия",     "Европа",      "Пушкин",
            "Толстой",   "Достоевский", "Чехов",      "Гоголь",     "Лермонтов",   "Ломоносов",
            "однако",    "поэтому",     "впрочем",    "конечно",    "разумеется",  "наконец",
            "ещё",       "уже",         "всегда",     "никогда",    "здесь",       "там",
            "XIX",       "XX",          "1812",       "1917",       "Ёлка",        "ёмкий",
        };
        std::vector<std::string> out;
        for (const char* w : utf8)
            out.push_back(cp1251::FromUtf8(w));
        return out;
    }();
    return words;
}

// Used for the literals that hold Cyrillic text; pure ASCII lines are written as they stand,
// because their bytes are the same in both encodings.
std::string W(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// Text with the source's own line breaks, wrapped near 78 columns like hand-written HTML.
class TWriter {
public:
    explicit TWriter(std::string& out) : Out(out) {}
    // Ignores Column, so it must be called only at the start of a line. This holds because
    // Paragraph ends with EndLine and every other writer uses Line.
    void Line(const std::string& text) {
        Out += text;
        Out += "\r\n";
        Column = 0;
    }
    void Piece(const std::string& text) {
        // Breaks before a piece only when the line is not empty and the piece would pass column
        // 78. At column 70, a 10-byte piece starts a new line, while an 8-byte piece gets a space
        // and ends at column 79. A piece longer than 78 on an empty line is written whole.
        if (Column > 0 && Column + text.size() > 78) {
            Out += "\r\n";
            Column = 0;
        } else if (Column > 0) {
            Out += ' ';
            ++Column;
        }
        Out += text;
        Column += text.size();
    }
    // Never wraps, so a closing mark stays on its word's line even past column 78.
    void Glue(const std::string& text) { // no space before
        Out += text;
        Column += text.size();
    }
    void EndLine() {
        // Breaks only after text, so ending a line that is already empty adds no blank line.
        if (Column > 0)
            Out += "\r\n";
        Column = 0;
    }

private:
    std::string& Out;
    // Bytes on the current output line; in Windows-1251 each letter is one byte, so this is also
    // the character count.
    size_t Column = 0;
};

std::string Capitalized(const std::string& word) {
    std::string w = word;
    // Uppercases only the first byte, which in this single-byte encoding is the whole first
    // letter; an empty word is returned unchanged.
    if (!w.empty())
        w[0] = cp1251::UpperChar(w[0]);
    return w;
}

std::string Sentence(TRandom& r, size_t words) {
    const auto& dict = Words();
    // The first word is always written, so a count of 0 or 1 both give one word.
    std::string s = Capitalized(dict[r.Below(dict.size())]);
    for (size_t i = 1; i < words; ++i) {
        s += ' ';
        s += dict[r.Below(dict.size())];
        // The i + 1 < words test keeps a comma off the last word, so a sentence never ends ",.".
        if (i + 1 < words && r.Chance(8))
            s += ',';
    }
    return s + (r.Chance(10) ? "?" : ".");
}

void Paragraph(TWriter& w, TRandom& r, size_t essays) {
    const auto& dict = Words();
    w.Piece("<p class=\"text\">");
    // Each paragraph has 3 to 8 sentences, and each sentence has 6 to 19 words.
    const size_t sentences = 3 + r.Below(6);
    for (size_t s = 0; s < sentences; ++s) {
        const size_t count = 6 + r.Below(14);
        for (size_t i = 0; i < count; ++i) {
            std::string word = dict[r.Below(dict.size())];
            if (i == 0)
                word = Capitalized(word);
            // A value from 0 to 99 picks the markup: 0–2 bold, 3–5 italic, 6 a link, 7–8
            // guillemets, 9 and 10 two spellings of a dash, 11 an ampersand entity, and the other
            // 88 plain.
            const unsigned kind = static_cast<unsigned>(r.Below(100));
            if (kind < 3) {
                w.Piece("<b>" + word + "</b>");
            } else if (kind < 6) {
                w.Piece("<i>" + word + "</i>");
            } else if (kind < 7) {
                char href[64];
                // The target number is drawn from 1 to essays, which is the count MakeSearchCorpus
                // estimates before writing, not the number of essays it finally makes. %04zu pads
                // the number to four digits.
                std::snprintf(href, sizeof href, "essay%04zu.htm", r.Below(essays) + 1);
                w.Piece("<a href=\"" + std::string(href) + "\" class=\"link\">" + word + "</a>");
            } else if (kind < 9) {
                w.Piece("&laquo;" + word + "&raquo;");
            } else if (kind < 10) {
                w.Piece(word + "&nbsp;&mdash;");
            } else if (kind < 11) {
                w.Piece(word + "&nbsp;&#151;");
            } else if (kind < 12) {
                w.Piece(word + " &amp;");
            } else {
                w.Piece(word);
            }
        }
        // The mark is glued to the last word and "</p>" is glued after it, so every paragraph ends
        // "word.</p>" before EndLine closes the line.
        w.Glue(r.Chance(10) ? "?" : ".");
    }
    w.Glue("</p>");
    w.EndLine();
}

void Table(TWriter& w, TRandom& r) {
    w.Line("<table width=\"90%\" border=1 cellpadding=3 cellspacing=0 align=center>");
    w.Line(W("<tr><th>Год</th><th>Событие</th><th>Примечание</th></tr>"));
    // Makes 3 to 10 rows, with years from 1700 to 1999.
    const size_t rows = 3 + r.Below(8);
    for (size_t i = 0; i < rows; ++i)
        w.Line("<tr><td align=right>" + std::to_string(1700 + r.Below(300)) + "</td><td>" +
               Sentence(r, 4 + r.Below(5)) + "</td><td valign=top>" + Sentence(r, 2) +
               "</td></tr>");
    w.Line("</table>");
}

TCorpusEssay Essay(size_t number, size_t essays, TRandom& r) {
    TCorpusEssay essay;
    char name[64];
    // Uses a backslash separator, as in the index and the archive; LooseName turns it into "/" for
    // disk. Numbers above 9999 simply take more digits.
    std::snprintf(name, sizeof name, "essays\\essay%04zu.htm", number);
    essay.Name = name;
    std::string title = Sentence(r, 3 + r.Below(4));
    // Drops the closing '.' or '?' that Sentence always adds.
    title.pop_back();
    essay.Title = title;
    // The body target is 20000 to 79999 bytes. The loop below stops only once the size reaches it,
    // so an essay overshoots by up to one round's output plus the closing lines.
    const size_t target = 20000 + r.Below(60000);

    std::string& out = essay.Bytes;
    // Leaves room for the usual overshoot past the target, to spare most regrowth.
    out.reserve(target + 4096);
    TWriter w(out);
    w.Line("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
    w.Line("<html>");
    w.Line("<head>");
    w.Line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">");
    w.Line("<title>" + title + "</title>");
    w.Line("<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/essay.css\">");
    w.Line("<script type=\"text/javascript\" language=\"JavaScript\">");
    w.Line("<!--");
    w.Line("function showPic(name) {");
    w.Line("  if (name.length > 0 && window.open) {");
    w.Line("    window.open('pics/' + name, '_blank', 'width=640,height=480,resizable=yes');");
    w.Line("  }");
    w.Line("}");
    w.Line("//-->");
    w.Line("</script>");
    w.Line("</head>");
    w.Line("<body bgcolor=\"#FFFFFF\" leftmargin=0 topmargin=0 marginwidth=0 marginheight=0>");
    w.Line(W("<!-- шапка страницы -->"));
    w.Line("<table width=\"100%\" border=0 cellpadding=4 cellspacing=0>");
    // W converts only the literal; title is already Windows-1251 and must not go through FromUtf8
    // again.
    w.Line(W("<tr><td class=\"head\"><a href=\"../index.htm\">Собрание эссе</a> &raquo; ") + title +
           "</td></tr>");
    w.Line("</table>");
    w.Line("<h1 align=\"center\">" + title + "</h1>");
    w.Line(W("<p class=\"author\" align=\"right\"><i>Автор:</i> ") +
           Capitalized(Words()[r.Below(Words().size())]) + "</p>");
    // A section number advances only when a heading is drawn, so headings are numbered 1, 2, 3
    // with no gaps.
    size_t section = 0;
    // Each round always writes a paragraph. It may also add a heading (20%), a table (4%), a
    // picture (4%), a comment (5%) and a blockquote (3%).
    while (out.size() < target) {
        if (r.Chance(20))
            w.Line("<h2>" + std::to_string(++section) + ". " + Sentence(r, 2 + r.Below(4)) +
                   "</h2>");
        Paragraph(w, r, essays);
        if (r.Chance(4))
            Table(w, r);
        if (r.Chance(4)) {
            char pic[32];
            // Picture names run from pic000 to pic499.
            std::snprintf(pic, sizeof pic, "pic%03zu.jpg", r.Below(500));
            w.Line("<p align=center><a href=\"javascript:showPic('" + std::string(pic) +
                   "')\"><img src=\"pics/" + pic + "\" width=200 height=150 border=0 alt=\"" +
                   Sentence(r, 3) + "\"></a></p>");
        }
        if (r.Chance(5))
            w.Line(W("<!-- примечание редактора: ") + Sentence(r, 5) + " -->");
        if (r.Chance(3))
            w.Line("<blockquote>" + Sentence(r, 10) + "</blockquote>");
    }
    w.Line("<hr size=1 noshade>");
    w.Line(W("<p align=\"right\"><a href=\"../index.htm\">Оглавление</a></p>"));
    w.Line("</body>");
    w.Line("</html>");
    return essay;
}

} // namespace

TSearchCorpus MakeSearchCorpus(size_t targetBytes, uint32_t seed) {
    TSearchCorpus corpus;
    TRandom r(seed);
    // Estimates the essay count at about 50,000 bytes each, used only for link targets. The +1
    // keeps the estimate at least 1, so Below never gets zero; for example, targetBytes 120000
    // gives 3.
    const size_t expected = targetBytes / 50000 + 1;
    // Stops once the total reaches targetBytes, so the last essay may pass it; a target of 0 gives
    // no essays.
    while (corpus.Bytes < targetBytes) {
        corpus.Essays.push_back(Essay(corpus.Essays.size() + 1, expected, r));
        corpus.Bytes += corpus.Essays.back().Bytes.size();
    }
    return corpus;
}

std::string CorpusIndex(const TSearchCorpus& corpus) {
    std::string index;
    for (const auto& e : corpus.Essays)
        index += e.Name + "#;#" + e.Title + "\r\n";
    return index;
}

std::string CorpusArchive(const TSearchCorpus& corpus) {
    std::vector<TArchiveItem> items;
    items.reserve(corpus.Essays.size() + 1);
    // The index goes first, followed by the essays in order.
    items.push_back({"file.ind", CorpusIndex(corpus), 0});
    for (const auto& e : corpus.Essays)
        items.push_back({e.Name, e.Bytes, 0});
    return BuildArchive(items);
}

std::string LooseName(const std::string& name) {
    std::string out = name;
    bool first = true;
    bool extension = false;
    for (char& c : out) {
        // A separator starts a new path component: its first letter is uppercased again and the
        // extension flag is cleared, so a dot in a folder name never reaches the file name.
        if (c == '\\') {
            c = '/';
            first = true;
            extension = false;
            continue;
        }
        // From the first dot on, every byte of the component goes through UpperChar;
        // "essay0001.htm" becomes "Essay0001.HTM".
        if (c == '.')
            extension = true;
        if (first || extension)
            c = cp1251::UpperChar(c);
        first = false;
    }
    return out;
}

bool WriteLooseCorpus(const TSearchCorpus& corpus, const std::string& folder) {
    namespace fs = std::filesystem;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const fs::path path = fs::path(folder) / name;
        std::error_code ec;
        // Errors from create_directories are dropped; a missing folder then shows up as the stream
        // failing to open, which returns false.
        fs::create_directories(path.parent_path(), ec);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream state after the write covers both a failed open and a failed write.
        return static_cast<bool>(out);
    };
    bool ok = write("file.ind", CorpusIndex(corpus));
    for (const auto& e : corpus.Essays)
        ok = write(cp1251::ToUtf8(LooseName(e.Name)), e.Bytes) && ok;
    return ok;
}

// Returned in Windows-1251 like the corpus words, so it compares byte for byte with the essays.
std::string AbsentWord() {
    return W("синхрофазотрон"); // not among the corpus's words, nor a part of any run of them
}
