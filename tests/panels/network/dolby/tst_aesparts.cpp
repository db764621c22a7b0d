// What the AES Dolby units' panels share: the strict paired-hex field of
// their status pages, the gain text and the program tabs named by a Dolby E
// program configuration.
#include "panels/network/dolby/aesparts.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_aesparts {

class TestAesParts : public QObject {
    Q_OBJECT
private slots:
    void pairedField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("values");
        // Each two hex digits make one value, so "0D" gives 13 and "FF" 255.
        QTest::newRow("eight pairs") << "0D00FF3060000001" << 8 << true << QList<int>{13, 0, 255, 48, 96, 0, 0, 1};
        QTest::newRow("lower case") << "0a0b" << 2 << true << QList<int>{10, 11};
        // The field must hold exactly count pairs: four pairs for count 8 and three pairs for
        // count 2 both fail.
        QTest::newRow("short") << "0D000000" << 8 << false << QList<int>{};
        QTest::newRow("long") << "0D0000" << 2 << false << QList<int>{};
        QTest::newRow("not hex") << "0G" << 1 << false << QList<int>{};
        // A sign, a blank or a non-hex digit anywhere fails the whole field, and so does empty
        // text.
        QTest::newRow("sign inside") << "+1" << 1 << false << QList<int>{};
        QTest::newRow("blank inside") << " 1" << 1 << false << QList<int>{};
        QTest::newRow("empty") << "" << 1 << false << QList<int>{};
    }
    void pairedField()
    {
        QFETCH(QString, field);
        QFETCH(int, count);
        QFETCH(bool, ok);
        QFETCH(QList<int>, values);
        const auto got = AesParts::PairedField(field, count);
        QCOMPARE(got.has_value(), ok);
        if (ok) QCOMPARE(*got, values);
    }

    void gainText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        // Values are half-dB steps centred on 48: (value - 48) / 2 with one decimal, so 49 gives
        // 0.5 and 0 gives -24.0.
        QTest::newRow("bottom") << 0 << "-24.0";
        QTest::newRow("unity") << 48 << "0.0";
        QTest::newRow("half step") << 49 << "0.5";
        QTest::newRow("top") << 96 << "24.0";
    }
    void gainText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(AesParts::GainText(value), text);
    }

    void programTabs_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("tabs");
        // Each "+"-separated part becomes a numbered tab: 2 reads as Stereo, 1 as Mono, other
        // layouts keep their text.
        QTest::newRow("5.1 + 2") << "5.1 + 2" << QStringList{"Program 1 - 5.1", "Program 2 - Stereo"};
        // "2x1" expands into two Mono tabs, numbered on from the earlier parts.
        QTest::newRow("4 + 2 + 2x1") << "4 + 2 + 2x1"
                                     << QStringList{"Program 1 - 4", "Program 2 - Stereo", "Program 3 - Mono", "Program 4 - Mono"};
        QTest::newRow("8x1") << "8x1"
                             << QStringList{"Program 1 - Mono", "Program 2 - Mono", "Program 3 - Mono", "Program 4 - Mono",
                                            "Program 5 - Mono", "Program 6 - Mono", "Program 7 - Mono", "Program 8 - Mono"};
        QTest::newRow("7.1") << "7.1" << QStringList{"Program 1 - 7.1"};
        // This configuration is trimmed and becomes a single tab with no program prefix.
        QTest::newRow("7.1 Screen") << " 7.1 Screen " << QStringList{"7.1 Screen"};
        // An empty configuration gives no tabs.
        QTest::newRow("empty") << "" << QStringList{};
    }
    void programTabs()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, tabs);
        QCOMPARE(AesParts::ProgramTabs(config), tabs);
    }
};

VOK_TEST_MAIN(TestAesParts)
} // namespace tst_aesparts

#include "tst_aesparts.moc"
