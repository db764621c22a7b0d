// What a small serial unit says about itself (firmware version, serial
// number) is shown as it came on the shared panel shell, never read as
// markup, whatever it holds.
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/lx190/lx190.h"
#include "sim/models/lx190.h"

#include <QLabel>
#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

#include <memory>

namespace tst_serial1hostile {

class TestSerial1Hostile : public QObject {
    Q_OBJECT
private slots:
    void identityShownAsText_data() { vok_test::addHostileTextRows(); }
    void identityShownAsText()
    {
        QFETCH(QString, text);
        PtyPort pty;
        QVERIFY2(pty.isLinked(), qPrintable(pty.errorString()));
        pty.registerAsCom(49);
        SimModelOptions o;
        o.ver = text;
        o.ser = text;
        Lx190Unit unit(o);
        unit.attach(&pty);
        serial1_test::PanelClock clock(50);
        auto panel = std::make_unique<TLX190Frm>(nullptr, false, clock.clock());
        serial1_test::showAndConnect(panel.get(), "Studio 12", 49);
        clock.follow(panel->engine(), &unit);
        QVERIFY(clock.runUntil([&] { return unit.countReceived("SER:") > 0; }, 15000));
        QVERIFY(clock.run(500));
        for (const char* name : {"lblFirmware", "lblSerial"}) {
            auto* label = panel->findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(label->text(), text.toUpper());   // replies are read in upper case
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        panel.reset();
    }
};

VOK_TEST_MAIN(TestSerial1Hostile)
} // namespace tst_serial1hostile

#include "tst_serial1hostile.moc"
