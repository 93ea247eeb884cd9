#include "Cli.h"

#include <unistd.h>

#include <csignal>
#include <iostream>

int main(int argc, char** argv)
{
    // a reader that went away is a failed write (exit 1), not a silent death by signal
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const quarlo::cli::Console console{&std::cin, ::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1};
    const int code = quarlo::cli::run(args, std::cout, std::cerr, console);
    if (std::cout.flush())
        return code;
    std::cerr << "quarlo-cli: cannot write to standard output.\n";
    return code != 0 ? code : 1;
}
