// What the LX-180 and the TESSEL-VQ say about their firmware is shown as it
// came (each panel reads the version its own way), never read as markup,
// whatever it holds.
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial2/lxq180/lxq180.h"
#include "panels/serial2/tesselvq/tesselvq.h"
#include "sim/models/lx180.h"
#include "sim/models/tesselvq.h"

#include <QLabel>
#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_serial2hostile {

namespace {

// The panel on its unit, whose version is text, until the version was shown.
template <class Panel, class Unit> QString firmwareShown(const QString& text)
{
    PtyPort pty;
    if (!pty.isLinked()) return QStringLiteral("no pty");
    pty.registerAsCom(51);
    SimModelOptions o;
    o.ver = text;
    Unit unit(o);
    unit.attach(&pty);
    serial1_test::PanelClock clock(50);
    auto panel = std::make_unique<Panel>(nullptr, false, clock.clock());
    serial1_test::showAndConnect(panel.get(), "Studio 12", 51);
    clock.follow(panel->engine(), &unit);
    clock.runUntil([&] { return unit.countReceived("VER:") > 0; }, 15000);
    clock.run(1000);
    auto* label = panel->template findChild<QLabel*>(QStringLiteral("lblFirmware"));
    if (!label || label->textFormat() != Qt::PlainText) return QStringLiteral("no plain lblFirmware");
    return label->text();
}

} // namespace

class TestSerial2Hostile : public QObject {
    Q_OBJECT
private slots:
    void firmwareShownAsText_data() { vok_test::addHostileTextRows(); }
    void firmwareShownAsText()
    {
        QFETCH(QString, text);
        // Replies are read in upper case; the TESSEL-VQ puts a "V" in front.
        QCOMPARE((firmwareShown<TLXQ180Frm, Lx180Unit>(text)), text.toUpper());
        QCOMPARE((firmwareShown<TTESSELVQFrm, TesselVqUnit>(text)), "V" + text.toUpper());
    }
};

VOK_TEST_MAIN(TestSerial2Hostile)
} // namespace tst_serial2hostile

#include "tst_serial2hostile.moc"
