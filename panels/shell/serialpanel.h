#pragma once
// The shell every serial panel derives from: a TDevice with the command
// engine, the serial link, the firmware line upload and the registry settings
// wired to the standard panel parts (link, port and device labels, the
// traffic lamps, the serial-number edit, the upload gauge and labels, the
// connection, view and upload menu items) and the standard handlers.
//
// A panel gives its EnginePolicy (StandardPolicy with what its unit does
// differently), UploadParams, registry model key and version text to the
// constructor, adds its dispatch rows (engine()->setPanelRows), places the
// standard parts in its own layout (the title parts and device information
// rows have helpers), builds its menu from the standard actions plus its own,
// and overrides ShowView and FrontPanelReply. What several panels' units
// share (status fields, the output gain fader, the serial-number write, the
// factory reset question) is here once.
//
// The panel wears the suite's skin: FormImage holds the window picture (the
// body with its caption band and the recessed pods behind the title buttons
// and the traffic lamps), the window is cut from it on every show and dragged
// by its surface. A panel draws its own group holders on the picture in
// PaintFormImage; the picture is built when the panel is first shown (its
// size and the parts' places are final by then) and again when it is resized.
#include "framework/tdevice/tdevice.h"
#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/linkcontrol.h"
#include "link/panelsettings.h"

#include <QLabel>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class SkinnedWindow;
class TCommSettingsDlg;
class TzGauge;
class TzSlideBar;
class TzcFancyButton;

// A traffic lamp ("RxIndicator", "TxIndicator"): a small shape showing one
// of its looks, pictures of its size (the lamp at its left, vertically
// centred). SetLook leaves the repaint to its caller: later (update) or at
// once (repaint).
class TTrafficLamp : public QWidget {
    Q_OBJECT
public:
    TTrafficLamp(const char* name, const QString& hint, QWidget* parent);
    const QPixmap& Look() const { return m_look; }
    void SetLook(const QPixmap& look) { m_look = look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_look;
};

// A label that acts on a left click (quick-set marks, check-box captions).
class TPanelClickLabel : public QLabel {
    Q_OBJECT
public:
    TPanelClickLabel(const QString& text, const char* name, QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TSerialPanel : public TDevice {
    Q_OBJECT
public:
    struct Setup {
        EnginePolicy policy;
        UploadParams upload;
        QString modelKey;          // registry key, e.g. "LX190"
        QString version;           // the panel's version text
        int menuOffset = 0;        // pixels right of the panel's left edge for the menu
        EngineClock* clock = nullptr;  // null: Qt timers
        int identifiedView = 1;    // the view shown once the unit is identified
        // Upload Firmware from the menu shows the device information first,
        // where the upload's progress shows.
        bool uploadFromDeviceInfo = false;
        // What the unit needs of its serial line (flow control, baud words).
        SerialRules serial = {};
        // The unit may also be reached over TCP ("LAN" port texts).
        bool network = false;
        // The serial settings dialog lists the five rates 9600 to 115200 only.
        bool fiveRateDialog = false;
    };

    // What every serial panel's engine starts from: the unit ID, the
    // "VER:" / "SER:" / "BSV:" chain, the "SRQ:" poll (its misses close the
    // port after two), "STA:" / "SRQ:" status lines, the "INIT" reboot notice
    // and CR LF lines. A panel changes what its unit does differently.
    // Timings in ms: status tick, reply time-out, traffic-lamp tick.
    static EnginePolicy StandardPolicy(const QString& modelId, int statusTick = 250, int replyTimeout = 4000,
                                       int indicatorTick = 100);
    // The identification chain's other answers for units whose basecode
    // query is answered "BOOT:" only (an "ERR:" to it is no answer).
    static QList<IdentAlternate> BootOnlyBasecodeAlternates();

    // The suite's Tahoma at a pixel size.
    static QFont SkinFont(int pixelSize, bool bold = false);
    // A skinned push button with a bold caption (its tool tip too, unless a
    // hint is given), dressed for its place.
    static TzcFancyButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& place,
                                      const QString& hint = QString());
    // The n-th ("_"-separated) field of a status text, from 1; empty beyond the last.
    static QString ReplyField(const QString& text, int n);
    // A status field as a decimal number (blanks around it and a sign allowed);
    // false (value untouched) when it is none.
    static bool DecimalField(const QString& field, int& value);
    // Sets a list's index from a status field, unless the user has it open or
    // the field is no index of it.
    static void SetListFromField(QComboBox* combo, const QString& field);
    // Colours a view or page as the skin's body with its label ink.
    static void PaintAsBody(QWidget* view);
    // The output gain fader of the units with an "SOG:" command: 0 to 30 in
    // steps of 3, shown as -6dB to +24dB, starting at 0dB (6).
    static TzSlideBar* MakeOutputGainFader(QWidget* parent, const QRect& place);
    static QString OutputGainText(int faderValue);
    // The gain readout under the fader ("lblVolume"), at 0dB.
    static QLabel* MakeGainReadout(QWidget* parent, const QRect& place);
    // Quick-set marks beside a fader: a click on one moves the fader to its value.
    void ConnectQuickSet(TzSlideBar* fader, const QList<std::pair<TPanelClickLabel*, int>>& marks);

    TSerialPanel(QWidget* owner, bool factory, const Setup& setup);
    ~TSerialPanel() override;

    DeviceEngine* engine() const { return m_engine; }
    FirmwareLineUpload* upload() const { return m_upload; }
    const PanelSettings& settings() const { return m_settings; }
    // The serial link's settings, flow control and baud words; the network
    // link's address (null until a "LAN" port text came, or for serial-only
    // units).
    SerialLinkControl* serialLink() const { return m_serial; }
    NetworkLinkControl* networkLink() const { return m_network; }
    // The controller of the link the engine runs on now.
    LinkControl* link() const;
    bool factoryMode() const { return m_factory; }
    bool uploadChosen() const { return m_uploadChosen; }

    void LogDebug(const QString& text, int category);

    // Standard parts, named as their objectNames.
    QLabel* CaptionLabel;
    QLabel* lblStatusDesc;
    QLabel* lblCom;
    QLabel* lblProduct;
    QLabel* lblFirmware;
    QLabel* lblBasecode;
    QLabel* lblSerial;
    QLabel* lblStatus;
    QLabel* lblUpload;
    QLabel* lblUploadRate;
    QLabel* FileLabel;
    QLabel* lblFile;
    QLineEdit* edtSerialNumber;
    TzGauge* pbProgress;
    TTrafficLamp* RxIndicator;
    TTrafficLamp* TxIndicator;
    // Skinned buttons: connect to TzcFancyButton::clicked; a panel only places
    // them (setGeometry), they dress themselves for their size when shown.
    TzcFancyButton* MenuBtn;
    TzcFancyButton* MinimiseBtn;
    TzcFancyButton* CloseBtn;
    QMenu* PopupMenu1;
    QAction* Connect1;
    QAction* Disconnect1;
    QAction* Properties1;
    QAction* UploadFirmware1;
    QAction* SetSerialNumber1;
    QAction* LockFrontPanel1;
    QAction* UnlockFrontPanel1;
    QAction* DeviceInformation1;
    QAction* Debug1;
    QAction* Launcher1;
    QAction* UploadChanges1;
    // The window picture (below every other part) and the skin that cuts,
    // drags and colours the window.
    QLabel* FormImage;
    SkinnedWindow* Skin;

    // Builds the window picture again at the panel's size (base, title pods,
    // then PaintFormImage) and, while shown, cuts the window from it. Runs by
    // itself on the first show and on every resize; a panel calls it when
    // what it draws on the picture changed.
    void UpdateFormImage();

    // Deletes the queued commands that equal command, the head included
    // (a refused command and every copy of it).
    void DropQueuedCommands(const QString& command);
    // Deletes the queued commands that begin with word, except one already on
    // the wire: its answer is still to come.
    void DropWaitingCommands(const QString& word);
    // Queues word + value as the only waiting command of its word: dragging
    // a control leaves one command waiting, the newest. One already on the
    // wire stays, so its answer does not settle the newer one.
    void QueueNewest(const QString& word, const QString& value);
    // A refused head leaves the queue with its exact copies (a different
    // value that merely starts with the same digits stays); the row keeps
    // the verdict, so nothing else settles.
    Verdict DropRefused(const QString& head);

public slots:
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& portText) override;
    void QueueCommand(const QString& command) override;

    void Connect1Click();
    void Disconnect1Click();
    void Properties1Click();
    void Debug1Click();
    void Launcher1Click();
    void MinimiseBtnClick();
    void CloseBtnClick();
    void MenuBtnClick();
    void LockFrontPanel1Click();
    void UnlockFrontPanel1Click();
    void SetSerialNumber1Click();
    void UploadFirmware1Click();
    virtual void UploadChanges1Click() {}
    // Labels to "N/A", serial edit hidden, "DISCONNECTED", view 0, queue and
    // receive buffer emptied.
    virtual void ResetDeviceInfo();
    // 0: device information; 1: the panel's controls.
    virtual void ShowView(int view);

protected:
    // The "FPL:" reply: lock state from character 5; panels read their digits.
    virtual void FrontPanelReply(const QString& line);
    // The lock check marks as the unit reports them.
    void ShowFrontPanelLock(bool locked);
    // A menu item owned by the panel, named as its objectName.
    QAction* MakeAction(const char* name, const QString& text);
    // The menu's Connection submenu: Connect, Disconnect, Properties.
    QMenu* AddConnectionMenu();
    // The menu's View submenu (the panel's views, then Debug and Launcher)
    // and Upload Changes below it.
    QMenu* AddViewMenu(const QList<QAction*>& views);
    // The link label when the unit runs its boot code and waits for firmware.
    void ShowBootstrapMode();
    // Places the caption, the Menu button, the traffic lamps and the Minimise
    // and Close buttons along the title band. The shell places them for a
    // 600-pixel-wide panel; a panel of another width places them again.
    void PlaceTitleParts(int captionWidth, int menuX, int lampsX, int minimiseX);
    // Puts the upload display on a Misc page under the names it has there
    // ("UpdateFileLabel", "lblUpdateFileName", "pbFileProgress",
    // "lblUploadFile"), hidden until an upload shows it: the file row at
    // fileTop, the gauge at gaugeTop and the result at resultTop, from left
    // and width wide.
    void PlaceUploadDisplay(QWidget* page, int left, int width, int fileTop, int gaugeTop, int resultTop);
    // Lays the device information out: the Product, Basecode, Firmware,
    // Serial No., Status and RS-232 rows, each a caption at captionX and its
    // value at valueX, pitch apart from the top, then the upload file row.
    // Bright: the values (and the file name) in white.
    void PlaceDeviceInfoRows(int top, int pitch, int captionX, int captionWidth, int valueX, int valueWidth,
                             bool bright = false);
    // Queues "WSN:" with the number typed in the serial-number edit, when one
    // was typed and it differs from the unit's: an empty edit (no number
    // read, or a reset panel) must not send a bare "WSN:".
    void QueueSerialNumberChange();
    // The reply row for "WSN:" of units that answer "ACK:" or "NAK:": a
    // refusal means the number was set already, and the user is told so.
    DispatchRow::Parser SerialNumberRow();
    // Asks whether to reset the unit to its factory settings and sends "RES:" on Yes.
    void AskResetToDefaults(const QString& title);
    // The firmware file dialog and the questions about a name or type that do
    // not fit this unit; the chosen path, or empty when the user stopped.
    QString ChooseFirmwareFile(const QString& filter, const QString& defaultExt);
    // The serial settings dialog, filled from the port; true when confirmed.
    bool ExecCommSettings();
    // What the confirmed dialog says (the COM number kept when it names none).
    SerialSettings ChosenCommSettings() const;
    TCommSettingsDlg* commSettingsDialog() const { return m_commDlg; }
    // Whether View > Device Information may be chosen while the port is open.
    virtual bool deviceInformationAllowed() const { return true; }
    // Draws on the window picture before the window is cut from it. The
    // picture arrives as the skin's body of the panel's size; this base
    // version draws the recessed pods behind the title buttons and the
    // traffic lamps. A panel that overrides it calls it first, then draws its
    // own insets (SkinArt::DrawInset, DrawPod, DrawGroove) where its groups
    // sit; pixels left in the key colour (fuchsia) are cut out of the window.
    virtual void PaintFormImage(QImage& picture);
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void wireEngine();
    void showLinkLabel(DeviceEngine::LinkLabel label);
    void onChainReply(const QString& query, const QString& line);
    void onTick(bool open);
    // The traffic lamps: their looks drawn again (for their places and the
    // window picture), and the looks for a lamp tick.
    void dressLamps();
    void showLamps(bool rxLit, bool txLit);
    // Gives the heap's free pages back to the system once the window picture
    // is drawn.
    static void releaseScratchMemory();

    friend class PanelSkinHook;

    bool m_factory;
    Setup m_setup;
    SerialLinkControl* m_serial;
    NetworkLinkControl* m_network = nullptr;
    DeviceEngine* m_engine;
    FirmwareLineUpload* m_upload;
    PanelSettings m_settings;
    TCommSettingsDlg* m_commDlg;
    bool m_uploadChosen = false;
    bool m_closing = false;
    QSize m_pictureSize;   // the size the window picture was built for
    // Each traffic lamp's looks, dark and lit, and the place they were drawn for.
    struct LampLooks {
        QRect place;
        QPixmap dark, lit;
    };
    LampLooks m_lampLooks[2];
};
