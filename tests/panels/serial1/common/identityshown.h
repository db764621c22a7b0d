#pragma once
// What a serial panel shows of a unit that says text about itself (as its
// firmware version and serial number): the panel made on a hand-driven
// clock on a simulated unit over a pseudo-terminal as COM<com>, run until it
// asked for the serial number, and the texts of the labels called names
// ("not plain" for a label that would read markup, "missing" for none).
#include "panels/serial1/common/serialpanelharness.h"

#include <QLabel>
#include <QStringList>

#include <memory>

namespace serial1_test {

template <class Panel, class Unit> QStringList identityShown(const QString& text, int com, const QStringList& names)
{
    PtyPort pty;
    if (!pty.isLinked()) return {QStringLiteral("no pty")};
    pty.registerAsCom(com);
    SimModelOptions o;
    o.ver = text;
    o.ser = text;
    Unit unit(o);
    unit.attach(&pty);
    PanelClock clock(50);
    auto panel = std::make_unique<Panel>(nullptr, false, clock.clock());
    showAndConnect(panel.get(), "Studio 12", com);
    clock.follow(panel->engine(), &unit);
    clock.runUntil([&] { return unit.countReceived("SER:") > 0; }, 15000);
    clock.run(1000);
    QStringList shown;
    for (const QString& name : names) {
        auto* label = panel->template findChild<QLabel*>(name);
        shown << (!label ? QStringLiteral("missing")
                  : label->textFormat() != Qt::PlainText ? QStringLiteral("not plain")
                                                         : label->text());
    }
    return shown;
}

} // namespace serial1_test
