#pragma once
// The LX-180 eight-channel silence detector panel, over RS-232 or TCP: the
// four channel pairs, the unit's state and its setup on the Status page, the
// channel-status words on the Channel Status page, and the device
// information, general options, network settings, firmware upload and
// factory serial number on the Misc page.
//
// Status replies reach a setup control only when they bring a value other
// than the one it last showed, and not at all while one of the user's
// writes is unsettled, so a poll never undoes what the user just chose.
// Setup writes and firmware uploads go only to a unit that names itself an
// LX-180 (another unit that answers is shown, and takes firmware after a
// question naming it).
#include "panels/serial2/lxq180/lxq180status.h"
#include "panels/serial2/lxq180/lxq180writes.h"
#include "panels/shell/serialpanel.h"

#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLineEdit;
class QTabWidget;
class TdxfCheckBox;
class TzLed;

class TLXQ180Frm : public TSerialPanel {
    Q_OBJECT
public:
    TLXQ180Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLXQ180Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();
    // The state line's sentences 0 to 5; empty for any other.
    static QString CommStateText(int state);

    // Panel state the tests look at.
    bool tcpMode() const { return m_tcpMode; }
    bool portChanged() const { return m_portChanged; }
    int pendingWrites() const { return m_pendingWrites; }
    int ackedWrites() const { return m_ackedWrites; }
    int networkMode() const { return m_networkMode; }
    int networkFlags() const { return m_networkFlags; }
    const Lxq180::Firmware& firmware() const { return m_firmware; }
    // The unit answered "UID:" with this panel's model.
    bool ownModel() const { return m_ownModel; }

    // Pages.
    QTabWidget* PageControl;
    QWidget* tsStatus;
    QWidget* tsChanSt;
    QWidget* tsMisc;

    // Misc page.
    QLabel* CommsLabel;
    QLabel* MACLabel;
    QLabel* CurrentStateLabel;
    TzcFancyButton* C_DButton;
    TzcFancyButton* UpdateFileButton;
    TzcFancyButton* SetSNumButton;
    QLabel* SerialNumberLabel;
    QWidget* Panel9;    // General
    QWidget* Panel10;   // Network
    TdxfCheckBox* STCheckBox;
    TdxfCheckBox* RSCheckBox;
    TdxfCheckBox* LLCheckBox;

    // Network panel.
    QLabel* lbl_EDHCP;
    QLabel* lbl_ai;
    TdxfCheckBox* DHCPCheck;
    TdxfCheckBox* AutoipCheck;
    QFrame* IPAddressPanel;
    QFrame* SubnetPanel;
    QFrame* GatewayPanel;
    std::array<QLineEdit*, 4> IPAddressEdit{};   // IPAddress1Edit .. IPAddress4Edit
    std::array<QLineEdit*, 4> SubnetEdit{};
    std::array<QLineEdit*, 4> GatewayEdit{};
    TzcFancyButton* ChangeStaticBtn;
    TzcFancyButton* StaticApplyBtn;
    TzcFancyButton* StaticCancelBtn;
    QLabel* lblApply;
    QLabel* lblCancel;

    // Status page: the four channel-pair panels and what they hold.
    std::array<QFrame*, 4> ChannelPanel{};
    std::array<TzLed*, 8> led_pres_main{};
    std::array<TzLed*, 8> led_pres_back{};
    std::array<TzLed*, 4> led_aes_main{};
    std::array<TzLed*, 4> led_aes_back{};
    std::array<TzLed*, 4> led_sel_main{};
    std::array<TzLed*, 4> led_sel_back{};
    std::array<TzLed*, 4> led_mode{};
    std::array<TdxfCheckBox*, 8> DECheck{};
    std::array<QComboBox*, 4> OFComboBox{};
    std::array<TzLed*, 3> led_link{};
    // The unit panel.
    QComboBox* SRComboBox;
    QComboBox* SyMComboBox;
    QComboBox* SyFComboBox;
    QComboBox* FSComboBox;
    TzLed* EXSLed;
    TzLed* RELed;
    TzLed* POWLed1;
    TzLed* POWLed2;
    // The setup row.
    QComboBox* SMComboBox;
    QComboBox* ISComboBox;
    QComboBox* LComboBox;
    QLineEdit* DTEdit;
    QLineEdit* DLEdit;
    QComboBox* RsComboBox;
    QLineEdit* DEFEdit;
    QLineEdit* OREdit;
    QLineEdit* RETEdit;
    QLabel* RETLabel;
    // Channel Status page.
    std::array<QComboBox*, 4> CS_CM_CBox{};
    std::array<QComboBox*, 4> CS_BD_CBox{};

public slots:
    void SetAddressAndConnect(const QString& portText) override;
    void SetDeviceName(const QString& name) override;
    void ResetDeviceInfo() override;
    void ShowView(int view) override;
    void ShowCommState(int state);
    void Connect1Click();
    void Properties1Click();
    void UpdateFileButtonClick();
    void SetSNumButtonClick();
    void LoadCommSettings();
    void SaveCommSettings();

    // Status display.
    void ShowChannelLeds(int pair);
    void ShowLinkedPanels(int panel, int mask);
    void EnableSetupControls(bool on);
    void EnableSwitchModeControls(bool on);

    // Setup writes.
    void DECheckClick();
    void OFComboBoxChange();
    void SMComboBoxChange(QComboBox* box);
    void FSComboBoxChange();
    void OptionCheckClick(TdxfCheckBox* box);
    void DLEditEnter();
    void TimeEditEnter(QLineEdit* edit);
    void LComboBoxChange();
    void ChannelPanelClick(int panel);
    void ChannelStatusChange(Lxq180::ChannelStatus kind);
    void clearcontrolTimer();

    // Network page.
    void ShowNetworkState(int mode);
    void ClearAddressEdits();
    void DHCPCheckClick();
    void AutoipCheckClick();
    void ChangeStaticBtnClick();
    void StaticApplyBtnClick();
    void StaticCancelBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PaintFormImage(QImage& picture) override;

private:
    void buildForm();
    void buildMiscPage();
    void buildStatusPage();
    void buildChannelStatusPage();
    void buildNetworkPanel(QWidget* parent);
    void buildMenu();
    void installRows();
    void wireEngine();
    void onTick(bool open);
    void onLinkClosed();
    void showVersion(const QString& line);
    void applyVersionRules();
    void showMiscOnly();
    void restoreAfterUploadStopped();

    // Replies.
    Verdict ParseSRQ(const QString& line);
    Verdict ParseCHS(const QString& line);
    Verdict ParseSettingAck(const QString& line, const QString& head);
    Verdict ParseMAC(const QString& line);
    Verdict ParseNOP(const QString& line);
    Verdict ParseNET(const QString& line);
    void applySetup(const Lxq180::Status& s);
    void applyLinkByte(int linkByte);
    void showNetworkOptions();
    bool firmware2() const { return m_firmware.major == 2; }
    bool acquiring() const { return m_networkMode == 3 || (firmware2() && m_networkMode == 6); }
    bool confirmNetworkChange(const QString& category);
    void applyAddressReply(const QString& line);

    // A setup write from the user: queued and counted until it settles;
    // false (nothing queued) when no LX-180 takes settings now.
    bool queueWrite(const QString& command);
    // A write's head left the queue (answered, refused, echoed, timed out).
    void writeSettled(const QString& head);
    bool setupAllowed() const;

    bool m_tcpMode = false;
    bool m_portChanged = false;
    bool m_ownModel = false;
    bool m_uploadAsked = false;
    Lxq180::Firmware m_firmware;
    bool m_firmwareKnown = false;

    // Setting writes not yet settled, and those settled since the clear
    // timer last ran; the writes themselves, to tell them from lines typed
    // in the debug window.
    int m_pendingWrites = 0;
    int m_ackedWrites = 0;
    QStringList m_ownWrites;
    std::unique_ptr<EngineTimer> m_clearControl;

    // What the setup controls last showed from the unit (none: -1 or a null text).
    struct Shown {
        int switchMode = -1, inputSelector = -1, linkByte = -1, remoteStartPair = -1;
        int sampleRate = -1, syncMode = -1, syncFrom = -1, fullScale = -1;
        int multichannel = -1, latched = -1, lossOfLock = -1;
        int bitDepths = -1, channelModes = -1;
        QString detectionTime, detectionLevel, defaultTime, overrideTime, returnTime;
        int remote = -1;
        std::array<int, 4> outputFormat{-1, -1, -1, -1};
    } m_shown;
    // The last "CHS:" group of each pair.
    std::array<Lxq180::ChannelGroup, 4> m_pairs{};

    int m_networkMode = 0;
    int m_savedNetworkMode = 0;
    int m_networkFlags = 0;
    int m_reportedNetworkFlags = 0;
};
