// The input as a settings file: read from bytes and from a file, then looked up the way the
// pages do. Loading a file must give what parsing its bytes gives, every name must find its
// own first entry, and the text shown must always be valid UTF-8.

#include "ActorEditor.h"
#include "IniDocument.h"
#include "Settings.h"
#include "SwitchEditor.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace quarlo;

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail = {})
{
    std::fprintf(stderr, "fuzz_settings: %s %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    __builtin_trap();
}

// LoadSettings takes only a path: one in-memory file per process, rewritten for each input.
std::string writeText(std::string_view text)
{
    static const int fd = memfd_create("quarlo-fuzz-settings", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0)
        fail("cannot make the in-memory file");
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            fail("cannot write the in-memory file");
        done += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

void checkTable(const NameTable& table, const std::vector<std::string>& section)
{
    if (table.count() != section.size())
        fail("a table lost lines of its section");
    for (size_t i = 0; i < table.count(); ++i) {
        // converting twice changes nothing only when the first result was valid UTF-8
        const std::string shown = displayText(table.value(i));
        if (displayText(shown) != shown)
            fail("the text shown is not valid UTF-8:", shown);
    }
    if (table.count() > 0 && !table.name(0).empty() && nameOf(table, table.name(0)) != table.value(0))
        fail("the first entry's name does not find it:", table.entry(0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const IniDocument ini = IniDocument::parse(text);
    const Settings settings = parseSettings(text);

    checkTable(settings.ArmorNames, ini.readSection("Armors"));
    checkTable(settings.WeaponNames, ini.readSection("Weapons"));
    checkTable(settings.ItemNames, ini.readSection("Items"));
    checkTable(settings.SkillNames, ini.readSection("Skills"));
    checkTable(settings.SwitchNames, ini.readSection("Switches"));
    checkTable(settings.VariableNames, ini.readSection("Variables"));
    // the Player page's filters: equipment boxes, then the skills offered
    for (size_t i = 0; i < settings.SkillNames.count(); ++i)
        (void)filterAllows(settings.SkillFilter, settings.SkillNames.name(i));
    for (const auto& box : ActorEditor::equipmentBoxes(settings)) {
        if (box.empty() || box.front() != BoxEntry{0, {}})
            fail("an equipment box does not start with the empty entry");
    }
    for (int64_t number : {int64_t{1}, int64_t{7}, int64_t{5000}, int64_t{-1}})
        (void)switchCaption(number, settings);
    if (displayText(displayText(settings.TitleBase)) != displayText(settings.TitleBase))
        fail("the title shown is not valid UTF-8");

    Settings loaded;
    const Status result = loadSettings(writeText(text), loaded);
    if (!result)
        fail("a settings file could not be loaded:", result.message());
    if (loaded.TitleBase != settings.TitleBase || loaded.SkillFilter != settings.SkillFilter ||
        loaded.SlotFilters != settings.SlotFilters || loaded.EventItems != settings.EventItems ||
        loaded.ItemNames.count() != settings.ItemNames.count() ||
        loaded.SwitchNames.count() != settings.SwitchNames.count() ||
        loaded.VariableNames.count() != settings.VariableNames.count())
        fail("loading the file gives other settings than parsing its bytes");
    return 0;
}
