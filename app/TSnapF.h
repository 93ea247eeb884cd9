#pragma once

#include <QWidget>

#include <functional>

namespace quarlo {

class ReportList;

// The small always-on-top window that lists the switches a snapshot comparison found changed.
// Closing it only hides it; each time it is shown it is centred over the main window.
class TSnapF : public QWidget {
    Q_OBJECT
public:
    explicit TSnapF(QWidget* owner);
    ReportList* ChangeList;
    // Whether the window may stay up (its page is shown and a snapshot exists).
    std::function<bool()> keepShown;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace quarlo
