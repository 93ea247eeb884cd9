#pragma once

#include <QWidget>

namespace quarlo {

class ReportList;

// The small always-on-top window that lists the switches a snapshot comparison found changed.
// Closing it only hides it.
class TSnapF : public QWidget {
    Q_OBJECT
public:
    explicit TSnapF(QWidget* owner);
    ReportList* ChangeList;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace quarlo
