// Texts of the framework's windows fit their places: the message box with the
// longest headings and messages the suite passes, the debug window with the
// panels' captions and long log lines, the serial settings and login dialogs;
// and the big label's elision, which keeps the whole text in its tool tip.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include "common/vokqtest.h"

#include "common/modal.h"
#include "common/textfit.h"
#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/debug/debugfrm.h"
#include "framework/login/tloginfrm.h"
#include "framework/messagedialog/messagefrm.h"

namespace tst_textfit {

class TstTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { vok_test::installModalWatchdog(); }
    void cleanup() { QVERIFY(vok_test::modalFailures().isEmpty()); }
    void messageBox_data();
    void messageBox();
    void debugWindow_data();
    void debugWindow();
    void settingsAndLoginDialogs();
    void elidedLabelCarriesItsText();
};

void TstTextFit::messageBox_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("elided");

    QTest::newRow("setup screen") << "You have attempted to open the device setup screen."
                                  << "Close all device windows first." << 20 << false;
    QTest::newRow("wrong device") << "The attached device is not of the correct type."
                                  << "Click 'OK' to return to the Launcher and re-discover devices." << 17 << false;
    QTest::newRow("serial number") << "You have attempted to set the device serial number."
                                   << "The device serial number has already been set." << 20 << false;
    QTest::newRow("settings not sent") << "The settings have not been sent to the unit."
                                       << "Input Channel 1 Gain: \"Line Level (+4 dBu)\" cannot be sent to the unit."
                                       << 20 << false;
    QTest::newRow("old firmware") << "LX-280"
                                  << "Old firmware has been detected.  Please visit the Quarvel website for an "
                                     "update which allows full functionality."
                                  << 16 << false;
    QTest::newRow("updates") << "Updates found"
                             << "Would you like to download updates?\r\nThis will close down any open devices." << 56
                             << false;
    QTest::newRow("sequence") << "User Sequence Error"
                              << "The Duration value for step 16 on channel 4 is not valid.\n"
                                 "Please enter a value between 1ms and 59999ms."
                              << 17 << false;
    // A file name and a system's error text of any length: the last line
    // that fits ends in "…", the tool tip holds the whole message.
    QTest::newRow("long file error")
        << "You have attempted to open the device settings while a firmware upload is still running."
        << "The user sequence could not be saved to Studio 3 Morning Line-Up Tone Sequence (copy 2).seq.\n"
           "The file could not be written because the folder it is in does not allow it, or the disk is full."
        << 20 << true;
}

void TstTextFit::messageBox()
{
    QFETCH(QString, heading);
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(bool, elided);

    TMessageFrm box;
    QStringList problems;
    bool wasElided = false;
    QString tips;
    vok_test::answerModal([&](QWidget* dlg) {
        problems = textFitProblems(dlg);
        for (QLabel* l : {box.Label1, box.Label2}) {
            wasElided = wasElided || l->property("shownText").toString() != l->text();
            tips += l->property("shownToolTip").toString();
        }
        saveShot(dlg, QStringLiteral("messagebox-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        vok_test::clickButtonNamed(dlg, flags & 0x10 ? QStringLiteral("OKBtn") : QStringLiteral("CancelBtn"));
    });
    box.Execute(heading, text, flags);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The labels keep the whole texts, whatever they show.
    QCOMPARE(box.Label1->text(), heading);
    QCOMPARE(wasElided, elided);
    if (elided)
        QVERIFY(tips.contains(QStringLiteral("Studio 3 Morning Line-Up Tone Sequence (copy 2).seq")));
}

void TstTextFit::debugWindow_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("short") << "Vok Debug";
    QTest::newRow("LX-190") << "Sample Rate Converter - Debug";
    QTest::newRow("LX-160") << "Delay Synchroniser - Debug";
    QTest::newRow("device list") << "Vok Device List - Debug";
    QTest::newRow("too long") << "Studio 3 Sample Rate Converter for the Morning Line-Up Desk - Debug";
}

void TstTextFit::debugWindow()
{
    QFETCH(QString, caption);
    TDebugFrm dbg;
    dbg.ShowCommandLine(true);
    dbg.SetClock([] { return QTime(14, 3, 7, 45); });
    // Set as the panels set it, through the plain label.
    dbg.findChild<QLabel*>(QStringLiteral("CaptionLabel"))->setText(caption);
    dbg.show();
    dbg.AddLine(QStringLiteral("Tx: UID:"), 0);
    dbg.AddLine(QStringLiteral("Rx: STA:0,1,48000,44100,1,0,0,1,0,0,0,0,0,1,0,0,0,0,1,0,0,0,0,0,1,0,1,1,0,0,0,0,1"), 1);
    dbg.AddLine(QStringLiteral("A line without a break: ") + QString(200, QLatin1Char('0')), 2);
    QVERIFY(QTest::qWaitForWindowExposed(&dbg));
    VOK_VERIFY_TEXT_FITS(&dbg);
    QCOMPARE(dbg.CaptionLabel->text(), caption);
    saveShot(&dbg, QStringLiteral("debug-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));

    // However long a line, the log never scrolls sideways: every time stamp
    // stays in view.
    QCOMPARE(dbg.Memo1->horizontalScrollBar()->maximum(), 0);
    QVERIFY(dbg.Memo1->lineWrapMode() != QPlainTextEdit::NoWrap);
    QCOMPARE(dbg.LineCount(), 3);
}

void TstTextFit::settingsAndLoginDialogs()
{
    TCommSettingsDlg comms;
    comms.cbComPort->addItem(QStringLiteral("COM12"));
    comms.show();
    VOK_VERIFY_TEXT_FITS(&comms);
    saveShot(&comms, QStringLiteral("commsettings"));

    for (const TLoginFrmBuild& build : {TLoginFrmBuild::Standard(), TLoginFrmBuild::EarlyWithoutRemember()}) {
        TLoginFrm login(nullptr, build);
        login.PrepareLogin();
        login.show();
        VOK_VERIFY_TEXT_FITS(&login);
        saveShot(&login, QStringLiteral("login"));
        login.PrepareChangeLogin();
        VOK_VERIFY_TEXT_FITS(&login);
        saveShot(&login, QStringLiteral("login-change"));
    }
}

void TstTextFit::elidedLabelCarriesItsText()
{
    QWidget window;
    window.resize(200, 60);
    const QString whole = QStringLiteral("Sample Rate Converter for Studio 3 and the Morning Line-Up Desk");
    auto* label = new TzBigLabel(&window);
    label->SetAutoSize(false);
    label->setGeometry(5, 5, 135, label->fontMetrics().height());
    label->SetCaption(whole);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(label->Elided());
    QVERIFY(label->ShownText().endsWith(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->ShownText()) <= 135);
    QCOMPARE(label->text(), whole);
    QVERIFY(textFitProblems(&window).isEmpty());

    // Hovering shows the whole text.
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 5), label->mapToGlobal(QPoint(10, 5)));
    QCoreApplication::sendEvent(label, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), whole);
    QToolTip::hideText();

    // Two lines of room: the first line whole, the second cut.
    label->resize(135, label->fontMetrics().lineSpacing() + label->fontMetrics().height());
    QCOMPARE(label->ShownText().count(QLatin1Char('\n')), 1);
    QVERIFY(label->Elided());
    QVERIFY(textFitProblems(&window).isEmpty());

    // A text that fits is shown as it is and has no tool tip of its own.
    label->SetCaption(QStringLiteral("LX-190"));
    QVERIFY(!label->Elided());
    QCOMPARE(label->ShownText(), QStringLiteral("LX-190"));
    QVERIFY(label->ShownToolTip().isEmpty());

    // The check finds a plain label that cuts its text, and accepts one
    // elided on purpose with the whole text in its tool tip.
    auto* plain = new QLabel(whole, &window);
    plain->setGeometry(5, 40, 135, 16);
    plain->show();
    QCOMPARE(textFitProblems(&window).size(), 1);
    plain->setText(plain->fontMetrics().elidedText(whole, Qt::ElideRight, 135));
    plain->setToolTip(whole);
    QVERIFY(textFitProblems(&window).isEmpty());
}

VOK_TEST_MAIN(TstTextFit)
} // namespace tst_textfit

#include "tst_textfit.moc"
