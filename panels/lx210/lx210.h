#pragma once
// The LX-210 SDI Dolby decoder panel on the network panels' shell: six pages
// (System, Embed Control, Decoder, External Audio Outputs, Level Control,
// Remotes), the Dolby value tables the metadata lists and labels take their
// texts from, and the unit's polls: the first-load list once per connection,
// then the visible page's polls and the metadata poll the bitstream asks for.
#include "panels/network/dolbymeta.h"
#include "panels/network/networkpanel.h"

#include <array>

class QComboBox;
class QSpinBox;
class TzSlideBar;

class TLX210Frm : public TNetworkPanel {
    Q_OBJECT
public:
    TLX210Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX210Frm() override;

    static NetSetup Lx210Setup(EngineClock* clock);
    // The first-load list, in order.
    static QStringList FirstLoadList();
    int bitstreamType() const { return m_bitstreamType; }

    QTabWidget* PageControl;
    QWidget* SystemTabSheet;
    QWidget* EmbedTabSheet;
    QWidget* DecoderTabSheet;
    QWidget* ExternalAudioTabSheet;
    QWidget* LevelControlTabSheet;
    QWidget* RemotesTabSheet;
    QGroupBox* SDIStatusGroupBox;
    QLabel* VideoRateLabel;
    QLabel* VideoStdLabel;
    std::array<QLabel*, 4> ActiveGroupLabel{};
    QLabel* BitstreamLabel;
    QLabel* BitstreamLabel2;
    TdxfCheckBox* FrontLockCheckBox;
    QTabWidget* DecoderPageControl;
    QWidget* DecoderControlTabSheet;
    QWidget* DecoderPCMMetadataTabSheet;
    QWidget* DecoderMetadataStatusTabSheet;
    QGroupBox* DelayControlGroupBox;
    QComboBox* MetaPgmSelComboBox;
    QLabel* RemOpForceLabel;
    std::array<TdxfCheckBox*, 8> RemOpForceCheckBox{};

    // The panel's value tables.
    TDolbyBstFormat BstFormat;
    TDolbyDolbyEComMetaList ComMeta;
    TDolbyDolbyEConsumerMetaList ConsumerMeta;
    TDolbyPCMMetaList PcmMeta;

public slots:
    void FrontLockCheckBoxClick();

protected:
    QStringList FirstLoadPolls() const override;
    QStringList PagePolls() const override;
    void EnableWriteControls(bool on) override;
    void LinkUp() override;
    void LinkDown() override;
    void FirmwareKnown() override;
    void BootLoaderFound() override;

private:
    void buildSystemPage();
    void buildEmbedPage();
    void buildDecoderPage();
    void buildExternalPage();
    void buildLevelPage();
    void buildRemotesPage();
    Verdict SrqReply(const QString& line);
    Verdict WordReply(const QString& line, const QString& word);

    int m_bitstreamType = 0;
    QList<QWidget*> m_writeParts;
};
