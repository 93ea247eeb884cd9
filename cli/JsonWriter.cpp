#include "JsonWriter.h"

#include "TextBytes.h"

#include <nlohmann/json.hpp>

namespace quarlo::cli {

void JsonWriter::startValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (empty_.empty())
        return;
    out_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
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
    out_ += std::to_string(number);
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
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (b) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default:
            if (b < 0x20) {
                out_ += "\\u00";
                out_ += Hex[b >> 4];
                out_ += Hex[b & 0xF];
            } else {
                out_ += c;
            }
        }
    }
    out_ += '"';
}

} // namespace quarlo::cli
