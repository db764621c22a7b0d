#include "link/engineclock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

QElapsedTimer& monotonic()
{
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}

class QtEngineTimer : public EngineTimer {
public:
    QtEngineTimer(int ms, bool singleShot, std::function<void()> cb)
    {
        m_timer.setInterval(ms);
        m_timer.setSingleShot(singleShot);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(cb));
    }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void start() override
    {
        // Reply time-outs and line pauses run to the millisecond. The
        // panels' steady ticks (status, lamps) may fire a few per cent early
        // or late, which lets the event loop serve the ticks of every open
        // panel in one wake-up instead of one wake-up each.
        m_timer.setTimerType(!m_timer.isSingleShot() && m_timer.interval() >= kCoarseFrom ? Qt::CoarseTimer
                                                                                          : Qt::PreciseTimer);
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    static constexpr int kCoarseFrom = 100;   // ms
    QTimer m_timer;
};

} // namespace

QtEngineClock::QtEngineClock() : m_start(monotonic().elapsed()) {}

std::unique_ptr<EngineTimer> QtEngineClock::createTimer(int intervalMs, bool singleShot,
                                                        std::function<void()> onTimeout)
{
    return std::make_unique<QtEngineTimer>(intervalMs, singleShot, std::move(onTimeout));
}

qint64 QtEngineClock::now() const { return monotonic().elapsed() - m_start; }

QtEngineClock* QtEngineClock::instance()
{
    static QtEngineClock clock;
    return &clock;
}
