#pragma once
// The TESSEL-VQ reference meter panel: one panel for the PV-VQ, PV-340,
// PV-350, PV-360, PV-370 and PV-380. The Status page shows the meter's status
// reply (gain, meter type, AES lock and the alarms of one or two inputs; on
// the PV-340 also its input select and front-panel lock, which the user can
// change there); the Options page reads and writes the alarm options record;
// the Misc page holds the device information, the link, the hex firmware
// upload and, in factory mode, the serial number, the calibration offsets and
// a mimic of the meter's settings switches. All on the shared serial command
// engine: the unit is identified with "UID:", "VER:", "SER:" and polled with
// "SRQ:" every 500 ms.
#include "panels/serial2/tesselvq/tesselvqfields.h"
#include "panels/shell/serialpanel.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TdxfCheckBox;
class TzLed;

class TTESSELVQFrm : public TSerialPanel {
    Q_OBJECT
public:
    TTESSELVQFrm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TTESSELVQFrm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();
    // The unit's baud words, by the rate they ask for.
    static SerialRules Serial();

    // "V" and the version the unit reported ("V:..." from its boot loader).
    const QString& firmwareVersion() const { return m_firmwareVersion; }
    // The last status reply's fields, as far as they were read.
    const TesselVq::Status& status() const { return m_status; }
    bool reconnectPending() const { return m_reconnectPending; }
    // The glyph colour a select or lock button shows ("white", "green", "red").
    static QString GlyphOf(const TzcFancyButton* button);

    // Pages.
    QTabWidget* PageControl1;
    QWidget* StatusTab;
    QWidget* OptionsTab;
    QWidget* MiscTab;
    QWidget* StatusPanel;
    QWidget* OptionsPanel;

    // Status page.
    QLabel* Label69;
    QLabel* InputGain1;
    QLabel* MeterType1;
    TzLed* AESLock1;
    TzLed* LowLevelAlarm1;
    TzLed* HighLevelAlarm1;
    TzLed* PhaseAlarm1;
    TzcFancyButton* Clear1Button;
    QLabel* Clear1Label;
    QLabel* Ip2StatusLabel;
    QLabel* InputGain2Label;
    QLabel* InputGain2;
    QLabel* MeterType2Label;
    QLabel* MeterType2;
    QLabel* AESLock2Label;
    QLabel* LowLevelAlarm2Label;
    QLabel* HighLevelAlarm2Label;
    QLabel* PhaseAlarm2Label;
    TzLed* AESLock2;
    TzLed* LowLevelAlarm2;
    TzLed* HighLevelAlarm2;
    TzLed* PhaseAlarm2;
    TzcFancyButton* Clear2Button;
    QLabel* Clear2Label;
    QFrame* CtrlBevel;
    TzcFancyButton* IpSelButton;
    QLabel* IpSelLabel;
    QWidget* SelPanel;
    QFrame* Sel1White;
    QLabel* Sel1Label;
    QFrame* SelMixGreen;
    QLabel* SelMixLabel;
    QFrame* Sel2Red;
    QLabel* Sel2Label;
    TzcFancyButton* FPLockButton;
    QLabel* FPLockLabel;

    // Options page (suffix 0 input 1, 1 input 2).
    QSpinBox* LoAlmThrA[2];
    QSpinBox* LoAlmThrD[2];
    QSpinBox* HiAlmThrA[2];
    QSpinBox* HiAlmThrD[2];
    QSpinBox* LoAlmTout[2];
    QSpinBox* HiAlmTout[2];
    QSpinBox* PhTout[2];
    QRadioButton* Mono[2];
    QRadioButton* Stereo[2];
    TdxfCheckBox* AutoClear[2];
    QComboBox* FPInd[2];
    TdxfCheckBox* LinkChan;
    QLabel* Ip2OptionsLabel;
    QList<QLabel*> Input2FieldLabels;   // LoAlmThrA1Label ... PhTout1Label
    TzcFancyButton* SaveOptButton;
    TzcFancyButton* CancelOptButton;
    TzcFancyButton* DefOptButton;

    // Misc page.
    QLabel* CurrentStateLabel;
    TzcFancyButton* C_DButton;
    TzcFancyButton* UpdateFileButton;
    QLabel* lblUploadFile;
    QLabel* UpdateFileLabel;
    QLabel* lblUpdateFileName;
    TzGauge* pbFileProgress;
    TzcFancyButton* SetSNumButton;
    QLabel* SerialNumberLabel;
    TzcFancyButton* SetCalOffsetButton;
    QLabel* CalLabel0;
    QSpinBox* CalOffset0;
    QLabel* CalLabel1;
    QSpinBox* CalOffset1;
    TzcFancyButton* SaveCalOffsetButton;
    // The settings-switch mimic: bank 1 switches 1-8, bank 2 switches 9-16.
    QLabel* S1Label;
    QLabel* S2Label;
    QFrame* Settings1;
    QFrame* Settings2;
    QFrame* DIPon[16];
    QFrame* DIPoff[16];
    // Whether a mimic switch shows on (its "on" shape white).
    bool SwitchShownOn(int index) const;

public slots:
    // The launcher's description is kept, not shown: the caption stays the suite's.
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& portText) override;
    void ResetDeviceInfo() override;
    void ShowView(int view) override;
    void ShowCommState(int state);
    void Connect1Click();
    void Properties1Click();
    void PageControl1Change();

    // Status page.
    void DecodeStatus(const QString& line);
    void Clear1ButtonClick();
    void Clear2ButtonClick();
    void IpSelButtonClick();
    void FPLockButtonClick();

    // Options page.
    void ReadOptions(const QString& line);
    void SaveOptButtonClick();
    void CancelOptButtonClick();
    void DefOptButtonClick();
    void LinkChanClick();

    // Misc page.
    void UploadFirmware1Click();
    void SetSNumButtonClick();
    void edtSerialNumberKeyPress();
    void SetCalOffsetButtonClick();
    void SaveCalOffsetButtonClick();

private:
    void buildForm();
    void buildStatusPage();
    void buildOptionsPage();
    void buildMiscPage();
    void buildMenu();
    void installRows();
    void onTick(bool open);
    void onChainReply(const QString& query, const QString& line);
    void showIdentifiedTabs(bool on);
    void applyStatus(const TesselVq::Status& s);
    void applyInput2Rule();
    void enableThresholds(int input);
    void showInput(int input, const TesselVq::InputOptions& in);
    TesselVq::InputOptions inputShown(int input) const;
    void copyInput1ToInput2();
    void closeSerialEntry();
    void closeCalibrationEntry();
    void restoreAfterUploadStopped();
    QString chooseFirmwareFile();

    QString m_firmwareVersion;
    TesselVq::Status m_status;
    bool m_reconnectPending = false;
    bool m_uploadAsked = false;   // "DWN:" queued, the unit has not let the lines go
};
