#pragma once
// What the tests of the TESSEL pages share: the panel on a hand-driven clock,
// on a simulated monitor over a pseudo-terminal or without one (replies then
// handed straight to the dispatcher), and its per-user data folder in a
// temporary home.
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/tessel/tessel.h"
#include "sim/models/tessel.h"

#include <QDir>
#include <QTabWidget>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tessel_test {

class TesselFixture : public serial1_test::SerialPanelFixture<TesselUnit> {
public:
    static QString dataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vok/ini");
    }

protected:

    // initTestCase
    void setUpHome()
    {
        if (qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty())
            qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
        loadPlugin("TESSEL.vok");
    }
    // init: an empty data folder and registry, and a new port as COM<com>.
    void freshPort(int com)
    {
        m_comNumber = com;
        QDir(dataFolder()).removeRecursively();
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/vok/registry.ini"));
        openPort(com);
    }
    // cleanup
    void closeAll()
    {
        tearDown();
        m_log.clear();
        m_txLog.clear();
        m_clock.reset();
    }

    TTesselFrm* openOnClock(const QStringList& options, bool factory = false)
    {
        SimModelOptions o;
        o.extra = options;
        for (const QString& opt : options)
            if (opt.startsWith(QLatin1String("ver="))) o.ver = opt.mid(4);
        attachUnit(o);
        m_clock = std::make_unique<serial1_test::PanelClock>(25);
        auto* panel = new TTesselFrm(nullptr, factory, m_clock->clock());
        m_t = panel;
        m_panel = panel;
        if (m_noteTrafficFor)
            serial1_test::noteTraffic(m_noteTrafficFor, m_clock.get(), panel->engine(), panel->upload(), &m_log, &m_txLog);
        panel->show();
        panel->SetDeviceName(QStringLiteral("Control room monitor"));
        panel->SetAddressAndConnect(serial1_test::portText(m_comNumber));
        m_clock->follow(panel->engine(), m_unit);
        return panel;
    }

    bool normalOnClock()
    {
        return m_clock->runUntil([this] { return m_t->normalCommunication() && m_unit->countReceived("LCK:") > 0; },
                                 60000);
    }

    // Runs until the panel's queue is empty (the unit answered everything).
    bool quietOnClock()
    {
        return m_clock->runUntil([this] { return m_t->engine()->queue().isEmpty(); }, 10000);
    }

    // A panel on a new clock without a unit, shown; no page takes clicks yet.
    TTesselFrm* bareOffline(bool factory)
    {
        m_clock = std::make_unique<serial1_test::PanelClock>(25);
        auto* panel = new TTesselFrm(nullptr, factory, m_clock->clock());
        m_t = panel;
        m_panel = panel;
        panel->show();
        return panel;
    }

    TTesselFrm* offline(bool factory = false)
    {
        TTesselFrm* panel = bareOffline(factory);
        // As on an open port: the Main and User EQ pages take clicks.
        panel->PageControl->setTabEnabled(0, true);
        panel->PageControl->setTabEnabled(1, true);
        return panel;
    }

    // Puts head alone on the queue and hands the reply to the dispatcher.
    void feed(const QString& head, const QString& reply)
    {
        m_t->engine()->clearQueue();
        m_t->engine()->QueueCommand(head);
        m_t->engine()->DispatchReply(reply);
    }

    // The lines the unit received from index from on that are no polls.
    QStringList linesSince(int from) const
    {
        QStringList out;
        const QStringList lines = m_unit->receivedLines();
        for (int i = from; i < lines.size(); ++i)
            if (lines[i] != QLatin1String("SRQ:") && lines[i] != QLatin1String("LCK:")) out << lines[i];
        return out;
    }

    QTemporaryDir m_home;
    int m_comNumber = 0;
    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QPointer<TTesselFrm> m_t;
    // With the test object here before a panel opens on the unit, the
    // panel's traffic is noted in m_log and m_txLog.
    QObject* m_noteTrafficFor = nullptr;
    QList<std::pair<qint64, QString>> m_log;
    QStringList m_txLog;
};

} // namespace tessel_test
