#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace quarlo {

// Holding an up-down arrow or the track bar makes its step grow (1, 5, 10, 100, ...) every
// two seconds; a release, or the other mouse button, starts again from 1.
class RepeatAccelerator : public QObject {
    Q_OBJECT
public:
    explicit RepeatAccelerator(QObject* parent);

    void press(QWidget* target, bool leftButton);
    void release(QWidget* target);
    // The timer's tick: the held control gets the next step.
    void stepUp();
    void stop();
    int step() const { return step_; }

private:
    QTimer* timer_;
    QPointer<QWidget> target_;
    int step_ = 1;
};

} // namespace quarlo
