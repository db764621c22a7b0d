// What only the LX-120 shows of its unit's texts, against hostile replies on
// a simulated LX-120 over loopback TCP: the program description of the
// Dolby E metadata status is shown as it came (up to its comma), never read
// as markup; every reply word answered with the hostile text in each field
// brings no write to the unit.
#include "../hostilereplies.h"
#include "../netpanelcheck.h"
#include "panels/network/lx120/lx120.h"
#include "sim/models/lx120.h"

#include <QLabel>
#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_lx120hostile {

class TestLX120Hostile : public QObject, public net_test::NetPanelRig<TLX120Frm, Lx120Unit> {
    Q_OBJECT
public:
    TestLX120Hostile() : NetPanelRig(QStringLiteral("10.21.0.112"), QStringLiteral("Decoder 1")) {}

private slots:
    void initTestCase() { startRig("LX120.vok"); }
    void init() { initRig(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX120")); }
    void cleanup() { tearDownRig(); }

    void ownFieldsShownAsText_data() { vok_test::addHostileTextRows(); }
    void ownFieldsShownAsText()
    {
        QFETCH(QString, text);
        loggedIn();
        QVERIFY(feed("AMS:0", net_test::statusWithDescription(text)));
        QCOMPARE(net_test::plainLabelText(m_lx, "lblDesc"), text.section(QLatin1Char(','), 0, 0));

        const auto feedIt = [this](const QString& h, const QString& r) { return feed(h, r); };
        QCOMPARE(net_test::cameOfHostileReplies(m_unit, m_clock.get(), m_lx->engine(), {"SRQ", "CMS", "AMS", "DMS", "PMR"}, text, feedIt),
                 QStringList());
    }
};

VOK_TEST_MAIN(TestLX120Hostile)
} // namespace tst_lx120hostile

#include "tst_lx120hostile.moc"
