// Texts of the launcher's windows fit their places: the device rows with the
// plug-ins' descriptions and the longest a user can type, the device dialog's
// list with long port texts, its device form, the splash, the download and
// the version dialog.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include "common/vokqtest.h"

#include <memory>

#include "common/modal.h"
#include "common/textfit.h"
#include "framework/controls/skin/zbiglabel.h"
#include "launcher/devicedlg.h"
#include "launcher/downloaddlg.h"
#include "launcher/launcherfrm.h"
#include "launcher/splashfrm.h"
#include "launcher/versiondlg.h"
#include "launcher/vokdlllist.h"

namespace tst_launcher_textfit {

namespace {

// The plug-ins' own descriptions, the longest a user can type (25
// characters) and one from a hand-edited list file that cannot fit.
const QByteArray kDevices =
    "[Device0]\r\nPort=COM12:115200,8,N,1\r\nID=LX-190\r\nSerialNo=123456789012345\r\n"
    "[Device1]\r\nPort=LAN12:192.168.100.200\r\nID=LX-160\r\nSerialNo=000123\r\n"
    "[Device2]\r\nPort=COM3:19200,8,E,1\r\nID=LX-280\r\nSerialNo=000456\r\n"
    "[Device3]\r\nPort=COM4:19200,8,E,1\r\nID=LX-270\r\nSerialNo=000789\r\n"
    "[Device4]\r\nPort=192.168.100.200:31780\r\nID=K2-MIXER\r\nSerialNo=0012345678\r\n"
    "[Device5]\r\nPort=COM5:19200,8,E,1\r\nID=LX-190\r\nSerialNo=000002\r\n"
    "[LX-190->SN:123456789012345]\r\nDescription=Sample Rate Converter\r\n"
    "[LX-160->SN:000123]\r\nDescription=Delay Synchroniser\r\n"
    "[LX-280->SN:000456]\r\nDescription=Profanity Delay\r\n"
    "[LX-270->SN:000789]\r\nDescription=Studio 3 Morning Line-Up\r\n"
    "[K2-MIXER->SN:0012345678]\r\nDescription=K2 Mixer, Studio 3 Desk\r\n"
    "[LX-190->SN:000002]\r\nDescription=Sample Rate Converter for the Studio 3 Morning Desk\r\n";
const QString kTooLong = QStringLiteral("Sample Rate Converter for the Studio 3 Morning Desk");

} // namespace

class TstLauncherTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { QVERIFY(vok_test::modalFailures().isEmpty()); }
    void deviceRows();
    void deviceDialog();
    void splashDownloadAndVersion();

private:
    QString FListPath;
};

void TstLauncherTextFit::initTestCase()
{
    vok_test::installModalWatchdog();
    FListPath = qEnvironmentVariable("VOK_TEST_TMP") + QStringLiteral("/textfit/ini/vok.ini");
    QDir().mkpath(QFileInfo(FListPath).path());
    QFile f(FListPath);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kDevices);
}

void TstLauncherTextFit::deviceRows()
{
    TVokLauncherFrm launcher;
    launcher.SetDeviceListPath(FListPath);
    launcher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher));
    VOK_VERIFY_TEXT_FITS(&launcher);
    saveShot(&launcher, QStringLiteral("launcher"));

    // The plug-ins' descriptions and the unit texts show whole; a longer
    // description is cut and keeps its whole text, which is what a panel
    // opened from the row is given.
    for (int n = 1; n <= 6; ++n) {
        auto* desc = launcher.findChild<QLabel*>(QStringLiteral("lblDesc") + QString::number(n));
        auto* device = launcher.findChild<QLabel*>(QStringLiteral("lblDevice") + QString::number(n));
        QVERIFY(desc && device);
        QCOMPARE(device->property("shownText").toString(), device->text());
        if (n <= 3)
            QCOMPARE(desc->property("shownText").toString(), desc->text());
    }
    auto* cut = launcher.findChild<QLabel*>(QStringLiteral("lblDesc6"));
    QCOMPARE(cut->text(), kTooLong);
    QVERIFY(cut->property("shownText").toString().endsWith(QChar(0x2026)));
    QCOMPARE(cut->property("shownToolTip").toString(), kTooLong);
}

void TstLauncherTextFit::deviceDialog()
{
    TVokLauncherFrm launcher;
    TDeviceDlg& dlg = *launcher.DeviceDialog();
    dlg.SetDeviceListPath(FListPath);
    dlg.LoadDeviceTable();
    dlg.ShowDiscoverPanel(true);
    dlg.ProcessLabel->SetCaption(QStringLiteral("Select 'discover device', or double-click a device to edit."));
    QCOMPARE(dlg.RowCount(), 6);
    VOK_VERIFY_TEXT_FITS(&dlg);
    saveShot(&dlg, QStringLiteral("devicedlg-list"));

    // The usual ports fit their column; a description too long for its
    // column is cut with its whole text as the cell's tool tip.
    const QFontMetrics fm(dlg.ListView1->font());
    for (int row = 0; row < 5; ++row)
        QVERIFY2(fm.horizontalAdvance(dlg.RowText(row, 1)) + 8 <= dlg.ListView1->columnWidth(1),
                 qPrintable(dlg.RowText(row, 1)));
    QTreeWidgetItem* last = dlg.ListView1->topLevelItem(5);
    QCOMPARE(last->toolTip(4), kTooLong);
    QVERIFY(dlg.ListView1->topLevelItem(0)->toolTip(1).isEmpty());
    // The header stays inside the list: no sideways scrolling.
    QVERIFY(dlg.ListView1->header()->length() <= dlg.ListView1->viewport()->width());

    // A row edited in place gets its tool tip as any other.
    dlg.SetRowText(0, 4, kTooLong);
    QCOMPARE(dlg.ListView1->topLevelItem(0)->toolTip(4), kTooLong);
    dlg.SetRowText(0, 4, QStringLiteral("Short"));
    QVERIFY(dlg.ListView1->topLevelItem(0)->toolTip(4).isEmpty());

    dlg.SelectRow(0);
    dlg.EditDevice1Click();
    VOK_VERIFY_TEXT_FITS(&dlg);
    saveShot(&dlg, QStringLiteral("devicedlg-edit"));
    dlg.CancelBtnClick();
}

void TstLauncherTextFit::splashDownloadAndVersion()
{
    TSplashFrm splash;
    splash.ScanStarted(5);
    splash.ModuleLoading(QStringLiteral("k1mixer-with-a-long-file-name.vok"));
    VOK_VERIFY_TEXT_FITS(&splash);
    saveShot(&splash, QStringLiteral("splash"));

    TVokDLLList modules;
    TDownloadDlg download(&modules);
    download.StartDownload(TDownloadDlg::dmPlugin, QStringLiteral("k1mixer-with-a-long-file-name.vok"));
    for (int stage : {int(TDownloadDlg::stContacting), int(TDownloadDlg::stDownloading),
                      int(TDownloadDlg::stNotVerified), int(TDownloadDlg::stLoadFailed)}) {
        download.ShowStage(stage);
        VOK_VERIFY_TEXT_FITS(&download);
        saveShot(&download, QStringLiteral("download-%1").arg(stage));
    }

    // The suite's own plug-ins, and a server's version of the longest form.
    modules.LoadModules(qEnvironmentVariable("VOK_MODULES_DIR"));
    TVersionDlg version;
    version.Fill(modules, QStringLiteral("2.0.12.1"));
    QVERIFY(version.ListView->topLevelItemCount() > 0);
    for (int row = 0; row < version.ListView->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = version.ListView->topLevelItem(row);
        item->setText(TVersionDlg::colCurrent, QStringLiteral("10.10.10.10"));
        QFont bold = version.ListView->font();
        bold.setBold(true);
        item->setFont(TVersionDlg::colCurrent, bold);
    }
    version.StatusLabel->setText(QStringLiteral("Retrieving Version Information..."));
    VOK_VERIFY_TEXT_FITS(&version);
    saveShot(&version, QStringLiteral("version"));
}

VOK_TEST_MAIN(TstLauncherTextFit)
} // namespace tst_launcher_textfit

#include "tst_launcher_textfit.moc"
