#include "SaveIndexBuilder.h"

#include "KindMessage.h"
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
        throw IndexMissing(Message(msg::NoAnchorObject, {std::string(className)}));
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


// What an instance variable holds, as a message tells it ("a Bignum"); none: nothing at all.
std::optional<Message> holdsWhat(const MarshalStructure& s, std::optional<int32_t> value)
{
    if (!value)
        return std::nullopt;
    return kindMessage(s, *value);
}

// Where an instance variable's value lies, read through what a valid save may put around it.
struct FieldRead {
    std::optional<int32_t> pos; // the type byte, or for a wanted type the byte behind it
    bool shared = false;        // the value is a link, or a link names it
    bool unresolved = false;    // a link to a value this walk did not keep
    std::optional<Message> holds; // what it holds instead, when pos is nothing; none: nothing
};

// The position of an instance variable's value: its type byte (type 0), or for the type given
// the byte behind it (a Fixnum's body, a string's length, a container's count). A link is
// followed to the value it names; a String or Array with instance variables (an encoding
// mark) is read through its wrapper.
FieldRead readField(const MarshalStructure& s, std::span<const uint8_t> bytes, int32_t object, std::string_view name,
                    char type)
{
    FieldRead r;
    const std::optional<int32_t> value = s.ivar(object, name);
    if (!value)
        return r;
    int32_t at = *value;
    if (type == 0) {
        r.pos = s.nodes[static_cast<size_t>(at)].start;
        return r;
    }
    if (s.nodes[static_cast<size_t>(at)].type == '@' && type != 'i') {
        if (s.nodes[static_cast<size_t>(at)].link < 0) {
            r.unresolved = true;
            r.holds = holdsWhat(s, value);
            return r;
        }
        r.shared = true;
        at = s.nodes[static_cast<size_t>(at)].link;
    }
    const MarshalNode& node = s.nodes[static_cast<size_t>(at)];
    r.shared = r.shared || node.linkedTo;
    if (node.type == type) {
        r.pos = node.start + 1;
    } else if (node.type == 'I' && static_cast<size_t>(node.start) + 1 < bytes.size() &&
               bytes[static_cast<size_t>(node.start) + 1] == static_cast<uint8_t>(type)) {
        r.pos = node.start + 2;
        // the wrapped value is the one links name
        r.shared = r.shared || (node.childrenKept && node.next > at + 1 && s.nodes[static_cast<size_t>(at) + 1].linkedTo);
    } else {
        r.holds = holdsWhat(s, at);
    }
    return r;
}

[[noreturn]] void missingField(std::string_view className, std::string_view name, const std::optional<Message>& holds)
{
    throw IndexMissing(!holds ? Message(msg::FieldMissing, {std::string(className), std::string(name)})
                              : Message(msg::FieldHolds, {std::string(className), std::string(name), *holds}));
}

int32_t requireField(const Anchor& anchor, std::span<const uint8_t> bytes, std::string_view className,
                     std::string_view name, char type, BuiltIndex& out, IndexField field)
{
    const FieldRead r = readField(*anchor.s, bytes, anchor.node, name, type);
    if (!r.pos)
        missingField(className, name, r.holds);
    out.shared[indexSlot(field)] = r.shared;
    out.index[indexSlot(field)] = *r.pos;
    return *r.pos;
}

// The object an element of Game_Actors' @data holds: a Game_Actor, also when extended by a
// module or named by a link; -1 otherwise, and unresolved when that needs a fuller walk.
int32_t actorObject(const MarshalStructure& s, int32_t node, bool& unresolved)
{
    for (int hops = 0; hops < MaxMarshalDepth && node >= 0; ++hops) {
        const MarshalNode& n = s.nodes[static_cast<size_t>(node)];
        if (n.type == 'o')
            return s.nameOf(node) == "Game_Actor" ? node : -1;
        if (n.type == '@') {
            if (n.link < 0)
                unresolved = true;
            node = n.link;
        } else if (n.type == 'e') {
            if (!n.childrenKept) {
                unresolved = true;
                return -1;
            }
            // the module's name, then the object
            const std::vector<int32_t> children = s.children(node);
            node = children.size() == 2 ? children[1] : -1;
        } else {
            return -1;
        }
    }
    return -1;
}

// The positions of an actor's fields, in ActorIndexFields order; nothing when one is missing or
// holds another kind of value (what it holds goes to *problem).
std::optional<ActorFields> findActorFields(const MarshalStructure& s, std::span<const uint8_t> bytes, int32_t actor,
                                           bool& unresolved, Message* problem)
{
    SaveIndex found{};
    ActorFields fields;
    auto field = [&](IndexField f, std::string_view name, char type) {
        const FieldRead r = readField(s, bytes, actor, name, type);
        found[indexSlot(f)] = r.pos.value_or(0);
        unresolved = unresolved || r.unresolved;
        if (r.pos) {
            for (size_t k = 0; k < ActorIndexFields.size(); ++k) {
                if (ActorIndexFields[k] == f)
                    fields.shared[k] = r.shared;
            }
        } else if (problem && problem->empty()) {
            *problem = !r.holds ? Message(msg::ActorFieldMissing, {std::string(name)})
                                : Message(msg::ActorFieldHolds, {std::string(name), *r.holds});
        }
        return r.pos.has_value();
    };
    bool whole = field(PosActorName, "@name", '"') && field(PosCharacterName, "@character_name", '"');
    for (int e = 0; e < EquipCount && whole; ++e)
        whole = field(equipIndexField(e), EquipNames[static_cast<size_t>(e)], 'i');
    for (int r = 0; r < StatCount && whole; ++r) {
        const StatField& stat = StatFields[static_cast<size_t>(r)];
        // the Vx name first
        fields.vxStats[static_cast<size_t>(r)] = s.ivar(actor, stat.vxName).has_value();
        whole = field(statIndexField(r), fields.vxStats[static_cast<size_t>(r)] ? stat.vxName : stat.xpName, 'i');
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

// The dump an anchor lies in, walked again with every value kept: for links and wrappers the
// first walk did not keep.
MarshalStructure walkWhole(const MarshalStructure& s, std::span<const uint8_t> bytes, int32_t node)
{
    const int32_t at = s.nodes[static_cast<size_t>(node)].start;
    for (const MarshalDump& dump : s.dumps) {
        if (at >= dump.start && at < dump.end)
            return readMarshalDump(bytes, dump.start);
    }
    return {};
}

// The actors of Game_Actors' @data in the walk s; false when one needs a fuller walk.
bool readActors(const MarshalStructure& s, int32_t actors, std::span<const uint8_t> bytes, BuiltIndex& out)
{
    out.actors.clear();
    out.actorFields.clear();
    const std::optional<int32_t> data = s.ivar(actors, "@data");
    if (!data || s.nodes[static_cast<size_t>(*data)].type != '[')
        missingField("Game_Actors", "@data", holdsWhat(s, data));
    int64_t element = 0;
    std::string firstProblem;
    for (const int32_t child : s.children(*data)) {
        const int64_t id = element++;
        bool unresolved = false;
        const int32_t node = actorObject(s, child, unresolved);
        if (unresolved)
            return false;
        if (node < 0)
            continue;
        Message problem;
        const std::optional<ActorFields> fields = findActorFields(s, bytes, node, unresolved, &problem);
        if (unresolved)
            return false;
        if (!fields) {
            // the first actor is the one the Player page has always shown: it must be whole
            if (out.actors.empty())
                throw IndexMissing(Message(msg::FirstActorUnshown, {problem}));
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
    return true;
}

void indexActors(AnchorFinder& anchors, std::span<const uint8_t> bytes, BuiltIndex& out)
{
    const Anchor actors = anchors.find("Game_Actors");
    if (!readActors(*actors.s, actors.node, bytes, out)) {
        // the same dump with every value kept: the anchor is the node at the same byte
        const MarshalStructure whole = walkWhole(*actors.s, bytes, actors.node);
        const int32_t start = actors.s->nodes[static_cast<size_t>(actors.node)].start;
        const auto at = std::lower_bound(whole.nodes.begin(), whole.nodes.end(), start,
                                         [](const MarshalNode& n, int32_t pos) { return n.start < pos; });
        if (at == whole.nodes.end() || at->start != start || !readActors(whole, static_cast<int32_t>(at - whole.nodes.begin()), bytes, out))
            throw IndexMissing(Message(msg::ActorsLinkToNothing));
    }
    if (out.actors.empty())
        throw IndexMissing(Message(msg::NoActor));
    // the first actor's last statistic tells the generation, as it always has
    out.variant = out.actorFields.front().vxStats.back() ? GameVariant::Vx : GameVariant::Xp;
}

void indexVariables(AnchorFinder& anchors, std::span<const uint8_t> bytes, BuiltIndex& out)
{
    out.index[indexSlot(PosVariables)] = 0;
    out.variablesProblem = {};
    const std::optional<Anchor> variables = anchors.findIfAny("Game_Variables");
    if (!variables) {
        out.variablesProblem = Message(msg::NoVariablesObject);
        return;
    }
    const FieldRead r = readField(*variables->s, bytes, variables->node, "@data", '[');
    if (!r.pos) {
        out.variablesProblem = !r.holds ? Message(msg::NoVariablesData) : Message(msg::VariablesDataHolds, {*r.holds});
        return;
    }
    out.shared[indexSlot(PosVariables)] = r.shared;
    out.index[indexSlot(PosVariables)] = *r.pos;
}

} // namespace

std::vector<Message> saveWarnings(const MarshalStructure& structure)
{
    std::vector<Message> warnings;
    const std::vector<std::string_view> bad = structure.badClassNames();
    if (!bad.empty()) {
        std::string names;
        for (size_t k = 0; k < bad.size() && k < 5; ++k)
            names += (k ? ", \"" : "\"") + std::string(bad[k]) + "\"";
        warnings.push_back(bad.size() > 5 ? Message(msg::UnresolvedClassesMore, {names, std::to_string(bad.size() - 5)})
                                          : Message(msg::UnresolvedClasses, {names}));
    }
    // the order both engines write their objects in; a game reads them back in the same order
    static constexpr std::array<std::string_view, 11> GameOrder{
        "Game_System", "Game_Message", "Game_Switches", "Game_Variables", "Game_SelfSwitches", "Game_Screen",
        "Game_Actors", "Game_Party",   "Game_Troop",    "Game_Map",       "Game_Player"};
    size_t lastRank = 0;
    std::string_view lastClass;
    size_t lastDump = 0;
    for (size_t d = 0; d < structure.dumps.size(); ++d) {
        const int32_t root = structure.dumps[d].root;
        if (root < 0 || structure.nodes[static_cast<size_t>(root)].type != 'o')
            continue;
        const std::string_view name = structure.nameOf(root);
        const auto at = std::find(GameOrder.begin(), GameOrder.end(), name);
        if (at == GameOrder.end())
            continue;
        const auto rank = static_cast<size_t>(at - GameOrder.begin());
        if (!lastClass.empty() && rank < lastRank) {
            warnings.push_back(Message(msg::ObjectsOutOfOrder, {std::to_string(d + 1), std::string(name),
                                                                std::string(lastClass), std::to_string(lastDump + 1)}));
            break;
        }
        lastRank = rank;
        lastClass = name;
        lastDump = d;
    }
    return warnings;
}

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
    requireField(system, bytes, "Game_System", "@save_count", 'i', out, PosSaveCount);
    requireField(system, bytes, "Game_System", "@save_disabled", 0, out, PosSaveDisabled);
    requireField(system, bytes, "Game_System", "@menu_disabled", 0, out, PosMenuDisabled);
    requireField(system, bytes, "Game_System", "@encounter_disabled", 0, out, PosEncounterDisabled);

    const Anchor switches = anchors.find("Game_Switches");
    const Anchor party = anchors.find("Game_Party");
    indexActors(anchors, bytes, out);

    requireField(switches, bytes, "Game_Switches", "@data", '[', out, PosSwitches);
    requireField(party, bytes, "Game_Party", "@gold", 'i', out, PosGold);
    requireField(party, bytes, "Game_Party", "@armors", '{', out, PosArmors);
    requireField(party, bytes, "Game_Party", "@weapons", '{', out, PosWeapons);
    requireField(party, bytes, "Game_Party", "@items", '{', out, PosItems);
    indexVariables(anchors, bytes, out);
    return out;
}

} // namespace quarlo
