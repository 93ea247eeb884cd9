/*
 * Runs Ruby scripts on save files and turns what they print into data that tests can compare.
 * runOracle collects the printed lines; diffLines then compares two such lists, and oracleValues
 * extracts paths and values from one. rubyRewrite runs another script that takes an input file, an
 * output file and a piece of code.
 */
#include "Oracle.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace quarlo::test {

namespace {

// Within single quotes the shell takes every character literally except the quote itself, so that
// is the only one replaced.
std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::filesystem::path fixturePath(const std::string& name)
{
    return std::filesystem::path(QUARLO_FIXTURE_DIR) / name;
}

nlohmann::json groundTruth(const std::string& fixture)
{
    // Only the stem of the fixture's name counts: "a.bin" leads to "a.json".
    std::ifstream in(fixturePath(std::filesystem::path(fixture).stem().string() + ".json"));
    return nlohmann::json::parse(in);
}

OracleResult runOracle(const std::filesystem::path& file)
{
    // room for values nested thousands deep, as the games' Ruby loads them
    const std::string command = "RUBY_THREAD_VM_STACK_SIZE=67108864 " + shellQuote(QUARLO_RUBY) + " " +
                                shellQuote((fixturePath("oracle.rb")).string()) +
                                " " + shellQuote(file.string()) + " 2>&1";
    OracleResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        result.lines.push_back("cannot start ruby");
        return result;
    }
    // Kept across reads, because a line may begin in one buffer and end in the next.
    std::string current;
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                result.lines.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is cleared before reuse.
                current.clear();
            } else {
                current += buffer[i];
            }
        }
    }
    if (!current.empty())
        result.lines.push_back(current);
    const int status = ::pclose(pipe);
    // A process ended by a signal has no exit status and counts as failed.
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

bool rubyRewrite(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& code,
                 std::string* error)
{
    const std::string command = shellQuote(QUARLO_RUBY) + " " + shellQuote(fixturePath("rewrite.rb").string()) + " " +
                                shellQuote(in.string()) + " " + shellQuote(out.string()) + " " + shellQuote(code) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        if (error)
            *error = "cannot start ruby";
        return false;
    }
    std::string said;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        said.append(buffer.data(), n);
    // The output is read to its end first; it goes to the caller's error string even on success.
    const int status = ::pclose(pipe);
    if (error)
        *error = said;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LineDiff diffLines(std::vector<std::string> before, std::vector<std::string> after)
{
    // set_difference needs sorted input, which is why both lists are taken by value. Repeats
    // count: a line found twice before and once after is removed once. A mere change of order
    // gives no difference.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    LineDiff diff;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(diff.removed));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(diff.added));
    return diff;
}

std::vector<OracleValue> oracleValues(const OracleResult& oracle)
{
    std::vector<OracleValue> values;
    for (const std::string& line : oracle.lines) {
        if (!line.starts_with("dump[") || line.find('\\') != std::string::npos || line.find('<') != std::string::npos ||
            line.find(".@_dump") != std::string::npos)
            continue;
        const bool leaf = line.find(" = ") != std::string::npos;
        const size_t split = line.find(leaf ? " = " : " : ");
        const size_t close = line.find(']');
        if (split == std::string::npos || close == std::string::npos || close > split)
            continue;
        // Both separators are three characters long, so one offset serves both. For "dump[3].@gold
        // = 100" the value is "100" and the path becomes "#3.@gold".
        std::string value = line.substr(split + 3);
        // Skips unquoted values with a dot, such as 1.5. The dot is looked for first, so front()
        // is never called on an empty value.
        if ((value.find('.') != std::string::npos && value.front() != '"' && value.front() != ':') ||
            value.find(" default ") != std::string::npos)
            continue;
        values.push_back({"#" + line.substr(5, close - 5) + line.substr(close + 1, split - close - 1), std::move(value), leaf,
                          line});
    }
    return values;
}

} // namespace quarlo::test
