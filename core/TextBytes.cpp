/*
 * Works on text as raw bytes: it folds ASCII case, writes and checks UTF-8, and reads a file into
 * memory under a size limit. The text functions keep no state. The file reader opens first and
 * then examines the open descriptor, so what it checks is what it reads.
 */
#include "TextBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quarlo {

std::string foldAscii(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(foldAscii(static_cast<uint8_t>(c)));
    return folded;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal takes the length from a alone and would run
    // past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(static_cast<uint8_t>(x)) == foldAscii(static_cast<uint8_t>(y));
           });
}

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC gives 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C,
        // which is E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07u;
        } else {
            // A continuation byte (80 to BF) cannot start a character, C0 and C1 could only start
            // overlong forms, and F5 and up would pass U+10FFFF.
            return false;
        }
        if (i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // The lead byte alone does not rule these out: E0 80 80 is well formed but decodes to 0,
        // below 0x800. Two-byte forms need no test, as C2 80 is already 0x80.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

namespace {

struct FdCloser {
    int fd;
    // Closes the descriptor on every return after a successful open, the error returns included.
    ~FdCloser() { ::close(fd); }
};

Message miB(std::uintmax_t limit)
{
    return Message(msg::AtMostMiB, {std::to_string(limit >> 20)});
}

} // namespace

Result<std::string> readWholeFile(const std::filesystem::path& path, std::uintmax_t limit)
{
    const auto unreadable = [](Message why) { return Error{ErrorKind::FileAccess, std::move(why)}; };
    // without O_NONBLOCK opening a pipe would wait for a writer
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return unreadable(Message::plain(std::strerror(errno)));
    const FdCloser closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return unreadable(Message::plain(std::strerror(errno)));
    if (S_ISDIR(st.st_mode))
        return unreadable(Message::plain(std::strerror(EISDIR)));
    if (!S_ISREG(st.st_mode))
        return unreadable(Message(msg::NotRegularFile));
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > limit)
        return Error{ErrorKind::FileSize, Message(msg::BytesOverLimit, {std::to_string(size), miB(limit)})};

    // The size is only a hint: the file may shrink or grow while it is read.
    std::string bytes(static_cast<size_t>(size) + 1, '\0');
    size_t got = 0;
    for (;;) {
        // The buffer starts one byte longer than the reported size: for 100 bytes it holds 101, so
        // once all 100 are read there is still room for the read that returns 0, and an unchanged
        // file needs no growth.
        if (got == bytes.size())
            bytes.resize(bytes.size() + 64 * 1024);
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(Message::plain(std::strerror(errno)));
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        // Checked after every read, because a file that grows meanwhile could pass the limit
        // despite the size test above.
        if (got > limit)
            return Error{ErrorKind::FileSize, miB(limit)};
    }
    bytes.resize(got);
    return bytes;
}

} // namespace quarlo
