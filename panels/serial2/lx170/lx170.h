#pragma once
// The LX-170 digital silence detector panel: the unit's lamps and input
// numbers on the Indication page, its settings on the Unit Setup page (set
// from the PC while the unit is in serial mode, shown only otherwise), and
// the link, firmware upload, factory serial number and the four special
// modes on the Misc page, on the shared serial command engine.
//
// The settings reply is mirrored change by change: a reported setting
// reaches its control only when it differs from the one applied last, and in
// serial mode several settings wait for a forced refresh (serial mode or
// detection-disabled mode changing, a new panel) so that a poll never
// overwrites what the user is choosing. Controls set from the unit's replies
// send nothing.
#include "panels/serial2/lx170/lx170status.h"
#include "panels/serial2/common/lxfamilypanel.h"

class QComboBox;
class QLineEdit;
class TdxfCheckBox;
class TzLed;
class TzSegment;
class TzcFancyButton;

class TLX170Frm : public TLxFamilyFrm {
    Q_OBJECT
public:
    TLX170Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX170Frm() override;

    static EnginePolicy Policy();
    static UploadParams Upload();

    const Lx170::SettingsStore& settingsStore() const { return m_store; }
    quint16 rememberedModeFlags() const { return m_modeFlags; }
    bool switchMode() const { return m_switchMode; }
    bool sourcesLocked() const { return m_sourcesLocked; }
    bool forceRefresh() const { return m_forceRefresh; }

    // Misc page: the special modes.
    QLabel* lblSpecialModes;
    QLabel* lblSDM;
    QLabel* lblFMM;
    QLabel* lblEPO;
    QLabel* lblDDM;
    TdxfCheckBox* SDMCheckBox;
    TdxfCheckBox* FMMCheckBox;
    TdxfCheckBox* EPOCheckBox;
    TdxfCheckBox* DDMCheckBox;

    // Indication page.
    TzLed* stledProgram1L;
    TzLed* stledProgram1R;
    TzLed* stledProgram2L;
    TzLed* stledProgram2R;
    TzLed* stledAlarm1L;
    TzLed* stledAlarm1R;
    TzLed* stledAlarm2L;
    TzLed* stledAlarm2R;
    TzLed* stLedMainLocked;
    TzLed* stLedAuxLocked;
    TzLed* stLedMainOutput;
    TzLed* stLedAuxOutput;
    TzLed* stLedMainAlarm;
    TzLed* stLedAuxAlarm;
    TzLed* stLedRemoteStart;
    TzLed* stLedRemoteStop;
    TzLed* stLedSyncSource;
    TzLed* stledSerialMode;
    TzLed* stledRestore;
    TzSegment* MainSegment;
    TzSegment* AuxSegment;
    TzcFancyButton* RestoreBtn;

    // Unit Setup page.
    QLabel* Label52;
    QLabel* Label53;
    QLineEdit* SilenceEdit;
    QLineEdit* DelayEdit;
    QLineEdit* RecoveryMainEdit;
    QLineEdit* RecoveryAuxEdit;
    QLabel* Label26;
    TdxfCheckBox* SwitchCheck;
    TdxfCheckBox* FailImmedCheck;
    QLabel* lblMainIs;
    QComboBox* MainIsCombo;
    QComboBox* ManualCombo;
    TdxfCheckBox* StereoCheck;
    QLabel* Label22;
    TdxfCheckBox* DualMonoCheck;
    TdxfCheckBox* RemoteStartCheck;
    QLabel* Label25;
    TdxfCheckBox* RemoteStopCheck;

    static bool LampLit(const TzLed* lamp);

public slots:
    // Replies.
    void DecodeStatus(const QString& line);
    // False (nothing applied) when a field of the reply is no number.
    bool DecodeSettings(const QString& line);
    void ShowSettings();
    void EnableSetupControls();
    void DisableSetupControls();
    void ShowModeTexts(TdxfCheckBox* box, bool checked);

    // The user's changes.
    void MainIsComboChange();
    void ManualComboChange();
    void StereoCheckClick(TdxfCheckBox* box);
    void RestoreBtnClick();
    void SilenceEditExit(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The special-mode rows show in normal communication only.
    void showMiscRows(MiscRows when) override;
    bool miscRowsShown() const override;

private:
    void buildForm();
    void buildIndicationPage();
    void buildSetupPage();
    void buildSpecialModeRows();
    void buildMenu();
    void installRows();
    void setSpecialRowsVisible(bool on);
    void setMainIsTexts(const char* caption, int left, const char* item0, const char* item1);
    void showInputNumbers(bool mainIsInput2);
    void applyModeFlag(int bit, bool set);
    void enableInSerialMode(QWidget* control, bool on);
    QList<TdxfCheckBox*> specialModeBoxes() const;

    Lx170::SettingsStore m_store;
    quint16 m_modeFlags = 0;
    bool m_forceRefresh = true;
    // The detection-disabled box as the last settings refresh saw it; unset
    // before the first.
    int m_ddmMemory = -1;
    bool m_switchMode = false;
    bool m_sourcesLocked = false;
};
