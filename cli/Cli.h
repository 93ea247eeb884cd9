#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quarlo::cli {

// Runs quarlo-cli with the arguments after the program name; returns the exit code
// (0 done, 1 file or data error, 2 usage error).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quarlo::cli
