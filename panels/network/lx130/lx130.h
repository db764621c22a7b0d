#pragma once
// The LX-130 Dolby E encoder panel on the network panels' shell: five pages
// (System, Encoder with Control / Metadata Control / Metadata Status, Audio
// I/O, Level Control, Remotes), the encoder's Dolby value tables, its polls
// (the nine-line first load, then the visible page's), its status and
// metadata replies, its setting writes and the printed metadata report.
// It keeps no login: its dialog has no "Remember me" and nothing reaches the
// registry or the credential store.
#include "panels/network/dolby/lx210replies.h"
#include "panels/network/dolby/dolbymeta.h"
#include "panels/network/dolby/aesparts.h"
#include "panels/network/dolby/consumerparts.h"
#include "panels/network/networkpanel.h"

#include <array>

class QComboBox;
class QLineEdit;
class QTabBar;
class QTextEdit;
class TzSlideBar;

class TLX130Frm : public TNetworkPanel {
    Q_OBJECT
public:
    TLX130Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX130Frm() override;

    static NetSetup Lx130Setup(EngineClock* clock);
    // The first-load list for the program shown and the program polled.
    static QStringList FirstLoadList(int editProgram, int statusProgram);

    int EditProgram() const { return m_editProgram; }
    int StatusProgram() const { return m_statusProgram; }
    bool ReloadProgramText() const { return m_programView.reloadText; }
    AesParts::GainBank* gains() const { return m_gains; }
    // The report as it would be printed now.
    QStringList ReportLines() const;

    QTabWidget* PageControl;
    QWidget* SystemTabSheet;
    QWidget* EncoderTabSheet;
    QWidget* ExternalAudioTabSheet;
    QWidget* LevelControlTabSheet;
    QWidget* RemotesTabSheet;
    QTabWidget* EncoderPageControl;
    QWidget* EncoderControlTabSheet;
    QWidget* EncoderMetadataControlTabSheet;
    QWidget* EncoderMetadataStatusTabSheet;
    QGroupBox* SDIStatusGroupBox;
    QLabel* EncodeStatusLabel;
    QLabel* LabelSysVref;
    std::array<QLabel*, 8> ActiveInputLabel{};
    TdxfCheckBox* FrontLockCheckBox;
    QGroupBox* ProMetadataGroupBox;
    QWidget* ConMetadataPanel;
    QComboBox* program_configComboBox;
    QTabBar* MetaTabControl;
    QLineEdit* program_textEdit;
    AesParts::ConsumerParts Consumer;
    QComboBox* OutputMDProgramSelComboBox;
    TzcFancyButton* zcDolbyEPrintBtn;
    QTextEdit* MetaPrintForm;
    TdxfCheckBox* ExternalInputLevelLinkCheckBox;
    AesParts::RemoteParts Remotes;

    // The panel's value tables: the Dolby E common list and the encoder's
    // consumer list; the status display's bitstream-mode names follow the
    // status replies' acmod in a list of its own (bsmodstat).
    TDolbyDolbyEComMetaList ComMeta;
    TDolbyDolbyEConsumerMetaList ConsumerMeta;

public slots:
    void zcDolbyEPrintBtnClick();
    void BuildProgramTabs();

protected:
    QStringList FirstLoadPolls() const override;
    QStringList PagePolls() const override;
    void EnableWriteControls(bool on) override;
    void LinkUp() override;
    QString FirmwareFilter(int major) const override;

private:
    void buildSystemPage();
    void buildEncoderPage();
    void buildMetadataControl(QWidget* page);
    void buildMetadataStatus(QWidget* page);
    void buildAudioPage();
    void buildLevelPage();
    void writeCounted(const QString& line) { QueueWrite(line, true); }
    Verdict SrqReply(const QString& line);
    Verdict CmsReply(const QString& line);
    Verdict AmsReply(const QString& line);
    Verdict CmdReply(const QString& line);
    Verdict AmdReply(const QString& line);

    AesParts::GainBank* m_gains = nullptr;
    TDolbyDolbyEConsumerMetaList m_statusMeta;   // its bsmod is the status display's bsmodstat
    Lx210Replies::State m_statusState;           // consumerBsmodAcmod: the status replies' last acmod
    int m_editProgram = 0;
    int m_statusProgram = 0;
    AesParts::ProgramView m_programView;   // the edited program as its replies show it
    bool m_buildingTabs = false;
    QList<QWidget*> m_writeParts;
};
