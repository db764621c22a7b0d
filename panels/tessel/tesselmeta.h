#pragma once
// The Dolby metadata of a TESSEL unit without any widget: the decoder
// version ("DDV:"), the two metadata replies ("DDM:", "DM2:") turned into the
// texts and enabled states of the metadata pages' labels, the value names,
// the compression and dynamic-range gain words, and the plain-text report
// printed from the pages.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tessel {

// ---- value names
QString BitDepthName(int formatCode);            // 0..7
QString FrameRateName(int code);                 // 0..15
QString ProgramConfigName(int code);             // 0..31
QString CodingModeName(int mode, bool dolbyE);   // 0..7
// Bitstream mode 7 is named by the audio coding mode of the last "DDM:".
QString BitstreamModeName(int mode, int channelMode);
QString SurroundModeName(int code);              // 0..3
QString SurroundExModeName(int code);
QString RoomTypeName(int code);
QString PreferredDownmixName(int code);
QString CentreMixLevelName(int code);
QString SurroundMixLevelName(int code);
QString DownmixLevelName(int code);              // 0..7
QString ProfileName(int code);                   // 0..255
QString MixingLevelText(int code);               // 0..31
QString DialNormText(int value);                 // 0..31
QString OnOffText(bool on);

// ---- gain words
double CompressionGainDb(int word);
double DynamicRangeGainDb(int word);
// "0.500 (-6.02 dB)": the linear gain, then the gain in dB with its sign.
QString GainText(double db);
// A gain word as a readout: the gain when the word is present in the
// stream, else the profile the unit names with it.
QString CompressionText(int word, bool present);
QString DynamicRangeText(int word, bool present);

// ---- decoder version
// "DDV:1A04" gives "1.10.0.4": the four hex digits of characters 5 to 8,
// each as a decimal number.
QString DecoderVersionText(const QString& reply);

// ---- replies to page labels
// What one reply does to one label of the pages: its text, its enabled
// state, or both.
struct LabelSet {
    QString name;
    bool setsText = false;
    QString text;
    int enabled = -1;   // -1 untouched, 0 disabled, 1 enabled
};
using LabelSets = QList<LabelSet>;

enum class MetaTab { DolbyDigital, DolbyE, None };

struct DdmResult {
    bool accepted = false;   // the reply began with "DDM:"
    MetaTab tab = MetaTab::None;
    int channelMode = 0;     // coding mode, B2 bits 5-7 (kept when not accepted)
    LabelSets labels;
};
// dataType: the input format (0..3 Dolby Digital, 4..6 Dolby E, 7 PCM);
// program: the Dolby E programme selected (255: none).
DdmResult ParseDDM(const QString& reply, int dataType, int program, int channelMode);

struct Dm2Result {
    bool accepted = false;
    bool comprPresent = false;
    bool dynrngPresent = false;
    int compr = 0;           // B5
    int dynrng = 0;          // B6
    LabelSets labels;        // without the two gain readouts
};
Dm2Result ParseDM2(const QString& reply, int dataType, int program, int channelMode);

// The caption label beside a value label ("lblcmix" → "lblcmix_caption").
QString CaptionOf(const QString& valueName);

// ---- the report
// The lines of the metadata report: the four head lines, then the section of
// the input's format (none for PCM). text(name) gives a page label's text,
// enabled(name) its enabled state (the two group headings).
QStringList MetadataReport(const QString& product, const QString& serial, const QString& stamp, int dataType,
                           const std::function<QString(const QString&)>& text,
                           const std::function<bool(const QString&)>& enabled);

// The lines of a page in report order: headings (their label's name and
// text), value rows (value label and caption text), blank lines and the
// programme title (lbldeprg, its own text). The pages lay out from the same
// list.
struct MetaRow {
    enum Kind { Heading, Value, Blank, Title };
    Kind kind;
    const char* name;
    const char* caption;
};
const QList<MetaRow>& DolbyERows();
const QList<MetaRow>& DolbyDigitalRows();

} // namespace tessel
