#pragma once

class QWidget;

namespace quarlo {

class SaveDocument;
struct Settings;
struct SwitchPageMemo;
class UiHost;

// What a page needs from the main window that owns the save, the settings and the lock.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual SaveDocument& document() = 0;
    virtual const Settings& settings() const = 0;
    virtual UiHost& ui() = 0;
    virtual QWidget* window() = 0;
    virtual void SetUiEnabled(bool enabled) = 0;
    // Lets pending window events run now and then during a long fill.
    virtual void PumpEvents() = 0;
    virtual void HideSnapshotWindow() = 0;
    virtual bool AllowEventItems() const = 0;
    virtual bool HideUnnamed() const = 0;
    virtual void ShowAboutDialog() = 0;
    // The shared hold-to-speed-up timer of the up-down buttons and the track bar.
    virtual void RepeatPress(QWidget* target, bool leftButton) = 0;
    virtual void RepeatRelease(QWidget* target) = 0;
    // The Switch page's inputs kept across a reopen.
    virtual SwitchPageMemo& memo() = 0;
};

// Locks the window for the length of a fill, and unlocks it on every way out.
class UiLock {
public:
    explicit UiLock(PageHost& host) : host_(host) { host_.SetUiEnabled(false); }
    ~UiLock() { release(); }
    UiLock(const UiLock&) = delete;
    UiLock& operator=(const UiLock&) = delete;
    // Unlocks early, for the steps that need a live window (taking the focus).
    void release()
    {
        if (locked_)
            host_.SetUiEnabled(true);
        locked_ = false;
    }

private:
    PageHost& host_;
    bool locked_ = true;
};

} // namespace quarlo
