#pragma once

class QString;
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
    virtual void setUiEnabled(bool enabled) = 0;
    virtual void hideSnapshotWindow() = 0;
    virtual bool allowEventItems() const = 0;
    virtual bool hideUnnamed() const = 0;
    virtual void showAboutDialog() = 0;
    // The shared hold-to-speed-up timer of the up-down buttons and the track bar.
    virtual void repeatPress(QWidget* target, bool leftButton) = 0;
    virtual void repeatRelease(QWidget* target) = 0;
    // A line in the status bar saying what a command did.
    virtual void showStatus(const QString& text) = 0;
    // The Switch page's inputs kept across a reopen.
    virtual SwitchPageMemo& memo() = 0;
};

// Locks the window for the length of a fill, and unlocks it on every way out.
class UiLock {
public:
    explicit UiLock(PageHost& host) : host_(host) { host_.setUiEnabled(false); }
    ~UiLock() { release(); }
    UiLock(const UiLock&) = delete;
    UiLock& operator=(const UiLock&) = delete;
    // Unlocks early, for the steps that need a live window (taking the focus).
    void release()
    {
        if (locked_)
            host_.setUiEnabled(true);
        locked_ = false;
    }

private:
    PageHost& host_;
    bool locked_ = true;
};

} // namespace quarlo
