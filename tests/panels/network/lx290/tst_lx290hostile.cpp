// What only the LX-290 shows of its unit's replies, against hostile ones on
// a simulated LX-264 over loopback TCP: the administrators' connections are
// shown as they came (the first two fields, never read as markup), a delay
// that is no number leaves the current delay and its slider as they were,
// and every reply word answered with the hostile text in each field brings
// no write to the unit.
#include "../hostilereplies.h"
#include "../netpanelcheck.h"
#include "framework/controls/basic/tzslidebar.h"
#include "panels/network/lx290/lx290.h"
#include "sim/models/lx290.h"

#include <QLabel>
#include <QTest>
#include "common/hostiletexts.h"
#include "common/vokqtest.h"

namespace tst_lx290hostile {

class TestLX290Hostile : public QObject, public net_test::NetPanelRig<TLX290EFrm, Lx290Unit> {
    Q_OBJECT
public:
    TestLX290Hostile() : NetPanelRig(QStringLiteral("10.29.0.14"), QStringLiteral("Studio 6 embedder")) {}

private slots:
    void initTestCase() { startRig("LX290.vok"); }
    void init() { initRig(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\LX290E")); }
    void cleanup() { tearDownRig(); }

    void ownFieldsShownAsText_data() { vok_test::addHostileTextRows(); }
    void ownFieldsShownAsText()
    {
        QFETCH(QString, text);
        loggedIn();
        QVERIFY(feed("GAC:", "GAC:" + text));
        const QString first = text.section(QLatin1Char(','), 0, 0);
        const QString second = text.section(QLatin1Char(','), 1, 1);
        QCOMPARE(m_lx->LabelAdminConn->textFormat(), Qt::PlainText);
        QCOMPARE(m_lx->LabelAdminConn->text(), second.isEmpty() ? first : first + " and " + second);

        const QString delay = m_lx->Label138->text();
        const int slider = m_lx->zSlideBarDelay->Value();
        QCOMPARE(delay, QString::number(slider) + " Frames");
        QVERIFY(feed("WVD:", "WVD:0," + text));
        QCOMPARE(m_lx->Label138->text(), delay);
        QCOMPARE(m_lx->zSlideBarDelay->Value(), slider);

        // Every word but "CLR", whose answer the panel takes whatever it is.
        const QStringList words = {"BOP", "CTM", "DMB", "DMC", "DMR", "DRQ", "EMC", "EMG", "EMR", "ERQ",
                                   "FPL", "IPG", "OPG", "SDB", "SRQ", "COM", "GAC", "WVD", "FPB", "OPT"};
        const auto feedIt = [this](const QString& h, const QString& r) { return feed(h, r); };
        QCOMPARE(net_test::cameOfHostileReplies(m_unit, m_clock.get(), m_lx->engine(), words, text, feedIt),
                 QStringList());
    }
};

VOK_TEST_MAIN(TestLX290Hostile)
} // namespace tst_lx290hostile

#include "tst_lx290hostile.moc"
