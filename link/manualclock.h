#pragma once
// A clock that moves only when told to: advance(ms) fires every timer that
// falls due on the way, in time order. For engine and panel tests.
#include "link/engineclock.h"

#include <vector>

class ManualEngineClock : public EngineClock {
public:
    ManualEngineClock() = default;
    ~ManualEngineClock() override;
    std::unique_ptr<EngineTimer> createTimer(int intervalMs, bool singleShot,
                                             std::function<void()> onTimeout) override;
    qint64 now() const override { return m_now; }

    // Moves the clock on by ms, firing the timers that fall due in order.
    void advance(qint64 ms);
    // Moves the clock to the next due timer and fires it; false when none runs.
    bool fireNext();

    struct Timer;
    void detach(Timer* t);

private:
    bool fireDue(qint64 limit);
    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::vector<Timer*> m_timers;
    friend struct Timer;
};
