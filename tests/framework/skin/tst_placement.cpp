// Where the framework's windows open: dialogs and message boxes centred over
// the window that opened them and transient for it, the debug window beside
// its owner the first time and where the user left it afterwards, every one
// inside the work area; and each window's title is its visible caption.
#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/skin/placement.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/debug/debugfrm.h"
#include "framework/login/tloginfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "common/modal.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include "common/vokqtest.h"
#include "common/windowplace.h"

#include <memory>
#include <vector>

namespace tst_placement {

using vok_test::CentredOn;
using vok_test::Seen;
using vok_test::WorkArea;

namespace {

// A plain window standing in for the one that opens a dialog.
std::unique_ptr<QWidget> ShowOwner(const QRect& place)
{
    // Frameless, so the geometry set here is exactly the rectangle that is tested against, with no
    // decoration around it.
    auto w = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w->setGeometry(place);
    w->show();
    // Only warns: the test still runs and reports its own failures.
    if (!QTest::qWaitForWindowExposed(w.get()))
        qWarning("owner not exposed");
    return w;
}

// The order must match the names table in dialogOpensOverItsOwner, which is indexed by these
// values.
enum Family { MessageBox, SerialSettings, Login };

// Filled in while the dialog is open, because the dialog is gone once exec returns.
struct Opened {
    QRect seen;
    QString title;
    QString name;
    QWindow* transientParent = nullptr;
};

// Opens a dialog of the family modally, as its users do, owned by owner;
// notes where it appeared and cancels it.
Opened OpenModal(Family family, QWidget* owner)
{
    Opened o;
    // Registered before the dialog opens, because exec blocks until it closes. The callback
    // records what it sees, then presses CancelBtn to end the modal loop.
    answerModal([&o](QWidget* dlg) {
        o.seen = Seen(dlg);
        o.title = dlg->windowTitle();
        o.name = dlg->objectName();
        // A widget may have no native window handle, in which case there is no transient parent to
        // read.
        o.transientParent = dlg->windowHandle() ? dlg->windowHandle()->transientParent() : nullptr;
        clickButtonNamed(dlg, "CancelBtn");
    });
    switch (family) {
    case MessageBox: {
        TMessageFrm box(owner);
        box.Execute(QStringLiteral("Heading"), QStringLiteral("Text"), TMessageFrm::mfOK | TMessageFrm::mfCancel);
        break;
    }
    case SerialSettings: {
        TCommSettingsDlg dlg(owner);
        dlg.exec();
        break;
    }
    case Login: {
        TLoginFrm dlg(owner);
        // PrepareLogin is called before exec, as the login dialog's users do.
        dlg.PrepareLogin();
        dlg.exec();
        break;
    }
    }
    return o;
}

// A skinned window of its own (no owner), as the launcher and the panels are.
struct OwnWindow {
    // Owned by the struct, so the window and everything parented to it go with it.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>(nullptr, Qt::Window);
    QLabel* caption = nullptr;
    SkinnedWindow* skin = nullptr;

    explicit OwnWindow(const QSize& size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(60, 70, 90));
        // A flat single-colour picture; only its size matters for placement.
        auto* image = SkinnedWindow::MakeFormImage(form.get(), picture);
        caption = SkinnedWindow::MakeCaptionLabel(form.get(), QStringLiteral("Own Window"));
        form->resize(size);
        skin = new SkinnedWindow(form.get(), image, caption);
    }
};

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void dialogOpensOverItsOwner_data();
    void dialogOpensOverItsOwner();
    void dialogOfAHiddenOrMissingOwner();
    void debugWindowOpensBesideItsOwner_data();
    void debugWindowOpensBesideItsOwner();
    void debugWindowKeepsTheUsersPlace();
    void windowOfItsOwnIsMovedIn_data();
    void windowOfItsOwnIsMovedIn();
    void cascadeKeepsEachCornerInView_data();
    void cascadeKeepsEachCornerInView();
    void titleFollowsTheCaption();
};

void TestPlacement::initTestCase()
{
    // Installed once for the whole run. cleanup checks its recorded failures after every test.
    vok_test::installModalWatchdog();
    // The rows below are drawn for the offscreen platform's screen.
    QCOMPARE(WorkArea(), QRect(0, 0, 800, 800));
}

void TestPlacement::cleanup()
{
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

void TestPlacement::dialogOpensOverItsOwner_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("title");   // the caption; the form's name stays
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<bool>("centred");   // false: the work area's edge moves it
    const QRect middle(250, 180, 300, 200);
    QTest::newRow("message box") << int(MessageBox) << "Vok Message" << middle << true;
    // An owner at 620,680 reaches the bottom-right corner, so the dialog is pushed back inside and
    // only overlap with the owner is checked.
    QTest::newRow("message box, owner at the bottom right")
        << int(MessageBox) << "Vok Message" << QRect(620, 680, 180, 120) << false;
    QTest::newRow("message box, owner past the left edge")
        << int(MessageBox) << "Vok Message" << QRect(-150, 200, 300, 200) << false;
    QTest::newRow("serial settings") << int(SerialSettings) << "Vok Comms" << middle << true;
    QTest::newRow("serial settings, owner at the bottom")
        << int(SerialSettings) << "Vok Comms" << QRect(300, 720, 300, 80) << false;
    QTest::newRow("login") << int(Login) << "Login" << middle << true;
    QTest::newRow("login, owner above the top")
        << int(Login) << "Login" << QRect(500, -120, 300, 200) << false;
}

void TestPlacement::dialogOpensOverItsOwner()
{
    QFETCH(int, family);
    QFETCH(QString, title);
    QFETCH(QRect, owner);
    QFETCH(bool, centred);
    auto ownerWindow = ShowOwner(owner);
    const Opened o = OpenModal(Family(family), ownerWindow.get());
    QVERIFY2(WorkArea().contains(o.seen), qPrintable(QStringLiteral("opened at %1,%2 %3x%4")
                                                         .arg(o.seen.x()).arg(o.seen.y())
                                                         .arg(o.seen.width()).arg(o.seen.height())));
    QVERIFY(o.seen.intersects(owner));
    if (centred)
        QVERIFY(CentredOn(o.seen, owner));
    QCOMPARE(o.transientParent, ownerWindow->windowHandle());
    QCOMPARE(o.title, title);
    // Indexed by Family: MessageBox 0, SerialSettings 1, Login 2.
    const char* names[] = {"MessageFrm", "CommSettingsDlg", "LoginFrm"};
    QCOMPARE(o.name, QString::fromLatin1(names[family]));
}

void TestPlacement::dialogOfAHiddenOrMissingOwner()
{
    // A box of a hidden window (the launcher's device dialog saving after a
    // rediscovery) opens over the shown window above it.
    auto top = ShowOwner(QRect(420, 320, 300, 200));
    // A window of its own that is never shown. The box must centre on, and be transient for, the
    // shown window that owns it.
    QWidget hidden(top.get(), Qt::Window);
    hidden.setGeometry(0, 0, 100, 100);
    Opened o = OpenModal(MessageBox, &hidden);
    QVERIFY(CentredOn(o.seen, top->geometry()));
    QCOMPARE(o.transientParent, top->windowHandle());

    // Without any owner: the middle of the work area.
    o = OpenModal(MessageBox, nullptr);
    QVERIFY(CentredOn(o.seen, WorkArea()));
}

void TestPlacement::debugWindowOpensBesideItsOwner_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QString>("side");
    // An owner at 40..339 leaves 460 px on the right. One at 460..759 leaves only 40 px there, so
    // the window goes left. An owner 800 wide by 300 leaves only the space below, and one filling
    // 800x720 leaves no side at all.
    QTest::newRow("room on the right") << QRect(40, 60, 300, 200) << "right";
    QTest::newRow("room on the left only") << QRect(460, 60, 300, 200) << "left";
    QTest::newRow("room below only") << QRect(0, 0, 800, 300) << "below";
    QTest::newRow("no room beside") << QRect(0, 40, 800, 720) << "over";
}

void TestPlacement::debugWindowOpensBesideItsOwner()
{
    QFETCH(QRect, owner);
    QFETCH(QString, side);
    auto ownerWindow = ShowOwner(owner);
    auto* debug = new TDebugFrm(ownerWindow.get());
    debug->show();
    const QRect seen = Seen(debug);
    QVERIFY(WorkArea().contains(seen));
    // QRect::right() is left + width - 1, so right() + 1 is the first column past the owner: with
    // the owner at x 40 and 300 wide, the window opens at 340,60.
    if (side == QLatin1String("right"))
        QCOMPARE(seen.topLeft(), QPoint(owner.right() + 1, owner.top()));
    else if (side == QLatin1String("left"))
        QCOMPARE(seen.topRight(), QPoint(owner.left() - 1, owner.top()));
    else if (side == QLatin1String("below"))
        QCOMPARE(seen.topLeft(), QPoint(owner.left(), owner.bottom() + 1));
    else
        QVERIFY(seen.intersects(owner));
    QCOMPARE(debug->windowHandle()->transientParent(), ownerWindow->windowHandle());
    QCOMPARE(debug->windowTitle(), QStringLiteral("Vok Debug"));
}

void TestPlacement::debugWindowKeepsTheUsersPlace()
{
    // The first show places the window beside its owner, as the previous test checks; later shows
    // must keep where it was moved.
    auto ownerWindow = ShowOwner(QRect(40, 60, 300, 200));
    TDebugFrm debug(ownerWindow.get());
    debug.show();
    debug.hide();
    // Moved by the user, then hidden and shown again: it stays.
    debug.move(120, 200);
    debug.show();
    QCOMPARE(debug.pos(), QPoint(120, 200));
    debug.hide();
    // Left above the top of the screen (a smaller desktop since): moved in.
    debug.move(120, -130);
    debug.show();
    // Only y is corrected, from -130 to the work area's top 0; x stays 120.
    QCOMPARE(debug.pos(), QPoint(120, 0));
}

void TestPlacement::windowOfItsOwnIsMovedIn_data()
{
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QPoint>("shownAt");
    QTest::newRow("on screen") << QRect(100, 100, 300, 200) << QPoint(100, 100);
    QTest::newRow("above the top") << QRect(100, -130, 300, 200) << QPoint(100, 0);
    // A 300x200 window is moved to 800 - 300 = 500 and 800 - 200 = 600, so it ends exactly at the
    // work area's corner.
    QTest::newRow("past the right and bottom") << QRect(650, 700, 300, 200) << QPoint(500, 600);
    QTest::newRow("past the left") << QRect(-400, 100, 300, 200) << QPoint(0, 100);
    // A window larger than the work area keeps its top-left corner on screen at 0,0.
    QTest::newRow("larger than the work area") << QRect(50, 50, 900, 900) << QPoint(0, 0);
}

void TestPlacement::windowOfItsOwnIsMovedIn()
{
    QFETCH(QRect, place);
    QFETCH(QPoint, shownAt);
    OwnWindow w(place.size());
    w.form->move(place.topLeft());
    w.form->show();
    QCOMPARE(w.form->pos(), shownAt);
}

void TestPlacement::cascadeKeepsEachCornerInView_data()
{
    QTest::addColumn<QPoint>("first");   // where the window was placed, 300 x 200
    QTest::addColumn<QList<QPoint>>("open");
    QTest::addColumn<QPoint>("shownAt");
    QTest::newRow("none open") << QPoint(100, 100) << QList<QPoint>{} << QPoint(100, 100);
    QTest::newRow("one elsewhere") << QPoint(100, 100) << QList<QPoint>{{400, 100}} << QPoint(100, 100);
    // The step is 32: one window already at 100,100 moves the new one to 132,132, and one at
    // 132,132 as well moves it to 164,164.
    QTest::newRow("one there") << QPoint(100, 100) << QList<QPoint>{{100, 100}} << QPoint(132, 132);
    QTest::newRow("two stepped") << QPoint(100, 100) << QList<QPoint>{{132, 132}, {100, 100}} << QPoint(164, 164);
    // A window only near the spot (110,95) still counts as occupying it.
    QTest::newRow("one near there") << QPoint(100, 100) << QList<QPoint>{{110, 95}} << QPoint(132, 132);
    // At x 500 a 300-wide window already reaches 800, so stepping moves it down only: 132 is taken
    // as well, so it goes to 164.
    QTest::newRow("at the right edge: down") << QPoint(500, 100) << QList<QPoint>{{500, 100}, {500, 132}} << QPoint(500, 164);
    // At y 590 a step down would end at 822, past 800, so it steps right only.
    QTest::newRow("at the bottom: right") << QPoint(100, 590) << QList<QPoint>{{100, 590}} << QPoint(132, 590);
    // Neither step fits, so the window stays where it was placed even though it overlaps.
    QTest::newRow("in the corner: stays") << QPoint(500, 600) << QList<QPoint>{{500, 600}} << QPoint(500, 600);
}

void TestPlacement::cascadeKeepsEachCornerInView()
{
    QFETCH(QPoint, first);
    QFETCH(QList<QPoint>, open);
    QFETCH(QPoint, shownAt);
    // The vector owns the windows already open; others lists them for Cascade.
    std::vector<std::unique_ptr<QWidget>> windows;
    QList<const QWidget*> others;
    for (const QPoint& at : open) {
        auto& o = windows.emplace_back(std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint));
        o->setGeometry(QRect(at, QSize(300, 200)));
        o->show();
        others << o.get();
    }
    // Never shown: Cascade only moves it.
    QWidget w(nullptr, Qt::FramelessWindowHint);
    w.setGeometry(QRect(first, QSize(300, 200)));
    WindowPlacement::Cascade(&w, others, 32);
    QCOMPARE(w.pos(), shownAt);
}

void TestPlacement::titleFollowsTheCaption()
{
    OwnWindow w(QSize(200, 100));
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Own Window"));
    w.skin->SetCaption(QStringLiteral("Studio 3 - Debug"));
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Studio 3 - Debug"));
    // A caption label changed directly: the title follows on the next show.
    w.caption->setText(QStringLiteral("Changed"));
    w.form->show();
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Changed"));
    // Hidden so that the show below is a fresh show again.
    w.form->hide();

    // A window whose title is set from outside keeps it.
    w.skin->SetTitleFollowsCaption(false);
    w.form->setWindowTitle(QStringLiteral("LX-160:000123"));
    w.skin->SetCaption(QStringLiteral("Studio 3"));
    w.form->show();
    QCOMPARE(w.form->windowTitle(), QStringLiteral("LX-160:000123"));
}

VOK_TEST_MAIN(TestPlacement)

} // namespace tst_placement

#include "tst_placement.moc"
