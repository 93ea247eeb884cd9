#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace quarlo::test {

// Game folders made by tools/fixtures/make_game_folders.rb, once per test program, in a
// temporary folder removed at exit: xp/ and vx/ with their expected names (xp.json, vx.json),
// and bad/ with damaged data files. Fails the calling test when Ruby cannot make them.
class GameFolders {
public:
    static const GameFolders& get();

    std::filesystem::path folder(const std::string& variant) const { return root_ / variant; }
    std::filesystem::path bad(const std::string& file) const { return root_ / "bad" / file; }
    nlohmann::json truth(const std::string& variant) const;
    bool ok() const { return ok_; }
    const std::string& failure() const { return failure_; }

private:
    GameFolders();
    ~GameFolders();
    std::filesystem::path root_;
    bool ok_ = false;
    std::string failure_;
};

// Runs the generator into out, with entries per table when not 0; false when it failed.
bool makeGameFolders(const std::filesystem::path& out, int entries = 0);

// A copy of a whole folder tree.
void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace quarlo::test
