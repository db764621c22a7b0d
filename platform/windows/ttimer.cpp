#include "platform/windows/ttimer.h"

#include <QTimer>

TTimer::TTimer(QObject* parent) : TTimer(1000, true, parent) {}

TTimer::TTimer(int intervalMs, bool enabled, QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), enabled_(enabled), interval_(qMax(0, intervalMs))
{
    // Precise: the panels' reply time-outs and status ticks are short, and a
    // coarse timer may stretch a 100 ms tick by several milliseconds.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &TTimer::Timer);
    Update();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(int intervalMs)
{
    intervalMs = qMax(0, intervalMs);
    if (intervalMs == interval_)
        return;
    interval_ = intervalMs;
    Update();
}

bool TTimer::Running() const
{
    return timer_->isActive();
}

void TTimer::Update()
{
    timer_->stop();
    if (enabled_ && interval_ > 0)
        timer_->start(interval_);
}
