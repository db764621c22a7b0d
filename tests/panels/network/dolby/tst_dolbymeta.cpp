// The Dolby value tables: names by code at the tables' edges, the rows that
// decoders and encoders build differently, and row 7 of the bitstream mode.
#include "panels/network/dolby/dolbymeta.h"

#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_dolbymeta {

// Checks each Dolby value table through a `TDolbyMeta` pointer, and the row counts and row-7
// behaviour of the lists that group the tables.
class TestDolbyMeta : public QObject {
    Q_OBJECT
private slots:
    // Each row names a table key, a code and the expected name. An empty expected name means the
    // code has no row, so the cases sit on the first row, the last row and the first code past
    // either end.
    void nameOf_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // Dialnorm code n reads "-n dB" for 1..31, code 0 is "Reserved", and both 32 and -1 give
        // an empty name rather than reading outside the table.
        QTest::newRow("dialnorm 0") << "dialnorm" << 0 << "Reserved";
        QTest::newRow("dialnorm 1") << "dialnorm" << 1 << "-1 dB";
        QTest::newRow("dialnorm 31") << "dialnorm" << 31 << "-31 dB";
        QTest::newRow("dialnorm 32") << "dialnorm" << 32 << "";
        QTest::newRow("dialnorm -1") << "dialnorm" << -1 << "";
        // Mix level code n reads as 80 + n dB, so 31 gives "111 dB".
        QTest::newRow("mixlevel 0") << "mixlevel" << 0 << "80 dB";
        QTest::newRow("mixlevel 31") << "mixlevel" << 31 << "111 dB";
        QTest::newRow("mixlevel 32") << "mixlevel" << 32 << "";
        // The decoder program-config table has one row more than the encoder's: decoder code 24 is
        // "N/A", while the encoder stops at 23 ("7.1 Screen").
        QTest::newRow("pgmcfg dec 24") << "pgmcfg-dec" << 24 << "N/A";
        QTest::newRow("pgmcfg dec 25") << "pgmcfg-dec" << 25 << "";
        QTest::newRow("pgmcfg enc 23") << "pgmcfg-enc" << 23 << "7.1 Screen";
        QTest::newRow("pgmcfg enc 24") << "pgmcfg-enc" << 24 << "";
        // Frame rate and bit depth also differ by variant: the decoder frame-rate table reaches
        // "Unknown" at 9 where the encoder ends at 5, and the decoder bit-depth table ends at 6
        // while the encoder has only codes 0 and 1.
        QTest::newRow("framerate dec 9") << "framerate-dec" << 9 << "Unknown";
        QTest::newRow("framerate enc 5") << "framerate-enc" << 5 << "30 fps";
        QTest::newRow("framerate enc 6") << "framerate-enc" << 6 << "";
        QTest::newRow("bitdepth dec 6") << "bitdepth-dec" << 6 << "16 bit";
        QTest::newRow("bitdepth dec 7 (PCM)") << "bitdepth-dec" << 7 << "";
        QTest::newRow("bitdepth enc 0") << "bitdepth-enc" << 0 << "20 bit";
        QTest::newRow("bitdepth enc 2") << "bitdepth-enc" << 2 << "";
        QTest::newRow("surmix 1") << "surmix" << 1 << "-6.0 dB";
        QTest::newRow("surmix 2") << "surmix" << 2 << "-INF dB";
        QTest::newRow("centre mix 1") << "cenmix" << 1 << "-4.5 dB";
        QTest::newRow("downmix 1") << "dwnmix" << 1 << "-4.5 dB";
        // Surround downmix code 2 is a "Reserved" row between named levels, not the end of the
        // table.
        QTest::newRow("sur downmix 2") << "surdwnmix" << 2 << "Reserved";
        QTest::newRow("sur downmix 3") << "surdwnmix" << 3 << "-1.5 dB";
        // Code 18 is the last data-rate row, which is why a DMS rate field of hex 12 reads "640
        // kbps".
        QTest::newRow("datarate 18") << "datarate" << 18 << "640 kbps";
        QTest::newRow("datarate 19") << "datarate" << 19 << "";
        QTest::newRow("bstformat 7") << "bstformat" << 7 << "PCM";
        QTest::newRow("bstformatonly 5") << "bstformatonly" << 5 << "Dolby E";
        // The PCM channel-mode table has three rows (0..2), so code 3 is already past its end.
        QTest::newRow("pcm acmod 3") << "pcmacmod" << 3 << "";
    }
    // Builds the table named by the row's key, passing `Decoder` or `Encoder` to the variant
    // tables, then reads the code through the base pointer.
    void nameOf()
    {
        QFETCH(QString, table);
        QFETCH(int, code);
        QFETCH(QString, name);
        std::unique_ptr<TDolbyMeta> t;
        if (table == "dialnorm") t = std::make_unique<TDolbyDialNorm>();
        else if (table == "mixlevel") t = std::make_unique<TDolbyMixLevel>();
        else if (table == "pgmcfg-dec") t = std::make_unique<TDolbyPgmCfg>(DolbyVariant::Decoder);
        else if (table == "pgmcfg-enc") t = std::make_unique<TDolbyPgmCfg>(DolbyVariant::Encoder);
        else if (table == "framerate-dec") t = std::make_unique<TDolbyFrameRate>(DolbyVariant::Decoder);
        else if (table == "framerate-enc") t = std::make_unique<TDolbyFrameRate>(DolbyVariant::Encoder);
        else if (table == "bitdepth-dec") t = std::make_unique<TDolbyBitDepth>(DolbyVariant::Decoder);
        else if (table == "bitdepth-enc") t = std::make_unique<TDolbyBitDepth>(DolbyVariant::Encoder);
        else if (table == "surmix") t = std::make_unique<TDolbySurMixLvl>();
        else if (table == "cenmix") t = std::make_unique<TDolbyCenMixLvl>();
        else if (table == "dwnmix") t = std::make_unique<TDolbyDwnMixLvl>();
        else if (table == "surdwnmix") t = std::make_unique<TDolbySurDwnMixLvl>();
        else if (table == "datarate") t = std::make_unique<TDolbyDataRate>();
        else if (table == "bstformat") t = std::make_unique<TDolbyBstFormat>();
        else if (table == "bstformatonly") t = std::make_unique<TDolbyBstFormatOnly>();
        else if (table == "pcmacmod") t = std::make_unique<TDolbyPCMChanMode>();
        // A key that matches no branch leaves `t` null. This check fails the row with the key in
        // the message instead of dereferencing null on the next line.
        QVERIFY2(t, qPrintable(table));
        QCOMPARE(t->NameOf(code), name);
    }

    // Row counts are what the selection lists show: item index = code.
    void listsAndRecords()
    {
        // Combo boxes list the rows in code order, so `Names()` has exactly one entry per code.
        // PCM acmod holds three and bsmod eight, ending in "Reserved".
        TDolbyPCMMetaList pcm;
        QCOMPARE(pcm.acmod.Names(), QStringList({"Reserved", "1/0 (C)", "2/0 (L,R)"}));
        QCOMPARE(pcm.bsmod.Names().size(), 8);
        QCOMPARE(pcm.bsmod.Names().last(), QString("Reserved"));
        // The encoder consumer list has one more member than the decoder's (26 against 25), yet
        // both variants build the same centre-mix names.
        TDolbyDolbyEConsumerMetaList dec(DolbyVariant::Decoder), enc(DolbyVariant::Encoder);
        QCOMPARE(dec.memberCount(), 25);
        QCOMPARE(enc.memberCount(), 26);
        QCOMPARE(dec.cmixlev.Names(), enc.cmixlev.Names());
        // These encoder counts match the `nameOf` edges: program config 0..23, frame rate 0..5,
        // bit depth 0..1.
        TDolbyDolbyEComMetaList com(DolbyVariant::Encoder);
        QCOMPARE(com.progcfg.Names().size(), 24);
        QCOMPARE(com.framerate.Names().size(), 6);
        QCOMPARE(com.bitdepth.Names().size(), 2);
    }

    // Row 7 follows the acmod of the table it was applied to, and only that table.
    void applyAcmod_data()
    {
        QTest::addColumn<int>("acmod");
        QTest::addColumn<QString>("row7");
        QTest::newRow("0") << 0 << "Reserved";
        QTest::newRow("1") << 1 << "Voice Over";
        QTest::newRow("2") << 2 << "Karaoke";
        QTest::newRow("7") << 7 << "Karaoke";
        // `ApplyAcmod` takes the value as a byte, so -1 arrives as 255 and 256 as 0. The rows show
        // 0 gives "Reserved", 1 "Voice Over", and every value from 2 up "Karaoke".
        QTest::newRow("-1 as byte 255") << -1 << "Karaoke";
        QTest::newRow("256 as byte 0") << 256 << "Reserved";
    }
    // Applies two acmods in turn to the encoder consumer list's bsmod table, then checks row 7,
    // its sibling `bsmodstat` and row 6.
    void applyAcmod()
    {
        QFETCH(int, acmod);
        QFETCH(QString, row7);
        TDolbyDolbyEConsumerMetaList enc(DolbyVariant::Encoder);
        // Starting from acmod 2 makes row 7 "Karaoke" first, so the 0 and 256 rows prove a later
        // call sets "Reserved" again rather than keeping the earlier name.
        enc.bsmod.ApplyAcmod(2);   // a different starting row 7
        enc.bsmod.ApplyAcmod(acmod);
        QCOMPARE(enc.bsmod.NameOf(7), row7);
        // `bsmodstat` lives in the same list but keeps "Reserved", so `ApplyAcmod` changes only
        // the table it is called on.
        QCOMPARE(enc.bsmodstat.NameOf(7), QString("Reserved"));
        // Only row 7 moves; row 6 stays "Emergency" whatever the acmod.
        QCOMPARE(enc.bsmod.NameOf(6), QString("Emergency"));
    }
};

VOK_TEST_MAIN(TestDolbyMeta)

} // namespace tst_dolbymeta

#include "tst_dolbymeta.moc"
