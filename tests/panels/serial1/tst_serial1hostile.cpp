// What a small serial unit says about itself (firmware version, serial
// number) is shown as it came on the shared panel shell, never read as
// markup, whatever it holds.
#include "panels/serial1/common/identityshown.h"
#include "panels/serial1/lx190/lx190.h"
#include "sim/models/lx190.h"

#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_serial1hostile {

class TestSerial1Hostile : public QObject {
    Q_OBJECT
private slots:
    void identityShownAsText_data() { vok_test::addHostileTextRows(); }
    void identityShownAsText()
    {
        QFETCH(QString, text);
        // Replies are read in upper case.
        QCOMPARE((serial1_test::identityShown<TLX190Frm, Lx190Unit>(text, 49, {"lblFirmware", "lblSerial"})),
                 QStringList({text.toUpper(), text.toUpper()}));
    }
};

VOK_TEST_MAIN(TestSerial1Hostile)
} // namespace tst_serial1hostile

#include "tst_serial1hostile.moc"
