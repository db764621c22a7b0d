/*
 * Simulated time for tests. Each timer registers itself with the clock when created and removes
 * itself when destroyed, and the clock's destructor clears the back-pointer of any timer still
 * alive. fireDue picks the earliest active timer within a limit, breaking ties by start order,
 * moves time there and runs its callback. advance repeats this up to a target, and fireNext goes
 * only up to the earliest due time.
 */
#include "link/manualclock.h"

#include <algorithm>

struct ManualEngineClock::Timer : EngineTimer {
    ManualEngineClock* clock;
    int ms;
    bool singleShot;
    bool active = false;
    qint64 due = 0;
    quint64 order = 0;
    std::function<void()> callback;

    Timer(ManualEngineClock* c, int interval, bool once, std::function<void()> cb)
        : clock(c), ms(interval), singleShot(once), callback(std::move(cb)) {}
    ~Timer() override { if (clock) clock->detach(this); }
    void setInterval(int v) override { ms = v; }
    int interval() const override { return ms; }
    void start() override
    {
        active = true;
        due = clock ? clock->m_now + ms : 0;
        // order breaks ties between equal due times: two 10 ms timers started at 0 both fall due
        // at 10, and the one started first fires first.
        order = clock ? ++clock->m_sequence : 0;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
};

ManualEngineClock::~ManualEngineClock()
{
    // A timer that outlives the clock then neither detaches itself nor takes a due time from it.
    for (Timer* t : m_timers) t->clock = nullptr;
}

std::unique_ptr<EngineTimer> ManualEngineClock::createTimer(int intervalMs, bool singleShot,
                                                            std::function<void()> onTimeout)
{
    auto t = std::make_unique<Timer>(this, intervalMs, singleShot, std::move(onTimeout));
    m_timers.push_back(t.get());
    return t;
}

void ManualEngineClock::detach(Timer* t)
{
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), t), m_timers.end());
}

bool ManualEngineClock::fireDue(qint64 limit)
{
    Timer* next = nullptr;
    for (Timer* t : m_timers) {
        if (!t->active || t->due > limit) continue;
        if (!next || t->due < next->due || (t->due == next->due && t->order < next->order))
            next = t;
    }
    if (!next) return false;
    // std::max never lets time run backwards.
    m_now = std::max(m_now, next->due);
    if (next->singleShot) {
        next->active = false;
    } else {
        next->due = m_now + std::max(1, next->ms);   // a 0 ms timer fires once per millisecond here
        next->order = ++m_sequence;
    }
    auto cb = next->callback;   // the callback may delete the timer
    cb();
    return true;
}

void ManualEngineClock::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    // A periodic timer that is rescheduled before the target fires again in the same call: a 10 ms
    // timer fires at 10 and at 20 during advance(25).
    while (fireDue(target)) {}
    m_now = target;
}

bool ManualEngineClock::fireNext()
{
    qint64 best = -1;
    for (Timer* t : m_timers)
        if (t->active && (best < 0 || t->due < best)) best = t->due;
    if (best < 0) return false;
    return fireDue(best);
}
