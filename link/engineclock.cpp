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
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, std::move(cb));
    }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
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
