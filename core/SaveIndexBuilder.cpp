#include "SaveIndexBuilder.h"

#include "QuarloError.h"
#include "ValueCodec.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace quarlo {

namespace {

// The classes the index reads its fields from.
constexpr std::array<std::string_view, 5> AnchorClasses{"Game_System", "Game_Switches", "Game_Variables", "Game_Party",
                                                        "Game_Actors"};
// How deep an anchor may lie in a dump that is not its own and still be found.
constexpr int AnchorSearchDepth = 3;

// Keeps what the index reads and nothing else: the dumps' roots, the fields of the anchor
// objects, and Game_Actors' @data with each Game_Actor's fields. Everything else (self
// switches, maps, events, the elements of the switch and variable lists) is checked but not
// kept.
bool keepForIndex(const MarshalStructure& s, const MarshalKeepQuery& q)
{
    const MarshalNode& node = s.nodes[static_cast<size_t>(q.node)];
    switch (node.depth) {
    case 0:
        return node.type == 'o' && std::find(AnchorClasses.begin(), AnchorClasses.end(), q.nodeClass) != AnchorClasses.end();
    case 1:
        return node.type == '[' && q.parentClass == "Game_Actors" && q.previous >= 0 &&
               s.symbolText(s.nodes[static_cast<size_t>(q.previous)].symbol) == "@data";
    case 2:
        return node.type == 'o' && q.nodeClass == "Game_Actor";
    default:
        return false;
    }
}

// An object the index reads, in the walk that kept it.
struct Anchor {
    const MarshalStructure* s = nullptr;
    int32_t node = -1;
};

// The first object of the class among the top-level dumps; else the first one within a few
// levels of any dump, which is walked again with its nodes kept.
class AnchorFinder {
public:
    AnchorFinder(const MarshalStructure& s, std::span<const uint8_t> bytes) : s_(s), bytes_(bytes) {}

    std::optional<Anchor> findIfAny(std::string_view className)
    {
        for (const MarshalDump& dump : s_.dumps) {
            if (dump.root >= 0 && s_.nodes[static_cast<size_t>(dump.root)].type == 'o' && s_.nameOf(dump.root) == className)
                return Anchor{&s_, dump.root};
        }
        if (s_.damagedRoot >= 0 && s_.nodes[static_cast<size_t>(s_.damagedRoot)].type == 'o' &&
            s_.nameOf(s_.damagedRoot) == className)
            return Anchor{&s_, s_.damagedRoot};
        const auto watched = std::find(AnchorClasses.begin(), AnchorClasses.end(), className);
        if (watched == AnchorClasses.end())
            return std::nullopt;
        const int dump = s_.watchedDump[static_cast<size_t>(watched - AnchorClasses.begin())];
        if (dump < 0)
            return std::nullopt;
        const MarshalStructure& nested = walkAgain(dump);
        for (size_t k = 0; k < nested.nodes.size(); ++k) {
            if (nested.nodes[k].type == 'o' && nested.nameOf(static_cast<int32_t>(k)) == className)
                return Anchor{&nested, static_cast<int32_t>(k)};
        }
        return std::nullopt;
    }

    Anchor find(std::string_view className)
    {
        if (const std::optional<Anchor> anchor = findIfAny(className))
            return *anchor;
        throw IndexMissing("The save has no " + std::string(className) + " object, so only the Objects page can show it. ");
    }

private:
    const MarshalStructure& walkAgain(int dump)
    {
        for (const auto& [number, walked] : again_) {
            if (number == dump)
                return walked;
        }
        const auto d = static_cast<size_t>(dump);
        const int32_t start = d < s_.dumps.size() ? s_.dumps[d].start : (s_.dumps.empty() ? 0 : s_.dumps.back().end);
        MarshalReadOptions options;
        options.keepDepth = AnchorSearchDepth;
        again_.emplace_back(dump, readMarshalDump(bytes_, start, options));
        return again_.back().second;
    }

    const MarshalStructure& s_;
    std::span<const uint8_t> bytes_;
    std::deque<std::pair<int, MarshalStructure>> again_; // stable: anchors point into it
};


// The position of an instance variable's value: its type byte, or for the types given the
// byte behind it (a Fixnum's body, a string's length, a container's count).
std::optional<int32_t> fieldPos(const MarshalStructure& s, int32_t object, std::string_view name, char type)
{
    const std::optional<int32_t> value = s.ivar(object, name);
    if (!value)
        return std::nullopt;
    const MarshalNode& node = s.nodes[static_cast<size_t>(*value)];
    if (type == 0)
        return node.start;
    if (node.type != type)
        return std::nullopt;
    return node.start + 1;
}

[[noreturn]] void missingField(std::string_view className, std::string_view name)
{
    throw IndexMissing(std::string(className) + "'s " + std::string(name) +
                       " is missing or holds another kind of value, so only the Objects page can show the save. ");
}

int32_t requireField(const Anchor& anchor, std::string_view className, std::string_view name, char type)
{
    if (const std::optional<int32_t> pos = fieldPos(*anchor.s, anchor.node, name, type))
        return *pos;
    missingField(className, name);
}

// The positions of an actor's fields, in ActorIndexFields order; nothing when one is missing or
// holds another kind of value.
std::optional<ActorFields> findActorFields(const MarshalStructure& s, int32_t actor)
{
    SaveIndex found{};
    ActorFields fields;
    auto field = [&](IndexField f, std::string_view name, char type) {
        const std::optional<int32_t> pos = fieldPos(s, actor, name, type);
        found[indexSlot(f)] = pos.value_or(0);
        return pos.has_value();
    };
    bool whole = field(PosActorName, "@name", '"') && field(PosCharacterName, "@character_name", '"');
    for (int e = 0; e < EquipCount && whole; ++e)
        whole = field(equipIndexField(e), EquipNames[static_cast<size_t>(e)], 'i');
    for (int r = 0; r < StatCount && whole; ++r) {
        const StatField& stat = StatFields[static_cast<size_t>(r)];
        // the Vx name first
        fields.vxStats[static_cast<size_t>(r)] = field(statIndexField(r), stat.vxName, 'i');
        whole = fields.vxStats[static_cast<size_t>(r)] || field(statIndexField(r), stat.xpName, 'i');
    }
    whole = whole && field(PosSkills, "@skills", '[') && field(PosExpList, "@exp_list", '[');
    if (!whole)
        return std::nullopt;
    for (size_t k = 0; k < ActorIndexFields.size(); ++k)
        fields.positions[k] = found[indexSlot(ActorIndexFields[k])];
    return fields;
}

// The bytes of the string whose length lies at pos, as far as the image holds them.
std::string stringAt(std::span<const uint8_t> bytes, int32_t pos)
{
    const std::optional<FixnumBody> length = decodeFixnum(bytes, static_cast<size_t>(pos));
    if (!length || length->value <= 0)
        return {};
    const size_t first = static_cast<size_t>(pos) + static_cast<size_t>(length->length);
    const size_t n = std::min(static_cast<size_t>(length->value), bytes.size() - std::min(first, bytes.size()));
    return {reinterpret_cast<const char*>(bytes.data()) + first, n};
}

void indexActors(AnchorFinder& anchors, std::span<const uint8_t> bytes, BuiltIndex& out)
{
    const Anchor actors = anchors.find("Game_Actors");
    const MarshalStructure& s = *actors.s;
    const std::optional<int32_t> data = s.ivar(actors.node, "@data");
    if (!data || s.nodes[static_cast<size_t>(*data)].type != '[')
        missingField("Game_Actors", "@data");
    int64_t element = 0;
    for (const int32_t node : s.children(*data)) {
        const int64_t id = element++;
        if (s.nodes[static_cast<size_t>(node)].type != 'o' || s.nameOf(node) != "Game_Actor")
            continue;
        const std::optional<ActorFields> fields = findActorFields(s, node);
        if (!fields) {
            // the first actor is the one the Player page has always shown: it must be whole
            if (out.actors.empty())
                throw IndexMissing("The first actor in Game_Actors' @data lacks a field the Player page edits, "
                                   "so only the Objects page can show the save. ");
            continue;
        }
        ActorEntry entry;
        entry.id = id;
        if (const std::optional<int32_t> actorId = s.ivar(node, "@actor_id");
            actorId && s.nodes[static_cast<size_t>(*actorId)].type == 'i') {
            if (const auto body = decodeFixnum(bytes, static_cast<size_t>(s.nodes[static_cast<size_t>(*actorId)].start) + 1))
                entry.actorId = body->value;
        }
        entry.name = stringAt(bytes, fields->positions[0]);
        out.actors.push_back(std::move(entry));
        out.actorFields.push_back(*fields);
    }
    if (out.actors.empty())
        throw IndexMissing("Game_Actors' @data holds no Game_Actor, so only the Objects page can show the save. ");
    // the first actor's last statistic tells the generation, as it always has
    out.variant = out.actorFields.front().vxStats.back() ? GameVariant::Vx : GameVariant::Xp;
}

void indexVariables(AnchorFinder& anchors, BuiltIndex& out)
{
    out.index[indexSlot(PosVariables)] = 0;
    out.variablesProblem.clear();
    const std::optional<Anchor> variables = anchors.findIfAny("Game_Variables");
    if (!variables) {
        out.variablesProblem = "The save holds no Game_Variables object, so it has no variables to show. ";
        return;
    }
    const MarshalStructure& s = *variables->s;
    const std::optional<int32_t> data = s.ivar(variables->node, "@data");
    if (!data) {
        out.variablesProblem = "Game_Variables holds no whole @data, so no variables are shown. ";
        return;
    }
    const MarshalNode& node = s.nodes[static_cast<size_t>(*data)];
    if (node.type != '[') {
        out.variablesProblem = "Game_Variables' @data holds a value of the kind " + std::string(marshalTypeName(node.type)) +
                            ", not an array, so no variables are shown. ";
        return;
    }
    out.index[indexSlot(PosVariables)] = node.start + 1;
}

} // namespace

MarshalReadOptions indexReadOptions()
{
    MarshalReadOptions options;
    options.keepDepth = 3;
    options.keepChildren = keepForIndex;
    options.watchClasses.assign(AnchorClasses.begin(), AnchorClasses.end());
    options.watchDepth = AnchorSearchDepth;
    return options;
}

BuiltIndex buildSaveIndex(const MarshalStructure& structure, std::span<const uint8_t> bytes)
{
    BuiltIndex out;
    AnchorFinder anchors(structure, bytes);
    const Anchor system = anchors.find("Game_System");
    out.index[indexSlot(PosSaveCount)] = requireField(system, "Game_System", "@save_count", 'i');
    out.index[indexSlot(PosSaveDisabled)] = requireField(system, "Game_System", "@save_disabled", 0);
    out.index[indexSlot(PosMenuDisabled)] = requireField(system, "Game_System", "@menu_disabled", 0);
    out.index[indexSlot(PosEncounterDisabled)] = requireField(system, "Game_System", "@encounter_disabled", 0);

    const Anchor switches = anchors.find("Game_Switches");
    const Anchor party = anchors.find("Game_Party");
    indexActors(anchors, bytes, out);

    out.index[indexSlot(PosSwitches)] = requireField(switches, "Game_Switches", "@data", '[');
    out.index[indexSlot(PosGold)] = requireField(party, "Game_Party", "@gold", 'i');
    out.index[indexSlot(PosArmors)] = requireField(party, "Game_Party", "@armors", '{');
    out.index[indexSlot(PosWeapons)] = requireField(party, "Game_Party", "@weapons", '{');
    out.index[indexSlot(PosItems)] = requireField(party, "Game_Party", "@items", '{');
    indexVariables(anchors, out);
    return out;
}

} // namespace quarlo
