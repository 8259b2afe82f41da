// A movie's header as the movie player reads it before showing it (signature, zlib body, frame
// rectangle, attributes, background), and the host movie made from it: whatever the bytes, a
// refusal comes with a reason, and an accepted header gives a host the template's tags follow.
#include "FuzzSupport.h"
#include "players/SwfHeader.h"

#include <string>

namespace {

// An uncompressed one-frame template with the tags the host maker expects.
std::string HostTemplate() {
    std::string body;
    body += std::string("\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00", 9); // RECT 0..550 x 0..400
    body += std::string("\x00\x0c\x01\x00", 4);                     // 12 fps, 1 frame
    body += std::string("\x44\x11\x00\x00\x00\x00", 6);             // FileAttributes
    body += std::string("\x43\x02\xff\xff\xff", 5);                 // SetBackgroundColor
    body += std::string("\x01\x03\x07\x00", 4);                     // DoAction: stop, end
    body += std::string("\x40\x00\x00\x00", 4);                     // ShowFrame, End
    std::string file = "FWS";
    file += '\x08';
    const auto length = static_cast<uint32_t>(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file += static_cast<char>((length >> (8 * i)) & 0xff);
    return file + body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string hostTemplate = HostTemplate();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TSwfHeader header;
    std::string error;
    if (!ReadSwfHeader(bytes, header, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    if (!header.Complete)
        return 0;
    std::string host;
    std::string hostError;
    if (MakeHostMovie(hostTemplate, header, host, hostError)) {
        TSwfHeader made;
        std::string madeError;
        FUZZ_CHECK(ReadSwfHeader(host, made, madeError));
        FUZZ_CHECK(made.FrameRate == header.FrameRate);
    } else {
        FUZZ_CHECK(!hostError.empty());
    }
    return 0;
}
