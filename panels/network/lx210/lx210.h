#pragma once
// The LX-210 SDI Dolby decoder panel on the network panels' shell: six pages
// (System, Embed Control, Decoder, External Audio Outputs, Level Control,
// Remotes), the Dolby value tables the metadata lists and labels take their
// texts from, and the unit's polls: the first-load list once per connection,
// then the visible page's polls and the metadata poll the bitstream asks for.
//
// The replies are read into view-models (lx210replies.h) and then shown;
// lists are set from replies only while closed and while no write is
// pending, and code never fires a write: the writes hang on the user-only
// signals (a list's activated, a box's click, the gain sliders' mouse and key
// events), and the settings file runs the same handlers itself.
//
// Configuration > Save... and Load... keep the settings in an INI file (the
// item table on the network panels' settings file core); the print button of
// the Metadata Status page prints the metadata the page shows.
#include "panels/network/dolby/lx210replies.h"
#include "panels/network/dolby/dolbymeta.h"
#include "panels/network/networkpanel.h"

#include <QHash>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabBar;
class SettingsFile;
class TzSlideBar;

class TLX210Frm : public TNetworkPanel {
    Q_OBJECT
public:
    TLX210Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TLX210Frm() override;

    static NetSetup Lx210Setup(EngineClock* clock);
    // The first-load list, in order.
    static QStringList FirstLoadList();
    // The status requests a settings save or load asks again, in order.
    static QStringList ConfigRequests();
    int bitstreamType() const { return m_state.bitstreamType; }
    const Lx210Replies::State& replyState() const { return m_state; }

    // The reply parsers, by the word of the queue head; true: accepted.
    bool ParseSRQ(const QString& line);
    bool ParseCMS(const QString& line);
    bool ParseAMS(const QString& line);
    bool ParseDMS(const QString& line);
    bool ParsePMR(const QString& line);

    // Page logic that follows the bitstream and the shown SDI output.
    void RebuildSourceLists();
    void ShowBitstreamPages();
    void EmbedTabControlChange();
    // Selects index in list (none for -1 or beyond the items) unless the
    // list is dropped down or a write is pending; nothing is sent.

    // Gains: index 0..25; the linked group follows when its link box is ticked.
    void SetChannelGain(int index, int value, bool send);
    void SetChannelGainFromBar(TzSlideBar* bar);
    bool GainDragging() const { return m_gainDragging; }
    // The text beside a gain slider, "-24.0" .. "24.0".
    static QString GainText(int value);

    // The control's change handler, as a user's change would run it
    // (false: the control has none).
    bool RunHandler(QWidget* control);

    // The metadata report's lines (header and the bitstream's block).
    QStringList MetadataReport() const;
    SettingsFile* settingsFile() const { return m_config; }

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

    QTabBar* EmbedTabControl;
    QWidget* PrintBtn;
    QAction* Save1;
    QAction* Load1;

public slots:
    void PrintBtnClick();
    void SaveCfgButtonClick();
    void LoadCfgButtonClick();

protected:
    QStringList FirstLoadPolls() const override;
    QStringList PagePolls() const override;
    void EnableWriteControls(bool on) override;
    void LinkUp() override;
    void FirmwareKnown() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSystemPage();
    void buildEmbedPage();
    void buildDecoderPage();
    void buildExternalPage();
    void buildLevelPage();
    void buildRemotesPage();
    void bindWrites();
    void bindGain(TzSlideBar* bar);
    void buildConfigItems();
    void logRejected(const QString& line);
    Lx210Replies::Gates gates() const;
    void applyMetaLabels(const Lx210Replies::MetaLabels& labels);
    void configGroupReplied(int group);
    void configBusyChanged();
    // The SDI output the embed controls show (the tab): 0 or 1.
    int embedOut() const;
    void queueCounted(const QString& line);
    // Commits a DRC scale edit: tenths rounded half up, at most 1.0.
    void drcCommit(QLineEdit* edit);
    // The delay up-down let go: its position as two hex digits.
    void videoDelayReleased();
    bool gainKey(TzSlideBar* bar, int key, Qt::KeyboardModifiers mods, bool down);


    Lx210Replies::State m_state;
    QList<QWidget*> m_writeParts;
    QHash<QWidget*, std::function<void()>> m_handlers;
    bool m_gainDragging = false;
    QString m_drcRemembered;
    SettingsFile* m_config = nullptr;
};
