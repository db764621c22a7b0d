// Reports on paper: padded detail lines keep their column, nothing is
// printed when the dialog is cancelled, the job carries its title.
#include "common/printedreport.h"
#include "panels/shell/reportprinter.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_reportprinter {

// Checks ReportLine's padding on its own, then a whole print through vok_test::PrintedReport,
// which counts dialogs and records the job's title and lines.
class TestReportPrinter : public QObject {
    Q_OBJECT
private slots:
    void detailLinePadding_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        // The value starts after the label padded to 31 characters. "Datarate:" has 9 characters,
        // so 22 spaces follow it.
        QTest::newRow("short label") << "Datarate:" << "448 kbps"
                                     << QStringLiteral("Datarate:") + QString(22, ' ') + "448 kbps";
        QTest::newRow("exactly 31") << QString(31, 'x') << "1" << QString(31, 'x') + "1";
        // A label of 31 characters or more is followed directly by the value and is never
        // shortened.
        QTest::newRow("longer than 31 is never cut") << QString(33, 'y') << "v" << QString(33, 'y') + "v";
        // An empty value still gets its padding: "Room Type:" has 10 characters, so 21 spaces
        // follow.
        QTest::newRow("empty value") << "Room Type:" << "" << QStringLiteral("Room Type:") + QString(21, ' ');
    }
    void detailLinePadding()
    {
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QCOMPARE(ReportLine(label, value), line);
    }

    void printsEveryLineInOneColumn()
    {
        vok_test::PrintedReport report;
        const QStringList lines{QStringLiteral("Quarvel N/A"), QStringLiteral("Serial Number: 004711"), QString(),
                                QStringLiteral("Dolby Digital AC-3 Metadata"),
                                ReportLine(QStringLiteral("Datarate:"), QStringLiteral("448 kbps")),
                                ReportLine(QStringLiteral("Lt/Rt Surround Downmix Level:"), QStringLiteral("-3.0 dB"))};
        // A null parent is passed. Print returns true when the dialog is accepted, and its third
        // argument becomes the job's title.
        QVERIFY(ReportPrinter::Print(nullptr, lines, QStringLiteral("Metadata")));
        QCOMPARE(report.dialogs(), 1);
        QCOMPARE(report.title(), QStringLiteral("Metadata"));
        const QStringList got = report.lines();
        QCOMPARE(vok_test::PrintedReport::Folded(got), vok_test::PrintedReport::Folded(lines));
        // The values of the padded lines start in one column on paper.
        QCOMPARE(got.at(4).indexOf(QStringLiteral("448")), got.at(5).indexOf(QStringLiteral("-3.0")));
        // Both values start at the same column, and that column is at least 31, as the padding
        // requires.
        QVERIFY(got.at(4).indexOf(QStringLiteral("448")) >= 31);
    }

    void cancelPrintsNothing()
    {
        // With the report built with false, the dialog is cancelled: Print returns false, one
        // dialog was still shown, and nothing reaches paper.
        vok_test::PrintedReport report(false);
        QVERIFY(!ReportPrinter::Print(nullptr, {QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(report.dialogs(), 1);
        QVERIFY(!report.printed());
    }
};

VOK_TEST_MAIN(TestReportPrinter)

} // namespace tst_reportprinter

#include "tst_reportprinter.moc"
