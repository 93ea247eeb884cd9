/*
 * Keeps undo and redo as two stacks of actions, each holding the steps that are undone together. A
 * replay takes an action off one stack with takeForReplay, and finishReplay puts it on the other;
 * between the two calls record ignores what it is given. The state number names the newest action
 * still in effect, 0 when there is none.
 */
#include "EditJournal.h"

#include <utility>

namespace quarlo {

void EditJournal::clear()
{
    undo_.clear();
    redo_.clear();
    groupOpen_ = false;
    replaying_ = false;
    nextState_ = state_ = savedState_ = 0;
}

void EditJournal::beginGroup(std::string_view label)
{
    // An outer group's label wins over those of groups nested in it.
    if (groupLabel_.empty() && !groupOpen_)
        groupLabel_ = label;
    ++groupDepth_;
}

void EditJournal::endGroup()
{
    if (--groupDepth_ == 0) {
        groupOpen_ = false;
        groupLabel_.clear();
    }
}

void EditJournal::record(EditStep step)
{
    if (replaying_)
        return;
    // A new edit makes the undone actions unreachable, so they go.
    redo_.clear();
    // The action is made at a group's first step, so a group without steps leaves nothing to undo.
    if (!groupOpen_ || undo_.empty()) {
        undo_.push_back(Action{++nextState_, {}, groupDepth_ > 0 ? groupLabel_ : std::string()});
        groupOpen_ = groupDepth_ > 0;
    }
    undo_.back().steps.push_back(std::move(step));
    state_ = undo_.back().state;
}

EditJournal::Action EditJournal::takeForReplay(bool undo)
{
    std::vector<Action>& from = undo ? undo_ : redo_;
    // The chosen stack must not be empty.
    Action action = std::move(from.back());
    from.pop_back();
    replaying_ = true;
    return action;
}

void EditJournal::finishReplay(Action action, bool undo)
{
    replaying_ = false;
    // After actions 1, 2 and 3, undoing 3 gives state 2, and redoing it gives 3 again.
    state_ = undo ? (undo_.empty() ? 0 : undo_.back().state) : action.state;
    (undo ? redo_ : undo_).push_back(std::move(action));
    // A step recorded after a replay starts a new action, even inside a group.
    groupOpen_ = false;
}

std::vector<RangeEdit> EditJournal::stepRanges(const EditStep& step, bool undo)
{
    // Each buffer holds the bytes of all ranges end to end, so running offsets cut out each
    // range's share.
    const std::span<const uint8_t> before = step.before;
    const std::span<const uint8_t> after = step.after;
    std::vector<RangeEdit> ranges;
    ranges.reserve(step.ranges.size());
    size_t beforeAt = 0;
    size_t afterAt = 0;
    int32_t moved = 0; // by the ranges before this one, once the step is made
    for (const EditStep::Range& r : step.ranges) {
        const auto removed = before.subspan(beforeAt, static_cast<size_t>(r.removed));
        const auto written = after.subspan(afterAt, static_cast<size_t>(r.written));
        // If a range at 10 replaced 2 bytes by 5, a later one recorded at 20 now lies at 23, where
        // undo removes the written bytes and puts back the old ones.
        if (undo)
            ranges.push_back(RangeEdit{r.pos + moved, r.written, removed});
        else
            ranges.push_back(RangeEdit{r.pos, r.removed, written});
        beforeAt += removed.size();
        afterAt += written.size();
        moved += r.written - r.removed;
    }
    return ranges;
}

} // namespace quarlo
