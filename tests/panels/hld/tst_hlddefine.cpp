// The Define Protocols page on its own: field numbers and texts, the
// groups that read their fields only after a change, the flag editor's
// rules, and "SaveAs" appending a section to the library file byte for byte
// while a name the library has already is refused.
#include "panels/hld/hlddefine.h"
#include "panels/hld/protocollibrary.h"

#include "framework/controls/xibutton/xibutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include "common/filebytes.h"
#include "common/vokqtest.h"

namespace tst_hlddefine {

namespace {

using vok_test::fileBytes;

// Drives the Define Protocols page as a user would, while checking its pure helpers directly.
// Before each test, init copies the protocol library into a scratch folder and loads it into
// m_protocols and m_names. The page gets pointers to both lists and a callback returning that
// file's path, so a save can be checked in the lists, in the combo box and in the file's bytes.
// The page's child widgets are looked up by object name, and user actions are reproduced by
// emitting the signals a real edit, focus change or selection would raise. cleanup drops the host
// after each test, so no state carries over between tests.
void type(QLineEdit* e, const QString& text)
{
    e->setText(text);
    // QLineEdit::setText does not emit textEdited, so the signal is raised by hand to make the
    // change count as typing.
    emit e->textEdited(text);
}

// The page takes a group's fields on editingFinished, so this stands in for tabbing out of the
// field without any real focus change.
void leave(QLineEdit* e) { emit e->editingFinished(); }
} // namespace

// Holds one page per test, rebuilt by init and destroyed by cleanup.
class TestHldDefine : public QObject {
    Q_OBJECT
    QString m_file;
    // Owned here and handed to the page by pointer, so an appended protocol shows up here (see
    // saveAsAppendsASection).
    QList<IrProtocol> m_protocols;
    QStringList m_names;
    std::unique_ptr<QWidget> m_host;
    // Created with m_host as its first argument and never deleted on its own; it lives only as
    // long as m_host.
    HldProtocolPage* m_page = nullptr;

    // findChild returns null when no child of that QLineEdit type has the name, so a mistyped name
    // fails at the first use.
    QLineEdit* edit(const char* name) { return m_host->findChild<QLineEdit*>(QLatin1String(name)); }
    QCheckBox* box(const char* name) { return m_host->findChild<QCheckBox*>(QLatin1String(name)); }
    void press(const char* name)
    {
        auto* b = m_host->findChild<TXiButton*>(QLatin1String(name));
        // A click on a hidden or disabled button would be silently ignored, so the button's state
        // is checked first; a failure returns from press only, with the test already marked
        // failed.
        QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    }
    void select(int item)
    {
        m_page->PE_ProtocolSel->setCurrentIndex(item);
        // setCurrentIndex does not emit activated, which only a user's choice raises, so it is
        // emitted here to reach the page's selection handling.
        emit m_page->PE_ProtocolSel->activated(item);
    }

private slots:
    // Qt calls this before every test function, so each test starts from an untouched copy of the
    // library.
    void init()
    {
        const QString dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath()) + QStringLiteral("/tst_hlddefine");
        // Removes files left by the previous test before the copy, because QFile::copy fails when
        // the target already exists.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        m_file = dir + QStringLiteral("/Protocol.ini");
        QVERIFY(QFile::copy(QStringLiteral(HLD_SOURCE_DIR "/Protocol.ini"), m_file));
        // QFile::copy keeps the source's permissions, so owner write access is set to let SaveAs
        // append to the copy.
        QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
        const ProtocolLibrary lib = LoadProtocols(m_file);
        m_protocols = lib.protocols;
        m_names = lib.names;
        m_host = std::make_unique<QWidget>();
        m_host->resize(684, 506);
        // The lambda reads m_file each time it is called, so the page always gets the current
        // path.
        m_page = new HldProtocolPage(m_host.get(), {&m_protocols, &m_names, [this] { return m_file; }});
        m_page->ProtocolsLoaded();
        m_page->PageEntered();
        m_host->show();
        // The visibility checks in the tests need the window really shown first.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void cleanup() { m_host.reset(); }

    void fieldNumbers_data()
    {
        QTest::addColumn<QString>("text");
        // A value of -1 stands for an empty optional. For example, "1000" keeps "100", " 4 2"
        // keeps " 4 " and gives 4, and an empty text gives 0 rather than a failure.
        QTest::addColumn<int>("value");   // -1: failure
        QTest::newRow("plain") << "341" << 341;
        QTest::newRow("only three characters count") << "1000" << 100;
        QTest::newRow("spaces skipped") << " 42" << 42;
        QTest::newRow("spaces count among the three") << " 4 2" << 4;
        QTest::newRow("letter") << "12a" << -1;
        QTest::newRow("letter after the third") << "123x" << 123;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("sign") << "-5" << -1;
    }
    void fieldNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        const std::optional<int> v = ParseFieldNumber(text);
        // value_or(-1) folds a failed parse into the -1 the rows use for failure.
        QCOMPARE(v.value_or(-1), value);
    }

    void numberAndFlagTexts()
    {
        QCOMPARE(NumberToText(341, 3), QString("341"));
        // NumberToText keeps the last digits that fit: 1234 with 3 gives "234", and 1005 keeps
        // "005", which is written without leading zeros as "5".
        QCOMPARE(NumberToText(1234, 3), QString("234"));
        QCOMPARE(NumberToText(1005, 3), QString("5"));
        QCOMPARE(NumberToText(255, 2), QString("55"));
        // FlagsToText pads to the given digit count, as in 33 with 4 giving "0x0021". The last two
        // lines pin what widths 1 and 7 give for 0x2A5.
        QCOMPARE(FlagsToText(33, 4), QString("0x0021"));
        QCOMPARE(FlagsToText(0x2A5, 3), QString("0x2A5"));
        QCOMPARE(FlagsToText(0x2A5, 1), QString("0x5"));
        QCOMPARE(FlagsToText(0x2A5, 7), QString("0xA5"));
    }

    void fieldGroupRules()
    {
        // Tabbing through without typing marks nothing.
        leave(edit("MHT"));
        leave(edit("SS3"));
        QVERIFY(!m_page->edited());
        QVERIFY(!m_page->PE_SaveAsBtn->isEnabled());
        // 1000 reads as 100; a field that is no number keeps its value.
        type(edit("MHT"), "1000");
        type(edit("MCT"), "12a");
        // Typing into MHT and MCT sets only the single bit 0x004, so both fields belong to one
        // group and typing alone reads nothing yet.
        QCOMPARE(m_page->changeSet(), 0x004);
        leave(edit("MCT"));
        // Leaving MCT also read MHT, because the whole group is read: "1000" became 100, while
        // "12a" failed and left the 210 already there.
        QCOMPARE(m_page->working().Modulation[0], quint16(100));
        QCOMPARE(m_page->working().Modulation[1], quint16(210));
        QVERIFY(m_page->edited());
        QVERIFY(m_page->PE_SaveAsBtn->isEnabled());
        // The button code's mask is read only when its size changes and is left.
        type(edit("CIM"), "15");
        leave(edit("CIM"));
        QCOMPARE(m_page->working().CharData[1], quint16(255));
        type(edit("CDS"), "7");
        leave(edit("CDS"));
        QCOMPARE(m_page->working().CharData[0], quint16(7));
        // CharData[1] stayed 255 after CIM was left and changed to 15 only after CDS was edited
        // and left.
        QCOMPARE(m_page->working().CharData[1], quint16(15));
        // A group's exit reads only its own fields.
        type(edit("OS2"), "90");
        leave(edit("ZS1"));
        QCOMPARE(m_page->working().OnesCount[1], quint16(66));
        leave(edit("OS1"));
        QCOMPARE(m_page->working().OnesCount[1], quint16(90));
        // Another protocol shows afresh and is not edited.
        select(2);
        QVERIFY(!m_page->edited());
        QVERIFY(!m_page->PE_SaveAsBtn->isEnabled());
        // The field shows the selected protocol's stored value, not anything typed before.
        QCOMPARE(edit("DDS")->text(), QString("5"));
    }

    void flagDependentFields_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("toggle");   // TBP and its label
        QTest::addColumn<bool>("rp1");
        QTest::addColumn<bool>("repeat");   // RS1..RS12 and their label
        QTest::newRow("0x0120") << 0x0120 << true << false << true;
        QTest::newRow("0x0200") << 0x0200 << false << true << false;
        QTest::newRow("0x0021") << 0x0021 << false << false << true;
    }
    void flagDependentFields()
    {
        QFETCH(int, flags);
        QFETCH(bool, toggle);
        QFETCH(bool, rp1);
        QFETCH(bool, repeat);
        // A copy is changed, so the library entry other tests use stays as loaded.
        IrProtocol p = m_protocols.at(0);
        p.Flags = quint16(flags);
        m_page->ShowProtocol(p);
        // The flag text always uses four hex digits here, whatever the word.
        QCOMPARE(m_page->PE_FlagValue->text(), FlagsToText(flags, 4));
        QCOMPARE(edit("TBP")->isVisible(), toggle);
        QCOMPARE(m_page->TBP_Label->isVisible(), toggle);
        QCOMPARE(edit("RP1")->isVisible(), rp1);
        QCOMPARE(edit("RS12")->isVisible(), repeat);
        QCOMPARE(m_page->RS_Label->isVisible(), repeat);
    }

    void flagEditorRules()
    {
        // A 16-bit device id: "Invert Data" unchecked and disabled, and
        // "Dev && Code Paired" with it; saving clears bit 0.
        IrProtocol p = m_protocols.at(0);
        p.DeviceData[0] = 16;
        p.Flags = 0x0025;
        m_page->ShowProtocol(p);
        // While the editor is open, the field panel is hidden and the protocol selector is
        // disabled, so no other protocol can be chosen mid-edit.
        press("PE_EditFlagBtn");
        QVERIFY(m_page->PE_EditFlagBox->isVisible());
        QVERIFY(!m_page->PE_Panel->isVisible());
        QVERIFY(!m_page->PE_ProtocolSel->isEnabled());
        QVERIFY(!box("EF_CB1")->isChecked() && !box("EF_CB1")->isEnabled());
        QVERIFY(!box("EF_CB2")->isChecked() && !box("EF_CB2")->isEnabled());
        QCOMPARE(box("EF_CB2")->text(), QString("Dev && Code Paired"));
        // The toggle bit enables pairing again.
        box("EF_CB9")->click();
        QVERIFY(box("EF_CB2")->isEnabled());
        // Odd, then even parity: only even stays; the text follows at once.
        box("EF_CB11")->click();
        QCOMPARE(m_page->PE_FlagValue->text(), QString("0x0422"));
        box("EF_CB12")->click();
        QVERIFY(!box("EF_CB11")->isChecked());
        // Checking even parity cleared odd parity's 0x0400 and set 0x0800.
        QCOMPARE(m_page->PE_FlagValue->text(), QString("0x0822"));
        box("EF_CB9")->click();
        press("EF_SaveBtn");
        // CB9 was unchecked again before saving, so 0x0822 loses 0x0002 and the stored word is
        // 0x0820.
        QCOMPARE(m_page->working().Flags, quint16(0x0820));
        QVERIFY(m_page->edited());
        QVERIFY(m_page->PE_SaveAsBtn->isEnabled());
        QVERIFY(m_page->PE_Panel->isVisible());
        QCOMPARE(m_page->PE_FlagValue->text(), QString("0x0820"));

        // The pure rules: pairing needs inversion or toggling; odd parity wins on opening.
        FlagEditor e = OpenFlagEditor(0x0C04, 8);
        // In 0x0C04 both parity bits are set; the pairing bit 0x0004 is cleared and disabled
        // because neither inversion nor toggling is set.
        QVERIFY(!e.checked[2] && !e.enabled[2]);
        QVERIFY(e.checked[10] && !e.checked[11]);
        // What remains is odd parity alone, 0x0400.
        QCOMPARE(FlagEditorWord(e), quint16(0x0400));
        e.checked[0] = true;
        // The pure rule runs after the box's new state is set, matching the order of a real click.
        FlagBoxClicked(e, 0);
        QVERIFY(e.enabled[2]);
    }

    void flagEditorCancelKeepsTheWord()
    {
        press("PE_EditFlagBtn");
        box("EF_CB4")->click();
        press("EF_CancelBtn");
        // The first protocol's word is 33, which is 0x0021, and Cancel writes nothing back, so the
        // page stays unedited.
        QCOMPARE(m_page->working().Flags, quint16(33));
        QCOMPARE(m_page->PE_FlagValue->text(), QString("0x0021"));
        QVERIFY(!m_page->PE_SaveAsBtn->isEnabled());
    }

    void saveAsAppendsASection()
    {
        const QByteArray before = fileBytes(m_file);
        QSignalSpy appended(m_page, &HldProtocolPage::protocolAppended);
        select(6);   // NEC Extended
        type(edit("MHT"), "90");
        leave(edit("MHT"));
        // SaveAs is enabled only because leaving MHT after typing counted as an edit.
        press("PE_SaveAsBtn");
        QVERIFY(m_page->PE_EditName->isVisible());
        // The name editor opens with this default text.
        QCOMPARE(m_page->PE_EditName->text(), QString("New Protocol Name"));
        m_page->PE_EditName->setText("Studio TV");
        press("PE_SaveBtn");
        QCOMPARE(appended.count(), 1);
        // The library starts with ten names, so the new one is the eleventh and gets ID 11.
        QCOMPARE(m_names.size(), 11);
        QCOMPARE(m_protocols.last().ProtocolID, quint16(11));
        QCOMPARE(m_protocols.last().name(), QString("Studio TV"));
        QCOMPARE(m_page->PE_ProtocolSel->itemText(10), QString("Studio TV"));
        QVERIFY(!m_page->PE_SaveAsBtn->isEnabled());
        QVERIFY(m_page->PE_ProtocolSel->isVisible());
        // Sections use CRLF line ends and end with one blank line. Modulation carries the edited
        // 90; the other values are those of the selected protocol.
        const QByteArray added = "[Studio TV]\r\nProtocolID=11\r\nFlags=32\r\nModulation=90,210\r\nRepeatSpace=110,0\r\n"
                                 "ToggleBits=0\r\nDeviceData=16,0\r\nCharData=8,255\r\nOnesCount=22,66,0,0\r\n"
                                 "ZeroesCount=22,22,0,0\r\nEndCount=22,100,0,0\r\n"
                                 "SyncSequence=250,0,91,176,0,0,0,0,0,0,0,0\r\n"
                                 "RepeatSequence=250,0,91,88,22,132,0,0,0,0,0,0\r\n\r\n";
        // Comparing against the old bytes plus the new section proves nothing earlier in the file
        // was rewritten.
        QCOMPARE(fileBytes(m_file), before + added);
        // Loaded again: the new protocol is the eleventh.
        const ProtocolLibrary again = LoadProtocols(m_file);
        QCOMPARE(again.names.size(), 11);
        // Loading the file again proves the loader reads the appended section.
        QCOMPARE(again.protocols.at(10).Modulation[0], quint16(90));
    }

    void duplicateNameRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("same name") << "NEC Protocol";
        // Names are compared without regard to case or surrounding spaces. A name of only spaces
        // is refused too, as is one holding ']', which sections written as [name] would not
        // survive.
        QTest::newRow("other case and spaces") << "  nec PROTOCOL ";
        QTest::newRow("empty") << "   ";
        QTest::newRow("bracket") << "TV]x";
    }
    void duplicateNameRefused()
    {
        QFETCH(QString, name);
        const QByteArray before = fileBytes(m_file);
        QSignalSpy refused(m_page, &HldProtocolPage::nameRefused);
        type(edit("MHT"), "90");
        leave(edit("MHT"));
        press("PE_SaveAsBtn");
        m_page->PE_EditName->setText(name);
        press("PE_SaveBtn");
        QCOMPARE(refused.count(), 1);
        QCOMPARE(m_names.size(), 10);
        // On refusal nothing is appended and the lists keep their ten entries.
        QCOMPARE(fileBytes(m_file), before);
        // Still asking for a name.
        QVERIFY(m_page->PE_EditName->isVisible());
        QVERIFY(m_page->PE_SaveBtn->isVisible());
    }
};

VOK_TEST_MAIN(TestHldDefine)

} // namespace tst_hlddefine

#include "tst_hlddefine.moc"
