/*
 * Raises the step of a held up-down or slider through RepeatSteps: press arms a two-second timer,
 * and its tick raises the step once and stops the timer, so a further rise needs another press
 * call.
 */
#include "RepeatAccelerator.h"

#include "NumericInput.h"
#include "UpDown.h"

#include <QSlider>
#include <QTimer>

namespace quarlo {

namespace {

void setStep(QWidget* target, int step)
{
    if (auto* updown = qobject_cast<UpDown*>(target))
        updown->setStep(step);
    else if (auto* bar = qobject_cast<QSlider*>(target))
        bar->setSingleStep(step);
}

} // namespace

RepeatAccelerator::RepeatAccelerator(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("RepeatTimer"));
    timer_->setInterval(2000);
    connect(timer_, &QTimer::timeout, this, &RepeatAccelerator::stepUp);
}

void RepeatAccelerator::press(QWidget* target, bool leftButton)
{
    if (leftButton && step_ < RepeatSteps.back()) {
        target_ = target;
        // Restarting a running timer on repeated presses would keep pushing its tick back.
        if (!timer_->isActive())
            timer_->start();
        return;
    }
    release(target);
}

void RepeatAccelerator::release(QWidget* target)
{
    step_ = 1;
    setStep(target, 1);
    timer_->stop();
}

void RepeatAccelerator::stepUp()
{
    timer_->stop();
    if (step_ >= RepeatSteps.back())
        return;
    // A target destroyed in the meantime is null in the QPointer and fails both casts.
    if (!qobject_cast<UpDown*>(target_) && !qobject_cast<QSlider*>(target_))
        return;
    step_ = nextRepeatStep(step_);
    setStep(target_, step_);
}

// Unlike release, this keeps the step reached.
void RepeatAccelerator::stop()
{
    timer_->stop();
}

} // namespace quarlo
