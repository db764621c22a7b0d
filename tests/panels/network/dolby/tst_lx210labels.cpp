// The LX-210 library's channel-label tables.
#include "panels/network/dolby/channellabels.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_lx210labels {

// Checks the `Lx210Labels` tables. Each row is a list of eight channel slots, or an empty list
// when the code has no row.
class TestLx210Labels : public QObject {
    Q_OBJECT
private slots:
    void tables_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QStringList>("expected");
        // Program config 0 labels two programs, with slots prefixed "1" and "2". Config 23 ends
        // instead in the program-1 names "1Le" and "1Re".
        QTest::newRow("5.1 + 2") << Lx210Labels::ProgramChannelLabels(0)
                                 << QStringList{"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.",
                                                "1 Right Surr.", "2 Left", "2 Right"};
        QTest::newRow("7.1 Screen") << Lx210Labels::ProgramChannelLabels(23)
                                    << QStringList{"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.",
                                                   "1 Right Surr.", "1Le", "1Re"};
        // Code 24 (the decoder's "N/A" row) and negative codes give an empty list rather than
        // eight names.
        QTest::newRow("N/A has no row") << Lx210Labels::ProgramChannelLabels(24) << QStringList{};
        QTest::newRow("negative") << Lx210Labels::ProgramChannelLabels(-1) << QStringList{};
        // Acmod slots are fixed: slot 3 is LFE and slots 6 and 7 stay "None". Acmod 1 without LFE
        // fills only the centre slot, 2.
        QTest::newRow("acmod 7 with LFE")
            << Lx210Labels::AcmodChannelLabels(7, true)
            << QStringList{"Left", "Right", "Center", "LFE", "Left Surr.", "Right Surr.", "None", "None"};
        QTest::newRow("acmod 1 without LFE")
            << Lx210Labels::AcmodChannelLabels(1, false)
            << QStringList{"None", "None", "Center", "None", "None", "None", "None", "None"};
        // Acmod has rows 0..7 only, so 8 yields an empty list.
        QTest::newRow("acmod 8") << Lx210Labels::AcmodChannelLabels(8, false) << QStringList{};
        // PCM always fills the first two slots, whatever any code says.
        QTest::newRow("PCM") << Lx210Labels::PcmChannelLabels()
                             << QStringList{"Left", "Right", "None", "None", "None", "None", "None", "None"};
    }
    void tables()
    {
        QFETCH(QStringList, row);
        QFETCH(QStringList, expected);
        QCOMPARE(row, expected);
    }

    // Sixteen names in group-major order, so index = 4 × (group − 1) + (channel − 1); for example,
    // index 4 is G2C1 and index 15 is G4C4.
    void deembedNames()
    {
        const QStringList names = Lx210Labels::DeembedSourceNames();
        QCOMPARE(names.size(), 16);
        QCOMPARE(names.first(), QString("De-embed G1C1"));
        QCOMPARE(names.at(4), QString("De-embed G2C1"));
        QCOMPARE(names.last(), QString("De-embed G4C4"));
    }
};

VOK_TEST_MAIN(TestLx210Labels)
} // namespace tst_lx210labels

#include "tst_lx210labels.moc"
