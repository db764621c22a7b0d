// The phone book file: what a reload finds and how it orders it, what a save
// writes (golden file), when the file is read again, two panels saving one
// book, and which alternative books are refused.
#include "panels/hvk31/hvk31logic.h"
#include "panels/hvk31/phonebook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "common/filebytes.h"
#include "common/vokqtest.h"

namespace tst_phonebook {

namespace {

using vok_test::fileBytes;
using vok_test::writeBytes;

// Gives one string per place, up to PhoneBook::kEntries. A place whose Number is empty counts as
// free and gives an empty string, even if it holds a name. Trailing free places are dropped, while
// free places between used ones stay as empty strings. Example: used places 0, 1 and 3 give {"n0",
// "n1", "", "n3"}.
QStringList namesOf(const PhoneBook& book)
{
    QStringList out;
    for (int i = 0; i < PhoneBook::kEntries; ++i)
        out << (book.entry(i).Number.isEmpty() ? QString() : book.entry(i).Name);
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// Writes one CRLF-terminated section per name at consecutive places from 0, with the name in UTF-8
// and the number 100 + i. Example: {"a", "b"} gives Entry0 with Number=100 and Entry1 with
// Number=101.
QByteArray entries(const QStringList& names)
{
    QByteArray out;
    for (int i = 0; i < names.size(); ++i)
        out += "[Entry" + QByteArray::number(i) + "]\r\nName=" + names.at(i).toUtf8() + "\r\nNumber=" + QByteArray::number(100 + i)
               + "\r\n";
    return out;
}

} // namespace

class TestPhoneBook : public QObject {
    Q_OBJECT
private slots:
    void init();
    void goldenRoundTrip();
    void ordering_data();
    void ordering();
    void entrySections_data();
    void entrySections();
    void reloadFollowsTheFileAge();
    void twoPanelsSaveOneBook();
    void installedSeed();
    void alternatives_data();
    void alternatives();

private:
    // Rebuilt by init before each test function. Resetting the unique_ptr destroys the previous
    // QTemporaryDir, which removes its folder by default.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void TestPhoneBook::init()
{
    // The folder is made under VOK_TEST_TMP when that variable is set, otherwise under the system
    // temp path. QTemporaryDir fills in the XXXXXX with a unique part.
    m_dir = std::make_unique<QTemporaryDir>(qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath()) + "/book-XXXXXX");
    QVERIFY(m_dir->isValid());
}

void TestPhoneBook::goldenRoundTrip()
{
    const QString file = path("hvk31_phonebook.ini");
    QVERIFY(QFile::copy(HVK31_GOLDEN_DIR "/gaps.ini", file));
    // QFile::copy keeps the source's permissions, so a copy of a read-only golden file would stay
    // read-only and the Save below could not write it.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    PhoneBook book(file);
    QVERIFY(book.Load());
    // Entries keep their sections' places; the gap at 2 stops the ordering across it.
    QCOMPARE(book.count(), 3);
    QCOMPARE(namesOf(book), (QStringList{"Newsroom", "studio B", "", "Traffic"}));
    QCOMPARE(book.entry(3).Number, QStringLiteral("+44,303"));
    QVERIFY(!book.Load());   // same age: kept

    QVERIFY(book.Save(true));
    QCOMPARE(fileBytes(file), fileBytes(HVK31_GOLDEN_DIR "/gaps-saved.ini"));
    // After this save the free place is gone, and the three entries sit at places 0 to 2.
    QCOMPARE(namesOf(book), (QStringList{"Newsroom", "studio B", "Traffic"}));
    QVERIFY(!book.Load());   // its own save is not read again
}

void TestPhoneBook::ordering_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sorted");
    // Names are ordered by character code, so every upper-case letter (65 to 90) comes before
    // every lower-case one (97 to 122), and "Zulu" precedes "alpha".
    QTest::newRow("upper case first") << QStringList{"alpha", "Zulu", "beta", "Alpha"}
                                      << QStringList{"Alpha", "Zulu", "alpha", "beta"};
    // '(' is 40, '2' is 50, 'B' is 66 and 'b' is 98, which gives the expected order.
    QTest::newRow("marks and digits by code") << QStringList{"b", "2nd", "(Desk)", "B"}
                                               << QStringList{"(Desk)", "2nd", "B", "b"};
    QTest::newRow("already ordered") << QStringList{"A", "B", "C"} << QStringList{"A", "B", "C"};
}

void TestPhoneBook::ordering()
{
    QFETCH(QStringList, names);
    const QString file = path("book.ini");
    // The names are written unsorted at places 0 to n-1, so Load itself must reorder a run of
    // entries that has no gap.
    QVERIFY(writeBytes(file, entries(names)));
    PhoneBook book(file);
    QVERIFY(book.Load());
    QTEST(namesOf(book), "sorted");
}

void TestPhoneBook::entrySections_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("names");   // by entry, free ones empty
    const QByteArray b = "Name=b\r\nNumber=2\r\n";
    // Section names match in any letter case, and file order does not matter: ENTRY0 lands at
    // place 0 although it comes second.
    QTest::newRow("any case, any order") << "[entry1]\r\n" + b + "[ENTRY0]\r\nName=a\r\nNumber=1\r\n"
                                         << QStringList{"a", "b"};
    // Only plain decimal numbers from 0 to 254 name a place. A leading zero, 255, a minus sign, a
    // space or trailing letters are all ignored, so only Entry254 is read, after 254 free places.
    QTest::newRow("names of no entry") << "[Entry01]\r\n" + b + "[Entry255]\r\n" + b + "[Entry-1]\r\n" + b
                                              + "[Entry 2]\r\n" + b + "[Entry2x]\r\n" + b + "[Entry254]\r\n" + b
                                       << (QStringList(254) << "b");
    // Place 0 stays free: the empty [Entry0] is no entry, and the later [entry0] does not fill
    // that place either.
    QTest::newRow("a section without keys is no entry")
        << "[Entry0]\r\n[Entry1]\r\n" + b + "[entry0]\r\n" + b << QStringList{"", "b"};
    // The reversed f..a run at places 0 to 5 is sorted. Entry6 is missing, so the two "b" entries
    // at 7 and 8 stay behind the gap and neither is dropped as a repeat.
    QTest::newRow("a long reversed group, a gap, a repeated name")
        << entries({"f", "e", "d", "c", "b", "a"}) + "[Entry7]\r\nName=b\r\nNumber=9\r\n[Entry8]\r\n" + b
        << QStringList{"a", "b", "c", "d", "e", "f", "", "b", "b"};
}

void TestPhoneBook::entrySections()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, names);
    const QString path = this->path("book.ini");
    QVERIFY(writeBytes(path, file));
    PhoneBook book(path);
    QVERIFY(book.Load());
    QCOMPARE(namesOf(book), names);
    // Free places inside the list are not counted.
    QCOMPARE(book.count(), names.size() - names.count(QString()));
}

void TestPhoneBook::reloadFollowsTheFileAge()
{
    const QString file = path("book.ini");
    PhoneBook book(file);
    QVERIFY(book.Load());   // missing file: an empty book, age -1
    QCOMPARE(book.age(), PhoneBook::kMissingFile);
    QCOMPARE(book.count(), 0);
    QVERIFY(!book.Load());

    // Writing the file gives it an age different from kMissingFile, so the next Load reads it.
    QVERIFY(writeBytes(file, entries({"One"})));
    QVERIFY(book.Load());
    QCOMPARE(namesOf(book), QStringList{"One"});
    QVERIFY(!book.Load());

    // Another writer replaces the file within the same clock tick: noticed all the same.
    const QString other = path("other.ini");
    QVERIFY(writeBytes(other, entries({"One", "Two"})));
    // QFile::rename does not overwrite an existing file, so the old file is removed first.
    QVERIFY(QFile::remove(file) && QFile::rename(other, file));
    QVERIFY(book.Load());
    QCOMPARE(namesOf(book), (QStringList{"One", "Two"}));
}

void TestPhoneBook::twoPanelsSaveOneBook()
{
    const QString file = path("book.ini");
    QVERIFY(writeBytes(file, entries({"Base", "Gone"})));
    // Two books on one file, each keeping its own entries in memory.
    PhoneBook a(file), b(file);
    QVERIFY(a.Load());
    QVERIFY(b.Load());

    // Both add an entry before either has seen the other's; a also deletes one.
    a.setEntry(a.firstFree(), {"111", "From A"});
    a.freeEntry(1);   // "Gone"
    QVERIFY(a.Save(false));
    b.setEntry(b.firstFree(), {"222", "From B"});
    // b saves from a stale view, yet the file ends with A's entry kept and "Gone" deleted.
    // Save(false) therefore combines what is on disk with b's changes instead of overwriting it.
    QVERIFY(b.Save(false));

    PhoneBook fresh(file);
    QVERIFY(fresh.Load());
    // A fresh reload sorts the entries, so "From A" comes before "From B".
    QCOMPARE(namesOf(fresh), (QStringList{"Base", "From A", "From B"}));
    // b keeps what it merged; a reads it on its next reload.
    QCOMPARE(namesOf(b), (QStringList{"Base", "From B", "From A"}));
    // Load returns true because b's save changed the file after a last read or wrote it.
    QVERIFY(a.Load());
    QCOMPARE(namesOf(a), (QStringList{"Base", "From A", "From B"}));
    QVERIFY(!QFile::exists(file + ".lock"));
}

void TestPhoneBook::installedSeed()
{
    // The seed every user's book starts from: entries only, in order, and
    // numbers the unit can dial.
    const QString seed = qEnvironmentVariable("VOK_BIN_DIR") + "/ini/hvk31_phonebook.ini";
    QVERIFY2(QFile::exists(seed), qPrintable(seed));
    QVERIFY(PhoneBook::AcceptableAlternative(seed));
    PhoneBook book(seed);
    QVERIFY(book.Load());
    QVERIFY(book.count() >= 3);
    QStringList names = namesOf(book);
    // The list length equals the count only when no free place lies before the last entry, so the
    // seed's entries fill places 0 to count-1.
    QCOMPARE(names.size(), book.count());
    QStringList sorted = names;
    // std::sort compares QStrings by UTF-16 code units, the same code order that the ordering test
    // expects from Load.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
    for (int i = 0; i < book.count(); ++i) QVERIFY(Hvk31::IsDialNumber(book.entry(i).Number));
}

void TestPhoneBook::alternatives_data()
{
    QTest::addColumn<QString>("alternative");   // "@" stands for the test folder
    QTest::addColumn<QByteArray>("content");    // written there first unless empty
    QTest::addColumn<bool>("accepted");
    // An absolute name is accepted even when no file exists there yet.
    QTest::newRow("absent, absolute") << "@/shared.ini" << QByteArray() << true;
    QTest::newRow("entries only") << "@/shared.INI" << entries({"X"}) << true;
    QTest::newRow("relative") << "shared.ini" << QByteArray() << false;
    QTest::newRow("climbing relative") << "../../vok.ini" << QByteArray() << false;
    QTest::newRow("not an ini file") << "@/devices.txt" << QByteArray() << false;
    QTest::newRow("other sections") << "@/vok.ini" << QByteArray("[Devices]\r\nCount=2\r\n") << false;
    // A file that names an alternative of its own is refused, so one alternative cannot lead to
    // another.
    QTest::newRow("another alternative") << "@/chain.ini"
                                         << QByteArray("[Alternative]\r\nPhoneBook=/etc/x.ini\r\n") << false;
    QTest::newRow("a folder") << "@/folder.ini" << QByteArray() << false;
    QTest::newRow("empty") << "" << QByteArray() << false;
}

void TestPhoneBook::alternatives()
{
    QFETCH(QString, alternative);
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    // Relative rows hold no "@" and stay relative.
    alternative.replace("@", m_dir->path());
    if (!content.isEmpty()) QVERIFY(writeBytes(alternative, content));
    // Makes a directory that carries an .ini name.
    if (alternative.endsWith("folder.ini")) QVERIFY(QDir().mkpath(alternative));
    const QByteArray before = content;

    const QString defaultFile = path("hvk31_phonebook.ini");
    QVERIFY(writeBytes(defaultFile, entries({"Default"})));
    PhoneBook book(defaultFile);
    // SetAlternative's return value is the row's verdict.
    QCOMPARE(book.SetAlternative(alternative), accepted);

    // Named by hand in the default file, a refused one is not used either.
    const QByteArray planted = entries({"Default"}) + "[Alternative]\r\nPhoneBook=" + alternative.toUtf8() + "\r\n";
    QVERIFY(writeBytes(defaultFile, planted));
    QString refused;
    // bookFile returns the file in use. Through its pointer it reports an alternative that was
    // refused, and leaves the string empty when nothing was refused.
    QCOMPARE(book.bookFile(&refused), accepted ? alternative : defaultFile);
    QCOMPARE(refused, accepted ? QString() : alternative);
    QCOMPARE(book.alternativeInUse(), accepted ? alternative : QString());
    QVERIFY(book.Load());
    book.setEntry(book.firstFree(), {"999", "Added"});
    QVERIFY(book.Save(false));
    if (!accepted) {
        // The save went to the default file; the named file is as it was.
        QVERIFY(fileBytes(defaultFile).contains("Name=Added"));
        // A relative name would be read from the working directory rather than the test folder,
        // and a directory has no bytes, so only the remaining rows are compared.
        if (!alternative.endsWith("folder.ini") && QDir::isAbsolutePath(alternative))
            QCOMPARE(fileBytes(alternative), before);
    } else {
        QVERIFY(fileBytes(alternative).contains("Name=Added"));
    }
}

VOK_TEST_MAIN(TestPhoneBook)

} // namespace tst_phonebook

#include "tst_phonebook.moc"
