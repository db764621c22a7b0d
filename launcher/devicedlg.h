#pragma once
// The device dialog: the list of devices known to this PC as a table, found
// anew by a discovery run (serial ports, then the local networks) each time
// the dialog is shown, edited by hand (new, edit, delete, the description in
// place) and written to the device list file, from which the launcher then
// rebuilds its rows.
//
// The run is a TDiscovery of the dialog's; the dialog shows the units it
// reports as rows. The launcher's window is known only as a TLauncherHost,
// and told what concerns it by the dialog's signals.
#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "framework/controls/basic/snap.h"
#include "launcher/devicelist.h"
#include "launcher/discovery.h"
#include "launcher/launcherhost.h"
#include "platform/net/netinterfaces.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class SkinnedWindow;
class TCommPortDriver;
class TCommSettingsDlg;
class TDebugFrm;
class TMessageFrm;
class TNMUDP;
class TTimer;
class TVokDLLList;
class TzBigLabel;
class TzcFancyButton;

class TDeviceDlg : public QDialog {
    Q_OBJECT
public:
    // launcher: the main window (its device list file and plug-ins, the
    // partner the dialog snaps to); may be null (then the window to snap to
    // is looked up by its class).
    explicit TDeviceDlg(TLauncherHost* launcher = nullptr, QWidget* owner = nullptr);
    ~TDeviceDlg() override;

    // List columns: 0 "#", then the sub-items Port, ID, Serial #, Description.
    enum Column { colNumber = 0, colPort = 1, colID = 2, colSerial = 3, colDescription = 4 };
    static const QStringList& ProductNames();

    // ---- set-up (defaults: the launcher's list file and plug-ins, the
    // registry's serial-port list, the system's interfaces, UDP port 31780)
    void SetTimings(const TDiscoveryTimings& timings);
    const TDiscoveryTimings& Timings() const { return FTimings; }
    void SetDeviceListPath(const QString& path) { FDeviceListPath = path; }
    QString DeviceListPath() const;
    void SetDLLList(TVokDLLList* list) { FDLLList = list; }
    // Fills values with (value name, value data) of the serial-port list, in
    // its order; false when the list cannot be read at all.
    std::function<bool(QList<QPair<QString, QString>>& values)> PortListSource;
    std::function<QList<TNetInterface>()> InterfaceSource;
    // Rebinds the UDP component to localPort and sends to remotePort.
    bool SetUdpPorts(quint16 localPort, quint16 remotePort);

    // ---- flags (see the run and the editing below)
    bool AutoSave = false;
    bool Starting = false;
    bool FirstShow = false;
    bool DiscoveryRan = false;
    bool ListChanged = false;
    bool NewMode = false;
    bool EditMode = false;

    // ---- the devices read from the list file
    TDeviceTable DeviceTable;
    // Whether the run listens to a network now.
    bool Listening() const { return FDiscovery->Listening(); }

    // ---- the list
    int RowCount() const;
    QString RowText(int row, int column) const;
    void SetRowText(int row, int column, const QString& text);
    // Appends a row numbered after the last one; returns its index.
    int AppendRow(const QString& port, const QString& id, const QString& serialNo, const QString& description);
    int SelectedRow() const;
    void SelectRow(int row);

    // ---- operations
    void LoadDeviceTable();
    void MergeStoredDescriptions();
    void ClearDeviceTable();
    void ShowDiscoverPanel(bool show);
    void ShowDevicePanel(bool show);
    void RenumberRows();
    void ReadWorkArea();
    QString DefaultDescriptionOf(const QString& unitID) const;
    static QString BaudTextOf(const QString& portText);
    static QString DataBitsTextOf(const QString& portText);
    static QString ParityTextOf(const QString& portText);
    static QString StopBitsTextOf(const QString& portText);
    bool ListView1CanEditCell(int row, int column) const;
    void DebugLog(const QString& text, qint16 category);

    // ---- components, named as their objectNames
    QLabel* FormImage = nullptr;
    TzBigLabel* CaptionLabel = nullptr;
    QFrame* RxIndicator = nullptr;
    QFrame* TxIndicator = nullptr;
    TzcFancyButton* CloseBtn = nullptr;
    TzcFancyButton* MenuBtn = nullptr;
    QFrame* DiscoverPanel = nullptr;
    QTreeWidget* ListView1 = nullptr;
    TzBigLabel* ProcessLabel = nullptr;
    QFrame* DevicePanel = nullptr;
    TzBigLabel* lblTaskDesc = nullptr;
    QComboBox* cbProduct = nullptr;
    QLineEdit* edtSerialNo = nullptr;
    QLineEdit* edtDescription = nullptr;
    QLineEdit* edtPort = nullptr;
    QToolButton* edtPortBtn = nullptr;   // the edit's ".." button
    TzcFancyButton* OKBtn = nullptr;
    TzcFancyButton* CancelBtn = nullptr;
    QLabel* PanelImage = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* NewDevice1 = nullptr;
    QAction* EditDevice1 = nullptr;
    QAction* DeleteDevice1 = nullptr;
    QAction* Debug1 = nullptr;
    QAction* Refresh1 = nullptr;
    QAction* IgnoreCOMPorts1 = nullptr;
    TCommPortDriver* CommPortDrv = nullptr;   // the run's
    TNMUDP* udp = nullptr;                    // the run's
    TTimer* Timer2 = nullptr;
    TTimer* RenumberTimer = nullptr;
    SkinnedWindow* Skin = nullptr;

    TDebugFrm* DebugForm() const { return FDebug; }
    TMessageFrm* MessageForm() const { return FMessage; }
    TCommSettingsDlg* CommSettings() const { return FCommSettings; }
    bool RxMark() const { return FDiscovery->RxMark(); }
    bool TxMark() const { return FDiscovery->TxMark(); }

public slots:
    // Handlers, public so that the launcher and tests can call them.
    void Refresh1Click();
    void Open1Click();
    // False when nothing was written: the user kept the stored list, or the
    // file could not be read or written (a message said so).
    bool Save1Click();
    void NewDevice1Click();
    void EditDevice1Click();
    void DeleteDevice1Click();
    void Debug1Click();
    void IgnoreCOMPorts1Click();
    void CloseBtnClick();
    void MenuBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void edtPortClickBtn();
    void ListView1DblClick();
    void Timer2Timer();
    void RenumberTimerTimer();
    void reject() override;

signals:
    // A run ended: full is the full-table ending, else the normal one.
    void RunEnded(bool full);
    // The list was written to the device list file.
    void ListSaved();
    // A run is starting (true), and has started (false).
    void RunStarting(bool starting);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void FormShow();
    void FormClose();
    // The launcher given, while its window stands.
    const TLauncherHost* Launcher() const;
    // Its window, or else the launcher window that stands, if any.
    QWidget* LauncherWindow() const;
    QPoint SnappedMove(const QPoint& proposed);
    // The run's units as rows: a row remembers the unit it shows.
    void ShowUnitAdded(int index, const TFoundUnit& unit);
    void ShowUnitChanged(int index, const TFoundUnit& unit);
    int RowOfUnit(int index) const;
    void RunFinished(bool full);

    TLauncherHost* FLauncher = nullptr;
    QPointer<QWidget> FLauncherWindow;
    TDiscovery* FDiscovery = nullptr;
    TVokDLLList* FDLLList = nullptr;
    QString FDeviceListPath;
    TDiscoveryTimings FTimings;
    TDebugFrm* FDebug = nullptr;
    TMessageFrm* FMessage = nullptr;
    // Devices the list held when it was last read from or saved to the file;
    // -1 before either.
    int DevicesRead = -1;
    TCommSettingsDlg* FCommSettings = nullptr;
    SnapFields FSnap;
};
