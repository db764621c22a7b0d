// The HVK-31 phone book file against what it cannot trust, read as the
// panel reads it (when it opens, and again when another writer has changed
// the file): a file that is no text, cannot be read or is far too large is
// refused, the panel says so beside the book naming the file and what is
// wrong, and the entries shown stay as they were; a file the book format can
// read gives its entries, shown as they stand. A row's number goes to the
// unit only when it is one the unit can dial and the number entry holds it
// whole; no file changes, not even when an entry is then added.
#include "framework/controls/skin/zcfancybutton.h"
#include "hvk31fixture.h"
#include "link/datafolder.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "common/badfiles.h"
#include "common/filebytes.h"
#include "common/foldersnapshot.h"
#include "common/modal.h"
#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_phonebookbadinput {

namespace {

const int kCom = 56;

const QByteArray kGood = "[Entry0]\r\nName=Newsroom\r\nNumber=02075550101\r\n"
                         "[Entry1]\r\nName=Outside Broadcast Van\r\nNumber=07700900123\r\n"
                         "[Entry2]\r\nName=Studio 2 Talkback\r\nNumber=02075550102\r\n"
                         "[Entry3]\r\nName=Traffic Desk\r\nNumber=01632960440\r\n";
const QStringList kGoodRows = {"Newsroom|02075550101", "Outside Broadcast Van|07700900123", "Studio 2 Talkback|02075550102"};

QString bookPath() { return DataFilePath(QStringLiteral("hvk31_phonebook.ini")); }

QByteArray goodWith(const char* from, const QByteArray& to)
{
    if (kGood.count(from) != 1) qFatal("the book does not hold \"%s\" once", from);
    return QByteArray(kGood).replace(from, to);
}

// Replaces the book as another writer does: a new file in its place.
bool replaceBook(const QByteArray& bytes, qint64 hugeSize)
{
    const QString path = bookPath();
    return QFile::remove(path) && vok_test::writeBadFile(path, bytes, hugeSize);
}

} // namespace

class TestPhoneBookBadInput : public QObject, public hvk31_test::Hvk31Fixture {
    Q_OBJECT

private slots:
    void initTestCase() { loadPlugin("HVK31.vok"); }
    void init()
    {
        openCom(kCom);
        QFile::remove(bookPath());
        QVERIFY(vok_test::writeBytes(bookPath(), kGood));
    }
    void cleanup()
    {
        m_responder.reset();
        closePanel();
    }

    void reloadRefusesOrReads_data();
    void reloadRefusesOrReads();
    void refusedWhenTheBookOpens();

private:
    // Identified, on hook, the good book shown; message boxes answered OK
    // and noted by their text.
    THVK31Frm* openIdentified();
    // The three rows as "<description>|<number>".
    QStringList rows() const;
    // What the unit heard but its polls and identification.
    QStringList commands() const;

    std::unique_ptr<vok_test::ModalResponder> m_responder;
    QStringList m_messages;
};

THVK31Frm* TestPhoneBookBadInput::openIdentified()
{
    m_messages.clear();
    m_responder = std::make_unique<vok_test::ModalResponder>([this](QWidget* w) {
        auto* text = w->findChild<QLabel*>(QStringLiteral("Label2"));
        m_messages << (text ? text->text() : w->objectName());
        return serial1_test::pressIfEnabled(w, "OKBtn") || serial1_test::pressIfEnabled(w, "CancelBtn");
    });
    THVK31Frm* panel = openPanelOnClock(this, {});
    return identifiedOnClock() ? panel : nullptr;
}

QStringList TestPhoneBookBadInput::rows() const
{
    QStringList out;
    for (const auto& r : m_hv->Rows) out << r.desc->text() + QLatin1Char('|') + r.number->text();
    return out;
}

QStringList TestPhoneBookBadInput::commands() const
{
    static const QStringList chatter = {"SRQ:", "UID:", "SER:", "VER:", "BSV:"};
    QStringList out;
    for (const QString& l : m_unit->receivedLines())
        if (!chatter.contains(l)) out << l;
    return out;
}

void TestPhoneBookBadInput::reloadRefusesOrReads_data()
{
    vok_test::addBadFileColumns();
    QTest::addColumn<QStringList>("shown");     // the rows after the reload, when usable
    QTest::addColumn<QStringList>("dialled");   // what a click on row 1 and Dial send
    const QStringList none{"|", "|", "|"};
    const QStringList newsroom{"TEL:02075550101"};
    for (const vok_test::BadFile& d : vok_test::damagedCopies(kGood)) {
        // A book cut anywhere reads as far as it goes; the row below shows it.
        if (qstrcmp(d.name, "cut in half") == 0) continue;
        const bool empty = qstrcmp(d.name, "empty") == 0;
        QTest::newRow(d.name) << d.bytes << d.hugeSize << (d.usable || empty) << (empty ? none : kGoodRows)
                              << (empty ? QStringList() : newsroom);
    }
    QTest::newRow("cut inside an entry") << kGood.left(kGood.indexOf("0900123")) << qint64(0) << true
                                         << QStringList{"Newsroom|02075550101", "Outside Broadcast Van|0770", "|"}
                                         << newsroom;
    const QString longName = "Newsroom" + QString(300000, QLatin1Char('x'));
    QTest::newRow("overlong name") << goodWith("Name=Newsroom", "Name=" + longName.toLatin1()) << qint64(0) << true
                                   << QStringList{longName + "|02075550101", kGoodRows[1], kGoodRows[2]} << newsroom;
    const QString longNumber = "02075550101" + QString(300000, QLatin1Char('0'));
    QTest::newRow("overlong number") << goodWith("Number=02075550101", "Number=" + longNumber.toLatin1()) << qint64(0)
                                     << true << QStringList{"Newsroom|" + longNumber, kGoodRows[1], kGoodRows[2]}
                                     << QStringList();
    QTest::newRow("wrong type") << goodWith("Number=02075550101", "Number=Newsroom desk") << qint64(0) << true
                                << QStringList{"Newsroom|Newsroom desk", kGoodRows[1], kGoodRows[2]} << QStringList();
    QTest::newRow("separators in a number") << goodWith("Number=02075550101", "Number=0207;CLR:") << qint64(0) << true
                                            << QStringList{"Newsroom|0207;CLR:", kGoodRows[1], kGoodRows[2]}
                                            << QStringList();
    // Entries live in sections Entry0 .. Entry254, each at its own place;
    // others are no entries and leave their places free.
    QTest::newRow("entry numbers out of range")
        << goodWith("[Entry0]", "[Entry255]").replace("[Entry1]", "[Entry-1]") << qint64(0) << true
        << QStringList{"|", "|", kGoodRows[2]} << QStringList();
    // The value ends at the line break; what follows is no command.
    QTest::newRow("CR LF injected into a number")
        << goodWith("Number=02075550101", "Number=0207\r\nTEL:999") << qint64(0) << true
        << QStringList{"Newsroom|0207", kGoodRows[1], kGoodRows[2]} << QStringList{"TEL:0207"};
    QTest::newRow("path-like name") << goodWith("Name=Newsroom", "Name=..\\..\\ini\\vok.ini") << qint64(0) << true
                                    << QStringList{"..\\..\\ini\\vok.ini|02075550101", kGoodRows[1], kGoodRows[2]}
                                    << newsroom;
}

void TestPhoneBookBadInput::reloadRefusesOrReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, hugeSize);
    QFETCH(bool, usable);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, dialled);
    QVERIFY(openIdentified());
    QCOMPARE(rows(), kGoodRows);

    QVERIFY(replaceBook(bytes, hugeSize));
    const QString folder = QFileInfo(bookPath()).absolutePath();
    const auto disk = vok_test::folderSnapshot(folder);
    QVERIFY(m_clock->run(15100));   // the book's age check
    QCOMPARE(m_messages, QStringList());
    if (usable) {
        QCOMPARE(rows(), shown);
        QCOMPARE(m_hv->lblBookFile->text(), QString());
    } else {
        QCOMPARE(rows(), kGoodRows);
        QCOMPARE(m_hv->lblBookFile->text().section(": ", 0, 1), QString("Phone book not read: \"hvk31_phonebook.ini\" cannot be loaded"));
    }

    m_unit->clearRecords();
    QTest::mouseClick(m_hv->Rows[0].desc, Qt::LeftButton);
    m_hv->DialDropBtn->Click();
    QVERIFY(m_clock->run(500));
    QCOMPARE(commands(), dialled);
    QCOMPARE(vok_test::folderSnapshot(folder), disk);

    if (!usable) {
        // An entry added to a book the panel cannot read is not written into it.
        m_hv->edtNumber->clear();   // the row is no longer chosen: "Edit" is "New" again
        m_hv->BookNewBtn->Click();
        m_hv->Rows[0].edtDesc->setText(QStringLiteral("Bureau"));
        m_hv->Rows[0].edtBook->setText(QStringLiteral("555"));
        m_hv->BookNewBtn->Click();
        QCOMPARE(m_messages, QStringList{"The phone book could not be written to " + bookPath() + "."});
        QCOMPARE(vok_test::folderSnapshot(folder), disk);
    }
}

void TestPhoneBookBadInput::refusedWhenTheBookOpens()
{
    QVERIFY(replaceBook(vok_test::damagedCopies(kGood).at(2).bytes, 0));   // binary
    QVERIFY(openIdentified());
    QCOMPARE(rows(), (QStringList{"|", "|", "|"}));
    QCOMPARE(m_hv->lblBookFile->text(),
             QString("Phone book not read: \"hvk31_phonebook.ini\" cannot be loaded: it is not a text file."));
    QCOMPARE(m_messages, QStringList());
    // The refusal fits its place beside the book; a picture when VOK_SCREENSHOT_DIR is set.
    VOK_VERIFY_TEXT_FITS(m_hv);
    if (const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR"); !dir.isEmpty())
        m_hv->grab().save(dir + "/hvk31-phonebook-refused.png");
}

VOK_TEST_MAIN(TestPhoneBookBadInput)
} // namespace tst_phonebookbadinput

#include "tst_phonebookbadinput.moc"
