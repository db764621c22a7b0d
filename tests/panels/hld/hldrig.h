#pragma once
// What the HLD panel tests on a simulated desk monitor share: the panel made
// on a hand-driven clock and connected, and what it sent without the polls.
#include "panels/hld/hldmon.h"
#include "panels/serial1/common/serialpanelharness.h"
#include "sim/models/hld.h"

#include <QPointer>

#include <memory>

namespace hld_test {

// The lines the unit received, without the status and learning polls.
inline QStringList sent(const HldUnit* unit)
{
    QStringList out;
    for (const QString& l : unit->receivedLines())
        if (l != QLatin1String("SRQ:?") && l != QLatin1String("LRN:?")) out << l;
    return out;
}

// A panel on a new clock (into clock), held by holder, shown and connected
// to the unit on COM<com>, past its first two polls and with the unit's
// records cleared; nullptr when it never got there.
inline THLDFrm* connectedHld(std::unique_ptr<serial1_test::PanelClock>& clock, HldUnit* unit, int com,
                             QPointer<QWidget>& holder)
{
    clock = std::make_unique<serial1_test::PanelClock>(25);
    auto* panel = new THLDFrm(nullptr, false, clock->clock());
    holder = panel;
    panel->show();
    panel->SetAddressAndConnect(serial1_test::portText(com));
    clock->follow(panel->engine(), unit);
    if (!clock->runUntil([unit] { return unit->countReceived("SRQ:") >= 2; }, 20000)) return nullptr;
    unit->clearRecords();
    return panel;
}

} // namespace hld_test
