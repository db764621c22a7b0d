// The TESSEL User EQ page. On a simulated monitor: the unit's five bands
// matched to a stored preset or kept as the recalled preset for as long as
// the panel lives, and a preset file edited by hand that cannot put anything
// but coefficient words on the wire. Without a unit: what edits, sliders,
// enable clicks and Cancel queue, the band pick on the graph with its
// outline, and the preset buttons with their questions.
#include "tesselfixture.h"

#include "framework/controls/basic/tzdivider.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "platform/store/inifile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include "common/textfit.h"
#include "common/vokqtest.h"

namespace tst_tesseleqpage {

using serial1_test::onNextModal;
using serial1_test::press;
using namespace tessel;

namespace {

// Builds the command a band edit is expected to queue: "F0" and the band number, a colon, then the
// coefficient text for that frequency, width in octaves and gain. For example, band 2 at 1000 Hz,
// 1 octave and 0 dB gives "F02:" followed by the coefficient words for those values.
QString bandCommand(int n, double freq, double octaves, double gain, bool flat = false)
{
    QString words = CoefficientText(EqCoefficientsOf(freq, octaves, gain));
    // A band switched off keeps its coefficient text except for the first ten characters, which
    // become zeros; the "switched on and off" row expects this form for its last command.
    if (flat) words = QString(10, '0') + words.mid(10);
    return QStringLiteral("F0%1:").arg(n) + words;
}

// Every test reads and writes this one preset file under the fixture's data folder, so each one
// seeds it before the panel opens.
QString presetFile() { return tessel_test::TesselFixture::dataFolder() + "/TesselEq.ini"; }

// The preset file with the built-ins, before the panel reads it, and a
// "My Room" copied from the preset myRoomFrom when one is named.
void seedPresets(const QString& myRoomFrom = QString())
{
    TIniFile ini(presetFile());
    // After this call the file holds the built-in presets; the list on a panel opened later shows
    // them.
    LoadEqPresets(ini);
    // With no source named, only the built-ins are present, so every preset in the list is one
    // that cannot be deleted.
    if (myRoomFrom.isEmpty()) return;
    // The copy has the source preset's bands under a user name. The saving and deleting tests need
    // that, because only a user preset can be deleted or overwritten.
    EqPreset mine = ReadEqPreset(ini, myRoomFrom);
    mine.Name = "My Room";
    SaveEqPreset(ini, mine);
}

} // namespace

class TestTesselEqPage : public QObject, public tessel_test::TesselFixture {
    Q_OBJECT
private slots:
    // Runs once before the first test function.
    void initTestCase() { setUpHome(); }
    // Runs before every test function and before every data row of a data-driven one.
    void init() { freshPort(58); }
    // Runs after every test function and data row, so no panel or modal handler carries over into
    // the next.
    void cleanup() { closeAll(); }
    void unitMatchingAPresetSelectsIt();
    void unitMatchingNoneIsRecalledWhileThePanelLives();
    void handEditedCoefficientsNeverReachTheWire();
    void editsToCommands_data();
    void editsToCommands();
    void nothingMovesOutsideEditing();
    void graphPicksABandAndOutlinesIt_data();
    void graphPicksABandAndOutlinesIt();
    void savingUnderAName_data();
    void savingUnderAName();
    void deletingAPreset();
    void screenshotUserEq();

private:
    // An offline panel with the preset chosen from the list, its band
    // commands taken off the queue.
    void choose(const QString& preset);
    void type(QLineEdit* edit, const QString& text);
    QString outline() const;
};

void TestTesselEqPage::choose(const QString& preset)
{
    // If the name is not in the list, findText returns -1 and the list ends up with nothing
    // selected.
    QComboBox* list = m_t->Eq.EQPresetComboBox;
    list->setCurrentIndex(list->findText(preset));
    // The change handler is called directly after the index is set, so the page loads the preset
    // whether or not setting the index already ran it.
    m_t->EQPresetComboBoxChange();
    // Clearing the queue here means a test's later queue check sees only the commands its own
    // actions produced, not the five band commands from loading the preset.
    m_t->engine()->clearQueue();
}

void TestTesselEqPage::type(QLineEdit* edit, const QString& text)
{
    // Calls the page's enter and exit handlers around the text change, as focusing the edit,
    // typing and leaving it would. The rows in editsToCommands then see what a real edit queues or
    // refuses.
    m_t->EditBandEnter(edit);
    edit->setText(text);
    m_t->EditBandExit(edit);
}

QString TestTesselEqPage::outline() const
{
    // Returns an empty string when no divider is visible, which is what nothingMovesOutsideEditing
    // expects.
    QStringList shown;
    // The names follow the order of the lines list with their first five characters dropped, so
    // the rows compare strings such as "A1 B1 B12".
    for (TzDivider* d : m_t->Eq.lines)
        if (!d->isHidden()) shown << d->objectName().mid(5);
    return shown.join(' ');
}

void TestTesselEqPage::unitMatchingAPresetSelectsIt()
{
    // The file exists before the panel: its list shows the built-ins.
    seedPresets();
    openOnClock({"model=430"});
    const EqPreset treble = ReadEqPreset(TIniFile(presetFile()), "Treble Boost");
    // The simulated unit holds bytes, so each stored coefficient text is converted to Latin-1.
    // Index b is band b+1.
    for (int b = 0; b < 5; ++b) m_unit->eqWords[b] = treble.Bands[b].Coeff.toLatin1();
    QVERIFY(normalOnClock());
    QCOMPARE(m_t->Eq.EQPresetComboBox->currentText(), QString("Treble Boost"));
    // Four entries, the built-ins only: a unit that matches a stored preset adds no "Recalled
    // Preset" entry.
    QCOMPARE(m_t->Eq.EQPresetComboBox->count(), 4);
    QCOMPARE(m_t->Eq.EditFreqBand[4]->text(), QString("12000"));
    QCOMPARE(m_t->Eq.zEnableBand[3]->property("glyph").toString(), QString("FadeOn"));
    QCOMPARE(m_t->Eq.zEnableBand[0]->property("glyph").toString(), QString("FadeOff"));
    QVERIFY(m_t->Eq.zPresetEditSave->isEnabled());
    // The matched preset is a built-in, so Delete stays disabled while Edit is enabled.
    QVERIFY(!m_t->Eq.zPresetDelete->isEnabled());
    // Matching is read-only: no band command is sent to the unit.
    QVERIFY(!m_unit->receivedBytes().contains("F0"));
    QVERIFY(!TIniFile(presetFile()).SectionExists("Recalled Preset"));
}

void TestTesselEqPage::unitMatchingNoneIsRecalledWhileThePanelLives()
{
    openOnClock({"model=430"});
    // A fresh file: the built-ins were written, the list is still empty.
    QCOMPARE(m_t->Eq.EQPresetComboBox->count(), 0);
    // Band 2 gets the worked coefficient words that handEditedCoefficientsNeverReachTheWire labels
    // 1000 Hz, 1.0 and +6 dB. The gain edit below reads 6 because of them.
    m_unit->eqWords[1] = "00000B4AF10000042FDF0000E96A1D";
    QVERIFY(normalOnClock());
    QCOMPARE(m_t->Eq.EQPresetComboBox->currentText(), QString("Recalled Preset"));
    QCOMPARE(m_t->Eq.EditGainBand[1]->text(), QString("6"));
    QCOMPARE(m_t->Eq.EditFreqBand[0]->text(), QString("1000"));
    QVERIFY(!m_unit->receivedBytes().contains("F0"));
    // While the panel is open, the unmatched band settings are kept as a preset section in the
    // file.
    QVERIFY(TIniFile(presetFile()).SectionExists("Recalled Preset"));
    QVERIFY(!m_t->Eq.zPresetDelete->isEnabled());
    m_t->close();
    // Closing the panel removes the recalled section and leaves the built-ins in place.
    QVERIFY(!TIniFile(presetFile()).SectionExists("Recalled Preset"));
    QVERIFY(TIniFile(presetFile()).SectionExists("Bass Boost"));
}

void TestTesselEqPage::handEditedCoefficientsNeverReachTheWire()
{
    const QString worked = "00000B4AF10000042FDF0000E96A1D";   // 1000 Hz, 1.0, +6 dB
    // Edited by hand: a carriage return and a command in a value, a wrong
    // digit, lower case, a command alone; band 5 as written.
    QDir().mkpath(tessel_test::TesselFixture::dataFolder());
    // The section uses CRLF line ends. Every band has the same frequency, width and gain, so all
    // five bands describe the same filter.
    QByteArray text = "[Tampered]\r\n";
    for (int n = 1; n <= 5; ++n)
        text += QByteArray("Freq") + char('0' + n) + "=1000\r\nBand" + char('0' + n) + "=1.0\r\nGain" + char('0' + n)
                + "=6\r\n";
    // A bare carriage return inside the value, followed by a "WSN:" command, checks that nothing
    // after the break is sent as a line of its own.
    text += "Coeff1=" + worked.toLatin1() + "\rWSN:000001\r\n";
    text += "Coeff2=00000B4AF10000042FDF0000E96A1Z\r\n";
    text += "Coeff3=" + worked.toLower().toLatin1() + "\r\n";
    text += "Coeff4=RES:\r\n";
    text += "Coeff5=" + worked.toLatin1() + "\r\n";
    QVERIFY(serial1_test::writeFile(presetFile(), text));
    openOnClock({"model=430"});
    QVERIFY(normalOnClock());
    // The count of lines received so far, so linesSince compares only what choosing the tampered
    // preset sends.
    const int before = int(m_unit->receivedLines().size());
    QCOMPARE(m_t->Eq.EQPresetComboBox->currentText(), QString("Recalled Preset"));
    m_t->Eq.EQPresetComboBox->setCurrentIndex(m_t->Eq.EQPresetComboBox->findText("Tampered"));
    m_t->EQPresetComboBoxChange();
    QVERIFY(quietOnClock());
    QStringList expected;
    // Every band, band 5 included, is expected to send exactly the worked words. None of the
    // written Coeff values, whether malformed or not, changes what is sent.
    for (int n = 1; n <= 5; ++n) expected << QStringLiteral("F0%1:").arg(n) + worked;
    QCOMPARE(linesSince(before), expected);
    QVERIFY(!m_unit->receivedBytes().contains("WSN"));
    QVERIFY(!m_unit->receivedBytes().contains("RES"));
    // The unit stored band 1's coefficients as the worked text, not as the hand-edited value.
    QCOMPARE(m_unit->eqWords[0], worked.toLatin1());
}

void TestTesselEqPage::editsToCommands_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<QString>("sliders");   // freq, bandwidth, gain positions of the selected band
    // Bass Boost: band 1 100 Hz +5 dB (on), band 2 1000 Hz 0 dB (off).
    QTest::newRow("frequency typed: 1000 Hz is position 153")
        << QStringList{"freq 1 1000"} << QStringList{bandCommand(1, 1000, 1, 5)} << "153 10 5";
    // Typing the text the edit already holds queues nothing. The frequency slider position for 100
    // Hz is 63: trunc(90*(2-log10 20)+0.5) = trunc(63.4).
    QTest::newRow("the same text again sends nothing")
        << QStringList{"freq 1 100"} << QStringList{} << "63 10 5";
    QTest::newRow("bandwidth and gain typed")
        << QStringList{"band 1 0.5", "gain 1 -12"}
        << QStringList{bandCommand(1, 100, 0.5, 5), bandCommand(1, 100, 0.5, -12)} << "63 5 -12";
    // Each refused value is answered with a range message, and the edit goes back to its old text.
    // All three refusals together leave the queue empty and the sliders unchanged.
    QTest::newRow("out of range: message and the old text")
        << QStringList{"freq 1 30000 refused", "gain 1 13 refused", "band 1 x refused"} << QStringList{} << "63 10 5";
    // The conversion going the other way: position 153 is 20*10^(153/90) ≈ 1002.4 Hz, so the
    // command carries 1002.
    QTest::newRow("slider to 153 is 1002 Hz") << QStringList{"slide 0 153"} << QStringList{bandCommand(1, 1002, 1, 5)}
                                             << "153 10 5";
    // On the bandwidth slider, position 20 is 2 octaves (10 per octave, as position 10 is 1
    // octave). Positions on the gain slider are whole dB.
    QTest::newRow("bandwidth and gain sliders")
        << QStringList{"slide 1 20", "slide 2 -24"}
        << QStringList{bandCommand(1, 100, 2, 5), bandCommand(1, 100, 2, -24)} << "63 20 -24";
    // Editing band 2, which is off, queues nothing. The sliders then show band 2 (1000 Hz, 1
    // octave, 6 dB), so an edit also moves the slider display to that band.
    QTest::newRow("a band that is off takes edits silently")
        << QStringList{"gain 2 6"} << QStringList{} << "153 10 6";
    // Switching band 2 on sends its current values. The edit while it is on is sent. Switching it
    // off again sends the flat form of its last values.
    QTest::newRow("switched on and off")
        << QStringList{"enable 2", "gain 2 6", "enable 2"}
        << QStringList{bandCommand(2, 1000, 1, 0), bandCommand(2, 1000, 1, 6), bandCommand(2, 1000, 1, 6, true)}
        << "153 10 6";
    // After the two edits, Cancel queues all five Bass Boost bands as loaded. The empty slider
    // string sends the check to the Cancel branch after the loop.
    QTest::newRow("Cancel resends the five bands as they were")
        << QStringList{"freq 1 1000", "enable 3", "cancel"}
        << QStringList{bandCommand(1, 1000, 1, 5), bandCommand(3, 2000, 1, 0), bandCommand(1, 100, 1, 5),
                       bandCommand(2, 1000, 1, 0), bandCommand(3, 2000, 1, 0), bandCommand(4, 5000, 1, 0),
                       bandCommand(5, 10000, 1, 0)}
        << "";
}

void TestTesselEqPage::editsToCommands()
{
    QFETCH(QStringList, actions);
    QFETCH(QStringList, queue);
    QFETCH(QString, sliders);
    seedPresets();
    offline();
    m_t->PageControl->setCurrentIndex(1);
    choose("Bass Boost");
    press(m_t, "zPresetEditSave");
    // Pressing Edit puts the page in edit mode 1 with band 1 selected, which is the starting point
    // every row assumes.
    QCOMPARE(m_t->Eq.EqEditMode, 1);
    QCOMPARE(m_t->Eq.SelectedBand, 1);
    for (const QString& a : actions) {
        // Each action is a verb, a number and a value, with an optional fourth word "refused".
        const QStringList p = a.split(' ');
        // "cancel" has no number, so value() gives 0 instead of going out of range.
        const int band = p.value(1).toInt();
        if (p[0] == "enable") {
            m_t->zEnableBandClick(band);
        } else if (p[0] == "cancel") {
            press(m_t, "zPresetCancel");
        } else if (p[0] == "slide") {
            // For "slide", the number is a slider index (0 frequency, 1 bandwidth, 2 gain), not a
            // band.
            QSlider* s = QList<QSlider*>{m_t->Eq.FreqSlide, m_t->Eq.BandwidthSlide, m_t->Eq.GainSlide}[band];
            // The sliders are enabled only in edit mode; a disabled slider would make this row
            // meaningless.
            QVERIFY(s->isEnabled());
            s->setValue(p[2].toInt());
        } else {
            const auto& row = p[0] == "freq" ? m_t->Eq.EditFreqBand
                              : p[0] == "band" ? m_t->Eq.EditBandwidthBand
                                               : m_t->Eq.EditGainBand;
            QLineEdit* edit = row[band - 1];
            const QString before = edit->text();
            QString message;
            if (p.value(3) == "refused") {
                // The handler must be registered before typing, because the refusal box is modal.
                // It collects every label's text and then dismisses the box with OK.
                onNextModal([&](QWidget* box) {
                    for (QLabel* l : box->findChildren<QLabel*>()) message += l->text() + "\n";
                    press(box, "OKBtn");
                });
            }
            type(edit, p[2]);
            if (p.value(3) == "refused") {
                QVERIFY2(message.contains("The value should be in the range"), qPrintable(message));
                // A refused value leaves the text the edit had before the attempt.
                QCOMPARE(edit->text(), before);
            }
        }
    }
    // The whole queue is compared, so both the order of the commands and any extra command make
    // the test fail.
    QCOMPARE(m_t->engine()->queue(), queue);
    if (sliders.isEmpty()) {
        // After Cancel, the page is back out of edit mode, the sliders are disabled, and band 1
        // shows Bass Boost's 100 Hz again.
        QCOMPARE(m_t->Eq.EqEditMode, 0);
        QVERIFY(!m_t->Eq.FreqSlide->isEnabled());
        QCOMPARE(m_t->Eq.EditFreqBand[0]->text(), QString("100"));
    } else {
        QCOMPARE(QString("%1 %2 %3")
                     .arg(m_t->Eq.FreqSlide->value())
                     .arg(m_t->Eq.BandwidthSlide->value())
                     .arg(m_t->Eq.GainSlide->value()),
                 sliders);
    }
}

void TestTesselEqPage::nothingMovesOutsideEditing()
{
    seedPresets();
    offline();
    m_t->PageControl->setCurrentIndex(1);
    choose("Bass Boost");
    // Choosing a preset without pressing Edit leaves edit mode at 0.
    QCOMPARE(m_t->Eq.EqEditMode, 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_t->Eq.EditFreqBand[0], m_t->Eq.zEnableBand[0], m_t->Eq.FreqSlide,
                                         m_t->Eq.GainSlide, m_t->Eq.zPresetSave, m_t->Eq.zPresetCancel})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // Outside edit mode, only the preset list and the Edit button respond.
    QVERIFY(m_t->Eq.EQPresetComboBox->isEnabled());
    QVERIFY(m_t->Eq.zPresetEditSave->isEnabled());
    // A click in the band header row, which selects a band in edit mode, selects nothing here and
    // shows no outline.
    QTest::mouseClick(m_t->Eq.Image13, Qt::LeftButton, {}, QPoint(100, 12));
    QCOMPARE(m_t->Eq.SelectedBand, -1);
    QCOMPARE(outline(), QString());
    // The preset shown already: choosing it again sends nothing.
    m_t->EQPresetComboBoxChange();
    QVERIFY(m_t->engine()->queue().isEmpty());
}

void TestTesselEqPage::graphPicksABandAndOutlinesIt_data()
{
    // Points at y 12 fall in the band headers. x 40, 220 and 440 are taken as the headers of bands
    // 1, 3 and 5.
    QTest::addColumn<QPoint>("at");     // on Image13
    QTest::addColumn<int>("band");
    QTest::addColumn<QString>("outline");
    // The D, E and F dividers are shown whichever band is picked.
    const QString frame = "D E F";
    // The picked band shows its A divider and the B dividers on either side of it; every other
    // band shows its C divider.
    QTest::newRow("band 1") << QPoint(40, 12) << 1 << "A1 B1 B12 C2 C3 C4 C5 " + frame;
    QTest::newRow("band 3") << QPoint(220, 12) << 3 << "A3 B23 B34 C1 C2 C4 C5 " + frame;
    QTest::newRow("band 5") << QPoint(440, 12) << 5 << "A5 B45 B5 C1 C2 C3 C4 " + frame;
    // A click below the header row keeps band 1, which Edit selected, together with its outline.
    QTest::newRow("below the headers: no change") << QPoint(220, 100) << 1 << "A1 B1 B12 C2 C3 C4 C5 " + frame;
}

void TestTesselEqPage::graphPicksABandAndOutlinesIt()
{
    QFETCH(QPoint, at);
    QFETCH(int, band);
    QFETCH(QString, outline);
    seedPresets();
    offline();
    m_t->PageControl->setCurrentIndex(1);
    choose("Flat Response");
    press(m_t, "zPresetEditSave");
    QTest::mouseClick(m_t->Eq.Image13, Qt::LeftButton, {}, at);
    QCOMPARE(m_t->Eq.SelectedBand, band);
    QCOMPARE(this->outline(), outline);
    // Picking a band only changes what is shown; it queues no command.
    QVERIFY(m_t->engine()->queue().isEmpty());
    // The sliders show the picked band: Flat Response's frequencies.
    const int freqs[5] = {100, 1000, 2000, 5000, 10000};
    QCOMPARE(m_t->Eq.FreqSlide->value(),
             int(std::trunc(90 * (std::log10(freqs[band - 1]) - std::log10(20.0)) + 0.5)));
}

void TestTesselEqPage::savingUnderAName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("answer");     // to the overwrite question, "" for none asked
    QTest::addColumn<QString>("message");    // the refusal, "" for none
    QTest::addColumn<QStringList>("list");
    // Edit mode after pressing Return: 0 when the preset was saved and editing ended, 2 when the
    // page is still waiting for a name.
    QTest::addColumn<int>("mode");
    // Leading and trailing blanks are trimmed, and the new name is appended after the built-ins.
    QTest::newRow("a new name, blanks trimmed") << "  Studio B " << "" << ""
                                                << QStringList{"Bass Boost", "Enhanced Mid", "Flat Response",
                                                               "Treble Boost", "Studio B"}
                                                << 0;
    // A name that matches a built-in when case is ignored is refused. The page stays in naming
    // mode and the list is unchanged.
    QTest::newRow("a built-in name in any case") << "bass BOOST" << "" << "This is a predefined preset name"
                                                 << QStringList{"Bass Boost", "Enhanced Mid", "Flat Response",
                                                                "Treble Boost"}
                                                 << 2;
    // A name that matches a user preset when case is ignored asks before overwriting. OK saves
    // over it without adding an entry.
    QTest::newRow("my own name, overwrite") << "MY ROOM" << "OKBtn" << ""
                                            << QStringList{"Bass Boost", "Enhanced Mid", "Flat Response",
                                                           "Treble Boost", "My Room"}
                                            << 0;
    // Answering Cancel to the overwrite question keeps the page in naming mode.
    QTest::newRow("my own name, not overwritten") << "my room" << "CancelBtn" << ""
                                                  << QStringList{"Bass Boost", "Enhanced Mid", "Flat Response",
                                                                 "Treble Boost", "My Room"}
                                                  << 2;
}

void TestTesselEqPage::savingUnderAName()
{
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, list);
    QFETCH(int, mode);
    // "My Room" is seeded only for the rows whose expected list contains it, as a copy of Flat
    // Response.
    seedPresets(list.contains("My Room") ? QStringLiteral("Flat Response") : QString());
    offline();
    m_t->PageControl->setCurrentIndex(1);
    choose("Bass Boost");
    press(m_t, "zPresetEditSave");
    type(m_t->Eq.EditGainBand[2], "-3");
    // The gain edit on band 3 queued a command. Clearing the queue lets the final check show that
    // saving itself queues nothing.
    m_t->engine()->clearQueue();
    press(m_t, "zPresetSave");
    // Save in edit mode switches to mode 2 and shows the name edit, filled with the current
    // preset's name.
    QCOMPARE(m_t->Eq.EqEditMode, 2);
    QVERIFY(m_t->Eq.EditPresetName->isVisible());
    QCOMPARE(m_t->Eq.EditPresetName->text(), QString("Bass Boost"));
    QString shown;
    if (!answer.isEmpty() || !message.isEmpty()) {
        // answer is copied into the lambda. Rows with a refusal message but no answer dismiss
        // their box with OK.
        onNextModal([&, answer](QWidget* box) {
            for (QLabel* l : box->findChildren<QLabel*>()) shown += l->text() + "\n";
            press(box, answer.isEmpty() ? "OKBtn" : answer.toLatin1().constData());
        });
    }
    m_t->Eq.EditPresetName->setText(typed);
    // Return in the name edit is what commits the typed name.
    QTest::keyClick(m_t->Eq.EditPresetName, Qt::Key_Return);
    if (!message.isEmpty()) QVERIFY2(shown.contains(message), qPrintable(shown));
    if (!answer.isEmpty()) QVERIFY2(shown.contains("Do you wish to overwrite this preset?"), qPrintable(shown));
    QStringList items;
    for (int i = 0; i < m_t->Eq.EQPresetComboBox->count(); ++i) items << m_t->Eq.EQPresetComboBox->itemText(i);
    QCOMPARE(items, list);
    QCOMPARE(m_t->Eq.EqEditMode, mode);
    QVERIFY(m_t->engine()->queue().isEmpty());
    const TIniFile ini(presetFile());
    if (mode == 0) {
        const QString name = typed.trimmed();
        QCOMPARE(ReadEqPreset(ini, name).Bands[2].Gain, QString("-3"));
        // The combo text is compared without case, because the overwrite rows type the name in a
        // different case from the stored one.
        QCOMPARE(m_t->Eq.EQPresetComboBox->currentText().toLower(), name.toLower());
        // The saved preset is a user preset, so Delete becomes enabled.
        QVERIFY(m_t->Eq.zPresetDelete->isEnabled());
    }
    // In every row, the built-in Bass Boost keeps band 3 at gain 0, whatever the typed name
    // matched.
    QCOMPARE(ReadEqPreset(ini, "Bass Boost").Bands[2].Gain, QString("0"));
}

void TestTesselEqPage::deletingAPreset()
{
    seedPresets("Treble Boost");
    offline();
    m_t->PageControl->setCurrentIndex(1);
    choose("My Room");
    QVERIFY(m_t->Eq.zPresetDelete->isEnabled());
    // The first attempt is cancelled, and the list still holds the four built-ins plus "My Room".
    onNextModal([](QWidget* box) { press(box, "CancelBtn"); });
    press(m_t, "zPresetDelete");
    QCOMPARE(m_t->Eq.EQPresetComboBox->count(), 5);
    QString shown;
    onNextModal([&](QWidget* box) {
        for (QLabel* l : box->findChildren<QLabel*>()) shown += l->text() + "\n";
        press(box, "OKBtn");
    });
    press(m_t, "zPresetDelete");
    QVERIFY(shown.contains("Are you sure you would like to delete this preset?"));
    QCOMPARE(m_t->Eq.EQPresetComboBox->count(), 4);
    // After the delete, the first preset in the list becomes current.
    QCOMPARE(m_t->Eq.EQPresetComboBox->currentText(), QString("Bass Boost"));
    QVERIFY(!TIniFile(presetFile()).SectionExists("My Room"));
    // The first preset went to the unit.
    QCOMPARE(m_t->engine()->queue().size(), 5);
    QCOMPARE(m_t->engine()->queue().first(), bandCommand(1, 100, 1, 5));
    // The new current preset is a built-in, so Delete is disabled again.
    QVERIFY(!m_t->Eq.zPresetDelete->isEnabled());
}

void TestTesselEqPage::screenshotUserEq()
{
    seedPresets();
    openOnClock({"model=430"});
    QVERIFY(normalOnClock());
    choose("Enhanced Mid");
    m_t->PageControl->setCurrentIndex(1);
    press(m_t, "zPresetEditSave");
    // Picks band 3, so the screenshot shows a band outline.
    QTest::mouseClick(m_t->Eq.Image13, Qt::LeftButton, {}, QPoint(220, 12));
    // The short wait gives the click's repaint time to happen before the text check and the grab.
    QTest::qWait(50);
    VOK_VERIFY_TEXT_FITS(m_t);
    const QString dir = qEnvironmentVariable("VOK_SCREENSHOT_DIR");
    // The image is saved only when the environment variable names a folder; without it, only the
    // text-fit check runs.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        QVERIFY(m_t->grab().save(dir + "/tessel-usereq.png"));
    }
}

VOK_TEST_MAIN(TestTesselEqPage)
} // namespace tst_tesseleqpage

#include "tst_tesseleqpage.moc"
