/*
 * Steps a number with two arrow buttons and keeps it in step with an optional edit box. The text
 * typed there outranks the stored position whenever it parses as an integer. Arrow clicks go
 * through stepBy to setPosition, which announces the change, stores it, updates the box and
 * reports the result.
 */
#include "UpDown.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quarlo {

UpDown::UpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(60);
        // Keeps the keyboard focus in the edit box while the arrows are clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        b->setMinimumSize(1, 1);
        b->installEventFilter(this);
        layout->addWidget(b);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

QSize UpDown::sizeHint() const
{
    const int width = std::max(16, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 4);
    return {width, buddy_ ? buddy_->sizeHint().height() : 2 * width};
}

QSize UpDown::minimumSizeHint() const
{
    return {sizeHint().width(), 12};
}

void UpDown::setBuddy(QLineEdit* buddy)
{
    buddy_ = buddy;
    if (buddy_)
        buddy_->setText(QString::number(position_));
}

// A maximum below the minimum is raised to it, so (5, 2) gives 5 to 5 and std::clamp gets ordered
// bounds. The buddy's text stays as it is and no signal is sent.
void UpDown::setRange(int minimum, int maximum)
{
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
}

int UpDown::position() const
{
    if (buddy_) {
        bool ok = false;
        const int typed = buddy_->text().toInt(&ok);
        if (ok)
            return typed;
    }
    return position_;
}

void UpDown::setPosition(int position)
{
    position = std::clamp(position, minimum_, maximum_);
    // Sent before anything is stored, so a listener calling position() still gets the old number.
    emit changing(position);
    position_ = position;
    if (buddy_ && buddy_->text() != QString::number(position))
        buddy_->setText(QString::number(position));
    emit positionChanged(position_);
}

void UpDown::stepBy(int direction)
{
    const int current = std::clamp(position(), minimum_, maximum_);
    const int next = std::clamp(current + direction * step_, minimum_, maximum_);
    // The second test catches typed numbers outside the range: with a maximum of 100 and 150
    // typed, an up step has current and next both 100, yet the box must be rewritten.
    if (next != current || next != position())
        setPosition(next);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == up_ || watched == down_) {
        if (event->type() == QEvent::MouseButtonPress)
            emit pressed(static_cast<QMouseEvent*>(event)->button());
        else if (event->type() == QEvent::MouseButtonRelease)
            emit released();
    }
    // The event is passed on, so the button still clicks. A held arrow repeats its clicks but
    // gives one pressed and one released.
    return QWidget::eventFilter(watched, event);
}

} // namespace quarlo
