// Writes the search benchmark's corpus as a disc folder: DIR/interface.dat holding the essays and
// "file.ind", or with --loose the same as loose files whose names differ in letter case from the
// index's (as a disc authored on Windows holds them).
// Usage: make_search_corpus [--loose] DIR [MEGABYTES] (default 150).

#include "SearchCorpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool loose = !args.empty() && args[0] == "--loose";
    if (loose)
        args.erase(args.begin());
    const std::string first = args.empty() ? "" : args[0];
    if (args.empty() || args.size() > 2 || first.starts_with('-')) {
        std::cerr << "usage: make_search_corpus [--loose] DIR [MEGABYTES]\n";
        return first == "--help" || first == "-h" ? 0 : 2;
    }
    const size_t megabytes = args.size() == 2 ? std::strtoul(args[1].c_str(), nullptr, 10) : 150;
    const std::filesystem::path folder = first;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const TSearchCorpus corpus = MakeSearchCorpus(megabytes * 1000 * 1000);
    if (loose) {
        if (!WriteLooseCorpus(corpus, folder.string())) {
            std::cerr << "make_search_corpus: " << folder.string() << ": cannot be written\n";
            return 1;
        }
    } else {
        const std::string archive = CorpusArchive(corpus);
        std::ofstream out(folder / "interface.dat", std::ios::binary | std::ios::trunc);
        out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        out.close();
        if (!out) {
            std::cerr << "make_search_corpus: " << (folder / "interface.dat").string()
                      << ": cannot be written\n";
            return 1;
        }
    }
    std::cout << corpus.Essays.size() << " essays, " << corpus.Bytes << " bytes\n";
    return 0;
}
