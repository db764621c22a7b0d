#pragma once
// The K2 mixer panel: a picture of the mixer's control surface (ten strips
// with On, PFL, Select and configuration buttons and a fader knob, the
// global buttons and lamps) that mirrors the desk from its "SRQ:1" status
// reply and, with Button Control on, sends the user's presses and fader
// drags to the desk. A right press (or any press with Button Control off)
// asks the desk for that button's settings and shows them as a small popup
// of check items inside the window.
//
// The link is the shared command engine with the mixer's rules: lines keep
// their letter case, a reply is offered to every parser whose word the head
// holds (batches of joined queries), a handled reply lets the head go only
// when the load states allow it, an unanswered head is sent three times and
// the count runs on across heads, and "Initialising" asks the desk who it
// is again without forgetting it.
//
// The pages view replaces the surface: channel, GPIO, system and info &
// updates pages, each loaded from the desk with a batch of queries and
// guarded by its unsaved marks; configuration files and the two firmware
// boards are on the info page.
#include "framework/controls/basic/tzbitmap.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/k2mixer/k2commands.h"
#include "panels/k2mixer/k2config.h"
#include "panels/k2mixer/k2status.h"
#include "panels/shell/serialpanel.h"
#include "platform/store/inifile.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TXiButton;
class TXiTrackBar;
class TzGauge;
class EngineTimer;

// Takes a tab bar's clicks: the owner decides which page shows.
class TabGate : public QObject {
    Q_OBJECT
public:
    TabGate(class QTabBar* bar, std::function<void(int)> picked);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class QTabBar* m_bar;
    std::function<void(int)> m_picked;
};

// A framed group of radio buttons with an item index: the program sets the
// index without a click event; a user's click raises clicked(index).
class TK2RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TK2RadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent,
                  int columns = 1);
    int ItemIndex() const;
    void SetItemIndex(int index);   // -1: none chosen
    void SetItems(const QStringList& items);
    QStringList Items() const;
    QRadioButton* Button(int index) const { return m_buttons.value(index); }

signals:
    void clicked(int index);

private:
    QList<QRadioButton*> m_buttons;
    int m_columns;
};

// One item of the button-control popup: a silver strip with a tick image
// and a caption; a click anywhere on it is the item's click.
class TK2PopupItem : public QFrame {
    Q_OBJECT
public:
    TK2PopupItem(k2::PopupItem item, QWidget* parent);
    k2::PopupItem Item() const { return m_item; }
    QLabel* Cap;
    QLabel* Tick;
    bool Ticked() const { return !Tick->isHidden(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    k2::PopupItem m_item;
};

// The surface picture behind the buttons (the desk's panel with its strip
// lanes, fader slots and legends); a press on it closes the popup.
class TK2SurfaceView : public QWidget {
    Q_OBJECT
public:
    explicit TK2SurfaceView(QWidget* parent);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
};

class TK2Frm : public TSerialPanel {
    Q_OBJECT
public:
    TK2Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TK2Frm() override;

    // The engine's rules for the mixer.
    static EnginePolicy K2Policy();

    // Form size and the place of the surface on it.
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 780;
    static constexpr QPoint kSurfaceAt{32, 48};

    // Identification results.
    QString ModelText, SerialNumber, FirmwareVersion, BootVersion;
    bool BootstrapMode = false;
    bool FaderInterlock = false;
    bool ButtonControl = true;
    std::unique_ptr<TIniFile> DeviceIni;

    // The mirror and the values kept from the system status.
    k2::K2Surface Surface;
    k2::K2SystemStatus SystemStatus;
    quint8 LineSelectState[k2::kStrips + 1] = {};   // strips 3 and 4 (by strip number)

    // Load states the head-release rule reads, and the page-load watchdog.
    k2::BatchState Batch;
    k2::LoadWatchdog PageLoadWatchdog;
    // The configuration words' values, the channel record and the save state.
    k2::K2Config Config;
    bool (&ChannelMarks)[k2::cmCount] = Config.Conf.Received;
    bool (&SystemMarks)[k2::kSystemMarks] = Config.Sys.Marks;
    // The queries a stalled load sends again (the configuration pages set them).
    std::function<void()> ChannelRequery;
    std::function<void()> SystemRequery;

    // Pending popup.
    k2::TPopupKind PopupKind = k2::pkNone;
    QString PopupTarget;
    int PopupLeft = 0, PopupTop = 0;
    QString FaderPopupPrefix, FaderPopupTarget;
    QString ItemSetLine[k2::piCount];
    QString ItemQueryLine[k2::piCount];

    // Parts.
    TK2SurfaceView* MainFormPanel;
    TzcFancyButton* OnBtn[k2::kStrips];
    TzcFancyButton* PflBtn[k2::kStrips];
    TzcFancyButton* SelBtn[k2::kStrips];
    TzcFancyButton* ConfBtn[k2::kStrips];
    TzBitmap* FaderImg[k2::kStrips];
    QLabel* ChAlias[k2::kStrips];
    TzcFancyButton* GlobalBtn[k2::gbCount];
    TzcFancyButton* SysSetupBtn;
    TzcFancyButton* GPIOSetupBtn;
    QLabel* AUX1Alias;
    QLabel* AUX2Alias;
    QLabel* EXT1Alias;
    QLabel* EXT2Alias;
    QLabel* ConnectedLED;
    QLabel* MuteLEDImg;
    QLabel* DigOutSyncLEDOn;
    QLabel* DigOutSyncLEDOff;
    QLabel* LoadingPanel;
    QLabel* FirmwareCap;
    QLabel* SerialNumberCap;
    QTabWidget* PageControl;
    TK2PopupItem* MenuItem[k2::piCount];
    QWidget* HoverFrame;
    QAction* ButtonControl1;
    QAction* View1;
    QAction* Connection1;

    // ---- pages
    int ConfigChannelNumber = 0;
    bool SystemPageLoaded = false;
    // Unsaved marks.
    enum ChannelDirty { cdGTB, cdPFL, cdMonMute, cdLocks, cdAlias, cdRemote1, cdRemote2, cdFOL, cdCount };
    bool ChannelDirtyMark[cdCount] = {};
    enum SysDirty { sdAux, sdMeterIntensity, sdButtonIntensity, sdDigitalOutputs, sdTalkback, sdSaveSetup,
                    sdMeterMode, sdMonMute, sdMonPGM, sdMonAUX1, sdMonAUX2, sdMonEXT1, sdMonEXT2, sdLocks, sdCount };
    bool SysDirtyMark[sdCount] = {};
    QString MonitorAlias[4];
    // GPIO.
    int GpioPin = 0;
    bool GpioDirty = false;
    bool GpioLoadPending = false;
    k2::CGPIOString GpioRows[k2::kGpioRows];
    int CurrentGpioRow = 0;   // 1..10
    std::unique_ptr<k2::GpiData> GpiIni;
    QList<k2::GpioOption> GpioOptions;
    // Where the GPI data file is looked for: the per-user data folder, then
    // the installed "ini" folder beside the program.
    static QString GpiIniPath();
    // Configuration files.
    QString ConfigFileName;
    k2::K2ConfigData LoadData;
    QString LoadNotice;   // said when the load ends: the file lacked settings
    int LoadStep = 0;
    int LoadAcksPending = 0;
    // Firmware.
    int UploadState = 0;
    int UploadWaitCount = 0;
    bool UploadViaUsb = false;
    QStringList FirmwareLines;
    int UploadBoard() const { return UploadState >= 6 ? 2 : 1; }

    QLabel* FormTitle;
    QWidget* ChConfReturnBtn;
    // Channel page.
    QComboBox* ChannelConfCombo;
    QLabel* ChannelDescCap;
    QComboBox* RemoteInputCombo;
    QLabel* RemSetupInpName;
    TK2RadioGroup* RemModeRadio;
    TK2RadioGroup* StartFuncRadio;
    TK2RadioGroup* StopFuncRadio;
    TK2RadioGroup* RemOnBtnModeRadio;
    QCheckBox* TelcoTallyCheck;
    QCheckBox* AutoTallyCheck;
    QLabel* TelcoTallyActiveDisp;
    QLabel* AutoTallyActiveDisp;
    QCheckBox* Timer1Check;
    QCheckBox* Timer2Check;
    QGroupBox* ButtonLockGroup;
    QCheckBox* ChSelLockCheck;
    QCheckBox* PFLLockCheck;
    QCheckBox* OnLockCheck;
    TXiButton* ChSelLockSetupBtn;
    QGroupBox* ChannelSelectSetupGroup;
    TK2RadioGroup* ChannelSelectSetupGroupRadio;
    QCheckBox* MonMuteInp1Check;
    QCheckBox* MonMuteInp2Check;
    QCheckBox* PFLBtnCancelCheck;
    QCheckBox* PFLBtnTBCheck;
    QCheckBox* GTBInp1Check;
    QCheckBox* GTBInp2Check;
    QGroupBox* FOLGroupBox;
    QCheckBox* FaderOnLockInp1Check;
    QCheckBox* FaderOnLockInp2Check;
    QPlainTextEdit* AliasEdit;
    // System page.
    QCheckBox* AutoSaveDeskCheck;
    QCheckBox* SaveConfUpdatesCheck;
    QCheckBox* SysLockCheck[k2::slCount];
    TK2RadioGroup* SyncModeRadio;
    TK2RadioGroup* MasterSampleRadio;
    QCheckBox* Aux1LockPostFader;
    QCheckBox* Aux2LockPostFader;
    TK2RadioGroup* MonMuteRadio;
    TK2RadioGroup* MeterModeRadio;
    QComboBox* MonitorSelectCombo;
    TK2RadioGroup* MixModeRadio;
    QGroupBox* MonitorAliasGroup;
    QPlainTextEdit* MonAliasEdit;
    TXiTrackBar* MeterTrackBar;
    TXiTrackBar* ButtonTrackBar;
    TK2RadioGroup* TBSourceRadio;
    TK2RadioGroup* TBRouteRadio;
    TK2RadioGroup* TBGuestHPRadio;
    // GPIO page.
    QComboBox* GPIOPinCombo;
    TK2RadioGroup* GPIOSelectRadio;
    TK2RadioGroup* GPIOActiveRadio;
    TK2RadioGroup* GPIOModeRadio;
    TK2RadioGroup* GPIOFunctionRadio;
    QGroupBox* GPIOSelectGroup;
    QComboBox* GPIOComboBox[k2::kGpioRows];
    QComboBox* GPIOTableSelect[k2::kGpioRows];
    TXiButton* GPIOOptionsBtn[k2::kGpioRows];
    TXiButton* GPIOOptionDeleteBtn[k2::kGpioRows];
    QGroupBox* GPIOOptionGroup;
    QLabel* GPIOOptionsTitle;
    QLabel* GPIOOptionCap[8];
    TK2RadioGroup* GPIOOptionRadio[8];
    // Info page.
    QLabel* UIDCap;
    QLabel* BaseVersionCap;
    QLabel* GPI_IniVerCap;
    TXiButton* UpdateOutputFirmwareButton;
    TXiButton* UpdateStereoFirmwareButton;
    TXiButton* SaveConfigBtn;
    TXiButton* LoadConfigBtn;
    TXiButton* FactorySettingsButton;
    TXiButton* SetSerialNumberBtn;
    QGroupBox* SerialNumberGroupBox;
    QLineEdit* edtSerialNumberK2;
    TzGauge* pbFileProgress;
    QLabel* lblUploadFile;
    QLabel* UploadFileLabel;
    QLabel* lblUploadFileName;

    // Page switching and loads.
    void ShowPage(int page, int item);
    void ShowPagesLayout();
    void LayoutMainScreen();
    void QueryChannelSettings();
    void QuerySystemSettings();
    bool ConfirmUnsavedChanges();
    void FaderInterlockEnable();
    void LoadChannelPage();
    void FillChannelPage();
    void FillSystemPage();
    void RemoteInputComboChange();
    // The channel page's tally lamps from the last surface status.
    void ShowTallies();
    // Saves.
    void SaveChannelConfigParams();
    void SaveRemoteParams(int input);
    void SaveButtonLockParams();
    void SaveChannelAliasParams();
    void SaveSysSetupParams();
    void SaveSysLockState();
    void SaveMonitorSetupParams(int source);
    void FactorySettingsButtonClick();
    // GPIO.
    void OpenGpiIni();
    void QueryGpioSettings();
    Verdict ParseGPI(const QString& line);
    void GPIOLoadOptions();
    void ShowGpioOptions(int row);
    void SaveGPIOOptions();
    void SendGpioSelection();
    void DeleteGpioRows(const QList<int>& rows);
    // Configuration files.
    void SaveConfigBtnClick();
    void SaveConfiguration();
    void LoadConfigBtnClick();
    void LoadConfigStep();
    // Firmware and serial number.
    void UploadFirmware(int board);
    // After the file and the questions: asks the desk to erase the board and
    // streams the lines once it did.
    void BeginUpload(int board, const QStringList& lines, bool usb, const QString& fileName);
    Verdict ParseDWN(const QString& line);
    void SetSerialNumberBtnClick();

    // Stock pictures.
    static QImage FaderPicture(bool forced);
    static QPixmap LampPicture(int kind);   // 0 off, 1 connected, 2 on

    // Handlers.
    void ButtonControl1Click();
    void ConnectToggle();
    void HidePopup();
    void StripMouseDown(k2::TPopupKind kind, int strip, Qt::MouseButton button, QPoint pos);
    void GlobalMouseDown(k2::GlobalButton b, Qt::MouseButton button, QPoint pos);
    void FaderMouseDown(int strip, Qt::MouseButton button, QPoint pos);
    void FaderMouseMove(int strip, Qt::MouseButtons buttons, QPoint pos);
    void FaderMouseUp(int strip, Qt::MouseButton button, QPoint pos);
    void ChOnClick(int strip);
    void ChPFLClick(int strip);
    void ChSelClick(int strip);
    void GlobalButtonClick(k2::GlobalButton b);
    void MenuItemClick(k2::PopupItem item);
    // Applies Button Control to the faders (dragging only while it is on).
    void ApplyFaderDragMode() { m_faderDrag = ButtonControl; }
    bool FaderDragEnabled() const { return m_faderDrag; }
    int DraggedStrip() const { return m_dragStrip; }

    void LoadDeviceIni();
    QString ReadAlias(const QString& section, const QString& key, const QString& defaultValue) const;
    // The pages (configuration, GPIO, system, info) are not on screen.
    bool SurfaceShown() const;

    // Shows the surface mirror on the buttons, faders and lamps.
    void ShowSurface();
    // The form's lamp tick: the page loads' watchdog.
    void PageLoadTick();

public slots:
    // The panel keeps its own title: the device's name is only remembered.
    void SetDeviceName(const QString& name) override { Description = name; }
    void Properties1Click();
    void ResetDeviceInfo() override;
    void ShowView(int view) override;

protected:
    void PaintFormImage(QImage& picture) override;

private:
    void buildSurface();
    void buildPopup();
    void buildMenu();
    void wireLink();
    void setPair(TzcFancyButton* b, int pair);
    void showHover(QWidget* over);
    void hideHover(QWidget* over);
    void fillPopup(k2::TPopupKind kind, const QString& line);
    Verdict versionReply(const QString& line);
    bool serialReply(const QString& line);
    void showLinkLamp(int kind);
    void buildPages();
    void buildChannelPage(QWidget* page);
    void buildSystemPage(QWidget* page);
    void buildGpioPage(QWidget* page);
    void buildInfoPage(QWidget* page);
    Verdict configReply(k2::ConfWord word, const QString& line);
    void endLoad(const QString& failure);
    void saveTick();
    void fillGpioRows(const k2::GpioReply& reply);
    void gpioComboChange(int row, bool byUser);
    void gpioTableChange(int row, bool byUser);
    void setUploadButtons(bool on);
    void endUpload(const QString& label, bool buttons);
    void streamStep();
    bool uploadTimeout();
    bool aliasFits(const QString& text) const;
    void showButtonIntensity(int level);
    static void setCheckedQuietly(QCheckBox* box, bool on);
    bool interceptLine(const QString& line);
    void markChannel(ChannelDirty m) { ChannelDirtyMark[m] = true; }
    void markSys(SysDirty m) { SysDirtyMark[m] = true; }

    std::unique_ptr<EngineTimer> m_streamTimer;
    std::unique_ptr<EngineTimer> m_resetTimer;
    int m_streamIndex = 0;
    bool m_streamFailed = false;
    bool m_filling = false;   // values put into controls by the program

    bool m_faderDrag = true;
    int m_dragStrip = 0;         // strip being dragged, 0 none
    bool m_faderHoverShown = false;
    QWidget* m_hoverOver = nullptr;
};
