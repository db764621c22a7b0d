#pragma once
// The shell every serial panel derives from: a TDevice with the command
// engine, the serial link, the firmware line upload and the registry settings
// wired to the standard panel parts (link, port and device labels, the
// traffic lamps, the serial-number edit, the upload gauge and labels, the
// connection, view and upload menu items) and the standard handlers.
//
// A panel gives its EnginePolicy, UploadParams, registry model key and version
// text to the constructor, adds its dispatch rows (engine()->setPanelRows),
// places the standard parts in its own layout, builds its menu from the
// standard actions plus its own, and overrides ShowView and FrontPanelReply.
//
// The panel wears the suite's skin: FormImage holds the window picture (the
// body with its caption band and the recessed pods behind the title buttons
// and the traffic lamps), the window is cut from it on every show and dragged
// by its surface. A panel draws its own group holders on the picture in
// PaintFormImage; the picture is built when the panel is first shown (its
// size and the parts' places are final by then) and again when it is resized.
#include "framework/tdevice/tdevice.h"
#include "panels/serial1/engine/deviceengine.h"
#include "panels/serial1/engine/lineupload.h"
#include "panels/serial1/engine/panelsettings.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class SerialTransport;
class SkinnedWindow;
class TCommPortDriver;
class TCommSettingsDlg;
class TzGauge;
class TzcFancyButton;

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
    };

    TSerialPanel(QWidget* owner, bool factory, const Setup& setup);
    ~TSerialPanel() override;

    DeviceEngine* engine() const { return m_engine; }
    FirmwareLineUpload* upload() const { return m_upload; }
    const PanelSettings& settings() const { return m_settings; }
    TCommPortDriver* CommPortDrv() const;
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
    QLabel* RxIndicator;
    QLabel* TxIndicator;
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

    friend class PanelSkinHook;

    bool m_factory;
    Setup m_setup;
    SerialTransport* m_transport;
    DeviceEngine* m_engine;
    FirmwareLineUpload* m_upload;
    PanelSettings m_settings;
    TCommSettingsDlg* m_commDlg;
    bool m_uploadChosen = false;
    bool m_closing = false;
    QSize m_pictureSize;   // the size the window picture was built for
};
