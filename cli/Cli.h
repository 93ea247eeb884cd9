#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace quarlo::cli {

// What a run may know of the process's own standard streams.
struct Console {
    std::istream* in = nullptr; // a save named "-" is read from here; none: such a save is refused
    bool inIsTerminal = false;  // a save is not typed in: "-" would wait for nothing
    bool outIsTerminal = false; // -o - does not write a save's bytes to a terminal
};

// Runs quarlo-cli with the arguments after the program name; returns the exit code
// (0 done, 1 file or data error, 2 usage error).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const Console& console = {});

} // namespace quarlo::cli
