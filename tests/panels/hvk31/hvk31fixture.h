// The HVK-31 panel on a simulated hybrid, run in process on a hand-driven
// clock: what the panel tests share to open it, let it identify the unit and
// clean up after it.
#pragma once

#include "panels/hvk31/hvk31.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "platform/store/registry.h"
#include "sim/models/hvk31.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace hvk31_test {

inline const QString kRegistryKey = QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\HVK31\\");

class Hvk31Fixture : public serial1_test::SerialPanelFixture<Hvk31Unit> {
protected:
    // The pty as COM<com>, and no port remembered from an earlier test.
    void openCom(int com)
    {
        openPort(com);
        TRegistry().DeleteKey(kRegistryKey + "com");
    }
    void closePanel()
    {
        tearDown();
        m_log.clear();
        m_clock.reset();
        TRegistry().DeleteKey(kRegistryKey + "com");
    }
    // The panel on a new clock, connecting to the unit (attached first, with
    // unitOptions, when there is none); its traffic noted for the test object
    // `test`. `wire` runs before the panel shows.
    THVK31Frm* openPanelOnClock(QObject* test, const QStringList& unitOptions, QStringList* txLog = nullptr,
                                const std::function<void(THVK31Frm*)>& wire = {})
    {
        if (!m_unit) {
            SimModelOptions o;
            o.extra = unitOptions;
            attachUnit(o);
        }
        m_clock = std::make_unique<serial1_test::PanelClock>(25);
        auto* panel = new THVK31Frm(nullptr, false, m_clock->clock());
        m_hv = panel;
        m_panel = panel;
        serial1_test::noteTraffic(test, m_clock.get(), panel->engine(), panel->upload(), &m_log, txLog);
        if (wire) wire(panel);
        panel->show();
        panel->SetDeviceName("Studio 2 hybrid");
        panel->SetAddressAndConnect(serial1_test::portText(m_com));
        m_clock->follow(panel->engine(), m_unit);
        return panel;
    }
    bool runUntil(const std::function<bool()>& done, int maxMs, int stepMs = 0)
    {
        return m_clock->runUntil(done, maxMs, stepMs);
    }
    // Identified and one status reply shown; then a status tick, so the
    // menus and views follow the state.
    bool identifiedOnClock()
    {
        return runUntil([this] { return m_hv->engine()->identified() && m_hv->lblStatus->text() != "N/A"; }, 20000)
               && m_clock->run(300);
    }

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    QPointer<THVK31Frm> m_hv;
    QList<std::pair<qint64, QString>> m_log;
};

} // namespace hvk31_test
