/*
 * Reads a save from a path or a stream into a byte buffer and refuses input that cannot be one.
 * Both readers apply the same size limits and the same test of the first three bytes, and report a
 * refusal as an Error built from a message. The path reader measures and opens the file, tests its
 * head, reads the rest, then compares the open file's identity before and after. That identity
 * goes back to the caller, and the save code can later check it against the file it replaces. The
 * extension helpers choose the game variant from a file name.
 */
#include "SaveFileInput.h"

#include "TextBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace quarlo {

namespace {

std::string systemReason(int error)
{
    std::string reason = std::strerror(error);
    return reason.empty() ? std::string("unknown error") : reason;
}

Error fileError(Message message)
{
    return {ErrorKind::FileAccess, std::move(message)};
}

// Two uppercase digits a byte, high half first, with a space between bytes: 0x04 0x08 gives "04
// 08".
std::string hexBytes(std::span<const uint8_t> bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    for (const uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}

} // namespace

Error tooShortError(const std::string& name, uint64_t size)
{
    return {ErrorKind::FileSize, Message(msg::IncorrectFileSize) +
                                     Message(msg::SmallerThanAnySave, {name, std::to_string(size), std::to_string(MinimumSaveSize)})};
}

Error notASaveError(const std::string& name, std::span<const uint8_t> head)
{
    // The span's first() must not be asked for more bytes than it holds, so a head of two bytes
    // shows two.
    return {ErrorKind::NotASave,
            Message(msg::IncorrectData) +
                Message(msg::NotAMarshalDump, {name, hexBytes(head.first(std::min<size_t>(head.size(), 3)))})};
}

namespace {

} // namespace

bool looksLikeSave(std::span<const uint8_t> head)
{
    // Marshal 4.8 and a value's type byte: a save of any layout (a later engine's starts with
    // a Hash) is looked at further; anything else is refused before the rest is read
    static constexpr std::string_view Types = "0TFi:;\"[{}olfIuUcmCeSd/@";
    // The length test comes first, so that the three indexed reads stay inside a short head. 04 08
    // 7B passes, since 7B is '{'.
    return head.size() >= 3 && head[0] == 0x04 && head[1] == 0x08 && Types.find(static_cast<char>(head[2])) != std::string_view::npos;
}

// out is left alone until the head has passed; a later failure can leave it partly filled, so its
// contents count only on success.
Result<FileIdentity> readSaveFile(const std::filesystem::path& path, ImageBytes& out)
{
    const std::string name = path.string();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec)
        return fileError(Message(msg::CannotOpenBecause, {name, ec.message()}));
    if (std::filesystem::is_directory(status))
        return fileError(Message(msg::CannotOpenFolder, {name}));
    // Tested before fopen, since opening a named pipe for reading could wait for a writer.
    if (!std::filesystem::is_regular_file(status))
        return fileError(Message(msg::CannotOpenNotRegular, {name}));
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return fileError(Message(msg::CannotOpenBecause, {name, ec.message()}));
    if (size > static_cast<uintmax_t>(MaximumSaveSize))
        return Error{ErrorKind::FileSize,
                     Message(msg::IncorrectFileSize) +
                         Message(msg::LargerThanAnySave, {name, std::to_string(size), std::to_string(MaximumSaveSize)})};

    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file)
        return fileError(Message(msg::CannotOpenBecause, {name, systemReason(errno)}));
    // Taken from the open descriptor, so it describes the file being read even if the path is
    // given to another one meanwhile.
    struct stat opened {};
    if (::fstat(::fileno(file), &opened) != 0) {
        // Kept before fclose, which may change errno.
        const int error = errno;
        std::fclose(file);
        return fileError(Message(msg::CannotReadBecause, {name, systemReason(error)}));
    }
    uint8_t head[8] = {};
    const size_t headGot = std::fread(head, 1, sizeof head, file);
    if (std::ferror(file) != 0) {
        const int error = errno;
        std::fclose(file);
        return fileError(Message(msg::CannotReadBecause, {name, systemReason(error)}));
    }
    // Comes before the minimum size test, so an empty file gets its own message.
    if (headGot == 0) {
        std::fclose(file);
        return Error{ErrorKind::FileSize, msg::FileEmpty};
    }
    if (size < static_cast<uintmax_t>(MinimumSaveSize)) {
        std::fclose(file);
        return tooShortError(name, size);
    }
    if (!looksLikeSave(std::span<const uint8_t>(head, headGot))) {
        std::fclose(file);
        return notASaveError(name, std::span<const uint8_t>(head, headGot));
    }
    // room for the edits to come, so the first one that grows the image does not copy it
    out.reserve(static_cast<size_t>(size) + 64 * 1024);
    out.resize(static_cast<size_t>(size));
    std::copy(head, head + headGot, out.begin());
    // The head is already consumed: a file of 10000 bytes with 8 in the head leaves 9992, read in
    // at offset 8.
    const size_t rest = out.size() - std::min(out.size(), headGot);
    const size_t got = headGot + (rest == 0 ? 0 : std::fread(out.data() + headGot, 1, rest, file));
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    // The file may have changed size since it was measured; trust what was read.
    if (!failed && got == out.size()) {
        // One byte past the measured size is enough to show that the file has grown.
        char extra;
        if (std::fread(&extra, 1, 1, file) == 1) {
            std::fclose(file);
            return fileError(Message(msg::ChangedWhileRead, {name}));
        }
    }
    // a program writing into the file meanwhile leaves a mix of two saves
    struct stat after {};
    const bool rewritten = !failed && ::fstat(::fileno(file), &after) == 0 && identityOf(after) != identityOf(opened);
    std::fclose(file);
    if (failed)
        return fileError(Message(msg::CannotReadBecause, {name, systemReason(error)}));
    if (rewritten)
        return fileError(Message(msg::ChangedWhileRead, {name}));
    // A file that was shorter than measured when read gives a smaller got; the unread tail is cut
    // off.
    out.resize(std::min(got, out.size()));
    return identityOf(opened);
}

Status readSaveStream(std::istream& in, const std::string& name, ImageBytes& out)
{
    out.clear();
    constexpr size_t Chunk = 64 * 1024;
    bool headChecked = false;
    // Cleared so that a nonzero value after a bad read can be given as the reason; zero selects
    // the message without one.
    errno = 0;
    while (in.good()) {
        const size_t had = out.size();
        out.resize(had + Chunk);
        in.read(reinterpret_cast<char*>(out.data() + had), static_cast<std::streamsize>(Chunk));
        // Trims the chunk to what arrived: a stream of 70000 bytes ends its second pass at 70000,
        // not 131072.
        out.resize(had + static_cast<size_t>(in.gcount()));
        // Tested after each chunk, so an endless stream is stopped at most one chunk past the
        // limit.
        if (out.size() > static_cast<size_t>(MaximumSaveSize))
            return Error{ErrorKind::FileSize, Message(msg::IncorrectFileSize) +
                                                  Message(msg::StreamLargerThanAnySave, {name, std::to_string(MaximumSaveSize)})};
        if (!headChecked && out.size() >= static_cast<size_t>(MinimumSaveSize)) {
            if (!looksLikeSave(out))
                return Error{ErrorKind::NotASave, msg::IncorrectData};
            headChecked = true;
        }
    }
    // Comes before the size tests, so a read that broke off early is not reported as a short save.
    if (in.bad()) {
        const int error = errno;
        return fileError(error != 0 ? Message(msg::CannotReadStreamBecause, {name, systemReason(error)})
                                : Message(msg::CannotReadStream, {name}));
    }
    if (out.empty())
        return Error{ErrorKind::FileSize, msg::FileEmpty};
    if (out.size() < static_cast<size_t>(MinimumSaveSize))
        return Error{ErrorKind::FileSize, msg::IncorrectFileSize};
    if (!looksLikeSave(out))
        return Error{ErrorKind::NotASave, msg::IncorrectData};
    return {};
}

GameVariant extensionVariant(const std::filesystem::path& path, GameVariant previous)
{
    const std::string ext = lowerExtension(path);
    if (ext == ".rxdata" || ext == ".rxbak")
        return GameVariant::Xp;
    // a later engine's saves open too; whatever depends on the generation treats them as Vx
    if (ext == ".rvdata" || ext == ".rvdata2" || ext == ".rvbak")
        return GameVariant::Vx;
    return previous;
}

std::string lowerExtension(const std::filesystem::path& path)
{
    // Only the last extension counts, and a name that is just ".rxdata" has none, so
    // extensionVariant keeps the previous variant for it.
    return foldAscii(path.extension().string());
}

} // namespace quarlo
