#pragma once
// The launcher's main window: six device rows over the device table, the
// panels opened from them, and the panels' window messages. Its device
// dialog and update centre see it as their TLauncherHost.
//
// Its Qt class name is what panels look the launcher up by
// (kLauncherWindowClass): keep the class name TVokLauncherFrm.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

#include "launcher/devicelist.h"
#include "launcher/launcherhost.h"
#include "launcher/vokdlllist.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class TMessageFrm;
class TDeviceDlg;
class SkinnedWindow;
class TzBigLabel;
class TzcFancyButton;

class TVokLauncherFrm : public QWidget, public TLauncherHost {
    Q_OBJECT
public:
    explicit TVokLauncherFrm(QWidget* parent = nullptr);
    ~TVokLauncherFrm() override;

    // Panel messages (WM_PANELSTATE .. WM_PORTSETTINGS), delivered
    // synchronously by the panels; always answers 0.
    Q_INVOKABLE qlonglong WndMessage(uint msg, qulonglong wParam, qlonglong lParam);

    // Start-up settings.
    void SetFactoryMode();
    bool FactoryMode() const { return FFactoryMode; }
    QString ModulesFolder;   // the launcher's folder + "/Modules" unless given

    // The device list file; "ini/vok.ini" beside the launcher's program.
    QString DeviceListPath() const { return ListPath; }
    void SetDeviceListPath(const QString& path) { ListPath = path; }
    TDeviceListFile DeviceListFile() const { return TDeviceListFile(ListPath); }

    // Scans ModulesFolder (once), reporting to progress.
    void LoadModules(TModuleLoadProgress* progress = nullptr);

    // Reloads the device list file and shows the rows from the first record.
    void RefreshDeviceRows();
    void LoadDeviceList();
    void ShowDeviceRows(int start);

    TDeviceTable& Devices() { return FDevices; }
    quint16 DeviceCount() const { return FDeviceCount; }
    TVokDLLList& DLLList() { return *FDLLList; }
    TMessageFrm* MessageForm() const { return FMessageForm; }
    // The device dialog, created with the window and kept for its life.
    TDeviceDlg* DeviceDialog() const { return FDeviceDlg.get(); }

    // Whether a record holds an open panel / a visible panel.
    bool AnyPanelOpen() const;
    bool AnyPanelVisible() const;
    // The record holding panel, or -1.
    int RecordOfPanel(const void* panel) const;

    // Row n (1..6): the index of the record it shows (0 also for an empty row).
    int RowTag(int n) const;
    QPointer<QWidget> RowPanel(int n) const;

    // Event handlers, public so that tests and later dialogs can call them.
    void lblDesc1Click(QObject* sender);
    void btnAddClick();
    void btnUpClick();
    void btnDownClick();
    void ScrollTimerTimer();
    void MenuBtnClick();
    void CloseBtnClick();
    void MinimiseBtnClick();
    void HideLauncher1Click();
    void Checkforupdates1Click();
    void About1Click();

signals:
    // A panel asked for rediscovery while no panel was open. The device
    // dialog's discovery run (with AutoSave) belongs here.
    void RediscoverRequested();
    // The window is closing: the application ends.
    void Closing();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TDeviceRow {
        QFrame* DevicePanel = nullptr;
        QLabel* DeviceImage = nullptr;
        QLabel* lblDesc = nullptr;
        QLabel* lblDevice = nullptr;
        QLabel* DeviceArrow = nullptr;
        QPointer<QWidget> Panel;
        int Tag = 0;
    };

    void BuildWindow();
    void SetRowCursor(TDeviceRow& row, Qt::CursorShape shape);
    // Shows the row as an empty slot: no device, no panel, no arrow.
    void ClearRow(TDeviceRow& row);
    TDeviceRow* RowOfControl(QObject* control);
    TDeviceRow* RowOfPanel(const void* panel);
    void OpenDevice(TDeviceRow& row);
    void ShowArrow(TDeviceRow& row, bool panelVisible);
    void ClosePanels();
    void DestroyPanels();
    QPoint SnapPosition(QPoint proposed) const;

    void PanelStateMessage(bool closing, const void* panel);
    void RediscoverMessage();
    void SerialNumberMessage(const QString& text, const void* panel);
    void PortSettingsMessage(const QString& text, const void* panel);

    TDeviceTable FDevices;
    quint16 FDeviceCount = 0;
    std::array<TDeviceRow, 6> FRows;
    std::unique_ptr<TVokDLLList> FDLLList;
    TMessageFrm* FMessageForm = nullptr;
    std::unique_ptr<TDeviceDlg> FDeviceDlg;
    // Every panel this window created, so that all of them are gone before
    // their plug-ins are unloaded, also one a record no longer holds.
    QList<QPointer<QWidget>> FOpenedPanels;

    bool FFactoryMode = false;
    bool FFirstShowDone = false;
    bool FClosing = false;
    bool FUpHeld = false;
    bool FDownHeld = false;
    QRect FWorkArea;
    int FSnapDistance = 25;
    QPoint FDragOffset;
    bool FDragging = false;

    QLabel* FormImage = nullptr;
    TzBigLabel* CaptionLabel = nullptr;
    TzcFancyButton* MenuBtn = nullptr;
    TzcFancyButton* MinimiseBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QLabel* DeviceImage = nullptr;      // template pictures, never shown in place
    QLabel* LeftArrowImage = nullptr;
    QLabel* DownArrowImage = nullptr;
    QTimer* ScrollTimer = nullptr;
    QMenu* PopupMenu1 = nullptr;
    // Shape, dragging by the surface (with snapping) and the dialog keys; the
    // caption colour is this window's own (factory mode paints it red).
    SkinnedWindow* Skin = nullptr;
    QAction* Checkforupdates1 = nullptr;
    QAction* About1 = nullptr;
    QAction* HideLauncher1 = nullptr;
};
