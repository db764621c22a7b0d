#pragma once
// Timers of the command engine behind a clock interface, so the engine runs on
// Qt timers in a panel and on a hand-driven clock in tests (a 4 s reply
// time-out is then one call, not four seconds of waiting).
#include <functional>
#include <memory>

#include <QtGlobal>

class EngineTimer {
public:
    virtual ~EngineTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    // Starts (or restarts) the timer with its interval.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class EngineClock {
public:
    virtual ~EngineClock() = default;
    // A stopped timer that calls onTimeout every interval (once when singleShot).
    virtual std::unique_ptr<EngineTimer> createTimer(int intervalMs, bool singleShot,
                                                     std::function<void()> onTimeout) = 0;
    // Milliseconds since an arbitrary start, for rates and delays.
    virtual qint64 now() const = 0;
};

// The clock of a running panel: QTimer and a monotonic elapsed timer.
class QtEngineClock : public EngineClock {
public:
    QtEngineClock();
    std::unique_ptr<EngineTimer> createTimer(int intervalMs, bool singleShot,
                                             std::function<void()> onTimeout) override;
    qint64 now() const override;
    static QtEngineClock* instance();

private:
    qint64 m_start;
};
