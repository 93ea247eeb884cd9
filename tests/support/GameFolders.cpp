/*
 * Runs a Ruby script that generates game folders for the tests and gives access to the result,
 * which is shared by the whole test program and deleted at exit.
 */
#include "GameFolders.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace quarlo::test {

namespace {

// A single quote closes the quoted part, is added escaped, and opens a new part: a'b becomes
// 'a'\''b'.
std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

const GameFolders& GameFolders::get()
{
    // Built on the first call; its destructor runs at normal program exit.
    static const GameFolders folders;
    return folders;
}

GameFolders::GameFolders()
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable string. On failure
    // root_ stays empty and the destructor removes nothing.
    std::string tmpl = (std::filesystem::temp_directory_path() / "quarlo-games-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        failure_ = "cannot create a temporary folder";
        return;
    }
    root_ = tmpl;
    ok_ = makeGameFolders(root_);
    if (!ok_)
        failure_ = "tools/fixtures/make_game_folders.rb failed";
}

GameFolders::~GameFolders()
{
    std::error_code ec;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ec);
}

nlohmann::json GameFolders::truth(const std::string& variant) const
{
    std::ifstream in(root_ / (variant + ".json"));
    return nlohmann::json::parse(in);
}

bool makeGameFolders(const std::filesystem::path& out, int entries)
{
    const std::string generator = std::string(QUARLO_SOURCE_DIR) + "/tools/fixtures/make_game_folders.rb";
    const std::string command = quoted(QUARLO_RUBY) + " " + quoted(generator) +
                                (entries ? " --entries " + std::to_string(entries) : std::string()) + " " +
                                quoted(out.string());
    return std::system(command.c_str()) == 0;
}

void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

} // namespace quarlo::test
