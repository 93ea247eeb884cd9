#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quarlo::test {

// Ruby's own Marshal.load over every dump of the file, flattened to one line per value.
struct OracleResult {
    bool ok = false;
    std::vector<std::string> lines; // stdout, or stderr's message when !ok
};
OracleResult runOracle(const std::filesystem::path& file);

// The oracle's values that a path can name, as paths name them: "dump[3].@gold = 5" becomes
// path "#3.@gold", value "5", leaf; "dump[3].@items : Hash(3)" path "#3.@items", value
// "Hash(3)", not a leaf. Left out: keys Ruby writes with escapes or as a class, a user class's
// bytes, floats (Ruby's own rules write them) and hashes with a default.
struct OracleValue {
    std::string path;
    std::string value;
    bool leaf = false;
    std::string line; // as Ruby printed it
};
std::vector<OracleValue> oracleValues(const OracleResult& oracle);

// Lines only in before, and lines only in after (each sorted).
struct LineDiff {
    std::vector<std::string> removed;
    std::vector<std::string> added;
};
LineDiff diffLines(std::vector<std::string> before, std::vector<std::string> after);

// Writes `out` from the fixture-like save `in`, its dumps changed by Ruby code (rewrite.rb: the
// dumps are `d`, with helpers find, iv, set, actors, utf8!). False with Ruby's message in *error.
bool rubyRewrite(const std::filesystem::path& in, const std::filesystem::path& out, const std::string& code,
                 std::string* error = nullptr);

std::filesystem::path fixturePath(const std::string& name);
nlohmann::json groundTruth(const std::string& fixture); // "xp_basic.rxdata" -> xp_basic.json

} // namespace quarlo::test
