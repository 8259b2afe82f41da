/*
 * Gives fuzz targets a dialog service that shows nothing and refuses every question, one scratch
 * file per suffix for this process, and a writer that puts a whole input into such a file or
 * aborts. ScratchFile returns references into a static map, which stay valid as later suffixes are
 * added; WriteScratch then rewrites that file for each input.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

// A dialog service that records nothing, so memory stays flat over millions of inputs.
class TSilentDialogs : public TDialogService {
public:
    void ShowMessage(const std::string&, const TFontSpec*) override {}
    void ShowError(const std::string&) override {}
    bool Confirm(const std::string&) override { return false; }
    std::string OpenFileDialog(const std::string&) override { return {}; }
    std::string SaveFileDialog(const std::string&, const std::string&,
                               const std::string&) override {
        return {};
    }
};

} // namespace

void QuietDialogs() {
    static TSilentDialogs dialogs;
    SetDialogs(&dialogs);
}

const std::string& ScratchFile(const char* suffix) {
    static std::map<std::string, std::string> names;
    // A suffix seen for the first time gets an empty entry, which marks its name as not yet made.
    std::string& name = names[suffix];
    if (name.empty()) {
        const char* base = std::getenv("TMPDIR");
        // The process id keeps parallel fuzz processes from sharing a file.
        name = std::string(base && *base ? base : "/tmp") + "/chitalka-fuzz-" +
               std::to_string(getpid()) + suffix;
        // Removed when the process ends, whichever way it ends but a crash.
        static struct TRemover {
            std::map<std::string, std::string>* Names;
            // The remover is built after the map, so it is destroyed first and the map is still
            // whole while it deletes the files.
            ~TRemover() {
                for (const auto& [key, file] : *Names)
                    std::remove(file.c_str());
            }
        } remover{&names};
    }
    return name;
}

void WriteScratch(const std::string& name, std::string_view bytes) {
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        std::perror(name.c_str());
        std::abort();
    }
    size_t done = 0;
    // Loops over partial writes until every byte is out; empty input leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A write of zero or fewer bytes aborts, since continuing would hand the target a
        // truncated input.
        if (n <= 0) {
            std::perror(name.c_str());
            std::abort();
        }
        done += static_cast<size_t>(n);
    }
    close(fd);
}
