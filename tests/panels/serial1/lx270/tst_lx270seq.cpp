// The LX-270's user sequence block on its own: the .seq image, the checks
// before a save to the unit, the normalising of a channel, the time-line
// drawing, the events of a save and the rebuilding of a load.
#include "panels/serial1/lx270/userseq.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>
#include "common/vokqtest.h"

#include <cmath>
#include <csignal>
#include <sys/resource.h>

// Field is used as a QTest data column in checks_data, and addColumn only takes types known to the
// meta-type system.
Q_DECLARE_METATYPE(UserSequence::Field)

namespace tst_lx270seq {

namespace {

// Fields go in the order frequency, amplitude code, position, duration. Each int is cast to
// quint16, so a position or duration above 65535 wraps.
SeqStep tone(int position, int duration, double hz = 1000, int code = 48)
{
    return SeqStep{hz, quint16(code), quint16(position), quint16(duration)};
}

// The count is set before the slots are filled, so slots 0 to n-1 are written in order. Since
// setStepCount caps at 50 (see imageLayout), a longer list writes nothing past slot 49.
void setSteps(UserSequence& seq, int channel, const QList<SeqStep>& steps)
{
    seq.setStepCount(channel, int(steps.size()));
    for (int i = 0; i < steps.size(); ++i) seq.setStep(channel, i, steps.at(i));
}

// Uses VOK_TEST_TMP when it is set and the system temp folder otherwise. The folder is created on
// each call, and the result of mkpath is not checked.
QString tmpPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

class TestLX270Seq : public QObject {
    Q_OBJECT
private slots:
    void imageLayout();
    void fileRoundTripIsByteExact();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void missingFileSaysNothing();
    void failedSaveKeepsOldFile();
    void checks_data();
    void checks();
    void normalising_data();
    void normalising();
    void drawing_data();
    void drawing();
    void saveEvents();
    void loadRebuildsSteps();
    void loadKeepsWithinTheBlock();
    void fieldTexts();
};

// The checks below fix the layout: an 8-byte header, 8 channels of 808 bytes (an 8-byte count
// header and 50 slots of 16 bytes), and an 8-byte trailer, which gives 8 + 6464 + 8 = 6480.
void TestLX270Seq::imageLayout()
{
    UserSequence seq;
    QCOMPARE(seq.bytes().size(), 6480);
    seq.setTotal(0x1234);
    seq.setStepCount(7, 50);
    seq.setStep(7, 49, tone(0xABCD, 0x0102, 997.5, 40));
    seq.setChannelCursor(3);
    seq.setStepCursor(0x0405);
    seq.setToneStartPending(1);
    const QByteArray b = seq.bytes();
    // The total is little-endian at offset 0, so 0x1234 is stored as 0x34 then 0x12.
    QCOMPARE(quint8(b[0]), quint8(0x34));
    QCOMPARE(quint8(b[1]), quint8(0x12));
    // Channel 7 starts at 8 + 808 * 7 = 5664, and its step count is the first byte there.
    const int ch7 = 8 + 808 * 7;
    QCOMPARE(quint8(b[ch7]), quint8(50));
    // Slot 49 of channel 7 is at 5664 + 8 + 16 * 49 = 6456. Its frequency double fills the first 8
    // bytes.
    const int slot = ch7 + 8 + 16 * 49;
    double hz = 0;
    memcpy(&hz, b.constData() + slot, 8);   // little-endian host
    QCOMPARE(hz, 997.5);
    // Within a slot, the amplitude code is at +8, the position at +10 (0xABCD stored as CD AB) and
    // the duration at +12 (low byte 0x02 first).
    QCOMPARE(quint8(b[slot + 8]), quint8(40));
    QCOMPARE(quint8(b[slot + 10]), quint8(0xCD));
    QCOMPARE(quint8(b[slot + 11]), quint8(0xAB));
    QCOMPARE(quint8(b[slot + 12]), quint8(0x02));
    QCOMPARE(slot + 16, 6472);   // the last slot ends where the cursor starts
    // The trailer holds the channel cursor at 6472, the 16-bit step cursor at 6474 (0x0405 stored
    // as 05 04) and the tone-start flag at 6476.
    QCOMPARE(quint8(b[6472]), quint8(3));
    QCOMPARE(quint8(b[6474]), quint8(5));
    QCOMPARE(quint8(b[6475]), quint8(4));
    QCOMPARE(quint8(b[6476]), quint8(1));
    // Indices outside the block read as zero and write nothing.
    seq.setStep(8, 0, tone(1, 1));
    seq.setStep(0, 50, tone(1, 1));
    // Asking for 51 steps leaves 50, the number of slots in a channel.
    seq.setStepCount(0, 51);
    QCOMPARE(seq.stepCount(0), 50);
    // Only channel 0 was touched, so every byte from channel 1 up to the trailer must match the
    // earlier copy b.
    QCOMPARE(seq.bytes().mid(8 + 808, 6472 - 8 - 808), b.mid(8 + 808, 6472 - 8 - 808));
}

void TestLX270Seq::fileRoundTripIsByteExact()
{
    // Every byte, reserved fields and unused slots included, survives. The
    // steps counted hold what the editor can hold; the rest is noise.
    QByteArray image(6480, '\0');
    // All bytes are random first. Then each channel's counted slots get a count from 0 to 50, a
    // frequency below 20000 and a code from 0 to 48. The load refuses larger values, as
    // badFilesAreRefused shows with code 49.
    auto* rng = QRandomGenerator::global();
    for (char& c : image) c = char(rng->bounded(256));
    for (int c = 0; c < 8; ++c) {
        const int count = rng->bounded(51);
        qToLittleEndian<quint16>(quint16(count), image.data() + 8 + 808 * c);
        for (int s = 0; s < count; ++s) {
            char* slot = image.data() + 8 + 808 * c + 8 + 16 * s;
            qToLittleEndian<double>(rng->bounded(20000.0), slot);
            qToLittleEndian<quint16>(quint16(rng->bounded(49)), slot + 8);
        }
    }
    UserSequence seq;
    seq.setBytes(image);
    const QString path = tmpPath("roundtrip.seq");
    // The same image must come back both from the file's bytes and through readFile into a fresh
    // block.
    QVERIFY(seq.writeFile(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), image);
    UserSequence back;
    QVERIFY(back.readFile(path));
    QCOMPARE(back.bytes(), image);
}

void TestLX270Seq::badFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("taken");

    // The base image is all zeros with a total of 10000, and it is accepted.
    QByteArray good(6480, '\0');
    qToLittleEndian<quint16>(10000, good.data());
    // The lambda sets the channel's count and writes the frequency and code into the last counted
    // slot. A count above 50 uses slot 49 and a count of 0 uses slot 0. For example, 65535 on
    // channel 7 writes at 5664 + 8 + 784.
    const auto withStep = [&good](int channel, int count, double hz, int code) {
        QByteArray img = good;
        qToLittleEndian<quint16>(quint16(count), img.data() + 8 + 808 * channel);
        char* slot = img.data() + 8 + 808 * channel + 8 + 16 * (count > 0 ? qMin(count, 50) - 1 : 0);
        qToLittleEndian<double>(hz, slot);
        qToLittleEndian<quint16>(quint16(code), slot + 8);
        return img;
    };
    QTest::newRow("whole and sound") << withStep(3, 50, 16000, 48) << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("100 bytes") << good.left(100) << false;
    QTest::newRow("one byte short") << good.left(6479) << false;
    QTest::newRow("one byte long") << good + '\0' << false;
    QTest::newRow("1 MB") << QByteArray(1 << 20, '\0') << false;
    // The size is right, but every byte is 'A', so channel 0 reads a count of 0x4141 = 16705, far
    // past 50.
    QTest::newRow("text, not an image") << QByteArray(6480, 'A') << false;
    QTest::newRow("51 steps") << withStep(0, 51, 1000, 48) << false;
    QTest::newRow("65535 steps") << withStep(7, 65535, 1000, 48) << false;
    QTest::newRow("amplitude code 49") << withStep(1, 1, 1000, 49) << false;
    QTest::newRow("frequency NaN") << withStep(2, 1, std::nan(""), 48) << false;
    // -HUGE_VAL is negative infinity.
    QTest::newRow("frequency infinite") << withStep(2, 1, -HUGE_VAL, 48) << false;
    QTest::newRow("frequency past the field") << withStep(2, 1, 1e300, 48) << false;
    // Slots past the count are not steps: what they hold does not matter.
    QByteArray unusedSlot = withStep(4, 2, 1000, 48);
    // Channel 4 counts 2 steps, so only slots 0 and 1 matter. The NaN goes into slot 2.
    qToLittleEndian<double>(std::nan(""), unusedSlot.data() + 8 + 808 * 4 + 8 + 16 * 2);
    QTest::newRow("noise past the count") << unusedSlot << true;
}

void TestLX270Seq::badFilesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, taken);
    // The block is filled before the load so that a refused file can be shown to leave every byte
    // as it was.
    UserSequence seq;
    seq.setTotal(1234);
    seq.setStepCount(0, 1);
    seq.setStep(0, 0, tone(100, 200, 440, 40));
    const QByteArray before = seq.bytes();

    // Each row writes its own file, named after the data tag with spaces changed to hyphens.
    const QString path = tmpPath(QStringLiteral("bad-%1.seq").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(file), file.size());
    }
    QString error;
    QCOMPARE(seq.readFile(path, &error), taken);
    // The error text is empty exactly when the file is accepted.
    QCOMPARE(error.isEmpty(), taken);
    QCOMPARE(seq.bytes(), taken ? file : before);   // refused: nothing of the block lost
    // A refusal for the size names the file's own size.
    if (file.size() != UserSequence::kSize)
        QCOMPARE(error, QStringLiteral("The file holds %1 bytes; a user sequence file holds 6480.").arg(file.size()));

    // From memory the same.
    UserSequence mem;
    // readImage must reach the same verdict on the same bytes with no file involved.
    QCOMPARE(mem.readImage(file), taken);
}

void TestLX270Seq::missingFileSaysNothing()
{
    UserSequence seq;
    seq.setTotal(777);
    QString error;
    // A file that does not exist gives false, no error text, and the total of 777 is kept.
    QVERIFY(!seq.readFile(tmpPath("missing/none.seq"), &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(seq.total(), quint16(777));
}

void TestLX270Seq::failedSaveKeepsOldFile()
{
    UserSequence seq;
    seq.setTotal(1234);
    const QString path = tmpPath("old.seq");
    // This first save writes the image with a total of 1234, which must survive the failed save
    // that follows.
    QVERIFY(seq.writeFile(path));
    const QByteArray old = seq.bytes();

    // The disk takes no more than 1000 bytes per file (a full disk, a quota):
    // the save fails and says so, and the old file is still whole.
    signal(SIGXFSZ, SIG_IGN);
    // The current limits are saved so that they can be put back after the failing write.
    rlimit saved {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    rlimit small = saved;
    // 1000 bytes is less than the 6480 of an image, so the write cannot complete. SIGXFSZ is
    // ignored above, so the write fails with an error instead of ending the process.
    small.rlim_cur = 1000;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    seq.setTotal(4321);
    QString error;
    const bool written = seq.writeFile(path, &error);
    // The limit is restored before any QVERIFY. A failed check returns early, and without this it
    // would leave the 1000-byte limit on every later write in the run.
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), old);
    // No temporary file is left behind.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList({"old.seq*"}, QDir::Files), QStringList{"old.seq"});
}

void TestLX270Seq::checks_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<SeqStep>>("steps");
    QTest::addColumn<UserSequence::Field>("field");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");

    // Rows about the total carry one valid step, so the chain in checks does not stop at
    // checkAnySteps.
    const QList<SeqStep> one = {tone(0, 100)};
    QTest::newRow("total 499") << 499 << one << UserSequence::Field::Total << -1
                               << "The Total Duration value is not valid.\nPlease enter a value between 500ms and 60000ms.";
    // An empty text means the message is not compared.
    QTest::newRow("total 60001") << 60001 << one << UserSequence::Field::Total << -1 << "";
    QTest::newRow("total 500") << 500 << one << UserSequence::Field::None << -1 << "";
    QTest::newRow("no steps") << 60000 << QList<SeqStep>{} << UserSequence::Field::NoSteps << -1
                              << "No channels have any steps defined.\nThe sequence will not be saved.";
    // 59950 + 50 ends exactly at the total of 60000, and that is allowed.
    QTest::newRow("position 59950") << 60000 << QList<SeqStep>{tone(59950, 50)} << UserSequence::Field::None << -1 << "";
    // The failing step is in slot 1 of channel index 2. The message numbers both from one, as step
    // 2 on channel 3.
    QTest::newRow("position 59951") << 60000 << QList<SeqStep>{tone(0, 10), tone(59951, 49)}
                                    << UserSequence::Field::Position << 1
                                    << "The Position value for step 2 on channel 3 is not valid.\n"
                                       "Please enter a value no greater than 59950ms.";
    // 30000 + 30001 = 60001 ends past the total of 60000. The blame falls on the duration, not the
    // position.
    QTest::newRow("duration past the end") << 60000 << QList<SeqStep>{tone(30000, 30001)}
                                           << UserSequence::Field::Duration << 0
                                           << "The Duration value for step 1 on channel 3 is not valid.\n"
                                              "Please enter a value between 1ms and 30000ms.";
    QTest::newRow("duration 0") << 60000 << QList<SeqStep>{tone(100, 0)} << UserSequence::Field::Duration << 0 << "";
    QTest::newRow("frequency 19.9") << 60000 << QList<SeqStep>{tone(0, 10, 19.9)} << UserSequence::Field::Frequency << 0
                                    << "The Frequency value for step 1 channel 3 is not valid.\n"
                                       "Please enter a value between 20hz and 16000hz.";
    QTest::newRow("frequency 16000.5") << 60000 << QList<SeqStep>{tone(0, 10, 16000.5)}
                                       << UserSequence::Field::Frequency << 0 << "";
    QTest::newRow("frequency 20 and 16000") << 60000 << QList<SeqStep>{tone(0, 10, 20), tone(10, 10, 16000)}
                                            << UserSequence::Field::None << -1 << "";
    // Position is checked before duration, duration before frequency.
    QTest::newRow("first failing field") << 1000 << QList<SeqStep>{tone(0, 5000, 5)} << UserSequence::Field::Duration
                                         << 0 << "";
}

void TestLX270Seq::checks()
{
    QFETCH(int, total);
    QFETCH(QList<SeqStep>, steps);
    QFETCH(UserSequence::Field, field);
    QFETCH(int, slot);
    QFETCH(QString, text);
    UserSequence seq;
    seq.setTotal(quint16(total));
    setSteps(seq, 2, steps);
    // The checks chain stops at the first problem: the total, then whether any channel has steps,
    // then channel 2 itself.
    UserSequence::Problem p = seq.checkTotal();
    if (p.ok()) p = seq.checkAnySteps();
    if (p.ok()) p = seq.checkChannel(2);
    QCOMPARE(p.field, field);
    // The channel and slot are compared only for rows that name a slot.
    if (slot >= 0) {
        QCOMPARE(p.channel, 2);
        QCOMPARE(p.slot, slot);
    }
    if (!text.isEmpty()) QCOMPARE(p.text, text);
}

void TestLX270Seq::normalising_data()
{
    QTest::addColumn<QList<SeqStep>>("before");
    QTest::addColumn<QList<SeqStep>>("after");
    QTest::addColumn<bool>("changed");
    // 500–700 lies inside 0–1000 and 800–1500 runs past it, so the result is one step from 0 to
    // 1500.
    QTest::newRow("overlaps merge") << QList<SeqStep>{tone(0, 1000), tone(500, 200), tone(800, 700)}
                                    << QList<SeqStep>{tone(0, 1500)} << true;
    // The third tone argument, the frequency, is used here only as a marker for each step's
    // identity.
    QTest::newRow("time order") << QList<SeqStep>{tone(2000, 100, 3), tone(0, 100, 1), tone(1000, 100, 2)}
                                << QList<SeqStep>{tone(0, 100, 1), tone(1000, 100, 2), tone(2000, 100, 3)} << true;
    // The step in the lower slot is kept with its own 100 ms. The 300 ms step is dropped and does
    // not lengthen it.
    QTest::newRow("same start: lower slot kept") << QList<SeqStep>{tone(500, 100, 1), tone(500, 300, 2)}
                                                 << QList<SeqStep>{tone(500, 100, 1)} << true;
    QTest::newRow("1 ms step") << QList<SeqStep>{tone(100, 1), tone(101, 10)}
                               << QList<SeqStep>{tone(100, 1), tone(101, 10)} << false;
    // A step ending at 100 and one starting at 100 do not overlap, so nothing changes and false is
    // returned.
    QTest::newRow("touching steps stay") << QList<SeqStep>{tone(0, 100), tone(100, 100)}
                                         << QList<SeqStep>{tone(0, 100), tone(100, 100)} << false;
    // A step starting after T's window but inside the grown T is never taken.
    QTest::newRow("inside the grown step") << QList<SeqStep>{tone(0, 100), tone(50, 100), tone(120, 10), tone(300, 5)}
                                           << QList<SeqStep>{tone(0, 150), tone(300, 5)} << true;
}

void TestLX270Seq::normalising()
{
    QFETCH(QList<SeqStep>, before);
    QFETCH(QList<SeqStep>, after);
    QFETCH(bool, changed);
    UserSequence seq;
    setSteps(seq, 4, before);
    // normaliseChannel returns whether the channel's steps changed.
    QCOMPARE(seq.normaliseChannel(4), changed);
    QCOMPARE(seq.steps(4), after);
}

void TestLX270Seq::drawing_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QRect>("rect");
    // The rows fit 420 px for 60000 ms, or 7 px per second. 50 ms is 0.35 px and 72 ms is 0.504
    // px, and both come out as 1 px at x = 7 (1000 ms).
    QTest::newRow("0.35 px widened to 1") << 1000 << 50 << QRect(7, 0, 1, 11);
    QTest::newRow("0.504 px rounds up") << 1000 << 72 << QRect(7, 0, 1, 11);
    // 59000 ms maps to x = 413, and 1000 ms to 7 px, reaching exactly 420.
    QTest::newRow("59000 ms for 1000 ms") << 59000 << 1000 << QRect(413, 0, 7, 11);
    // 5000 ms would be 35 px but is cut at the 420 px edge, which leaves 7.
    QTest::newRow("cut at the right edge") << 59000 << 5000 << QRect(413, 0, 7, 11);
    QTest::newRow("whole line") << 0 << 60000 << QRect(0, 0, 420, 11);
}

void TestLX270Seq::drawing()
{
    QFETCH(int, position);
    QFETCH(int, duration);
    QFETCH(QRect, rect);
    QCOMPARE(UserSequence::stepRect(tone(position, duration), 420, 11), rect);
}

void TestLX270Seq::saveEvents()
{
    UserSequence seq;
    seq.setTotal(10000);
    setSteps(seq, 0, {tone(0, 1000, 1000, 48), tone(2000, 500, 400, 40), tone(9000, 1000, 997.5, 12)});
    QStringList events;
    seq.setChannelCursor(0);
    seq.setStepCursor(0);
    // With the flag at 1, the next event is the start of the tone at the step cursor.
    seq.setToneStartPending(1);
    // Walk the channel as the acknowledgements do.
    for (;;) {
        const QString e = seq.nextSaveEvent();
        if (e.isEmpty()) break;
        events << e;
        // After a start event, the flag is cleared so that the same step's end comes next. After
        // an end event, the flag is set and the cursor moves on to the next step.
        if (seq.toneStartPending() == 1) {
            seq.setToneStartPending(0);
        } else {
            seq.setToneStartPending(1);
            seq.setStepCursor(seq.stepCursor() + 1);
        }
    }
    // The last tone lasts to the end of the sequence: no end event.
    QCOMPARE(events, (QStringList{"USQ:7,0,0,48,1000", "USQ:8,0,1000", "USQ:7,0,2000,40,400", "USQ:8,0,2500",
                                  "USQ:7,0,9000,12,997.5"}));
}

void TestLX270Seq::loadRebuildsSteps()
{
    UserSequence seq;
    seq.setTotal(10000);
    // A tone, silence, a tone lasting to the end.
    seq.setStepCursor(0);
    seq.setToneStartPending(1);
    // A tone starts at 0 and silence at 1000 ends it, giving 1000 ms. The tone at 2000 has no
    // record after it, so it runs to the total: 10000 − 2000 = 8000.
    QVERIFY(seq.applyLoadRecord(0, 0, 0, 1, 48, 1000, 3));
    QVERIFY(seq.applyLoadRecord(0, 1, 1000, 0, 0, 0, 3));
    QVERIFY(seq.applyLoadRecord(0, 2, 2000, 1, 40, 400, 3));
    QCOMPARE(seq.steps(0), (QList<SeqStep>{tone(0, 1000, 1000, 48), tone(2000, 8000, 400, 40)}));

    // Equal tones in a row are one step; a new frequency starts a new one.
    seq.setStepCursor(0);
    seq.setToneStartPending(1);
    QVERIFY(seq.applyLoadRecord(1, 0, 0, 1, 48, 1000, 4));
    // The record at 500 repeats the code and frequency of the one at 0, so it extends that step
    // instead of adding one. The change to 2000 Hz at 700 closes it at 700 ms, and the silence at
    // 900 closes the next at 200 ms.
    QVERIFY(seq.applyLoadRecord(1, 1, 500, 1, 48, 1000, 4));
    QVERIFY(seq.applyLoadRecord(1, 2, 700, 1, 48, 2000, 4));
    QVERIFY(seq.applyLoadRecord(1, 3, 900, 0, 0, 0, 4));
    QCOMPARE(seq.steps(1), (QList<SeqStep>{tone(0, 700, 1000, 48), tone(700, 200, 2000, 48)}));
}

void TestLX270Seq::loadKeepsWithinTheBlock()
{
    UserSequence seq;
    seq.setTotal(60000);
    const QByteArray before = seq.bytes();
    // Channels 8 and −1 are both refused, and no byte of the block changes.
    QVERIFY(!seq.applyLoadRecord(8, 0, 0, 1, 48, 1000, 1));
    QVERIFY(!seq.applyLoadRecord(-1, 0, 0, 1, 48, 1000, 1));
    QCOMPARE(seq.bytes(), before);

    // 52 different tones on channel 8 (c = 7, the last record before the
    // transfer cursor): 50 fit, the rest are refused.
    seq.setStepCursor(0);
    seq.setToneStartPending(1);
    int refused = 0;
    for (int i = 0; i < 52; ++i)
        if (!seq.applyLoadRecord(7, i, i * 100, 1, 48, 100 + i, 52)) ++refused;
    QCOMPARE(refused, 2);
    QCOMPARE(seq.stepCount(7), 50);
    // Slot 49 holds record 49: position 4900, frequency 149, duration 100.
    QCOMPARE(seq.step(7, 49), tone(4900, 100, 149, 48));
    // Bytes 6472–6473 follow channel 7's last slot directly, and writing that slot leaves them at
    // zero.
    QCOMPARE(seq.bytes().mid(6472, 2), QByteArray(2, '\0'));   // channel cursor untouched
}

void TestLX270Seq::fieldTexts()
{
    // Whole numbers get no decimal point, and each text shows as many digits as the value needs,
    // down to the 15 places of the third case.
    QCOMPARE(UserSequence::frequencyText(1000), QString("1000"));
    QCOMPARE(UserSequence::frequencyText(997.5), QString("997.5"));
    QCOMPARE(UserSequence::frequencyText(1234.56789012345), QString("1234.56789012345"));
    double hz = 0;
    QVERIFY(UserSequence::readFrequency("997.5", hz));
    QCOMPARE(hz, 997.5);
    // A lone minus sign holds no number, so it is refused.
    QVERIFY(!UserSequence::readFrequency("-", hz));
    QVERIFY(!UserSequence::readFrequency("abc", hz));
    // Numbers to a parser, but no frequency.
    for (const char* text : {"nan", "inf", "-inf", "1e999"}) QVERIFY2(!UserSequence::readFrequency(text, hz), text);
    // Failed reads leave hz as the last good read set it.
    QCOMPARE(hz, 997.5);
    // Leading spaces are skipped and the digits stop at the first letter.
    QCOMPARE(UserSequence::leadingInteger("  1500ms"), quint16(1500));
    QCOMPARE(UserSequence::leadingInteger("+20"), quint16(20));
    // Text that does not start with a digit or a sign gives 0.
    QCOMPARE(UserSequence::leadingInteger("x1"), quint16(0));
    // 70000 does not fit in 16 bits and wraps to 70000 − 65536 = 4464.
    QCOMPARE(UserSequence::leadingInteger("70000"), quint16(70000 & 0xFFFF));
}

VOK_TEST_GUILESS_MAIN(TestLX270Seq)
} // namespace tst_lx270seq

#include "tst_lx270seq.moc"
