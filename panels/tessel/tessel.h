#pragma once
// The TESSEL panel: the PV-310, PV-3210 and PV-430 reference monitors and
// their boot loaders over RS-232. The unit is identified through a chain of
// queries that each reply gates (model, firmware number, expansion card),
// polled for its status and input lock once the chain is through, and
// driven from the Main page: banks and sources with the names kept per unit,
// the monitor modifiers and the front-panel lock.
#include "panels/shell/serialpanel.h"
#include "panels/tessel/tesseldecode.h"
#include "panels/tessel/tesselpages.h"

#include <array>

class QAction;
class QFrame;
class QLineEdit;
class QTabWidget;
class TPanelClickLabel;
class TesselMetaPages;
class TesselUploads;

class TTesselFrm : public TSerialPanel {
    Q_OBJECT
public:
    TTesselFrm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TTesselFrm() override;

    // The state line's text of a state number (empty for an unknown one).
    static QString CommStateText(int state);
    void ShowCommState(int state);
    int commState() const { return m_commState; }

    // What the identification found and the status showed.
    bool normalCommunication() const { return NormalCommunication; }
    bool bootstrapMode() const { return BootstrapMode; }
    bool model430() const { return Model430; }
    bool model310() const { return Model310; }
    bool model3210() const { return Model3210; }
    int expansionCardType() const { return ExpansionCardType; }
    int expansionCardVersion() const { return ExpansionCardVersion; }
    int firmwareNumber() const;
    const std::array<int, 6>& bankSourceCounts() const { return BankSourceCounts; }
    const tessel::DolbyProgramInfo& dolbyPrograms() const { return DolbyPrograms; }
    const tessel::BankRecords& bankRecords() const { return Banks; }
    bool dolbyInput() const { return DolbyInput; }
    int dolbyCode() const { return DolbyCode; }
    bool programsBlink() const { return ProgramsBlink; }
    bool channelsBlink() const { return ChannelsBlink; }
    bool programsView() const { return ProgramsView; }
    bool channelsView() const { return ChannelsView; }
    QString deviceEqCoeff(int band) const { return band >= 1 && band <= 5 ? DeviceEqCoeff[band - 1] : QString(); }
    // The names file in use, empty while names are kept in memory only.
    QString namesFile() const { return m_namesFile; }
    // A transfer holds the link (later uploads set it): no polls, and an
    // unanswered head is sent again instead of dropped.
    void setUploading(bool on);
    bool uploading() const { return Uploading; }
    int selectedProgram() const { return SelectedProgram; }
    // The Dolby metadata pages (tesselmetapage.cpp) and the three uploads
    // (tesselupload.cpp).
    TesselMetaPages* metaPages() const { return m_meta; }
    TesselUploads* uploads() const { return m_uploads; }

    // Parts of the Main page, named as their objectNames.
    QTabWidget* PageControl;
    QWidget* Main;
    QWidget* Misc;
    std::array<TPanelClickLabel*, 6> BankLabels{};
    std::array<TPanelClickLabel*, 10> SourceLabels{};
    std::array<TPanelClickLabel*, 10> RightLabels{};
    std::array<QLabel*, 10> Markers{};
    QLabel* imgLeft;
    QLabel* imgRight;
    QLabel* Cap1;
    QLabel* Cap2;
    QLabel* Cap3;
    QFrame* Bevel2;
    QFrame* Bevel3;
    QLabel* lblDolbyInfo;
    TzcFancyButton* zDim;
    TzcFancyButton* zLCut;
    TzcFancyButton* zRCut;
    TzcFancyButton* zMono;
    TzcFancyButton* zPhase;
    TzcFancyButton* zMS;
    TzcFancyButton* zFPLock;
    QLabel* lblPhase;
    QLabel* lblMidSide;
    TzcFancyButton* zSettingEdit;
    TzcFancyButton* zSettingCancel;
    QLabel* LblSetEdit;
    QLabel* LblSetCancel;
    QLineEdit* BnkSrcRename;
    QLabel* BSNameLabel;
    QAction* View1;
    QAction* AutoUpload1;
    // System page.
    QLabel* CurrentStateLabel;
    TzcFancyButton* C_DButton;
    TzcFancyButton* UpdateFileButton;
    TzcFancyButton* UpdateFpgaButton;
    TzcFancyButton* UpdateDolbyButton;
    QLabel* lblDolbyFirmwareCaption;
    QLabel* lblDolbyFirmware;
    QLabel* Label39;
    QLabel* Label40;
    QLabel* Label41;
    QLabel* Label42;
    QLabel* Label35;
    QLabel* Label36;
    // The System page's options, the User EQ and the Audio Delay pages.
    TesselOptionParts Opt;
    TesselEqParts Eq;
    TesselDelayParts Dly;

    // System page (tesselsystem.cpp).
    // Whether the user may leave the current page: only in normal
    // communication with an identified unit, neither uploading nor in its
    // boot loader.
    bool PageControlChanging() const;
    void OptionClick(int box);        // 1..11: a box's state changed
    void OptLabelClick(int box);
    void SetSNumButtonClick();
    void edtSerialNumberKeyPress(int key);
    // User EQ page (tesseleqpage.cpp).
    void SetEqEditMode(int mode);
    void SelectEqBand(int band);
    void ShowBandSliders(int index);
    void ShowEqPreset(const tessel::EqPreset& preset, bool send);
    // Reads the preset of that name, checks it and shows and sends it as
    // CurrentPreset; false (with a message, nothing changed or sent) for a
    // preset whose values the page cannot take.
    bool ShowStoredPreset(const QString& name);
    void SendEqBand(const tessel::EqBand& band, int n);
    void StoreRecalledPreset();
    void EditBandEnter(QLineEdit* edit);
    void EditBandExit(QLineEdit* edit);
    void zEnableBandClick(int band);
    void zPresetEditSaveClick();
    void zPresetCancelClick();
    void zPresetSaveClick();
    void EditPresetNameKeyPress(int key);
    void zPresetDeleteClick();
    void EQPresetComboBoxChange();
    void Image13Click(const QPoint& onImage);
    // Audio Delay page (tesseldelaypage.cpp).
    void VideoStandardCBoxChange();
    void DelayUnitsCBoxChange();
    void ApplyDelayBtnClick();
    void DelayEditEnter();
    void DelayEditExit();
    void DelayEditKeyPress(int key);
    void DelayButtonDown(bool up);
    void DelayButtonUp();

public slots:
    // The caption keeps the panel's own text; the device name is only kept.
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& portText) override;
    // Commands from outside the panel (the debug window's command line, the
    // launcher): one printable line; the serial-number write and the upload
    // starts only in factory mode.
    void QueueCommand(const QString& command) override;
    void ResetDeviceInfo() override;
    void ShowView(int view) override;
    void UploadChanges1Click() override;

    // Banks and sources.
    void BankClick(int bank);            // 1..6
    void SourceClick(int source);        // 1..10
    void RightSourceClick(int source);   // 1..10
    void zSettingEditClick();
    void zSettingCancelClick();
    void BnkSrcRenameKeyPress(int key);
    void LoadSourceNames();
    void DefaultSourceNames();
    void SaveSourceNames();
    void ShowSourceLayout();

    // Modifiers.
    void zDimClick();
    void zLCutClick();
    void zRCutClick();
    void zMonoClick();
    void zPhaseClick();
    void zMSClick();
    void zFPLockClick();
    void C_DButtonClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void PaintFormImage(QImage& picture) override;

private:
    // A source on the left or right list clicked: renamed, or chosen and
    // reported (Auto-Upload).
    void pickSource(const std::array<TPanelClickLabel*, 10>& labels, int source, bool& clicked);
    void buildSystemPage();
    void buildMainPage();
    void buildOptions();
    void buildEqPage();
    void buildDelayPage();
    void ShowOptionReply(int digit, const QString& reply);
    void ShowOldFirmwareOptions();
    void ShowComReply(const QString& reply);
    void HideOptions();
    void ShowDelayReply(const QString& reply);
    void LoadEqPresets();
    void CloseEqPresets();
    void ShowEqGlyph(int band);
    void BandSliderChange(int which, bool final);
    void IncDecTimerTimer();
    void DelayStep();
    void SaveDelaySettings();
    void wireTessel();
    // Queues a command of the panel's own.
    void Queue(const QString& command);
    void onTick(bool open);

    // The reply rows.
    QList<DispatchRow> replyRows();
    bool ParseUID(const QString& unitId);
    Verdict ParseVER(const QString& line);
    Verdict ParseSER(const QString& line);
    Verdict ParseOPT(const QString& line, const QString& head);
    Verdict ParseEBF(const QString& line);
    Verdict ParseEBV(const QString& line);
    Verdict ParseSRQ(const QString& line);
    Verdict ParseLCK(const QString& line);
    Verdict EqBand(int band, const QString& line);
    Verdict Refusal(const QString& line, const QString& category, const QString& text, bool endsUpload);
    // A message after the head was settled: a time-out while it is open
    // cannot take the next command off the queue.
    void ShowRefusal(const QString& category, const QString& text);
    QString nextOption(int digit) const;

    // Bank and source highlights.
    bool highlighted(QLabel* label) const;
    void highlight(QLabel* label, bool on);
    int highlightedIndex(const std::array<TPanelClickLabel*, 6>& row) const;
    int highlightedIndex(const std::array<TPanelClickLabel*, 10>& row) const;
    void labelClicked(int row, int index);
    void MarkRenameTarget(QLabel* label);
    void ApplyRename();
    void enableAllLabels();

    // Toggle buttons: Tag as a property, glyph by its picture's name.
    static int tagOf(const QWidget* button);
    void setToggle(TzcFancyButton* button, int tag, const char* glyph);
    void toggleClick(TzcFancyButton* button, const QString& command);
    bool dolbyMode() const { return DolbyInput && DolbyCode != 7; }
    void showLock(QLabel* image, bool locked, bool visible);
    void blinkDolby();

    int m_commState = -1;
    bool m_closingTessel = false;

    bool NormalCommunication = false;
    bool BootstrapMode = false;
    bool Uploading = false;
    bool UploadDoneShown = false;
    bool Model310 = false;
    bool Model3210 = false;
    bool Model430 = false;
    std::array<int, 6> BankSourceCounts{};
    int ExpansionCardType = 0;
    int ExpansionCardVersion = 0;
    std::array<QString, 5> DeviceEqCoeff;

    QString LastStatus;
    bool DolbyInput = false;
    int DolbyCode = 0;
    int SelectedProgram = 0;
    tessel::DolbyProgramInfo DolbyPrograms;
    bool ProgramsBlink = false;
    bool ChannelsBlink = false;
    bool ProgramsView = false;
    bool ChannelsView = false;

    tessel::BankRecords Banks;
    QString m_namesFile;
    bool BankClicked = false;
    bool SourceClicked = false;
    bool RightSourceClicked = false;
    bool RenameMode = false;
    QLabel* m_renameTarget = nullptr;

    std::unique_ptr<EngineTimer> m_dolbyTimer;
    TesselMetaPages* m_meta = nullptr;
    TesselUploads* m_uploads = nullptr;
    friend class TesselUploads;
};
