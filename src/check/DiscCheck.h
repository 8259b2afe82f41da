#pragma once
// The disc author's checks over a whole disc, as the reader would meet it: every structure file
// (those the disc holds as "struct_*.txt" and those a "form_show" names), the tree files, the
// search index "file.ind" and every essay with its links, pictures and style sheets (and the
// pictures those sheets and the skins name), and whether each text file is in the encoding the
// reader takes it to be in (archive/TextEncoding.h).
//
// The disc is the program folder with its archive opened (or none): names are looked up as the
// reader looks them up, the archive first and the disk after it. Nothing is shown to the user.

#include <cstddef>
#include <string>
#include <vector>

struct TDiscFault {
    // Where the fault stands: "struct_main.txt [tree] link_html", "tree2.txt:12",
    // "essays\a.htm"; Windows-1251.
    std::string Where;
    std::string Text; // what is wrong, Windows-1251
    std::string Line() const { return Where + ": " + Text; }
};

struct TDiscCheck {
    // In a fixed order: structure files, essays' links, tree files, the index, then the essays
    // that no tree reaches; each fault once.
    std::vector<TDiscFault> Faults;
    size_t StructureFiles = 0;
    size_t TreeFiles = 0;
    size_t Essays = 0;
    size_t Links = 0; // links, pictures and style sheets named in essays
};

// The faults' texts are Russian or English; where they stand, the names quoted and the order are
// the same in both.
TDiscCheck CheckDisc(bool russian = false);
// The report's last line, UTF-8: "clean: …" or "N faults in …" with the figures, or the same in
// Russian.
std::string CheckSummary(const TDiscCheck& check, bool russian);
// "1 очерк", "3 очерка", "5 очерков": a count with its noun in the form Russian gives it (UTF-8).
std::string RussianCount(size_t n, const char* one, const char* few, const char* many);
