#pragma once

#include "MarshalReader.h"
#include "QuarloError.h"
#include "SaveIndex.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quarlo {

// One actor stored in Game_Actors' @data.
struct ActorEntry {
    int64_t id = 0;                 // its element index: the game keeps actor k in element k
    std::optional<int64_t> actorId; // what its @actor_id holds, when a whole number
    std::string name;               // @name's bytes as stored
};

// Where one actor's fields lie: the positions of ActorIndexFields, and which statistic rows
// have the Vx name.
struct ActorFields {
    std::array<int32_t, ActorIndexFieldCount> positions{};
    std::array<bool, StatCount> vxStats{};
    // per position: the value is shared through a link, so writing into it is refused
    std::array<bool, ActorIndexFieldCount> shared{};
};

// What the open learns from the walk of a save.
struct BuiltIndex {
    SaveIndex index{}; // every field but the actor slots, which SaveDocument::selectActor fills
    std::array<bool, SaveIndexSize> shared{}; // per field: a link shares the value with another place
    std::vector<ActorEntry> actors;        // every whole Game_Actor, in element order
    std::vector<ActorFields> actorFields;  // the same actors' fields
    Message variablesProblem;              // why PosVariables is 0 (a line of the page); empty when it is set
    GameVariant variant = GameVariant::Xp; // told by the first actor's last statistic
};

// The index cannot be built: the message is the one a damaged file has always been refused
// with; problem says, for a whole file, which class or field the pages miss.
class IndexMissing : public QuarloError {
public:
    explicit IndexMissing(Message problem)
        : QuarloError(ErrorKind::MissingField, msg::CannotFindString), problem_(std::move(problem))
    {
    }
    const std::string& problem() const { return problem_.text(); }
    const Message& problemText() const { return problem_; }

private:
    Message problem_;
};

// What a valid save holds that its game would not read as Quarlo does: class names no Ruby
// resolves, objects out of the game's order. One sentence each.
std::vector<Message> saveWarnings(const MarshalStructure& structure);

// What the open's walk keeps: the objects the index reads, to the depth it reads them.
MarshalReadOptions indexReadOptions();

// Finds the fields Quarlo edits in a walk made with indexReadOptions() over bytes. An anchor
// object that is not at the top of a dump is looked for a few levels down, in a second walk of
// that dump. Throws IndexMissing when a field is missing or holds another kind of value, or
// when no actor is whole.
BuiltIndex buildSaveIndex(const MarshalStructure& structure, std::span<const uint8_t> bytes);

} // namespace quarlo
