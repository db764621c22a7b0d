// The form timer: when it runs, and that changing it starts the count afresh.
#include <QSignalSpy>
#include <QTest>
#include "common/vokqtest.h"
#include <QTimer>

#include "platform/windows/ttimer.h"

namespace tst_ttimer {

class TestTTimer : public QObject
{
    Q_OBJECT

private slots:
    void runsOnlyWhenEnabledWithAnInterval_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("running");
        QTest::newRow("enabled 50") << true << 50 << true;
        QTest::newRow("disabled 50") << false << 50 << false;
        QTest::newRow("enabled 0") << true << 0 << false;
        QTest::newRow("enabled negative") << true << -5 << false;
    }

    void runsOnlyWhenEnabledWithAnInterval()
    {
        QFETCH(bool, enabled);
        QFETCH(int, interval);
        QFETCH(bool, running);
        TTimer timer(interval, enabled);
        QCOMPARE(timer.Running(), running);
        QSignalSpy ticks(&timer, &TTimer::Timer);
        if (running)
            QVERIFY(ticks.wait(5000));
        else
            QVERIFY(!ticks.wait(300));
    }

    void defaultsToAFormTimer()
    {
        TTimer timer;
        QVERIFY(timer.Enabled());
        QCOMPARE(timer.Interval(), 1000);
        QVERIFY(timer.Running());
    }

    void startsAndStopsWithItsProperties()
    {
        TTimer timer(50, false);
        QSignalSpy ticks(&timer, &TTimer::Timer);
        timer.SetEnabled(true);
        QVERIFY(timer.Running());
        QVERIFY(ticks.wait(5000));

        timer.SetInterval(0);
        QVERIFY(timer.Enabled());
        QVERIFY(!timer.Running());
        ticks.clear();
        QVERIFY(!ticks.wait(300));

        timer.SetInterval(50);
        QVERIFY(timer.Running());
        QVERIFY(ticks.wait(5000));

        timer.SetEnabled(false);
        QVERIFY(!timer.Running());
        ticks.clear();
        QVERIFY(!ticks.wait(300));
    }

    // A handler may stop its own timer; no tick arrives after that.
    void stopsFromItsOwnHandler()
    {
        TTimer timer(20, true);
        int ticks = 0;
        connect(&timer, &TTimer::Timer, this, [&] {
            ++ticks;
            timer.SetEnabled(false);
        });
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 5000);
        QTest::qWait(200);
        QCOMPARE(ticks, 1);
    }

    // Changing the interval starts the count afresh: a long period cut short
    // fires soon, and a short one made long postpones the next tick.
    void changingTheIntervalRestartsTheCount()
    {
        TTimer timer(60 * 60 * 1000, true);
        QSignalSpy ticks(&timer, &TTimer::Timer);
        timer.SetInterval(30);
        QVERIFY(ticks.wait(5000));

        timer.SetInterval(60 * 60 * 1000);
        ticks.clear();
        QVERIFY(!ticks.wait(300));
    }

    // Writing the value a property already has changes nothing: re-arming a
    // running time-out does not push it back.
    void sameValueDoesNotRestart()
    {
        TTimer timer(400, true);
        QSignalSpy ticks(&timer, &TTimer::Timer);
        // Keep "arming" it faster than it fires; it must still fire.
        QTimer rearm;
        connect(&rearm, &QTimer::timeout, &timer, [&] {
            timer.SetEnabled(true);
            timer.SetInterval(400);
        });
        rearm.start(50);
        QVERIFY(ticks.wait(10000));
    }
};

VOK_TEST_MAIN(TestTTimer)
} // namespace tst_ttimer

#include "tst_ttimer.moc"
