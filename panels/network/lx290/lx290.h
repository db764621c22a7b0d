#pragma once
// The LX-290 panel: one form for the ten SDI embedder and de-embedder models
// (LX-264 to LX-230 and the LX-290 base board), reached over RS-232 or over
// TCP as the port text says. The unit ID picks the model, and the model how
// many embed banks (audio put into the SDI stream) and de-embed banks (audio
// taken from it) the pages show. Six pages: System (device information,
// status, settings with the General, Network and Factory tabs), De-Embed,
// Embed (two SDI outputs), Audio Inputs, Audio Outputs and Delay.
//
// The link is the network panels' shell with the unit's own rules: a 2 s
// reply time-out, one re-send, then the command is dropped; reply lines
// upper-cased; a parser per command word, and an acknowledgement for every
// other write. Over RS-232 write access comes at once (the unit itself
// enforces its access), over TCP after a login.
#include "panels/network/lx290/lx290model.h"
#include "panels/network/networkpanel.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabBar;
class TzSlideBar;

// A framed group of radio buttons with an item index: setting the index
// raises nothing; a user's click raises clicked(index).
class TLX290RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TLX290RadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);   // -1: none chosen
    QRadioButton* Button(int index) const { return m_buttons.value(index); }

signals:
    void clicked(int index);

private:
    QButtonGroup* m_group;
    QList<QRadioButton*> m_buttons;
};

class TLX290EFrm : public TNetworkPanel {
    Q_OBJECT
public:
    TLX290EFrm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX290EFrm() override;

    static NetSetup Lx290Setup(EngineClock* clock);
    // The link's rules for this unit family.
    static void TunePolicy(EnginePolicy& p);

    // The routing copy of the unit (what the DRQ, ERQ and SRQ replies said).
    struct Channel {
        int enable = 0;
        int source = 0;    // group (de-embed) or bank (embed)
        int channel = 0;
    };
    struct Bank {
        int enable = 0;
        std::array<Channel, 4> ch{};   // the group-mode source is ch[0].source
    };

    enum class LinkType { Serial, Tcp };
    LinkType linkType() const { return m_linkType; }
    const Lx290::Model* model() const { return m_model; }
    int EmbedBanks() const { return m_model ? m_model->embedBanks : 0; }
    int DeembedBanks() const { return m_model ? m_model->deembedBanks : 0; }
    bool DigitalIO() const { return m_model && m_model->digitalIO; }
    Lx290::Version firmware() const { return m_fw; }
    quint32 FwVersion() const { return m_fw.number(); }
    int StandardRow() const { return m_standardRow; }
    bool StandardChanged() const { return m_standardChanged; }
    const std::array<Bank, 4>& DeembedState() const { return m_deembed; }
    const std::array<std::array<Bank, 4>, 2>& EmbedState() const { return m_embed; }
    bool GroupDelete(int output, int group) const { return m_groupDelete[output * 4 + group]; }
    bool SD24(int output) const { return m_sd24[output]; }
    bool InsertOption(int output) const { return m_insertOption[output]; }
    bool gainDragging() const { return m_gainDragging; }
    // The delay range shown on the Delay page (0: none known).
    int DelayMaximum() const;
    // The firmware upload: the stream is out; bytes per second so far.
    bool uploadDone() const { return m_uploadDone; }
    float uploadRate() const { return m_uploadRate; }
    // The standard start of a firmware file's name.
    static const QString kFilePrefix;
    // "Uploading... (x KB/s). ..." for a rate and the bytes still to send.
    static QString UploadProgressText(float rate, qint64 bytesLeft);
    // The chosen, checked file: remembered, loaded and announced (over
    // RS-232 after the switch to 115200); false when it cannot be read.
    bool AnnounceFirmware(const QString& path);

    // Pages.
    QTabWidget* PageControl;
    QWidget* TabSheetSystem;
    QWidget* TabSheetDeembed;
    QWidget* TabSheetEmbed;
    QWidget* TabSheetAudioInputs;
    QWidget* TabSheetAudioOutputs;
    QWidget* TabSheetDelay;
    // System page.
    QLabel* CommsLabel;
    QLabel* LabelComPort;
    QWidget* PanelUpdate;
    QGroupBox* GroupBoxStatus;
    QGroupBox* GroupBoxSettings;
    QGroupBox* GroupBoxVideoInput;
    QLabel* VideoRateLabel;
    QLabel* VideoStdLabel;
    std::array<QLabel*, 4> LabelAudioGrp{};
    QGroupBox* GroupBoxAdminConn;
    QLabel* LabelAdminConn;
    std::array<QGroupBox*, 2> GroupBoxVideoOut{};
    std::array<QLabel*, 8> LabelOutGroup{};   // output 1 groups 1-4, output 2 groups 1-4
    QTabWidget* PageControlSettings;
    QWidget* TabSheetGeneral;
    QWidget* TabSheetNetwork;
    QWidget* TabSheetFactory;
    TzcFancyButton* BtnRestoreDefaults;
    TzcFancyButton* BtnChangeLogin;
    QGroupBox* GroupBoxFPB;
    TzSlideBar* zSlideBarFPB;
    TdxfCheckBox* FrontPanelLockCheck;
    TdxfCheckBox* FrontPanelLockPersistCheck;
    QLabel* LabelLockPersist;
    TdxfCheckBox* CheckBoxMode;
    TdxfCheckBox* FrontPanelTestCheck;
    // De-Embed page.
    std::array<QGroupBox*, 4> GroupBoxDeembed{};
    std::array<TdxfCheckBox*, 4> DeembedBankEnableCheck{};
    std::array<QComboBox*, 4> ComboBoxDeembedBank{};
    std::array<QWidget*, 4> PanelDeembedBank{};
    std::array<TdxfCheckBox*, 16> CheckBoxDeembedChan{};
    std::array<QComboBox*, 16> ComboBoxDeembedChan{};
    QGroupBox* GroupBoxDeembedSource;
    QRadioButton* RadioButtonDeembedPreDly;
    QRadioButton* RadioButtonDeembedPostDly;
    // Embed page.
    QTabBar* TabControlEmbed;
    std::array<QGroupBox*, 4> GroupBoxGroup{};
    std::array<TdxfCheckBox*, 4> EmbedGroupEnableCheck{};
    std::array<QComboBox*, 4> ComboBoxEmbedGroup{};
    std::array<QWidget*, 4> PanelEmbedGroup{};
    std::array<TdxfCheckBox*, 16> CheckBoxGroupChan{};
    std::array<QComboBox*, 16> ComboBoxEmbedChan{};
    QGroupBox* GroupBoxGroupDelete;
    std::array<TdxfCheckBox*, 4> CheckBoxDelGroup{};
    QGroupBox* GroupBoxSD24;
    TdxfCheckBox* CheckBoxSD24Bit;
    QGroupBox* GroupBoxEmbedOpt;
    TdxfCheckBox* CheckBoxEmbedOpt;
    // Audio Inputs and Outputs pages: gains 0-15 embed inputs, 16-31 de-embed outputs.
    std::array<QGroupBox*, 4> GroupBoxAudioInputsBank{};
    std::array<QGroupBox*, 4> GroupBoxAudioOutputsBank{};
    std::array<QWidget*, 4> PanelSRCDisable{};
    std::array<TzSlideBar*, 32> SlideBarGain{};
    std::array<QLabel*, 32> StaticTextGain{};
    std::array<TdxfCheckBox*, 8> CheckBoxLinkGain{};
    std::array<TdxfCheckBox*, 8> SRCDisableCheck{};   // tag 2 x bank + input
    std::array<TLX290RadioGroup*, 16> RadioGroupTerm{};   // tag 4 x bank + n
    // Delay page.
    TLX290RadioGroup* VideoDelayTypeGroup;
    TzSlideBar* zSlideBarDelay;
    QLabel* Label138;   // the current delay
    QLabel* Label145;   // the range's maximum
    QLineEdit* EditDelayVal;

public slots:
    void SetAddressAndConnect(const QString& portText) override;
    void BtnRestoreDefaultsClick();
    void CheckBoxModeClick();
    void TabControlEmbedChange();
    void VideoDelayTypeGroupClick();
    void EditDelayValReturn();
    void BtnUpdateFileClick();

protected:
    QStringList FirstLoadPolls() const override;
    QStringList PagePolls() const override;
    void EnableWriteControls(bool on) override;
    void LinkUp() override;
    void LinkDown() override;
    void FirmwareKnown() override;
    void BootLoaderFound() override;
    bool LoginAtFirstVersion() const override;
    bool AskLoginAgainOn(const QString& replyWord) const override;
    bool NetworkChangeAcknowledged() override;
    bool ConfirmStaticSave() override;
    void NetSaveAcknowledged() override;
    Verdict DwnReply(const QString& line) override;

private:
    void buildSystemPage();
    void buildDeembedPage();
    void buildEmbedPage();
    void buildGainPages();
    void buildDelayPage();
    void wireWrites();
    void addRows();

    // Replies.
    Verdict SrqReply(const QString& line);
    Verdict DrqReply(const QString& line);
    Verdict ErqReply(const QString& line);
    Verdict OptReply(const QString& line);
    Verdict CtmReply(const QString& line);
    Verdict FplReply(const QString& line);
    Verdict FpbReply(const QString& line);
    Verdict GacReply(const QString& line);
    Verdict WvdReply(const QString& line);
    Verdict GainReply(const QString& line, bool outputs);
    Verdict SdbReply(const QString& line);
    Verdict BopReply(const QString& line, const QString& head);
    Verdict ComReply(const QString& line);
    // A reply word the parser takes, or an "ACK" (which settles a write).
    static Verdict OwnWordOrAck(const QString& line, const char* word);
    void endFirstLoad();

    // Refreshes.
    void RefreshDeembedPage();
    // One bank's routes on its controls: the group combo, or the four
    // channel combos and checks in channel mode, and the enable check.
    void showBank(const Bank& bank, QComboBox* groupCombo, QComboBox* const* chanCombos,
                  TdxfCheckBox* const* chanChecks, TdxfCheckBox* enableCheck);
    void ApplyChannelMode();
    void showOutputStatus();
    void setRadioSilently(TLX290RadioGroup* group, int index);
    int embedTab() const;
    void showDelay(int value);
    void applyDelayRange(int mode);

    // Writes.
    void write(const QString& line, bool counted);
    void SetChannelGain(int index, int value, bool single, bool send);
    void gainKey(int index, int key, Qt::KeyboardModifiers mods);
    void frontPanelLockClick();

    // Upload.
    void wireUpload();
    bool switchSpeed(int bitsPerSecond);
    void uploadLineSent(int sent);
    void endUploadDisplay();
    void setConnectionMenuEnabled(bool on);

    LinkType m_linkType = LinkType::Serial;
    // What the first version reply asks for while its login is up: queued
    // once the login has settled that reply, behind its "RWC:".
    QStringList m_afterLogin;
    const Lx290::Model* m_model = nullptr;
    Lx290::Version m_fw;
    int m_standardRow = -1;
    bool m_standardChanged = false;
    std::array<Bank, 4> m_deembed{};
    std::array<std::array<Bank, 4>, 2> m_embed{};
    std::array<bool, 8> m_groupDelete{};
    std::array<bool, 2> m_sd24{};
    std::array<bool, 2> m_insertOption{};
    bool m_suppressRadio = false;
    bool m_gainDragging = false;
    QList<QWidget*> m_writeParts;
    // The port text's serial settings: every Connect opens at them.
    std::optional<SerialSettings> m_portSettings;
    bool m_uploadDone = false;
    int m_uploadTicks = 0;
    qint64 m_uploadBytesSent = 0;
    qint64 m_uploadBytesLeft = 0;
    float m_uploadRate = 0;
};
