// Where a panel's own windows open: its serial settings dialog and message
// box centred over the panel, its debug window beside it; a panel left off
// the screen comes back inside the work area, keeping the title the launcher
// gave it.
#include "common/modal.h"
#include "framework/debug/debugfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/shell/serialpanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include "common/vokqtest.h"
#include "common/windowplace.h"

namespace tst_panel_placement {

using vok_test::CentredOn;
using vok_test::Seen;
using vok_test::WorkArea;

namespace {

class TPlacedPanel : public TSerialPanel {
public:
    TPlacedPanel() : TSerialPanel(nullptr, false, setup()) { resize(600, 400); }

private:
    static Setup setup()
    {
        return Setup{StandardPolicy(QStringLiteral("LX-180")), UploadParams{QStringLiteral("X18")},
                     QStringLiteral("PLACEDPANEL"), QStringLiteral("V1"), 362};
    }
};

} // namespace

class TestPanelPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void panelsOwnWindows_data();
    void panelsOwnWindows();
    void panelLeftOffScreenComesBack();
};

void TestPanelPlacement::initTestCase()
{
    vok_test::installModalWatchdog();
    QCOMPARE(WorkArea(), QRect(0, 0, 800, 800));
}

void TestPanelPlacement::cleanup()
{
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

void TestPanelPlacement::panelsOwnWindows_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::newRow("serial settings") << "settings" << "Vok Comms";
    QTest::newRow("message box") << "message" << "Vok Message";
    QTest::newRow("debug window") << "debug" << "Studio 3 - Debug";
}

void TestPanelPlacement::panelsOwnWindows()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    auto* panel = new TPlacedPanel;
    panel->SetDeviceName(QStringLiteral("Studio 3"));
    panel->move(150, 100);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QRect panelSeen = Seen(panel);
    QCOMPARE(panelSeen, QRect(150, 100, 600, 400));

    QRect seen;
    QString shownTitle;
    QWindow* transientParent = nullptr;
    auto note = [&](QWidget* w) {
        seen = Seen(w);
        shownTitle = w->windowTitle();
        transientParent = w->windowHandle()->transientParent();
    };
    if (window == QLatin1String("debug")) {
        panel->Debug1->trigger();
        note(panel->DebugForm);
        // Below the panel: no room on either side.
        QCOMPARE(seen.topLeft(), QPoint(panelSeen.left(), panelSeen.bottom() + 1));
    } else {
        answerModal([&](QWidget* w) {
            note(w);
            clickButtonNamed(w, "CancelBtn");
        });
        if (window == QLatin1String("settings"))
            panel->Properties1->trigger();
        else
            panel->MessageForm->Execute(QStringLiteral("Heading"), QStringLiteral("Text"),
                                        TMessageFrm::mfOK | TMessageFrm::mfCancel);
        QVERIFY(CentredOn(seen, panelSeen));
    }
    QVERIFY(WorkArea().contains(seen));
    QCOMPARE(transientParent, panel->windowHandle());
    QCOMPARE(shownTitle, title);
    panel->close();
    QTest::qWait(0);
}

void TestPanelPlacement::panelLeftOffScreenComesBack()
{
    auto* panel = new TPlacedPanel;
    panel->setWindowTitle(QStringLiteral("LX-180:004711"));
    panel->move(100, -130);
    panel->show();
    QCOMPARE(panel->pos(), QPoint(100, 0));
    // Hidden by its minimise button, then shown again from the launcher's
    // row at a place partly past the right edge.
    panel->hide();
    panel->move(500, 300);
    panel->show();
    QCOMPARE(panel->pos(), QPoint(200, 300));
    // The caption shows the device's description, the title the unit.
    panel->SetDeviceName(QStringLiteral("Studio 3"));
    QCOMPARE(panel->windowTitle(), QStringLiteral("LX-180:004711"));
    panel->close();
    QTest::qWait(0);
}

VOK_TEST_MAIN(TestPanelPlacement)

} // namespace tst_panel_placement

#include "tst_panel_placement.moc"
