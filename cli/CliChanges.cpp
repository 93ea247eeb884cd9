/*
 * Renders a list of value changes as text lines, as a JSON array or as a one-line summary. Each
 * form takes the wording of both sides from sideText, so a value reads the same in all three.
 * Changes come out in the order given, and nothing is kept between calls.
 */
#include "CliChanges.h"

#include "ChangeNames.h"
#include "CliReport.h"
#include "JsonWriter.h"
#include "Settings.h"

#include <algorithm>

namespace quarlo::cli {

namespace {

// A missing side stays nullopt here, so that changeText can write "(none)" for it and changesJson
// a null.
std::optional<std::string> sideText(const std::optional<ValueDescription>& value)
{
    if (!value)
        return std::nullopt;
    return valueText(*value);
}

std::string changeText(const ValueChange& c)
{
    return c.path + ": " + sideText(c.before).value_or("(none)") + " -> " + sideText(c.after).value_or("(none)");
}

// A name in double quotes, as a path writes a string's quotes and backslashes.
std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char ch : name) {
        // Without the backslash a quote inside the name would look like its end: a"b comes out as
        // "a\"b".
        if (ch == '"' || ch == '\\')
            out += '\\';
        out += ch;
    }
    return out + "\"";
}

} // namespace

std::string changesText(const std::vector<ValueChange>& changes, const Settings* names)
{
    std::string out;
    for (const ValueChange& c : changes) {
        out += changeText(c);
        if (names) {
            if (const std::string name = changeName(c, *names); !name.empty())
                out += "  " + quoted(name);
        }
        out += "\n";
    }
    return out;
}

std::string changesJson(const std::vector<ValueChange>& changes, const Settings* names)
{
    JsonWriter json;
    json.beginArray();
    for (const ValueChange& c : changes) {
        json.beginObject();
        json.field("path", c.path);
        for (const auto& [key, value] : {std::pair{"old", sideText(c.before)}, std::pair{"new", sideText(c.after)}}) {
            json.key(key);
            if (value)
                json.value(*value);
            else
                json.null();
        }
        if (names) {
            const std::string name = changeName(c, *names);
            json.key("name");
            if (name.empty())
                json.null();
            else
                json.value(name);
        }
        json.endObject();
    }
    json.endArray();
    return json.take();
}

std::string changesSummary(const std::vector<ValueChange>& changes)
{
    // Returning here keeps an empty list from reading "0 values changed ()".
    if (changes.empty())
        return "no value changed";
    constexpr size_t Named = 3;
    std::string out = std::to_string(changes.size()) + (changes.size() == 1 ? " value" : " values") + " changed (";
    for (size_t k = 0; k < std::min(Named, changes.size()); ++k)
        out += (k == 0 ? "" : "; ") + changeText(changes[k]);
    // The sizes are unsigned, so the subtraction is made only when it cannot wrap: five changes
    // give three in full and "; 2 more".
    if (changes.size() > Named)
        out += "; " + std::to_string(changes.size() - Named) + " more";
    return out + ")";
}

} // namespace quarlo::cli
