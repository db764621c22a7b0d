#pragma once
// The LX-120 Dolby decoder panel (AES in and out) on the network panels'
// shell: five pages (System, Decoder with Control / PCM Metadata / Metadata
// Status, Audio I/O, Level Control, Remotes), the decoder's Dolby value
// tables, its polls (the first load, then the page's and the bitstream's),
// its status pages, the LX-210's metadata replies, the channel names that
// follow the decoded bitstream, its writes and the LX-210's metadata report.
// It keeps no login: nothing reaches the registry or the credential store.
#include "panels/network/dolby/lx210replies.h"
#include "panels/network/dolby/dolbymeta.h"
#include "panels/network/dolby/aesparts.h"
#include "panels/network/networkpanel.h"

#include <array>

class QComboBox;
class QLineEdit;
class QTextEdit;

class TLX120Frm : public TNetworkPanel {
    Q_OBJECT
public:
    TLX120Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX120Frm() override;

    static NetSetup Lx120Setup(EngineClock* clock);
    static QStringList FirstLoadList();

    int BitstreamType() const { return m_state.bitstreamType; }
    AesParts::GainBank* gains() const { return m_gains; }
    // The report as it would be printed now (the header only for PCM).
    QStringList ReportLines() const;

    QTabWidget* PageControl;
    QWidget* SystemTabSheet;
    QWidget* DecoderTabSheet;
    QWidget* ExternalAudioTabSheet;
    QWidget* LevelControlTabSheet;
    QWidget* RemotesTabSheet;
    QTabWidget* DecoderPageControl;
    QWidget* DecoderControlTabSheet;
    QWidget* DecoderPCMMetadataTabSheet;
    QWidget* DecoderMetadataStatusTabSheet;
    QGroupBox* SDIStatusGroupBox;
    QLabel* BitstreamLabel;
    QLabel* BitstreamLabel2;
    QLabel* BitDepthLabel;
    QLabel* LabelSysVref;
    std::array<QLabel*, 8> ActiveOutputLabel{};
    TdxfCheckBox* FrontLockCheckBox;
    QComboBox* MetaPgmSelComboBox;
    TzcFancyButton* PrintBtn;
    QTextEdit* MetaPrintForm;
    TdxfCheckBox* DecoderLevelLinkCheckBox;
    AesParts::RemoteParts Remotes;

    TDolbyBstFormat BstFormat;
    TDolbyBstFormatOnly BstFormatOnly;
    TDolbyBitDepth BitDepth;
    TDolbyDolbyEComMetaList ComMeta;
    TDolbyDolbyEConsumerMetaList ConsumerMeta;
    TDolbyPCMMetaList PcmMeta;

public slots:
    void PrintBtnClick();

protected:
    QStringList FirstLoadPolls() const override;
    QStringList PagePolls() const override;
    void EnableWriteControls(bool on) override;
    void LinkUp() override;
    void BootLoaderFound() override;
    QString FirmwareFilter(int major) const override;

private:
    void buildSystemPage();
    void buildDecoderPage();
    void buildPcmPage(QWidget* page);
    void buildStatusPage(QWidget* page);
    void buildAudioPage();
    void buildLevelPage();
    void applyLabels(const Lx210Replies::MetaLabels& labels);
    void ShowBitstreamPages();
    void RebuildSourceLists();
    void drcEntered(QLineEdit* edit);
    Verdict SrqReply(const QString& line);
    Verdict CmsReply(const QString& line);
    Verdict DmsReply(const QString& line);
    Verdict AmsReply(const QString& line);
    Verdict PmrReply(const QString& line);
    bool eventFilter(QObject* watched, QEvent* event) override;

    AesParts::GainBank* m_gains = nullptr;
    Lx210Replies::State m_state;
    QList<QWidget*> m_writeParts;
};
