// Where the launcher's windows open: the device dialog and its message boxes
// over the launcher, its product list at its box, the launcher's menu under
// its button, the download and version dialogs over the launcher and a panel
// opened from a row beside it; every one inside the work area and titled as
// it reads.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWindow>
#include "common/vokqtest.h"
#include "common/windowplace.h"

#include <functional>
#include <memory>

#include "common/modal.h"
#include "framework/messagedialog/messagefrm.h"
#include "launcher/devicedlg.h"
#include "launcher/downloaddlg.h"
#include "launcher/launcherfrm.h"
#include "launcher/update.h"
#include "launcher/versiondlg.h"

namespace tst_launcher_placement {

using vok_test::CentredOn;
using vok_test::Seen;
using vok_test::WorkArea;

namespace {

const QString kScanDir = QStringLiteral(VOK_LAUNCHER_SCAN_DIR);
const QByteArray kTwoDevices =
    "[Device0]\r\nPort=COM1:19200,8,N,1\r\nID=LX-DUP\r\nSerialNo=000123\r\n"
    "[Device1]\r\nPort=COM2:9600,8,E,1\r\nID=LX-BETA\r\nSerialNo=B1\r\n";

QRect Global(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QString Describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Where the update server would be: a loopback port nothing listens on.
QString DeadServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

} // namespace

class TstLauncherPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void deviceDialogAndItsBoxesOverTheLauncher_data();
    void deviceDialogAndItsBoxesOverTheLauncher();
    void menuUnderItsButton_data();
    void menuUnderItsButton();
    void updateDialogsOverTheLauncher_data();
    void updateDialogsOverTheLauncher();
    void panelOpensBesideTheLauncher_data();
    void panelOpensBesideTheLauncher();
    void furtherPanelsCascade();

private:
    void ShowLauncher(const QPoint& at);

    std::unique_ptr<TVokLauncherFrm> F;
    QString FListPath;
};

void TstLauncherPlacement::initTestCase()
{
    vok_test::installModalWatchdog();
    QCOMPARE(WorkArea(), QRect(0, 0, 800, 800));
}

void TstLauncherPlacement::init()
{
    FListPath = qEnvironmentVariable("VOK_TEST_TMP") + "/" + QTest::currentTestFunction() + "/"
                + QTest::currentDataTag() + "/ini/vok.ini";
    QDir().mkpath(QFileInfo(FListPath).path());
    QFile f(FListPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kTwoDevices);
}

void TstLauncherPlacement::cleanup()
{
    F.reset();
    QVERIFY2(vok_test::modalFailures().isEmpty(), qPrintable(vok_test::modalFailures().join("; ")));
}

void TstLauncherPlacement::ShowLauncher(const QPoint& at)
{
    F = std::make_unique<TVokLauncherFrm>();
    F->SetDeviceListPath(FListPath);
    F->ModulesFolder = kScanDir;
    F->LoadModules();
    F->move(at);
    F->show();
    QVERIFY(QTest::qWaitForWindowExposed(F.get()));
    // What shows of the launcher is its picture, a narrow column.
    QCOMPARE(Seen(F.get()), QRect(at, QSize(171, 360)));
}

void TstLauncherPlacement::deviceDialogAndItsBoxesOverTheLauncher_data()
{
    QTest::addColumn<QPoint>("launcher");
    QTest::addColumn<bool>("centred");   // false: the work area's edge moves it
    QTest::newRow("launcher in the middle") << QPoint(300, 120) << true;
    QTest::newRow("launcher at the bottom right") << QPoint(629, 440) << false;
}

void TstLauncherPlacement::deviceDialogAndItsBoxesOverTheLauncher()
{
    QFETCH(QPoint, launcher);
    QFETCH(bool, centred);
    ShowLauncher(launcher);
    TDeviceDlg* dlg = F->DeviceDialog();
    TDiscoveryTimings fast;
    fast.Timeout = 100;
    fast.LanListen = 100;
    dlg->SetTimings(fast);
    dlg->InterfaceSource = [] { return QList<TNetInterface>(); };
    dlg->PortListSource = [](QList<QPair<QString, QString>>& values) {
        values.clear();
        return true;
    };
    QVERIFY(dlg->SetUdpPorts(FreeUdpPort(), FreeUdpPort()));

    QRect dialogSeen, boxSeen, box, list;
    QString dialogTitle, boxTitle;
    QWindow* dialogParent = nullptr;
    QWindow* boxParent = nullptr;
    QString heading;
    bool closing = false;
    // Where the dialog came up; New Device opens the device form, whose
    // product list is dropped down and up again.
    auto noteDialog = [&] {
        if (!dialogSeen.isNull())
            return;
        dialogSeen = Seen(dlg);
        dialogTitle = dlg->windowTitle();
        dialogParent = dlg->windowHandle()->transientParent();
        dlg->NewDevice1Click();
        dlg->cbProduct->showPopup();
        box = Global(dlg->cbProduct);
        list = Seen(dlg->cbProduct->view()->window());
        dlg->cbProduct->hidePopup();
        dlg->CancelBtnClick();
    };
    // The discovery run the showing started ends with "Device List Saved."
    // over the dialog. Once both are seen, Close; should it ask whether to
    // save (New Device after the run's save), Cancel.
    // Each window that comes up is handled once: the dialog, then the box
    // over it (or the other way round).
    vok_test::ModalResponder script([&](QWidget* w) {
        if (auto* msg = qobject_cast<TMessageFrm*>(w)) {
            if (heading.isEmpty()) {
                heading = msg->Label1->text();
                boxSeen = Seen(msg);
                boxTitle = msg->windowTitle();
                boxParent = msg->windowHandle()->transientParent();
                clickButtonNamed(msg, "OKBtn");
            } else {
                clickButtonNamed(msg, "CancelBtn");
            }
        } else if (w == dlg) {
            noteDialog();
        } else {
            vok_test::dismissModal(w);
        }
        if (!heading.isEmpty() && !dialogSeen.isNull() && !closing) {
            closing = true;
            QTimer::singleShot(0, dlg, &TDeviceDlg::CloseBtnClick);
        }
        return true;
    }, 20);
    F->btnAddClick();
    QCOMPARE(heading, QStringLiteral("Device List Saved."));

    const QRect launcherSeen = Seen(F.get());
    QVERIFY2(WorkArea().contains(dialogSeen), qPrintable(Describe(dialogSeen)));
    QVERIFY(dialogSeen.intersects(launcherSeen));
    if (centred)
        QVERIFY(CentredOn(dialogSeen, launcherSeen));
    QCOMPARE(dialogParent, F->windowHandle());
    QCOMPARE(dialogTitle, QStringLiteral("Vok Device List"));

    // The dialog's box over the dialog.
    QVERIFY(WorkArea().contains(boxSeen));
    QVERIFY(CentredOn(boxSeen, dialogSeen));
    QCOMPARE(boxParent, dlg->windowHandle());
    QCOMPARE(boxTitle, QStringLiteral("Vok Message"));

    // The product list drops from its box, not from somewhere near the
    // launcher.
    QVERIFY2(list.adjusted(-1, -1, 1, 1).intersects(box), qPrintable(Describe(list) + " / " + Describe(box)));
    QVERIFY(qAbs(list.left() - box.left()) <= 4);
    QVERIFY(WorkArea().contains(list));
}

void TstLauncherPlacement::menuUnderItsButton_data()
{
    QTest::addColumn<QPoint>("launcher");
    QTest::newRow("launcher in the middle") << QPoint(300, 120);
    QTest::newRow("launcher at the right edge") << QPoint(629, 100);
}

void TstLauncherPlacement::menuUnderItsButton()
{
    QFETCH(QPoint, launcher);
    ShowLauncher(launcher);
    auto* menu = F->findChild<QMenu*>(QStringLiteral("PopupMenu1"));
    auto* button = F->findChild<QWidget*>(QStringLiteral("MenuBtn"));
    QVERIFY(menu && button);
    F->MenuBtnClick();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    const QRect shown = Seen(menu);
    const QRect at = Global(button);
    menu->hide();
    QVERIFY2(WorkArea().contains(shown), qPrintable(Describe(shown)));
    // Just below the button, reaching under it.
    QCOMPARE(shown.top(), at.bottom() + 1);
    QVERIFY(shown.left() <= at.right() && shown.right() >= at.left());
}

void TstLauncherPlacement::updateDialogsOverTheLauncher_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QPoint>("launcher");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QString>("title");
    QTest::newRow("download") << "download" << QPoint(300, 120) << true << "Software Update";
    QTest::newRow("download, launcher at the top right") << "download" << QPoint(629, 0) << false << "Software Update";
    QTest::newRow("versions") << "versions" << QPoint(300, 120) << true << "Vok 2 Launcher V1.2.3";
    QTest::newRow("versions, launcher at the top right") << "versions" << QPoint(629, 0) << false
                                                         << "Vok 2 Launcher V1.2.3";
}

void TstLauncherPlacement::updateDialogsOverTheLauncher()
{
    QFETCH(QString, dialog);
    QFETCH(QPoint, launcher);
    QFETCH(bool, centred);
    QFETCH(QString, title);
    ShowLauncher(launcher);
    TUpdateCenter* updates = TUpdateCenter::Of(F.get());
    QWidget* shown = nullptr;
    QRect seen;
    if (dialog == QLatin1String("download")) {
        TDownloadDlg* dlg = updates->DownloadDlg();
        dlg->SetServerUrl(DeadServer());
        dlg->StartDownload(TDownloadDlg::dmDriver, QStringLiteral("LX-NONE"));
        answerModal([&](QWidget* w) {
            seen = Seen(w);
            clickButtonNamed(w, "CancelBtn");
        });
        dlg->exec();
        shown = dlg;
    } else {
        TVersionDlg* dlg = updates->VersionDlg();
        dlg->SetServerUrl(DeadServer());
        dlg->Fill(F->DLLList(), QStringLiteral("1.2.3"));
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        seen = Seen(dlg);
        shown = dlg;
    }
    const QRect launcherSeen = Seen(F.get());
    QVERIFY2(WorkArea().contains(seen), qPrintable(Describe(seen)));
    QVERIFY(seen.intersects(launcherSeen));
    if (centred)
        QVERIFY(CentredOn(seen, launcherSeen));
    QCOMPARE(shown->windowHandle()->transientParent(), F->windowHandle());
    QCOMPARE(shown->windowTitle(), title);
    shown->hide();
}

void TstLauncherPlacement::panelOpensBesideTheLauncher_data()
{
    QTest::addColumn<QPoint>("launcher");
    QTest::addColumn<bool>("right");   // else on its left
    QTest::newRow("room on the right") << QPoint(120, 60) << true;
    QTest::newRow("launcher at the right edge") << QPoint(629, 60) << false;
}

void TstLauncherPlacement::panelOpensBesideTheLauncher()
{
    QFETCH(QPoint, launcher);
    QFETCH(bool, right);
    ShowLauncher(launcher);
    QLabel* row = F->findChild<QLabel*>(QStringLiteral("lblDevice1"));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QPointer<QWidget> panel = F->RowPanel(1);
    QVERIFY(panel && panel->isVisible());
    const QRect seen = Seen(panel);
    const QRect launcherSeen = Seen(F.get());
    QVERIFY2(WorkArea().contains(seen), qPrintable(Describe(seen)));
    // The fixture panel has a frame, which the window system adds when it
    // shows the panel: placed before that, it reaches over by the frame.
    const int frame = panel->frameGeometry().width() - panel->width();
    if (right)
        QCOMPARE(seen.topLeft(), QPoint(launcherSeen.right() + 1, launcherSeen.top()));
    else
        QCOMPARE(seen.topRight(), QPoint(launcherSeen.left() - 1 + frame, launcherSeen.top()));
    // The launcher names the panel by unit ID and serial number.
    QCOMPARE(panel->windowTitle(), QStringLiteral("LX-DUP:000123"));
}

// Three panels opened in turn: each further one a caption band down and
// right of the one before, so that none hides another.
void TstLauncherPlacement::furtherPanelsCascade()
{
    QFile f(FListPath);
    QVERIFY(f.open(QIODevice::Append));
    f.write("[Device2]\r\nPort=COM3:9600,8,E,1\r\nID=LX-ALPHA\r\nSerialNo=A1\r\n");
    f.close();
    ShowLauncher(QPoint(40, 60));
    QList<QRect> seen;
    for (int n = 1; n <= 3; ++n) {
        QLabel* row = F->findChild<QLabel*>(QStringLiteral("lblDevice%1").arg(n));
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        QPointer<QWidget> panel = F->RowPanel(n);
        QVERIFY(panel && panel->isVisible());
        seen << Seen(panel);
        QVERIFY2(WorkArea().contains(seen.last()), qPrintable(Describe(seen.last())));
    }
    QCOMPARE(seen.at(1).topLeft(), seen.at(0).topLeft() + QPoint(32, 32));
    QCOMPARE(seen.at(2).topLeft(), seen.at(0).topLeft() + QPoint(64, 64));
}

VOK_TEST_MAIN(TstLauncherPlacement)

} // namespace tst_launcher_placement

#include "tst_launcher_placement.moc"
