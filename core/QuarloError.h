#pragma once

#include "Message.h"
#include "MessageCatalog.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace quarlo {

// What went wrong, as far as a caller decides anything by it. Callers act on the kind; the
// message is only ever shown.
enum class ErrorKind {
    FileAccess,   // a file or folder could not be found, opened, read, created, written or replaced
    FileSize,     // empty, shorter than any save, or larger than Quarlo opens
    NotASave,     // its first bytes are not the start of a Marshal dump
    Damaged,      // its bytes stop being whole Marshal dumps
    MissingField, // a field Quarlo edits is not where the game keeps it
    Refused,      // an edit or write that was not made: the value, the data or the checks forbid it
    BackupFailed, // the backup could not be written; saving without one may still work
    FileBusy,     // another program is saving the same file; nothing was written, later may work
    FileChanged,  // another program changed the file since it was read; it was not overwritten
    BadSettings,  // a settings file or game folder that cannot be used
    Usage,        // a command line that cannot be run
    Memory,       // an allocation failed
    Internal,     // a state that should not occur
};

struct Error {
    Error() = default;
    // A text with no message id: shown as it is in every language.
    Error(ErrorKind k, std::string text) : kind(k), message(std::move(text)) {}
    // A template of the catalog (msg::) without arguments.
    Error(ErrorKind k, const char* id) : Error(k, Message(id)) {}
    Error(ErrorKind k, Message text) : kind(k), message(text.text()), parts(text.parts()) {}

    // The message by id; a text made without one is a plain part.
    Message text() const { return parts.empty() ? Message::plain(message) : Message::fromParts(message, parts); }

    ErrorKind kind = ErrorKind::Internal;
    std::string message;            // the exact English text: quarlo-cli prints it
    std::vector<MessagePart> parts; // the same text by message id, for the window's translation
};

// A value, or the error that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Error& error() const { return std::get<1>(v_); }
    ErrorKind kind() const { return error().kind; }
    // The error's text; empty on success.
    std::string message() const { return ok() ? std::string() : error().message; }

private:
    std::variant<T, Error> v_;
};

// Success, or the error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }
    ErrorKind kind() const { return error_->kind; }
    std::string message() const { return ok() ? std::string() : error_->message; }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

// An Error where a result cannot carry one: inside the codec and the loaders, caught at their
// edge and turned into a Result.
class QuarloError : public std::runtime_error {
public:
    QuarloError(ErrorKind kind, const std::string& message) : std::runtime_error(message), error_(kind, message) {}
    QuarloError(ErrorKind kind, const char* id) : QuarloError(kind, Message(id)) {}
    QuarloError(ErrorKind kind, const Message& message) : std::runtime_error(message.text()), error_(kind, message) {}
    ErrorKind kind() const { return error_.kind; }
    std::string message() const { return what(); }
    Message text() const { return error_.text(); }
    const Error& error() const { return error_; }

private:
    Error error_;
};


// The error any exception stands for: a failed allocation has its own kind and text; any other
// exception that is not ours is an internal error with its own text.
inline Error errorOf(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const QuarloError*>(&e))
        return ours->error();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return {ErrorKind::Memory, msg::MemoryAllocationError};
    return {ErrorKind::Internal, std::string(e.what())};
}

// Only the text, for callers that show it and decide nothing.
inline std::string errorMessage(const std::exception& e)
{
    return errorOf(e).message;
}

} // namespace quarlo
