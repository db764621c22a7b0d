// What only the LX-130 shows of its unit's texts, against hostile replies on
// a simulated LX-130 over loopback TCP: the program description of the
// metadata status and the program text of the metadata control page are
// shown as they came (up to their comma; the text edit holds 32
// characters), never read as markup; every reply word answered with the
// hostile text in each field brings no write to the unit.
#include "../hostilereplies.h"
#include "../netpanelcheck.h"
#include "panels/network/lx130/lx130.h"
#include "sim/models/lx130.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_lx130hostile {

class TestLX130Hostile : public QObject, public net_test::NetPanelRig<TLX130Frm, Lx130Unit> {
    Q_OBJECT
public:
    TestLX130Hostile() : NetPanelRig(QStringLiteral("10.21.0.113"), QStringLiteral("Encoder 2")) {}

private slots:
    void initTestCase() { startRig("LX130.vok"); }
    void init() { initRig(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX130")); }
    void cleanup() { tearDownRig(); }

    void ownFieldsShownAsText_data() { vok_test::addHostileTextRows(); }
    void ownFieldsShownAsText()
    {
        QFETCH(QString, text);
        loggedIn();
        const QString field = text.section(QLatin1Char(','), 0, 0);
        QVERIFY(feed("AMS:0", net_test::statusWithDescription(text)));
        QCOMPARE(net_test::plainLabelText(m_lx, "lblDesc"), field);
        QVERIFY(feed("AMD:0", net_test::controlWithProgramText(text)));
        QCOMPARE(m_lx->program_textEdit->text(), field.left(32));

        const auto feedIt = [this](const QString& h, const QString& r) { return feed(h, r); };
        QCOMPARE(net_test::cameOfHostileReplies(m_unit, m_clock.get(), m_lx->engine(), {"SRQ", "CMS", "AMS", "CMD", "AMD"}, text, feedIt),
                 QStringList());
    }
};

VOK_TEST_MAIN(TestLX130Hostile)
} // namespace tst_lx130hostile

#include "tst_lx130hostile.moc"
