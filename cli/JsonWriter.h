#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo::cli {

// Writes JSON text straight into a string, laid out as nlohmann::json's dump(2) lays it out
// (two spaces a level, "key": value, empty containers as {} and []), without building a tree
// of values first: a report holds thousands of rows.
class JsonWriter {
public:
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next value in an object.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(int64_t number);
    void value(bool flag);
    void null();

    // A key and its value in one call.
    template <typename T>
    void field(std::string_view name, const T& v)
    {
        key(name);
        value(v);
    }

    std::string take() { return std::move(out_); }
    // What is written so far, to be passed on and cleared while the writer goes on.
    std::string& text() { return out_; }

private:
    void open(char bracket);
    void close(char bracket);
    // Starts a value: a comma and a new line before every element but the first of its container.
    void startValue();
    void quoted(std::string_view text);

    std::string out_;
    std::vector<bool> empty_; // one per open container: nothing written in it yet
    bool afterKey_ = false;
};

} // namespace quarlo::cli
