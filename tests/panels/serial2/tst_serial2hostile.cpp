// What the LX-180 and the TESSEL-VQ say about their firmware is shown as it
// came (each panel reads the version its own way), never read as markup,
// whatever it holds.
#include "panels/serial1/common/identityshown.h"
#include "panels/serial2/lxq180/lxq180.h"
#include "panels/serial2/tesselvq/tesselvq.h"
#include "sim/models/lx180.h"
#include "sim/models/tesselvq.h"

#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_serial2hostile {

class TestSerial2Hostile : public QObject {
    Q_OBJECT
private slots:
    void firmwareShownAsText_data() { vok_test::addHostileTextRows(); }
    void firmwareShownAsText()
    {
        QFETCH(QString, text);
        // Replies are read in upper case; the TESSEL-VQ puts a "V" in front.
        QCOMPARE((serial1_test::identityShown<TLXQ180Frm, Lx180Unit>(text, 51, {"lblFirmware"})),
                 QStringList{text.toUpper()});
        QCOMPARE((serial1_test::identityShown<TTESSELVQFrm, TesselVqUnit>(text, 51, {"lblFirmware"})),
                 QStringList{"V" + text.toUpper()});
    }
};

VOK_TEST_MAIN(TestSerial2Hostile)
} // namespace tst_serial2hostile

#include "tst_serial2hostile.moc"
