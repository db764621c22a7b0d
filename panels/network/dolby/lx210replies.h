#pragma once
// The LX-210's status and metadata replies ("SRQ:" pages 0 to 5, "CMS:",
// "AMS:", "DMS:", "PMR:") read into plain view-models, with no widget in
// sight: the form applies a view-model to its controls (and keeps its own
// gates: open lists, focused edits, a pressed up-down, the shown embed tab).
//
// Every parser checks its reply word first (NotMine: nothing changed). Fields
// read as plain hex give -1 when empty or garbled; the fields whose layout
// the rest depends on are strict: a short, empty or non-numeric one rejects
// the whole reply (Rejected: state and tables untouched, the form logs it).
// No index is used unchecked and nothing throws.
#include "panels/network/dolby/dolbymeta.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Lx210Replies {

enum class Outcome { NotMine, Rejected, Accepted };

// The SDI input as the last page 0 reply told it.
struct SdiStatus {
    bool videoPresent = false;
    quint8 rate = 0;          // 0 3G, 1 SD, any other HD
    quint8 standardRow = 0;   // row of the video standard table
    bool rate1001 = false;    // the 1000/1001 frame-rate flag
    quint8 activeGroups = 0;  // bits 0..3 = groups 1..4
    bool operator==(const SdiStatus&) const = default;
};

// "1080i/59.94"; "UNKNOWN" for a row beyond the table.
QString FormatVideoStandard(const SdiStatus& sdi);
// "3G", "SD" or "HD".
QString SdiRateText(quint8 rate);

// The dB text of an AC-3 gain word, "+6.02 dB" or "-48.16 dB" (a value that
// rounds to zero is "+0.00 dB"); one 6 dB step is 6.02 dB.
// Compression word (RF mode): signed high nibble, low nibble the fraction.
QString GainByteToText(quint8 word);
// Dynamic range word (line mode): signed high three bits, low five the fraction.
QString GainByte5ToText(quint8 word);

// The embedder of one SDI output.
struct EmbedOutput {
    quint8 groupEnable = 0;          // bit g - 1 = group g embedded
    std::array<int, 16> source{};    // group 1 channel 1 .. group 4 channel 4
    bool metaEmbed = false;
    int metaChannel = 0;
    quint8 groupDelete = 0;          // bit g - 1 = delete group g first
    bool sd24 = false;               // SD 24-bit embedding
    bool operator==(const EmbedOutput&) const = default;
};

// What the replies keep between one another. The panel owns one.
struct State {
    bool firstLoad = true;
    int bitstreamType = 0;           // 0..3 Dolby Digital, 4..6 Dolby E, 7 PCM
    SdiStatus sdi;
    std::array<EmbedOutput, 2> embed{};
    int pgmCfg = 0;                  // Dolby E program configuration
    int acmod = 0;                   // Dolby Digital audio coding mode
    bool lfeOn = false;
    // The acmod each bitstream-mode table last had its row 7 rewritten for.
    quint8 consumerBsmodAcmod = 0;
    quint8 pcmBsmodAcmod = 0;
};

// The form's state the replies hold back for.
struct Gates {
    int pendingWrites = 0;
    bool gainDragging = false;
    int fwMajor = 0;
};

// The names of decoder channels 1 to 8 for the bitstream in the state:
// by acmod (and LFE) for Dolby Digital, by program configuration for Dolby E,
// the PCM pair for PCM. Any code without a row names all eight "None".
QStringList DecoderChannelNames(const State& state);

// The decoders' metadata polls for the bitstream in the state: "DMS:" for
// Dolby Digital, "CMS:" and "AMS:<program>" for Dolby E (the program poll
// left out while program is below 0), none for PCM. The type compares
// unsigned: any type above 6 (-1 included) is PCM.
QStringList MetadataPolls(const State& state, int program);

enum class Lamp { Off, On, NoVideo };   // button face, lime, white

struct Page0View {
    QString rateText;                // "N/A" without video
    QString standardText;
    std::array<Lamp, 4> groupLamps{};
    int decoderSource = -1;
    bool showBitstreamPages = false; // the bitstream changed, or first load
    QString bitstreamText;           // both bitstream labels
    int frontLock = -1;              // check box value (not 0 = ticked)
};

struct Page1View {
    // The output whose stored state changed; the form refreshes the shared
    // embed controls when it shows that output and no write is pending.
    std::array<bool, 2> changed{};
};

struct Page2View {
    bool ignored = false;            // writes pending
    // Value by control tag 0..18 (tags 0 and 11 are not used).
    std::array<int, 19> tagValue{};
    // The four DRC scale edits (tags 7..10), "0.0".
    std::array<QString, 4> drcText;
    std::optional<int> videoDelayItem;   // 0 "Auto", 1 "Minimum"
    std::optional<int> videoDelayAdjust; // -128..127; none when the field is missing
};

struct Page3View {
    std::array<int, 10> deembedSource{};
    std::array<int, 6> termination{};    // 0 "75 OHM", 1 "110 OHM"
};

struct Page4View {
    bool ignored = false;            // writes pending or a gain dragged
    std::array<int, 26> gain{};
    std::array<QString, 26> gainText;    // v x 0.5 - 24 dB, "0.0"
};

struct Page5View {
    std::array<int, 8> polarity{};
    std::array<int, 8> action{};
    std::array<int, 8> source{};
    bool endsFirstLoad = false;
};

struct SrqView {
    int page = -1;                   // low byte of the page field; other pages change nothing
    Page0View page0;
    Page1View page1;
    Page2View page2;
    Page3View page3;
    Page4View page4;
    Page5View page5;
};

// A metadata label's text and whether it (and its caption) is enabled.
struct MetaLabel {
    QString text;
    bool enabled = true;
    bool operator==(const MetaLabel&) const = default;
};
using MetaLabels = QMap<QString, MetaLabel>;   // by label object name

struct CmsView {
    MetaLabels labels;               // lblprogcfg, lblframerate, lblbitdepth
    bool rebuildSources = false;     // the program configuration changed
};

struct AmsView {
    QString groupCaption;            // "Program n AC-3 Metadata"
    MetaLabels labels;
};

struct DmsView {
    QString groupCaption;            // "AC-3 Metadata"
    MetaLabels labels;
    bool rebuildSources = false;     // acmod or LFE changed
    // Set when the reply carries a gain word: lblcompr1 / lbldynrng1 then
    // show its dB text rather than a profile name.
    std::optional<quint8> comprWord;
    std::optional<quint8> dynrngWord;
};

struct PmrView {
    bool ignored = false;            // writes pending
    // Values in the order of the query: acmod, bsmod, dynrng1, compr1,
    // dsurmod, audprodie, mixlevel, roomtyp, hpfon, bwlpfon.
    std::array<int, 10> value{};
    bool showApiGroup = false;
    // Set when row 7 of the bitstream-mode table changed: the list's new
    // items; the form refills it keeping its item index, then selects value[1].
    std::optional<QStringList> bsmodItems;
};

Outcome ParseSRQ(const QString& line, State& state, const Gates& gates, const TDolbyBstFormat& bstFormat,
                 SrqView& view);
Outcome ParseCMS(const QString& line, State& state, const TDolbyDolbyEComMetaList& com, CmsView& view);
Outcome ParseAMS(const QString& line, State& state, TDolbyDolbyEConsumerMetaList& meta, AmsView& view);
Outcome ParseDMS(const QString& line, State& state, const TDolbyDolbyEConsumerMetaList& meta, DmsView& view);
Outcome ParsePMR(const QString& line, State& state, const Gates& gates, TDolbyPCMMetaList& meta, PmrView& view);

} // namespace Lx210Replies
