// A save image followed by a 64-byte edit script: the save is opened, every page is read,
// then the script's edits run as a user would make them, one page at a time.
//
// Script: 16 steps of 4 bytes [op, x, a, b]; V = a >= 0xE0 ? Interesting[a - 0xE0] : a * 256 + b,
// negated when op >= 0x80 (variables take negative numbers).
// A raw save can be replayed by appending 64 bytes (zeros only show the Armors page).
//
// Whatever the input, the program must not crash or hang, a failed open must leave nothing
// open, every error must come with a message, a damaged save must never pass the check
// before writing and a whole one must still pass it after any edits.

#include "ActorEditor.h"
#include "InventoryEditor.h"
#include "ObjectTree.h"
#include "SaveComparison.h"
#include "SavePath.h"
#include "SaveDocument.h"
#include "Settings.h"
#include "SwitchEditor.h"
#include "SystemFlags.h"
#include "VariableEditor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

using namespace quarlo;

namespace {

constexpr size_t ScriptSize = 64;

constexpr std::array<int64_t, 32> Interesting{
    0, 1, 2, 9, 42, 98, 99, 100, 101, 122, 123, 255, 256, 999, 1000, 9999, 10000,
    9999999, 10000000, 0x3FFFFFFF, 0x40000000, 0x7FFFFFFF, 0x80000000, int64_t{1} << 40,
    -1, -123, -124, -0x40000000, -0x40000001,
    std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), 5000};

[[noreturn]] void fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "fuzz_save: %s %s\n", what, detail.c_str());
    __builtin_trap();
}

// Open takes only a path: the input goes to one in-memory file per process, so nothing is
// left on disk and no file is created per input.
const std::string& writeImage(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("quarlo-fuzz-save", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        fail("cannot make the in-memory file");
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0)
            fail("cannot write the in-memory file");
        done += static_cast<size_t>(n);
    }
    return path;
}

const Settings& defaultSettings()
{
    static const Settings settings = [] {
        Settings s;
        if (!loadSettings("", s).ok())
            fail("the built-in settings do not load");
        return s;
    }();
    return settings;
}

// The save as opened, rebuilt from the dumps the edits touched, is the file; what the edits
// changed, told from those dumps and from the undo history, is what a comparison with the
// whole file tells.
void checkOpenedImage(SaveDocument& doc, std::span<const uint8_t> file)
{
    const ImageBytes opened = doc.openedImage();
    if (!std::equal(opened.begin(), opened.end(), file.begin(), file.end()))
        fail("the save as opened is not the file");
    if (doc.damage())
        return;
    const Result<std::vector<ValueChange>> told = compareWithOpened(doc);
    if (!told)
        fail("the edits' changes cannot be told:", told.message());
    SaveDocument whole;
    if (!whole.openBytes(ImageBytes(file.begin(), file.end()), "file").ok())
        fail("the file does not open again");
    const std::vector<ValueChange> found = compareSaves(whole, doc);
    const auto same = [](const ValueChange& a, const ValueChange& b) {
        const auto text = [](const std::optional<ValueDescription>& d) { return d ? d->type + ":" + d->text : std::string("-"); };
        return a.path == b.path && text(a.before) == text(b.before) && text(a.after) == text(b.after);
    };
    if (!std::equal(told->begin(), told->end(), found.begin(), found.end(), same))
        fail("the edits' changes differ from the comparison with the file");
    // last: it closes the document
    const Result<std::vector<ValueChange>> fromHistory = takeChangesOfEdits(doc);
    if (!fromHistory)
        fail("the edits' changes cannot be told from the undo history:", fromHistory.message());
    if (!std::equal(fromHistory->begin(), fromHistory->end(), found.begin(), found.end(), same))
        fail("the edits' changes told from the undo history differ from the comparison with the file");
}

// The dump walked whole, once for all the checks of one input.
const MarshalStructure& wholeDump(const SaveDocument& doc, std::map<size_t, MarshalStructure>& dumps, size_t dump)
{
    auto walked = dumps.find(dump);
    if (walked == dumps.end())
        walked = dumps.emplace(dump, doc.dumpTree(dump).value_or(MarshalStructure{})).first;
    return walked->second;
}

// A path to a link, and one step further into what it names, followed by the tree as get and
// set follow it, against the walk of the whole dump: the same value, where the tree takes it.
void checkThroughLink(const SaveDocument& doc, ObjectTree& tree, std::map<size_t, MarshalStructure>& dumps, const SavePath& link)
{
    const Result<size_t> dump = pathDump(doc, link);
    if (!dump)
        return;
    const MarshalStructure& whole = wholeDump(doc, dumps, *dump);
    std::vector<SavePath> paths{link};
    if (const std::optional<ObjectRef> target = tree.findThroughLinks(link); target && tree.rowCount(*target) > 0) {
        const std::optional<ObjectRef> first = tree.row(*target, 0);
        const std::optional<SavePath> own = first ? tree.pathOf(*first) : std::nullopt;
        if (own && !own->steps.empty()) {
            paths.push_back(link);
            paths.back().steps.push_back(own->steps.back());
        }
    }
    for (const SavePath& p : paths) {
        const std::optional<ObjectRef> found = tree.findThroughLinks(p);
        if (!found)
            continue;
        const Result<int32_t> node = followSteps(whole, doc.image().bytes(), p);
        if (!node)
            fail("the tree follows a link the whole dump does not:", savePathText(p));
        const ValueDescription x = tree.describe(*found);
        const ValueDescription y = describeValue(whole, *node, doc.image().bytes());
        if (tree.offsetOf(*found) != whole.nodes[static_cast<size_t>(*node)].start || x.type != y.type || x.text != y.text)
            fail("the tree follows a link to another value than the whole dump:", savePathText(p));
        if (!tree.writeTarget(*found))
            fail("a value the tree follows a link to has no target:", savePathText(p));
    }
}

// The first rows of every dump, read by the tree as get and set read a path, against the walk
// of the whole dump: the same value, and the same answer to whether a link shares it.
void checkPathTargets(const SaveDocument& doc)
{
    ObjectTree tree(doc);
    size_t budget = 64;
    std::map<size_t, MarshalStructure> dumps;
    std::vector<ObjectRef> open;
    for (size_t d = 0; d < tree.dumpCount(); ++d)
        open.push_back(tree.dumpRow(d));
    while (!open.empty() && budget-- > 0) {
        const ObjectRef at = open.back();
        open.pop_back();
        const size_t rows = std::min<size_t>(tree.rowCount(at), 8);
        for (size_t r = rows; r-- > 0;) {
            if (const std::optional<ObjectRef> row = tree.row(at, r))
                open.push_back(*row);
        }
        // the links to it, found a part of the dump at a time, are those the whole dump holds
        const std::vector<ObjectRef> links = tree.linksTo(at);
        const std::vector<ObjectRef> all = tree.linksToInWholeDump(at);
        if (!std::equal(links.begin(), links.end(), all.begin(), all.end(),
                        [&](ObjectRef x, ObjectRef y) { return x.dump == y.dump && tree.offsetOf(x) == tree.offsetOf(y); }))
            fail("the links to a row differ from those the whole dump holds");
        const std::optional<SavePath> path = tree.pathOf(at);
        if (!path)
            continue;
        if (tree.describe(at).type == "link")
            checkThroughLink(doc, tree, dumps, *path);
        // a name given twice leads to its last value, as Ruby's loader reads it
        const std::optional<ObjectRef> found = tree.findExactly(*path);
        if (!found)
            continue;
        // resolveSavePath, with each dump walked whole once
        const Result<size_t> dump = pathDump(doc, *path);
        if (!dump)
            fail("a row's path names no dump:", savePathText(*path));
        const MarshalStructure& whole = wholeDump(doc, dumps, *dump);
        const Result<int32_t> node = followSteps(whole, doc.image().bytes(), *path);
        const std::optional<PathTarget> alone = tree.writeTarget(*found);
        if (!node || !alone)
            fail("a row found by the tree has no target:", savePathText(*path));
        const MarshalNode& a = alone->tree.nodes[static_cast<size_t>(alone->node)];
        const MarshalNode& b = whole.nodes[static_cast<size_t>(*node)];
        if (a.start != b.start || a.end != b.end || a.type != b.type || a.complete != b.complete)
            fail("the tree reads another value than the whole dump:", savePathText(*path));
        if (sharedAround(alone->tree, alone->node).has_value() != sharedAround(whole, *node).has_value())
            fail("the tree and the whole dump disagree on a link sharing:", savePathText(*path));
        const ValueDescription x = tree.describe(*found);
        const ValueDescription y = describeValue(whole, *node, doc.image().bytes());
        if (x.type != y.type || x.text != y.text || x.utf8 != y.utf8)
            fail("the tree describes a value otherwise:", savePathText(*path));
        // one step further, or one element or key beside it, that is not there: where the tree
        // says so, the whole dump says the same
        std::vector<SavePath> astray(3, *path);
        astray[0].steps.push_back(PathStep{PathStep::Kind::Ivar, "@zz", 0, PathLiteral{}});
        PathStep absentKey;
        absentKey.kind = PathStep::Kind::Key;
        absentKey.key.kind = PathLiteral::Kind::Integer;
        absentKey.key.integer = 987654321;
        astray[1].steps.push_back(absentKey);
        if (!path->steps.empty() && path->steps.back().kind == PathStep::Kind::Index)
            astray[2].steps.back().index += 1 + static_cast<int64_t>(budget % 3);
        else
            astray[2].steps.push_back(PathStep{PathStep::Kind::Index, {}, 1000, PathLiteral{}});
        for (const SavePath& p : astray) {
            const Result<std::optional<ObjectRef>> looked = tree.lookUp(p);
            const Result<int32_t> read = followSteps(whole, doc.image().bytes(), p);
            if (!looked && (read || read.message() != looked.message()))
                fail("the tree says a path leads nowhere otherwise than the whole dump:", savePathText(p) + ": " + looked.message());
            if (looked && *looked && (!read || !tree.writeTarget(**looked)))
                fail("the tree finds a value the whole dump does not:", savePathText(p));
            if (const std::optional<ObjectRef> linked = tree.findThroughLinks(p);
                linked && (!read || tree.offsetOf(*linked) != whole.nodes[static_cast<size_t>(*read)].start))
                fail("the tree follows a path to another value than the whole dump:", savePathText(p));
        }
    }
}

// Find, which reads a large dump a part at a time, against the same search over each dump read
// whole: the same rows, one Find Next after another and round to the start.
void checkFind(const SaveDocument& doc)
{
    for (const char* needle : {"0", "1", "-2", "99", "e", "a", "o", "@", "ru"}) {
        ObjectTree pieces(doc);
        ObjectTree whole(doc);
        std::optional<ObjectRef> x;
        std::optional<ObjectRef> y;
        for (int k = 0; k < 12; ++k) {
            x = pieces.findText(needle, x);
            y = whole.findTextInWholeDumps(needle, y);
            if (x.has_value() != y.has_value() ||
                (x && (x->dump != y->dump || pieces.offsetOf(*x) != whole.offsetOf(*y))))
                fail("Find stops at another row than a search of the whole dumps, for", needle);
            if (!x)
                break;
        }
    }
}

enum class Page { None, Inventory, Actor, Switches, Variables, System };

// The window: one page shown at a time, filled when shown, the inventory hooked while shown.
struct Session {
    Session(SaveDocument& d, const Settings& s) : doc(d), settings(s) {}

    SaveDocument& doc;
    const Settings& settings;
    InventoryEditor inventory;
    ActorEditor actor;
    SwitchEditor switches;
    VariableEditor variables;
    Page page = Page::None;

    void show(Page p)
    {
        if (page == p)
            return;
        page = p;
        if (p == Page::Inventory)
            doc.addListener(&inventory);
        else
            doc.removeListener(&inventory);
        switch (p) {
        case Page::Inventory: inventory.fill(doc, settings); break;
        case Page::Actor: actor.fill(doc, settings); break;
        case Page::Switches: switches.fill(doc); break;
        case Page::Variables: variables.fill(doc); break;
        case Page::System: readSystemState(doc); break;
        case Page::None: break;
        }
    }

    void showKind(int kind, bool hideUnnamed, bool allowEventItems)
    {
        show(Page::Inventory);
        inventory.setKind(kind);
        inventory.hideUnnamed = hideUnnamed;
        inventory.allowEventItems = allowEventItems;
        inventory.fill(doc, settings);
    }

    void step(uint8_t op, uint8_t x, uint8_t a, uint8_t b)
    {
        const int64_t magnitude = a >= 0xE0 ? Interesting[a - 0xE0] : int64_t{a} * 256 + b;
        const int64_t v = op >= 0x80 && magnitude != std::numeric_limits<int64_t>::min() ? -magnitude : magnitude;
        switch (op % 18) {
        case 0: showKind(x & 3, x & 4, x & 8); break;
        case 1: show(Page::Inventory); inventory.setGold(doc, v); break;
        case 2: show(Page::Inventory); inventory.addItem(doc, x, v); break;
        case 3: show(Page::Inventory); inventory.setItem(doc, x, v); break;
        case 4: show(Page::Inventory); inventory.columnClick(x & 1); break;
        case 5:
            show(Page::Actor);
            actor.hideUnnamed = x & 1;
            actor.fill(doc, settings);
            break;
        case 6: {
            show(Page::Actor);
            const int row = x % (StatCount + 1);
            // experience near a threshold, where the level turns
            const auto& table = actor.expTable();
            const int64_t value = (x & 0x80) && !table.empty() ? table[a % table.size()] + (b - 128) : v;
            actor.setPending(row, value);
            break;
        }
        case 7: show(Page::Actor); actor.change(doc); break;
        case 8: show(Page::Actor); actor.chooseEquipment(doc, settings, x % (EquipCount + 1), a); break;
        case 9: show(Page::Actor); actor.addSkill(doc, settings, x); break;
        case 10: show(Page::Actor); actor.discard(); break;
        case 11:
            show(Page::Switches);
            if (switches.count() > 0)
                switches.setSwitchValue(doc, (size_t{a} * 256 + b) % switches.count(), static_cast<SwitchValue>(x % 3));
            break;
        case 12: show(Page::System); writeSystemFlag(doc, static_cast<SystemFlag>(x % 3), a & 1); break;
        case 13: show(Page::System); resetSaveCount(doc); break;
        case 14: {
            // Undo or Redo, then the page shown is filled again, as the window does
            const Page shown = page;
            if (x & 1)
                doc.undo();
            else if (x & 2)
                doc.redo();
            show(Page::None);
            if (x & 3)
                show(shown);
            break;
        }
        case 15: check(); break;
        case 16:
            // the page's rows are kept through its own writes; anything else is walked again
            show(Page::Variables);
            if (variables.count() > 0)
                variables.setValue(doc, x % variables.count(), v);
            break;
        case 17:
            // the actor chooser: the page fills for the new actor, unless x says the window
            // forgot to, when the old editor must write nothing
            show(Page::Actor);
            if (!doc.actors().empty() && doc.selectActor(x % (doc.actors().size() + 1)) && !(x & 0x80))
                actor.fill(doc, settings);
            break;
        }
    }

    // The edits so far must leave the save as writable as it opened.
    void check()
    {
        if (!doc.loaded())
            return;
        for (int slot = 0; slot < SearchedFieldCount; ++slot) {
            if (doc.position(fieldInSlot(slot)) < 0 || doc.position(fieldInSlot(slot)) > doc.image().size())
                fail("a position lies outside the image, slot", std::to_string(slot));
        }
        // the variable rows kept through the page's own writes are those a walk finds
        if (variables.current(doc)) {
            VariableEditor walked;
            walked.fill(doc);
            if (walked.count() != variables.count())
                fail("the variable rows lost count");
            for (size_t r = 0; r < walked.count(); ++r) {
                if (walked.rows()[r].pos != variables.rows()[r].pos || walked.rows()[r].kind != variables.rows()[r].kind)
                    fail("a variable row moved away from its element:", std::to_string(r));
            }
        }
        const Status verdict = doc.checkBeforeWrite();
        if (doc.damage() && (verdict.ok() || verdict.kind() != ErrorKind::Damaged))
            fail("a damaged save passed the check before writing");
        if (!doc.damage() && !verdict.ok())
            fail("the edits broke a whole save:", verdict.message());
    }
};

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Almost any mutation of the image damages it, so whole saves would rarely see edits: half
// the time only the script changes.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    if (size > ScriptSize && seed % 2 == 0) {
        LLVMFuzzerMutate(data + size - ScriptSize, ScriptSize, ScriptSize);
        return size;
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Settings& settings = defaultSettings();
    const size_t scriptSize = std::min(size, ScriptSize);
    const uint8_t* script = data + size - scriptSize;

    SaveDocument doc;
    doc.keepOpenedDumps();
    int closes = 0;
    doc.setErrorHandler([&](const Error& error, bool closed) {
        if (error.message.empty())
            fail("an error without a message");
        closes += closed;
    });
    const std::string error = doc.open(writeImage(data, size - scriptSize)).message();
    if (!error.empty()) {
        if (doc.loaded())
            fail("a failed open left the save open:", error);
        return 0;
    }

    Session session(doc, settings);
    for (int kind = 0; kind < 3; ++kind)
        session.showKind(kind, false, true);
    session.show(Page::Actor);
    session.show(Page::Switches);
    session.show(Page::Variables);
    session.show(Page::System);
    session.check();
    for (size_t i = 0; i + 4 <= scriptSize; i += 4)
        session.step(script[i], script[i + 1], script[i + 2], script[i + 3]);
    session.show(Page::None);
    session.check();
    if (!doc.loaded() && closes == 0)
        fail("the save closed without telling why");
    if (doc.loaded()) {
        if (!doc.damage())
            checkPathTargets(doc);
        checkFind(doc);
        checkOpenedImage(doc, std::span<const uint8_t>(data, size - scriptSize));
    }
    return 0;
}
