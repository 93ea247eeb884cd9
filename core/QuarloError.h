#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace quarlo {

// The one error type of the program: it carries the exact text shown to the user.
class QuarloError : public std::runtime_error {
public:
    explicit QuarloError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

namespace msg {
inline constexpr const char* FileEmpty = "File is empty. ";
inline constexpr const char* IncorrectFileSize = "Incorrect file size. ";
inline constexpr const char* IncorrectData = "Incorrect data. ";
inline constexpr const char* CannotFindString = "Cannot find string. ";
inline constexpr const char* InternalError = "Internal error. ";
inline constexpr const char* DataReadError = "Data read error. ";
inline constexpr const char* DataWriteError = "Data write error. ";
inline constexpr const char* CreateFileError = "Create file error. ";
inline constexpr const char* MemoryAllocationError = "Memory allocation error. ";
inline constexpr const char* InitializationError = "Initialization error. ";
} // namespace msg

// The text shown for any error: a failed allocation has its own message.
inline std::string ErrorMessage(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return msg::MemoryAllocationError;
    return e.what();
}

} // namespace quarlo
