/*
 * Carries out the shared test helpers. Text goes between UTF-8 and Windows-1251, with disc line
 * ends added where needed. Temporary folders get names unique to the process and object, and are
 * removed without throwing. Fixture and build folders come from environment variables, falling
 * back to compiled-in paths. Pages and pictures in printed PDF bytes are counted by searching for
 * dictionary entries.
 */
#include "common/TestSupport.h"

#include "platform/HostPath.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

// A CR goes before each LF before the text is converted, so "a\nb" becomes "a\r\nb".
std::string DiscText(const std::string& utf8) {
    std::string text;
    for (char c : utf8) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return W(text);
}

std::vector<std::string> Utf8Texts(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::string& text : texts)
        out.push_back(cp1251::ToUtf8(text));
    return out;
}

TTempDir::TTempDir() {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The process id keeps parallel test programs apart, the counter keeps objects within one
    // process apart, and the random number guards against a folder left over from an earlier
    // process with the same id.
    Root = fs::temp_directory_path() / ("chitalka-test-" + std::to_string(getpid()) + "-" +
                                        std::to_string(counter++) + "-" + std::to_string(random()));
    fs::create_directories(Root);
}

TTempDir::~TTempDir() {
    // The error_code form means a failed removal is ignored rather than thrown from the
    // destructor.
    std::error_code ec;
    fs::remove_all(Root, ec);
}

std::string TTempDir::Folder() const {
    return FromHostPath(Root.string()) + "/";
}

fs::path TTempDir::Write(const std::string& relative, const std::string& bytes) const {
    const fs::path path = Root / relative;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TProgramFolderGuard::TProgramFolderGuard(const std::string& folder) {
    SetProgramFolderOverride(folder);
}

TProgramFolderGuard::~TProgramFolderGuard() {
    SetProgramFolderOverride("");
}

std::string ReadFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FixturePath(const std::string& relative) {
    const char* root = std::getenv("CHITALKA_FIXTURES");
    return std::string(root ? root : CHITALKA_FIXTURES_DIR) + "/" + relative;
}

namespace {

int CountOf(const std::string& bytes, const std::string& what) {
    int count = 0;
    // The search resumes one byte after each hit, so overlapping hits count: "aa" is found twice
    // in "aaa".
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++count;
    return count;
}

} // namespace

int PdfPageCount(const std::string& bytes) {
    // "/Type /Pages" also contains "/Type /Page", so each page-tree node is counted by both
    // searches. With three pages and one tree node the result is 4 - 1 = 3.
    return CountOf(bytes, "/Type /Page") - CountOf(bytes, "/Type /Pages");
}

int PdfPictureCount(const std::string& bytes) {
    return CountOf(bytes, "/Subtype /Image");
}

std::string PagedHtml(int pages) {
    std::string html = "<html><head><title>" + W("Очерк") + "</title></head><body>";
    for (int n = 1; n <= pages; ++n)
        html += std::string("<p") + (n < pages ? " style=\"page-break-after: always\"" : "") + ">" +
                W("Страница ") + std::to_string(n) + "</p>";
    return html + "</body></html>";
}

std::string BinaryDir() {
    const char* dir = std::getenv("CHITALKA_BINARY_DIR");
    return dir ? dir : CHITALKA_BUILD_DIR;
}
