#pragma once
// What the two AES Dolby units' panels (LX-130 encoder, LX-120 decoder) build
// alike, and the SDI ones (LX-220, LX-210) use in part: plain form parts, the
// gain bank (sliders, dB texts, one link box), the remote-output page, the
// strict paired-hex field of their status pages, the program tabs named by a
// program configuration and the metadata report.
#include "panels/network/dolby/lx210replies.h"
#include "panels/network/netform.h"

#include <QObject>
#include <QList>
#include <QRect>
#include <QStringList>

#include <array>
#include <optional>
#include <span>

class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextEdit;
class QWidget;
class TdxfCheckBox;
class TNetworkPanel;
class TzcFancyButton;
class TzSlideBar;

namespace AesParts {

// Metadata labels of a reply on the form: each value label takes its text,
// and it and its caption ("<name>_caption") are enabled as the reply says.
void ShowMetaLabels(TNetworkPanel* form, const Lx210Replies::MetaLabels& labels);

// The plain form parts are the network panels' own.
using NetForm::caption;
using NetForm::check;
using NetForm::combo;
using NetForm::group;
using NetForm::numbered;
using NetForm::value;

// Slider value 0..96 as dB (v x 0.5 - 24), "0.0".
QString GainText(int value);
// A field of exactly 2n hex digits read as n numbers; none when it is
// shorter, longer or not hex throughout.
std::optional<QList<int>> PairedField(const QString& field, int n);
// The program tabs of a program configuration name: "5.1 + 2" gives
// "Program 1 - 5.1", "Program 2 - Stereo"; "8x1" eight "Program n - Mono".
QStringList ProgramTabs(const QString& configName);

// The decoders' "Dolby Digital" group at (262, 6) on their control page:
// AES channel, stream select and listening mode lists, the Pro-Logic box and
// the "Dynamic Range Control" group with its list and four level edits
// ("0.0", three characters at most), each tagged with the unit's item
// number. Gives them for the panel's writes.
struct DolbyDigitalParts {
    QList<QComboBox*> lists;
    QList<TdxfCheckBox*> boxes;
    QList<QLineEdit*> edits;
};
DolbyDigitalParts BuildDolbyDigitalGroup(QWidget* page);

// The decoders' "PCM Metadata" page: the "PCM AC-3 Metadata" group on page
// with the value tables' lists (item = code) and boxes, each tagged with the
// unit's item number, audio production information beside them and the
// extended bitstream group hidden; downmixCaption names its first list.
// Gives the lists and boxes, for the panel's writes.
struct PcmMetaParts {
    QList<QComboBox*> lists;
    QList<TdxfCheckBox*> boxes;
};
PcmMetaParts BuildPcmMetaPage(QWidget* page, const TDolbyPCMMetaList& meta, const QString& downmixCaption);

// A lamp: lime when lit, else the button face colour.
void SetLamp(QLabel* lamp, bool lit);
bool LampLit(const QLabel* lamp);
// A row of numbered lamps ("1", "2", ...) in box from (x, y), 28 pixels
// apart, framed and dark, each named nameFormat with its number ("%1").
void AddLampRow(QWidget* box, const QString& nameFormat, int x, int y, std::span<QLabel*> lamps);

// The decoders' Decoder page: "Bitstream Format:" with its value label
// "BitstreamLabel2" (given in bitstream), and under it the inner pages
// "DecoderPageControl" with tabs in tabFont: Control, PCM Metadata and
// Metadata Status ("DecoderControlTabSheet", "DecoderPCMMetadataTabSheet",
// "DecoderMetadataStatusTabSheet", given in pages in that order).
QTabWidget* BuildDecoderPages(QWidget* page, const QFont& tabFont, QLabel** bitstream, const std::array<QWidget**, 3>& pages);

// A status reply's "AMS:" line read into state and meta, its labels shown
// on form; Rejected for a program or extended information out of range.
Lx210Replies::Outcome ShowStatusReply(TNetworkPanel* form, const QString& line, Lx210Replies::State& state,
                                      TDolbyDolbyEConsumerMetaList& meta);

// The metadata report's lines (both units print the same sheet): the header,
// then per section the caption and its detail lines as the labels under
// root show them.
struct ReportRow {
    const char* caption;   // "" for a section title or an empty line
    const char* label;     // object name of the value label; null: caption is a title
};
QStringList ReportLines(const QWidget* root, const QString& product, const QString& serial, const QList<ReportRow>& rows);
// The report's sections as the status page's labels name them: the Dolby E
// common metadata (with the empty line after it), the AC-3 metadata, the
// Dolby E filters, and the tail (audio production and extended bitstream
// information) that ends every report.
extern const QList<ReportRow> kReportCommonRows;
extern const QList<ReportRow> kReportAc3Rows;
extern const QList<ReportRow> kReportFilterRows;
extern const QList<ReportRow> kReportTailRows;
// The whole sheet of the encoders: every section in that order.
const QList<ReportRow>& FullReportRows();
// The decoders' sheet for the bitstream type: the AC-3 metadata with its
// data rate for Dolby Digital (0..3); for Dolby E (4..6) the common
// metadata, the AC-3 group's title, the AC-3 metadata and the filters; both
// with the tail. PCM (any other type) has the header only.
QList<ReportRow> DecoderReportRows(int bitstreamType);
// Keeps the report's lines in form (the hidden text of the last report) and
// prints them; a report without a metadata block (under five lines) is not
// printed.
void PrintReport(QWidget* panel, QTextEdit* form, const QStringList& lines);
// The Metadata Status page's "Print" button, named buttonName, at (6, 356)
// and the hidden "MetaPrintForm" that keeps the last report's text.
struct PrintParts {
    TzcFancyButton* button = nullptr;
    QTextEdit* form = nullptr;
};
PrintParts AddPrintParts(QWidget* page, const char* buttonName);

// One column (n = 1..10) of a gain page in box: the channel's caption, the
// vertical slider "ChanGain<n>Bar" (0..96, tag n - 1) and its dB text
// "ChanGain<n>Text", 66 pixels apart.
struct GainColumn {
    QLabel* caption;
    TzSlideBar* bar;
    QLabel* text;
};
GainColumn AddGainColumn(QWidget* box, int n, const QString& caption);

// The gains of one panel: sliders and dB texts of gain index 0..n-1 and one
// link box that spreads a change to all of them. Dragging or holding an
// arrow key shows the value; the release sends "WCG:%X,%X" per channel,
// counted. A double click on a dB text sets 0 dB.
class GainBank : public QObject {
    Q_OBJECT
public:
    GainBank(TNetworkPanel* panel, const QList<TzSlideBar*>& bars, const QList<QLabel*>& texts, TdxfCheckBox* link);

    bool dragging() const { return m_dragging; }
    int count() const { return int(m_bars.size()); }
    void SetChannelGain(int index, int value, bool send);
    // A status reply's value: slider and text, nothing sent.
    void Show(int index, int value);
    // A status reply's gains field, one paired-hex value per slider: shown
    // unless counted writes wait or a slider is held; false (nothing shown)
    // when the field is not read as that many.
    bool ShowField(const QString& field);
    // The unit's gain index of the bank's first slider (a bank that is one
    // block of a larger set); 0 at first.
    void SetFirstIndex(int first) { m_first = first; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TNetworkPanel* m_panel;
    QList<TzSlideBar*> m_bars;
    QList<QLabel*> m_texts;
    TdxfCheckBox* m_link;
    bool m_dragging = false;
    int m_first = 0;
};

// The "Remote Outputs" page: for outputs 1..8 polarity, action and event
// lists (writes "WRP:%X,1,%X", "WRA:%X,1,%X", "WRE:%X,1,%X", uncounted) and
// the factory force boxes ("TST:0,%X,%X", shown in factory mode only); a
// hidden "Remote Inputs" group.
struct RemoteParts {
    QLabel* forceLabel = nullptr;
    std::array<TdxfCheckBox*, 8> force{};
    std::array<QComboBox*, 8> polarity{};
    std::array<QComboBox*, 8> action{};
    std::array<QComboBox*, 8> event{};
};
RemoteParts BuildRemotes(TNetworkPanel* panel, QWidget* page, const QStringList& events);
// The remote outputs' field of a status reply (eight paired-hex values: bit
// 0 the polarity, bit 1 the action, the rest the event) shown in the lists,
// nothing sent; false when the field is not read as eight values. The
// remotes page is the last of a first load: a field shown ends it.
bool ShowRemotesReply(TNetworkPanel* panel, const RemoteParts& parts, const QString& field);

} // namespace AesParts
