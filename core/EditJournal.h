#pragma once

#include "SaveImage.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo {

// What one edit call replaced, for undo: the ranges in the positions they had before it, and
// the bytes each one removed and wrote, back to back.
struct EditStep {
    struct Range {
        int32_t pos = 0;
        int32_t removed = 0;
        int32_t written = 0;
    };
    std::vector<Range> ranges;
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
};

// The undo and redo history of one open save: whole user actions, each the edit steps made
// while it lasted. It keeps only the bytes each step replaced and wrote; taking an action back
// is the reverse edit, which the document applies. Each state of the image has a number, so
// that the document can tell whether it is back where it was saved.
class EditJournal {
public:
    struct Action {
        uint64_t state = 0; // the state once the action is applied
        std::vector<EditStep> steps;
        std::string label; // what the user did, in a few words ("Set Gold"); may be empty
    };

    // Forgets everything: the image is as opened, and that is what the file holds.
    void clear();

    // The steps recorded while a group is open form one action; nested groups join the outer one.
    // The action is named by the first group around it that gives a label.
    void beginGroup(std::string_view label = {});
    void endGroup();

    // Records a step made by an edit (not by a replay): it joins the open group's action or
    // starts an action of its own, and clears what could be redone.
    void record(EditStep step);

    bool canUndo() const { return !undo_.empty(); }
    // The actions that make the image what it is from the one first recorded on, oldest first:
    // taking their steps back, last to first, gives that image again.
    const std::vector<Action>& applied() const { return undo_; }
    bool canRedo() const { return !redo_.empty(); }
    // The label of the action Undo (or Redo) would take back; empty when it has none.
    std::string_view undoLabel() const { return undo_.empty() ? std::string_view() : undo_.back().label; }
    std::string_view redoLabel() const { return redo_.empty() ? std::string_view() : redo_.back().label; }
    // Takes the action to undo (or redo) off its list for the document to apply; finishReplay
    // puts it on the other list once applied. While it is out, edits record nothing.
    Action takeForReplay(bool undo);
    void finishReplay(Action action, bool undo);
    // The replay failed: the action is dropped (the document closes the save).
    void abandonReplay() { replaying_ = false; }
    bool replaying() const { return replaying_; }

    // The ranges that make a step again (redo) or take it back (undo), each in the positions of
    // the image it is applied to.
    static std::vector<RangeEdit> stepRanges(const EditStep& step, bool undo);

    // Whether the image differs from its state when last saved (or opened).
    bool modified() const { return state_ != savedState_; }
    void markSaved() { savedState_ = state_; }

private:
    std::vector<Action> undo_;
    std::vector<Action> redo_;
    int groupDepth_ = 0;
    bool groupOpen_ = false; // the group's action is on undo_ already
    std::string groupLabel_;
    bool replaying_ = false;
    uint64_t nextState_ = 0;
    uint64_t state_ = 0; // 0: as opened
    uint64_t savedState_ = 0;
};

} // namespace quarlo
