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

// Lines only in before, and lines only in after (each sorted).
struct LineDiff {
    std::vector<std::string> removed;
    std::vector<std::string> added;
};
LineDiff diffLines(std::vector<std::string> before, std::vector<std::string> after);

std::filesystem::path fixturePath(const std::string& name);
nlohmann::json groundTruth(const std::string& fixture); // "xp_basic.rxdata" -> xp_basic.json

} // namespace quarlo::test
