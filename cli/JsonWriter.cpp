/*
 * Each value, key and opening bracket goes through startValue, which puts the separator and
 * indentation before it. That layout depends on empty_ and afterKey_ and not on the text, so the
 * caller may clear the text between calls. Each open needs its matching close, and a key must be
 * followed by its value.
 */
#include "JsonWriter.h"

#include "TextBytes.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace quarlo::cli {

void JsonWriter::startValue()
{
    // A value after its key stays on the key's line; the key has already written the comma and the
    // indentation.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty())
        return;
    out_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
    // One open container indents by two spaces, two by four.
    out_.append(2 * empty_.size(), ' ');
}

void JsonWriter::open(char bracket)
{
    startValue();
    out_ += bracket;
    empty_.push_back(true);
}

void JsonWriter::close(char bracket)
{
    // Needs an open container. The entry is popped before indenting, so the bracket lines up with
    // the line that opened it; an empty container gets its bracket at once, as in {}.
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    if (!wasEmpty) {
        out_ += '\n';
        out_.append(2 * empty_.size(), ' ');
    }
    out_ += bracket;
}

void JsonWriter::key(std::string_view name)
{
    startValue();
    quoted(name);
    out_ += ": ";
    // Set only after startValue, which would otherwise take the key itself for a value that
    // follows one.
    afterKey_ = true;
}

void JsonWriter::value(std::string_view text)
{
    startValue();
    quoted(text);
}

void JsonWriter::value(int64_t number)
{
    startValue();
    // The longest int64_t takes 20 characters with its sign, so to_chars can't run out of room.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, written.ptr);
}

void JsonWriter::value(bool flag)
{
    startValue();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null()
{
    startValue();
    out_ += "null";
}

void JsonWriter::quoted(std::string_view text)
{
    // Bytes that are no UTF-8 (a file name, say) are rare: they are left to nlohmann::json,
    // which puts U+FFFD for each bad sequence, as the output always had.
    if (!isUtf8(text)) {
        out_ += nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static constexpr char Hex[] = "0123456789abcdef";
    out_ += '"';
    // runs that need no escape go in whole: names and texts are mostly such runs
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, since a UTF-8 byte of 0x80 or more could be negative as a char and pass for a
        // control character.
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x20 && b != '"' && b != '\\')
            continue;
        out_.append(text.substr(run, i - run));
        run = i + 1;
        switch (b) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            out_ += "\\u00";
            out_ += Hex[b >> 4];
            out_ += Hex[b & 0xF];
        }
    }
    out_.append(text.substr(run));
    out_ += '"';
}

} // namespace quarlo::cli
