// The message box: icon and buttons from the flags word, the modal result,
// reuse of one instance, keys, and the builds without icons or with a
// progress bar.
#include "common/modal.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/zcfancyform.h"
#include "framework/messagedialog/messagefrm.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include "common/vokqtest.h"

namespace tst_messagefrm {

namespace {

// The box's buttons are skinned buttons: clicks them with the mouse, as a
// user would. False when there is no such button or it cannot be clicked.
bool pressButton(QWidget* root, const QString& name)
{
    // Only TzcFancyButton children are searched, by object name.
    auto* b = root->findChild<TzcFancyButton*>(name);
    // A missing, hidden or disabled button returns false instead of being clicked.
    if (!b || !b->isVisible() || !b->isEnabled())
        return false;
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

// A snapshot of what the open box shows, taken inside the modal callback while Execute is running.
struct Seen {
    QString icon;   // name of the picture shown, empty when none
    bool ok = false;
    bool cancel = false;
    QString heading, text;
};

// Finds the icon by comparing the image in IconImage with each of the four source pictures; an
// image matching none of them gives "?".
QString IconShown(const TMessageFrm& box)
{
    if (box.IconImage->isHidden())
        return QString();
    const QImage shown = box.IconImage->pixmap().toImage();
    for (QLabel* pic : {box.ExclamationImage, box.InformationImage, box.StopImage, box.QuestionImage}) {
        // The null check matters in the NoIcon build, where all four picture pointers are null.
        if (pic && pic->pixmap().toImage() == shown)
            return pic->objectName();
    }
    return QStringLiteral("?");
}

Seen Look(const TMessageFrm& box)
{
    // Label1 holds the heading and Label2 the message text.
    return {IconShown(box), box.OKBtn->isVisible(), box.CancelBtn->isVisible(), box.Label1->text(),
            box.Label2->text()};
}

// Runs Execute, notes what the open box shows, then presses the named button
// (or closes the window when button is empty).
int RunAndPress(TMessageFrm& box, qint32 flags, const QString& button, Seen* seen,
                const QString& heading = "Heading", const QString& text = "Text")
{
    // A null seen skips the snapshot, and an empty button closes the window as the window manager
    // would.
    answerModal([&box, button, seen](QWidget* dlg) {
        if (seen)
            *seen = Look(box);
        if (button.isEmpty())
            dlg->close();
        else
            pressButton(dlg, button);
    });
    // Execute shows the box modally and returns its result; the callback set up above runs during
    // this call.
    return box.Execute(heading, text, flags);
}

}  // namespace

class TstMessageFrm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { vok_test::installModalWatchdog(); }
    void cleanup() { QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; "))); }

    void flags_data();
    void flags();
    void reuseShowsNothingOfEarlierCall();
    void closingCountsAsCancel();
    void callWhileOpenAnswersCancel();
    void enterAndEscape();
    void noIconBuild();
    void progressBarBuild();
    void shapedFromItsPicture();
    void screenshot();
};

void TstMessageFrm::flags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");

    // Per the row names, 16 adds OK and 32 adds Cancel, and the low bits pick one icon: 1 stop, 2
    // question, 4 exclamation, 8 information. For example, 56 is 32+16+8, which gives information
    // with both buttons.
    QTest::newRow("17 stop, OK") << 17 << "StopImage" << true << false << "OKBtn" << 1;
    QTest::newRow("20 exclamation, OK") << 20 << "ExclamationImage" << true << false << "OKBtn" << 1;
    QTest::newRow("24 information, OK") << 24 << "InformationImage" << true << false << "OKBtn" << 1;
    QTest::newRow("40 information, Cancel") << 40 << "InformationImage" << false << true << "CancelBtn" << 2;
    QTest::newRow("48 no icon, both") << 48 << "" << true << true << "CancelBtn" << 2;
    QTest::newRow("50 question, both, OK") << 50 << "QuestionImage" << true << true << "OKBtn" << 1;
    QTest::newRow("52 exclamation, both") << 52 << "ExclamationImage" << true << true << "CancelBtn" << 2;
    QTest::newRow("56 information, both") << 56 << "InformationImage" << true << true << "OKBtn" << 1;
    QTest::newRow("16 only OK") << 16 << "" << true << false << "OKBtn" << 1;
    // When several icon bits are set, one icon wins by priority: exclamation over information,
    // information over stop, and stop over question.
    QTest::newRow("12+16 exclamation before information") << 28 << "ExclamationImage" << true << false << "OKBtn" << 1;
    QTest::newRow("3+16 stop before question") << 19 << "StopImage" << true << false << "OKBtn" << 1;
    QTest::newRow("15+16 exclamation first of all") << 31 << "ExclamationImage" << true << false << "OKBtn" << 1;
    QTest::newRow("9+32 information before stop") << 41 << "InformationImage" << false << true << "CancelBtn" << 2;
}

void TstMessageFrm::flags()
{
    QFETCH(int, flags);
    QFETCH(QString, press);
    TMessageFrm box;
    Seen seen;
    // A two-line text checks that the newline reaches Label2 unchanged.
    const int result = RunAndPress(box, flags, press, &seen, "Firmware", "Line one\nLine two");
    QTEST(result, "result");
    QTEST(seen.icon, "icon");
    QTEST(seen.ok, "ok");
    QTEST(seen.cancel, "cancel");
    QCOMPARE(seen.heading, QStringLiteral("Firmware"));
    QCOMPARE(seen.text, QStringLiteral("Line one\nLine two"));
}

// One instance is used three times. Each call shows only its own icon, buttons and heading; after
// a question call, flags 16 bring back no icon.
void TstMessageFrm::reuseShowsNothingOfEarlierCall()
{
    TMessageFrm box;
    Seen seen;
    QCOMPARE(RunAndPress(box, 50, "CancelBtn", &seen, "Question", "Sure?"), 2);
    QCOMPARE(seen.icon, QStringLiteral("QuestionImage"));
    QCOMPARE(RunAndPress(box, 24, "OKBtn", &seen, "Done", "Saved."), 1);
    QCOMPARE(seen.icon, QStringLiteral("InformationImage"));
    QVERIFY(seen.ok && !seen.cancel);
    QCOMPARE(seen.heading, QStringLiteral("Done"));
    QCOMPARE(RunAndPress(box, 16, "OKBtn", &seen), 1);
    QCOMPARE(seen.icon, QString());
}

// Closing the box from the window manager gives the Cancel result.
void TstMessageFrm::closingCountsAsCancel()
{
    TMessageFrm box;
    // Closing the window gives 2, the same result as Cancel.
    QCOMPARE(RunAndPress(box, 16, QString(), nullptr), 2);
}

// An owner's timer reporting again while the box is up must neither nest a
// second modal loop nor change what the open box shows.
void TstMessageFrm::callWhileOpenAnswersCancel()
{
    TMessageFrm box;
    int nested = -1;
    QString heading;
    answerModal([&](QWidget* dlg) {
        // A second Execute while the box is open returns 2 at once, and Label1 still reads "First"
        // afterwards.
        nested = box.Execute("Second", "Another report", 24);
        heading = box.Label1->text();
        pressButton(dlg, "OKBtn");
    });
    // The outer call still returns 1 from the OK pressed in the callback.
    QCOMPARE(box.Execute("First", "Report", 16), 1);
    QCOMPARE(nested, 2);
    QCOMPARE(heading, QStringLiteral("First"));
}

void TstMessageFrm::enterAndEscape()
{
    TMessageFrm box;
    bool stayedOpen = false;
    answerModal([&box, &stayedOpen](QWidget*) {
        // Neither Escape on the box nor Return with no button focused closes it, which stayedOpen
        // records.
        QTest::keyClick(&box, Qt::Key_Escape);
        box.OKBtn->clearFocus();
        QTest::keyClick(&box, Qt::Key_Return);
        stayedOpen = box.isVisible();
        box.CancelBtn->setFocus();
        QTest::keyClick(box.CancelBtn, Qt::Key_Return);   // Enter clicks the focused button
    });
    QCOMPARE(box.Execute("Keys", "Enter and Escape", 48), 2);
    QVERIFY(stayedOpen);
}

void TstMessageFrm::noIconBuild()
{
    // The NoIcon build leaves all four picture pointers null, and IconImage stays hidden even with
    // every icon bit set in the flags.
    TMessageFrm box(nullptr, TMessageBuild::NoIcon);
    QVERIFY(!box.ExclamationImage && !box.InformationImage && !box.StopImage && !box.QuestionImage);
    bool iconShown = true;
    answerModal([&box, &iconShown](QWidget* dlg) {
        iconShown = !box.IconImage->isHidden();
        pressButton(dlg, "OKBtn");
    });
    QCOMPARE(box.Execute("Warning", "No icon here", 4 | 8 | 1 | 2 | 16), 1);
    QVERIFY(!iconShown);
}

void TstMessageFrm::progressBarBuild()
{
    TMessageFrm plain;
    // The default build has no progress bar at all, so the pointer is null.
    QVERIFY(!plain.ProgressBar1);

    TMessageFrm box(nullptr, TMessageBuild::WithProgressBar);
    QVERIFY(box.ProgressBar1);
    // In the progress build the bar has a fixed place, a range of 0 to 100, and starts hidden.
    QCOMPARE(box.ProgressBar1->geometry(), QRect(96, 96, 241, 17));
    QCOMPARE(box.ProgressBar1->minimum(), 0);
    QCOMPARE(box.ProgressBar1->maximum(), 100);
    QVERIFY(box.ProgressBar1->isHidden());

    // The panel drives the bar itself; Execute leaves it as it was.
    box.ProgressBar1->show();
    box.ProgressBar1->setValue(40);
    bool visibleDuring = false;
    answerModal([&box, &visibleDuring](QWidget* dlg) {
        visibleDuring = box.ProgressBar1->isVisible();
        box.ProgressBar1->setValue(100);
        pressButton(dlg, "OKBtn");
    });
    QCOMPARE(box.Execute("Firmware", "Uploading...", 16), 1);
    QVERIFY(visibleDuring);
    // A value set during the modal run stays after Execute returns, and the bar is not hidden
    // again.
    QCOMPARE(box.ProgressBar1->value(), 100);
    QVERIFY(!box.ProgressBar1->isHidden());
}

// The box is cut from its background picture from construction on: the
// rounded corners (key colour) are outside, buttons and icon inside.
void TstMessageFrm::shapedFromItsPicture()
{
    TMessageFrm box;
    auto* shape = box.findChild<TzcFancyForm*>("FormShape");
    QVERIFY(shape);
    // The region is taken from the FormShape child, not from the window mask.
    const QRegion region = shape->Region().CreateRegion();
    // The bounding box covers the whole 435 by 164 box, while the corners themselves are left out.
    QCOMPARE(region.boundingRect(), QRect(0, 0, 435, 164));
    QVERIFY(!region.contains(QPoint(0, 0)));
    QVERIFY(!region.contains(QPoint(434, 163)));
    // The static_casts give the braced list one element type.
    for (QWidget* w : {static_cast<QWidget*>(box.OKBtn), static_cast<QWidget*>(box.CancelBtn),
                       static_cast<QWidget*>(box.IconImage), static_cast<QWidget*>(box.Label2)})
        QVERIFY2(region.contains(w->geometry().center()), qPrintable(w->objectName()));
    QCOMPARE(box.size(), QSize(435, 164));
}

void TstMessageFrm::screenshot()
{
    TMessageFrm box;
    QPixmap shot;
    answerModal([&box, &shot](QWidget* dlg) {
        // Making the box the active window lets the grab show its active look.
        QApplication::setActiveWindow(&box);
        shot = box.grab();
        pressButton(dlg, "OKBtn");
    });
    // Flags 52 give the exclamation icon with both buttons.
    box.Execute("Communication Error",
                "The unit did not answer \"UID:\" on COM3.\nCheck the cable and the port settings.", 52);
    QVERIFY(!shot.isNull());
    // The picture goes to VOK_TEST_TMP, or to the system temporary folder when that is unset;
    // mkpath creates the folder if needed.
    const QString dir = qEnvironmentVariable("VOK_TEST_TMP", QDir::tempPath());
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + "/messagefrm.png"));
}

VOK_TEST_MAIN(TstMessageFrm)
} // namespace tst_messagefrm

#include "tst_messagefrm.moc"
