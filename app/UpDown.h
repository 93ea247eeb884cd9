#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quarlo {

// A pair of arrow buttons that steps a number shown in a buddy edit box.
class UpDown : public QWidget {
    Q_OBJECT
public:
    explicit UpDown(QWidget* parent = nullptr);

    void setBuddy(QLineEdit* buddy);
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // The number in the buddy counts, as typed.
    int position() const;
    // Sets the position as the program does: `changing` runs first, like for the arrows.
    void setPosition(int position);
    int step() const { return step_; }
    void setStep(int step) { step_ = step > 0 ? step : 1; }

    // As tall as its buddy, as wide as a scroll bar: the arrows stand beside the number.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    // The position is about to become newPosition.
    void changing(int newPosition);
    void positionChanged(int position);
    // A press or release on either arrow.
    void pressed(Qt::MouseButton button);
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stepBy(int direction);

    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* buddy_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int step_ = 1;
};

} // namespace quarlo
