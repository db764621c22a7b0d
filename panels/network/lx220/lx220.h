#pragma once
// The LX-220 SDI Dolby E encoder and embedder panel on the network panels'
// shell: six pages (System, Embed Control, Encoder with Control / Internal
// Metadata / Metadata Status / Metadata Configs, External Audio I/O, Level
// Control, Remotes), the encoder's Dolby value tables, its polls (the
// ten-line first load until the remotes page answers, then only what the
// visible page shows), the firmware gates (the delay controls and the
// stored configurations from major version 2) and its status and metadata
// replies. An unanswered command is dropped after 4 s, never sent again.
#include "panels/network/dolby/lx210replies.h"
#include "panels/network/dolby/dolbymeta.h"
#include "panels/network/dolby/aesparts.h"
#include "panels/network/dolby/consumerparts.h"
#include "panels/network/networkpanel.h"

#include <array>

class QAction;
class QComboBox;
class SettingsFile;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QTextEdit;
class TzSlideBar;

class TLX220Frm : public TNetworkPanel {
    Q_OBJECT
public:
    TLX220Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX220Frm() override;

    static NetSetup Lx220Setup(EngineClock* clock);
    // The first-load list for the program edited and the program polled.
    static QStringList FirstLoadList(int editProgram, int statusProgram);

    int EditProgram() const { return m_editProgram; }
    int StatusProgram() const { return m_statusProgram; }
    bool ReloadProgramText() const { return m_programView.reloadText; }
    // The stored configurations' names as the last "RMN:" reply gave them.
    const QStringList& MemoryNames() const { return m_memoryNames; }
    // The working copy of the selected stored configuration.
    struct StoredConfig {
        quint8 pgmCfg = 0, frameRate = 0, bitDepth = 0;
        std::array<QString, 8> text;
        std::array<std::array<quint8, 24>, 8> values{};
        bool modified = false;
    };
    const StoredConfig& storedConfig() const { return m_stored; }
    int selectedMemory() const { return m_selectedMemory; }
    // Selects memory n of the stored configurations as the user would and
    // reads it: its common values, then programs 0 to 7.
    void SelectMemory(int n);
    // The "WMM:" lines that save the working copy into memory: the common
    // values, then one line per program tab; none when a text cannot be sent.
    QStringList StoredConfigLines(int memory) const;
    // The settings file ("Configuration" menu: Save..., Load...).
    SettingsFile* settingsFile() const { return m_config; }
    QAction* Save1 = nullptr;
    QAction* Load1 = nullptr;
    // The embed state of SDI output 1 or 2 as last read.
    const Lx210Replies::EmbedOutput& EmbedState(int output) const { return m_embed[output == 2 ? 1 : 0]; }

    QTabWidget* PageControl;
    QWidget* SystemTabSheet;
    QWidget* EmbedTabSheet;
    QWidget* EncoderTabSheet;
    QWidget* ExternalAudioTabSheet;
    QWidget* LevelControlTabSheet;
    QWidget* RemotesTabSheet;
    QTabWidget* EncoderPageControl;
    QWidget* EncoderControlTabSheet;
    QWidget* EncoderMetadataControlTabSheet;
    QWidget* EncoderMetadataStatusTabSheet;
    QWidget* MetaCfgTabSheet;
    // System page status.
    QGroupBox* SDIStatusGroupBox;
    QLabel* VideoRateLabel;
    QLabel* VideoStdLabel;
    std::array<QLabel*, 4> ActiveGroupLabel{};
    QLabel* EncodeStatusLabel;
    TdxfCheckBox* FrontLockCheckBox;
    // Embed Control.
    QTabBar* EmbedTabControl;
    // Encoder control.
    QGroupBox* DelayControlGroupBox;
    QComboBox* VideoDelayComboBox;
    QSpinBox* VideoDlyAdjUpDown;
    std::array<TdxfCheckBox*, 4> ExtCheckBox{};
    std::array<QComboBox*, 8> EncInComboBox{};
    std::array<QLabel*, 8> EncoderChLabel{};
    // Internal metadata.
    QComboBox* program_configComboBox;
    QTabBar* MetaTabControl;
    QLineEdit* program_textEdit;
    AesParts::ConsumerParts Consumer;
    TzcFancyButton* MetaCfgLoadActBtn;
    TzcFancyButton* MetaCfgSaveActBtn;
    QGroupBox* MetaCfgActGroupBox;
    QComboBox* MetaCfgControlComboBox;
    // Metadata status.
    QComboBox* OutputMDProgramSelComboBox;
    TzcFancyButton* zcDolbyEPrintBtn;
    QTextEdit* MetaPrintForm;
    // Metadata configs.
    QComboBox* MetaCfgComboBox;
    TzcFancyButton* EditMetaCfgNameBtn;
    TzcFancyButton* MetaCfgSaveBtn;
    TzcFancyButton* MetaCfgCancelBtn;
    QGroupBox* MetaCfgDescGroupBox;
    QLineEdit* MetaCfgNameEdit;
    TzcFancyButton* MetaCfgNameSaveBtn;
    TzcFancyButton* MetaCfgNameCancelBtn;
    QComboBox* Cfgprogram_configComboBox;
    QComboBox* Cfgframe_rate_codeComboBox;
    QComboBox* Cfgbit_depthComboBox;
    QTabBar* MetaCfgTabControl;
    QWidget* MetaCfgAC3Panel;
    QLineEdit* Cfgprogram_textEdit;
    AesParts::ConsumerParts CfgConsumer;
    AesParts::RemoteParts Remotes;

    // The panel's value tables: the Dolby E common list and the encoder's
    // consumer list; the status display's bitstream-mode names follow the
    // status replies' acmod in a list of its own (bsmodstat).
    TDolbyDolbyEComMetaList ComMeta;
    TDolbyDolbyEConsumerMetaList ConsumerMeta;

    // The program tabs of tabs from the selected name of list: "5.1 + 2"
    // gives "Program 1 - 5.1", "Program 2 - Stereo"; tab 0 is selected and
    // returned.
    static int BuildProgramTabs(QComboBox* list, QTabBar* tabs);
    // The delay adjustment's write: "WVD:1," and the position's low byte as
    // two hex digits (-10 gives "F6").
    static QString DelayAdjustLine(int position);
    // A gain slider is held (by the mouse or an arrow key).
    bool gainDragging() const;
    // The metadata report as it would be printed now: 35 lines.
    QStringList ReportLines() const;

public slots:
    void RebuildProgramTabs();
    // Enter in the program text: "WPT:" with the edited program and the text.
    void SendProgramText();
    void zcDolbyEPrintBtnClick();
    void MetaCfgComboBoxChange();
    void MetaCfgSaveBtnClick();
    void MetaCfgCancelBtnClick();
    void MetaCfgNameSaveBtnClick();
    void MetaCfgSaveActBtnClick();
    void MetaCfgLoadActBtnClick();
    void Save1Click();
    void Load1Click();

protected:
    QStringList FirstLoadPolls() const override;
    QStringList PagePolls() const override;
    void EnableWriteControls(bool on) override;
    void LinkUp() override;
    void LinkDown() override;
    void FirmwareKnown() override;
    void FactoryResetQueued() override;

private:
    void buildSystemPage();
    void buildEmbedPage();
    void buildEncoderPage();
    void buildEncoderControl(QWidget* page);
    void buildMetadataControl(QWidget* page);
    void buildMetadataStatus(QWidget* page);
    void buildMetadataConfigs(QWidget* page);
    void buildAudioPage();
    void buildLevelPage();
    void showEmbedState();
    void wireWrites();
    // The settings file: its menu and items; the replies' hooks (a group
    // shown, the program of an "AMD:" reply handled or out of the tabs).
    void buildConfig();
    void configBusyChanged();
    bool configCollecting() const;
    void configGroupReplied(int group);
    void configProgramReplied(int program);
    Verdict SrqReply(const QString& line);
    Verdict CmsReply(const QString& line);
    Verdict AmsReply(const QString& line);
    Verdict CmdReply(const QString& line);
    Verdict AmdReply(const QString& line);
    Verdict RmnReply(const QString& line);
    Verdict RmmReply(const QString& line);
    Verdict WmnReply(const QString& line, const QString& head);
    void ShowStoredCommon();
    void ShowStoredProgram(int program);
    void rebuildStoredTabs();
    void storedEdited();
    int storedTab() const;   // the program of the stored page's tab; -1 for none
    // "SMM:"/"LMM:" (word) for the memory of the Configurations box, asked first.
    void copyMemory(const QString& word, const QString& category, const QString& question);

    TDolbyDolbyEConsumerMetaList m_statusMeta;   // its bsmod is the status display's bsmodstat
    Lx210Replies::State m_statusState;           // consumerBsmodAcmod: the status replies' last acmod
    int m_labelledPgmCfg = -1;                   // the configuration the encoder inputs are labelled for
    int m_editProgram = 0;
    int m_statusProgram = 0;
    AesParts::ProgramView m_programView;   // the edited program as its replies show it
    bool m_buildingTabs = false;
    bool m_buildingCfgTabs = false;
    QString m_renameTo;   // the name of the last "WMN:" sent
    std::array<Lx210Replies::EmbedOutput, 2> m_embed{};
    QStringList m_memoryNames;
    StoredConfig m_stored;
    int m_selectedMemory = 0;
    QList<QWidget*> m_writeParts;
    QList<TzSlideBar*> m_gainBars;
    QList<QLabel*> m_gainTexts;
    QList<AesParts::GainBank*> m_gainBanks;     // the external block and the four groups
    SettingsFile* m_config = nullptr;
};
