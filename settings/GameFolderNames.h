#pragma once

#include "QuarloError.h"
#include "SaveIndex.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

// A settings file made from an unpacked game folder: Data/System, Items, Weapons, Armors,
// Skills, Actors and Classes (.rxdata for XP, .rvdata for VX), each one Marshal dump of the
// engine's RPG:: objects, and Game.ini for the title where System has none.
//
// What it holds: [Game] Name; [Player] Weapon=??? and Skill=???, and Shield, Helmet, Armor and
// Accessory listing the armors of @kind 0, 1, 2 and 3; [Event] with empty lists (nothing in
// these files says which items events hand out); [Armors], [Weapons], [Items], [Skills],
// [Switches] and [Variables] as id=name, the id being the element's index, in decimal.
//
// Which generation: the one whose files are in Data. When both are, Game.ini's Library says
// (RGSS1... XP, RGSS2... VX), else the one project file (Game.rxproj / Game.rvproj), else the
// set with more of the seven files, VX on a tie. File names are matched without regard to
// ASCII case, as the games were made on Windows.
//
// Names keep their bytes (the games store UTF-8). What a settings line cannot carry is
// cleaned and noted: a line break becomes a space, and spaces and control characters at the
// ends go, as the reader would drop them. Entries without a name are left out. The text starts
// with a UTF-8 byte order mark when it holds non-ASCII text that is all valid UTF-8.
struct GameFolderNames {
    GameVariant variant = GameVariant::Xp;
    // The title as written to [Game] Name: System's @game_title, else Game.ini's Title.
    std::string title;
    // The whole settings file, CR LF line ends.
    std::string settingsText;
    // One sentence each (ending in ". "): names that were cleaned, armors no slot takes, a
    // title that could not be found, ids a filter allows beyond its own.
    std::vector<std::string> notes;
    std::vector<Message> noteMessages; // the same by message id
};

// Reads the game folder's data files. Never throws for bad data: a file or folder that cannot
// be read (a game packed into Game.rgssad / Game.rgss2a included) fails as FileAccess; one
// that holds no usable game data, damaged or ill-typed, as BadSettings. The message names the
// file and ends in ". ".
Result<GameFolderNames> readGameFolderNames(const std::filesystem::path& gameDir);

// Writes a settings text to path through a temporary file beside it, flushed and then renamed
// over path: on failure path is as it was.
Status writeSettingsFile(const std::filesystem::path& path, std::string_view text);

} // namespace quarlo
