/*
 * Turns a unit's metadata replies into label updates and readable value texts, and builds the
 * plain-text metadata report. Fixed name tables map coded bit fields to text. ParseDDM and
 * ParseDM2 read hex bytes from "DDM:" and "DM2:" replies and emit LabelSet records; each record
 * names a page label and carries its text, its enabled state, or both. The dataType range (0..3 or
 * 4..6) picks which page's labels are written. ParseDM2 needs the channelMode returned by an
 * earlier ParseDDM, because bitstream mode 7 is named from it. MetadataReport walks the same row
 * lists the pages are laid out from and reads each label back through callbacks.
 */
#include "panels/tessel/tesselmeta.h"

#include "panels/shell/reportprinter.h"
#include "panels/tessel/tesseldecode.h"

#include <QLocale>

#include <cmath>

namespace tessel {

namespace {

// Returns names[code] when code is in [0, count), else the beyond text, which defaults to empty,
// so BitDepthName(9) yields an empty string.
QString metaPick(const char* const* names, int count, int code, const char* beyond = "")
{
    return code >= 0 && code < count ? QLatin1String(names[code]) : QLatin1String(beyond);
}

// The short lists: a code of 3 takes the name of code 2.
QString metaShortList(const char* const (&names)[3], int code)
{
    // Negative codes also clamp, to index 0, so SurroundModeName(-1) reads "Not Indicated".
    return QLatin1String(names[code >= 2 ? 2 : code < 0 ? 0 : code]);
}

// One byte of a metadata reply: byte 0 is characters 5 and 6.
int metaByte(const QString& reply, int index) { return HexAt(reply, 5 + 2 * index, 2); }

// Sets only the text; enabled stays -1, so the label's enabled state is left as it was.
LabelSet metaText(const QString& name, const QString& value) { return {name, true, value, -1}; }
// Touches only the enabled state; setsText false keeps the label's current text.
LabelSet metaEnable(const QString& name, bool on) { return {name, false, QString(), on ? 1 : 0}; }
LabelSet metaBoth(const QString& name, const QString& value, bool on) { return {name, true, value, on ? 1 : 0}; }

// A value shown with its caption enabled, or blanked with the caption greyed.
void metaShownIf(LabelSets& out, const QString& name, const QString& value, bool shown)
{
    // Emits two records, value text and caption state; when not shown the value is explicitly
    // blanked, so stale text from an earlier reply does not remain.
    out << metaText(name, shown ? value : QString()) << metaEnable(CaptionOf(name), shown);
}

} // namespace

// Codes come from the low three bits of byte 0, so all eight entries are reachable; several codes
// share the same name.
QString BitDepthName(int formatCode)
{
    static const char* const names[8] = {"32 bit", "16 bit", "16 bit", "16 bit", "24 bit", "20 bit", "16 bit", "24 bit"};
    return metaPick(names, 8, formatCode);
}

// Only nine names exist for a four-bit field, so codes 9..15 read "Unknown".
QString FrameRateName(int code)
{
    static const char* const names[9] = {"Reserved", "23.98 fps", "24 fps",    "25 fps",   "29.97 fps",
                                         "30 fps",   "50 fps",    "59.94 fps", "60 fps"};
    return metaPick(names, 9, code, "Unknown");
}

// The field is five bits wide (0..31) but only 24 names exist, so codes 24..31 read "Unknown".
QString ProgramConfigName(int code)
{
    static const char* const names[24] = {
        "5.1 + 2",     "5.1 + 2x1",   "4 + 4",    "4 + 2x2", "4 + 2 + 2x1", "4 + 4x1", "4x2",   "3x2 + 2x1",
        "2x2 + 4x1",   "2 + 6x1",     "8x1",      "5.1",     "4 + 2",       "4 + 2x1", "3x2",   "2x2 + 2x1",
        "2 + 4x1",     "6x1",         "4",        "2 + 2",   "2 + 2x1",     "4x1",     "7.1",   "7.1 Screen"};
    return metaPick(names, 24, code, "Unknown");
}

QString CodingModeName(int mode, bool dolbyE)
{
    static const char* const names[8] = {"1 + 1 (Dual Mono)", "1/0 (C)",         "2/0 (L,R)",
                                         "3/0 (L,C,R)",       "2/1 (L,R,S)",     "3/1 (L,C,R,S)",
                                         "2/2 (L,R,SL,SR)",   "3/2 (L,C,R,SL,SR)"};
    // Code 0 is named "Dual Mono" only on the Dolby Digital page; when dolbyE is true it reads
    // "Reserved".
    if (mode == 0 && dolbyE) return QStringLiteral("Reserved");
    return metaPick(names, 8, mode);
}

QString BitstreamModeName(int mode, int channelMode)
{
    static const char* const names[7] = {"Complete Main", "Music and Effects", "Visually Impaired", "Hearing Impaired",
                                         "Dialogue",      "Commentary",        "Emergency"};
    // Code 7 depends on the coding mode: 0 gives Reserved, 1 gives Voice Over, and 2..7 give
    // Karaoke.
    if (mode == 7) {
        if (channelMode == 0) return QStringLiteral("Reserved");
        return channelMode == 1 ? QStringLiteral("Voice Over") : QStringLiteral("Karaoke");
    }
    // Codes 0..6 come from the table; a negative code yields an empty string.
    return metaPick(names, 7, mode);
}

QString SurroundModeName(int code)
{
    static const char* const names[3] = {"Not Indicated", "Not Dolby Surround", "Dolby Surround"};
    return metaShortList(names, code);
}

QString SurroundExModeName(int code)
{
    static const char* const names[3] = {"Not Indicated", "Not Surround EX", "Surround EX"};
    return metaShortList(names, code);
}

QString RoomTypeName(int code)
{
    static const char* const names[3] = {"Not Indicated", "Large", "Small"};
    return metaShortList(names, code);
}

QString PreferredDownmixName(int code)
{
    static const char* const names[3] = {"Not Indicated", "Lt/Rt", "Lo/Ro"};
    return metaShortList(names, code);
}

// Centre and surround tables differ from index 1 on, so the same code reads differently: code 1 is
// 0.596 here but 0.500 for surround.
QString CentreMixLevelName(int code)
{
    static const char* const names[3] = {"0.707 (-3.0 dB)", "0.596 (-4.5 dB)", "0.500 (-6.0 dB)"};
    return metaShortList(names, code);
}

QString SurroundMixLevelName(int code)
{
    static const char* const names[3] = {"0.707 (-3.0 dB)", "0.500 (-6.0 dB)", "0.000 (-999 dB)"};
    return metaShortList(names, code);
}

QString DownmixLevelName(int code)
{
    static const char* const names[8] = {"1.414 (+3.0 dB)", "1.189 (+1.5 dB)", "1.000 (+0.0 dB)", "0.841 (-1.5 dB)",
                                         "0.707 (-3.0 dB)", "0.596 (-4.5 dB)", "0.500 (-6.0 dB)", "0.000 (-999 dB)"};
    // The three-bit field covers all eight entries.
    return metaPick(names, 8, code);
}

QString ProfileName(int code)
{
    static const char* const names[6] = {"None", "Film Standard", "Film Light", "Music Standard", "Music Light", "Speech"};
    // Code 0 is "None", and 6..255 read "Reserved"; CompressionText and DynamicRangeText pass
    // whole words here.
    return metaPick(names, 6, code, "Reserved");
}

// Only the low five bits count, so 0 gives "80 dB SPL", 31 gives "111 dB SPL", and 0x25 gives "85
// dB SPL".
QString MixingLevelText(int code) { return QString::number(80 + (code & 0x1F)) + QStringLiteral(" dB SPL"); }

// The minus is always prefixed: 27 gives "-27 dBFS", and 0 gives "-0 dBFS".
QString DialNormText(int value) { return QStringLiteral("-") + QString::number(value) + QStringLiteral(" dBFS"); }

QString OnOffText(bool on) { return on ? QStringLiteral("Enabled") : QStringLiteral("Disabled"); }

// ---------------------------------------------------------------- gain words

double CompressionGainDb(int word)
{
    // The high nibble is a signed exponent x (bit 7 makes it −8..−1). The low nibble y gives a
    // mantissa (16+y)/32 in 0.5..0.97. Word 0x00: 20·log10(0.5)+6.02 ≈ −0.0006 dB. Word 0xF0: x =
    // 15−16 = −1, giving −6.02 dB.
    const int x = ((word >> 4) & 0xF) - ((word & 0x80) ? 16 : 0);
    const int y = word & 0xF;
    return 20.0 * std::log10((16.0 + y) / 32.0) + 6.02 * (x + 1);
}

double DynamicRangeGainDb(int word)
{
    // Here the exponent is the top three bits, signed to −4..3, and the mantissa is the low five
    // bits, (32+y)/64. Word 0xE0: x = 7−8 = −1, y = 0, giving −6.02 dB.
    const int x = ((word >> 5) & 0x7) - ((word & 0x80) ? 8 : 0);
    const int y = word & 0x1F;
    return 20.0 * std::log10((32.0 + y) / 64.0) + 6.02 * (x + 1);
}

QString GainText(double db)
{
    // Converts dB to linear: −6.02 dB gives 0.500, and ≈ −0.0006 dB gives "1.000 (-0.00 dB)".
    const double linear = std::pow(10.0, 0.05 * db);
    // The sign follows the value before rounding: a hair below zero reads "-0.00".
    const QString dbText = (db < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::fabs(db), 'f', 2);
    return QString::number(linear, 'f', 3) + QStringLiteral(" (") + dbText + QStringLiteral(" dB)");
}

QString CompressionText(int word, bool present)
{
    // A present word is masked to eight bits before decoding. An absent word goes whole to
    // ProfileName, so 6 and above read "Reserved".
    return present ? GainText(CompressionGainDb(word & 0xFF)) : ProfileName(word);
}

QString DynamicRangeText(int word, bool present)
{
    return present ? GainText(DynamicRangeGainDb(word & 0xFF)) : ProfileName(word);
}

// ---------------------------------------------------------------- replies

QString DecoderVersionText(const QString& reply)
{
    // Characters 5..8 are read as one 16-bit value. It is then split into nibbles from the top, so
    // each hex digit prints as a decimal field.
    const int v = HexAt(reply, 5, 4);
    return QStringLiteral("%1.%2.%3.%4").arg((v >> 12) & 0xF).arg((v >> 8) & 0xF).arg((v >> 4) & 0xF).arg(v & 0xF);
}

// This naming rule links value labels to captions in ParseDDM, ParseDM2 and metaShownIf.
QString CaptionOf(const QString& valueName) { return valueName + QStringLiteral("_caption"); }

// The caller's channelMode comes back unchanged unless the reply is accepted and dataType is 0..6.
// For other data types the result is accepted with tab None and no labels.
DdmResult ParseDDM(const QString& reply, int dataType, int program, int channelMode)
{
    DdmResult r;
    r.channelMode = channelMode;
    // On a foreign reply, accepted stays false, tab is None and labels stay empty.
    if (!reply.startsWith(QLatin1String("DDM:"))) return r;
    r.accepted = true;
    // Byte layout: b0 bits 0–2 bit depth, bits 3–7 program config; b1 low nibble frame rate; b2
    // bits 0–4 dialnorm, bits 5–7 coding mode; b3 bit 0 LFE, bits 1–2 centre mix, bits 3–4
    // surround mix.
    const int b0 = metaByte(reply, 0);
    const int b1 = metaByte(reply, 1);
    const int b2 = metaByte(reply, 2);
    const int b3 = metaByte(reply, 3);
    const QString dnorm = DialNormText(b2 & 0x1F);
    const QString lfe = OnOffText(b3 & 1);
    const QString cmix = CentreMixLevelName((b3 >> 1) & 3);
    const QString smix = SurroundMixLevelName((b3 >> 3) & 3);
    LabelSets& out = r.labels;
    // The Dolby Digital branch sets only the texts of the _dd labels; their enabled states are not
    // touched.
    if (dataType >= 0 && dataType <= 3) {
        r.tab = MetaTab::DolbyDigital;
        r.channelMode = (b2 >> 5) & 7;
        out << metaText("lblbit_depth_dd", BitDepthName(b0 & 7)) << metaText("lbldnorm_dd", dnorm)
            << metaText("lblcmod_dd", CodingModeName(r.channelMode, false)) << metaText("lbllfeon_dd", lfe)
            << metaText("lblcmix_dd", cmix) << metaText("lblsmix_dd", smix);
    } else if (dataType >= 4 && dataType <= 6) {
        r.tab = MetaTab::DolbyE;
        r.channelMode = (b2 >> 5) & 7;
        // Mix levels are shown only for programs below 3. Higher programs, and 255 for none, blank
        // both values and grey their captions.
        const bool mixLevels = program < 3;
        // The program number goes into the title as given, and the report prints this text for its
        // Title row.
        out << metaText("lbldeprg", QStringLiteral("Dolby E Program %1 AC-3 Metadata").arg(program))
            << metaText("lblbit_depth", BitDepthName(b0 & 7)) << metaText("lblpgm_cfg", ProgramConfigName((b0 >> 3) & 0x1F))
            << metaText("lblframe_rate", FrameRateName(b1 & 0xF)) << metaText("lbldnorm", dnorm)
            << metaText("lblcmod", CodingModeName(r.channelMode, true)) << metaText("lbllfeon", lfe)
            << metaEnable("lblcmix_caption", mixLevels) << metaEnable("lblsmix_caption", mixLevels)
            << metaBoth("lblcmix", mixLevels ? cmix : QString(), mixLevels)
            << metaBoth("lblsmix", mixLevels ? smix : QString(), mixLevels);
    }
    return r;
}

Dm2Result ParseDM2(const QString& reply, int dataType, int program, int channelMode)
{
    Dm2Result r;
    // Unlike ParseDDM, no tab or channel mode is returned; only labels and the gain fields.
    if (!reply.startsWith(QLatin1String("DM2:"))) return r;
    r.accepted = true;
    int b[7];
    // Bytes 0..6 are hex pairs taken from character 5 onward.
    for (int i = 0; i < 7; ++i) b[i] = metaByte(reply, i);
    LabelSets& out = r.labels;
    // Writes one value to both the Dolby E label and its _dd twin, so both pages stay filled
    // whichever tab is in use.
    const auto twins = [&out](const char* name, const QString& value) {
        out << metaText(QLatin1String(name), value) << metaText(QLatin1String(name) + QStringLiteral("_dd"), value);
    };
    // b0 bits 0–2 hold the bitstream mode and bits 3–4 the surround mode; bits 5, 6 and 7 flag the
    // API, XBI and EX groups.
    twins("lblbsmod", BitstreamModeName(b[0] & 7, channelMode));
    twins("lbldsurmod", SurroundModeName((b[0] >> 3) & 3));

    // The API group follows bit 5 alone on both pages, whatever the program. When the bit is
    // clear, each row is blanked and its caption greyed.
    const bool api = b[0] & 0x20;
    for (const char* heading : {"api_heading", "api_dd_heading"}) out << metaEnable(QLatin1String(heading), api);
    const struct {
        const char* name;
        QString value;
    } apiRows[] = {{"lblmixlevel", MixingLevelText(b[1] & 0x1F)}, {"lblroomtype", RoomTypeName((b[1] >> 5) & 3)}};
    for (const auto& row : apiRows) {
        for (const QString& name : QStringList{QLatin1String(row.name), QLatin1String(row.name) + QStringLiteral("_dd")})
            out << metaText(name, api ? row.value : QString()) << metaEnable(CaptionOf(name), api);
    }

    // b2 bits 0–1 hold the preferred downmix, bits 2–4 the Lt/Rt centre level and bits 5–7 the
    // Lt/Rt surround level. b3 bits 2–4 and 5–7 hold the Lo/Ro centre and surround levels.
    const bool xbi = b[0] & 0x40;
    for (const char* heading : {"xbi_heading", "xbi_dd_heading"}) out << metaEnable(QLatin1String(heading), xbi);
    const struct {
        const char* name;
        QString value;
        bool shownOnE;
    } xbiRows[] = {
        {"lbldmixmod", PreferredDownmixName(b[2] & 3), program == 1},
        {"lblltrtcmixlev", DownmixLevelName((b[2] >> 2) & 7), program < 3},
        {"lblltrtsurmixlev", DownmixLevelName((b[2] >> 5) & 7), program < 3},
        {"lbllorocmixlev", DownmixLevelName((b[3] >> 2) & 7), program < 3},
        {"lbllorosurmixlev", DownmixLevelName((b[3] >> 5) & 7), program < 3},
    };
    // The _dd labels follow xbi alone; the Dolby E labels also need shownOnE. With xbi set and
    // program 2, lbldmixmod is blanked while lblltrtcmixlev is shown.
    for (const auto& row : xbiRows) {
        metaShownIf(out, QLatin1String(row.name) + QStringLiteral("_dd"), row.value, xbi);
        metaShownIf(out, QLatin1String(row.name), row.value, xbi && row.shownOnE);
    }

    // The EX mode sits in b3 bits 0–1; on the Dolby E page it shows only for program 1.
    const bool ex = b[0] & 0x80;
    const QString exMode = SurroundExModeName(b[3] & 3);
    metaShownIf(out, QStringLiteral("lbldsurexmod_dd"), exMode, ex);
    metaShownIf(out, QStringLiteral("lbldsurexmod"), exMode, ex && program == 1);

    // The five filter flags in b4 bits 0–4 are emitted only for Dolby E data types. Three of them
    // are shown only for program 1.
    if (dataType >= 4 && dataType <= 6) {
        out << metaText("lblhpfon", OnOffText(b[4] & 0x01)) << metaText("lblbwlpfon", OnOffText(b[4] & 0x02));
        metaShownIf(out, QStringLiteral("lbllfelpfon"), OnOffText(b[4] & 0x04), program == 1);
        metaShownIf(out, QStringLiteral("lblsur90on"), OnOffText(b[4] & 0x08), program == 1);
        metaShownIf(out, QStringLiteral("lblsuratton"), OnOffText(b[4] & 0x10), program == 1);
    }
    // b4 bits 5 and 6 flag whether b5 and b6 are present. The raw words are returned for the
    // caller to format with CompressionText and DynamicRangeText.
    r.comprPresent = b[4] & 0x20;
    r.dynrngPresent = b[4] & 0x40;
    r.compr = b[5];
    r.dynrng = b[6];
    return r;
}

// ---------------------------------------------------------------- report

const QList<MetaRow>& DolbyDigitalRows()
{
    // Built once and shared. Each name is the page label the report reads back; dd_heading is not
    // named by either parser here.
    static const QList<MetaRow> rows = {
        {MetaRow::Heading, "dd_heading", "Dolby Digital Metadata"},
        {MetaRow::Value, "lblbit_depth_dd", "Bit Depth:"},
        {MetaRow::Value, "lbldnorm_dd", "Dialogue Normalization:"},
        {MetaRow::Value, "lblcmod_dd", "Channel Mode:"},
        {MetaRow::Value, "lbllfeon_dd", "LFE Channel:"},
        {MetaRow::Value, "lblbsmod_dd", "Bitstream Mode:"},
        {MetaRow::Value, "lbldynrng1_dd", "Line Mode Profile:"},
        {MetaRow::Value, "lblcompr1_dd", "RF Mode Profile:"},
        {MetaRow::Value, "lblcmix_dd", "Center Downmix Level:"},
        {MetaRow::Value, "lblsmix_dd", "Surround Downmix Level:"},
        {MetaRow::Value, "lbldsurmod_dd", "Dolby Surround Mode:"},
        {MetaRow::Blank, "", ""},
        {MetaRow::Heading, "api_dd_heading", "Audio Production Information"},
        {MetaRow::Value, "lblmixlevel_dd", "Mixing Level:"},
        {MetaRow::Value, "lblroomtype_dd", "Room Type:"},
        {MetaRow::Blank, "", ""},
        {MetaRow::Heading, "xbi_dd_heading", "Extended Bitstream Information"},
        {MetaRow::Value, "lbldmixmod_dd", "Preferred Downmix:"},
        {MetaRow::Value, "lblltrtcmixlev_dd", "Lt/Rt Center Downmix Level:"},
        {MetaRow::Value, "lblltrtsurmixlev_dd", "Lt/Rt Surround Downmix Level:"},
        {MetaRow::Value, "lbllorocmixlev_dd", "Lo/Ro Center Downmix Level:"},
        {MetaRow::Value, "lbllorosurmixlev_dd", "Lo/Ro Surround Downmix Level:"},
        {MetaRow::Value, "lbldsurexmod_dd", "Dolby Surround EX Mode:"},
    };
    return rows;
}

const QList<MetaRow>& DolbyERows()
{
    // The Title row's caption is fixed, but MetadataReport prints the label's current text (set by
    // ParseDDM) instead.
    static const QList<MetaRow> rows = {
        {MetaRow::Heading, "de_heading", "Dolby E Common Metadata"},
        {MetaRow::Value, "lblpgm_cfg", "Program Configuration:"},
        {MetaRow::Value, "lblframe_rate", "Frame Rate:"},
        {MetaRow::Value, "lblbit_depth", "Bit Depth:"},
        {MetaRow::Blank, "", ""},
        {MetaRow::Title, "lbldeprg", "Dolby E Program 1 AC-3 Metadata"},
        {MetaRow::Value, "lbldnorm", "Dialogue Normalization:"},
        {MetaRow::Value, "lblcmod", "Channel Mode:"},
        {MetaRow::Value, "lbllfeon", "LFE Channel:"},
        {MetaRow::Value, "lblbsmod", "Bitstream Mode:"},
        {MetaRow::Value, "lbldynrng1", "Line Mode Profile:"},
        {MetaRow::Value, "lblcompr1", "RF Mode Profile:"},
        {MetaRow::Value, "lblcmix", "Center Downmix Level:"},
        {MetaRow::Value, "lblsmix", "Surround Downmix Level:"},
        {MetaRow::Value, "lbldsurmod", "Dolby Surround Mode:"},
        {MetaRow::Value, "lblhpfon", "DC Filter:"},
        {MetaRow::Value, "lblbwlpfon", "Lowpass Filter:"},
        {MetaRow::Value, "lbllfelpfon", "LFE Filter:"},
        {MetaRow::Value, "lblsur90on", "Surround Phase Shift:"},
        {MetaRow::Value, "lblsuratton", "Surround 3dB Attenuation:"},
        {MetaRow::Blank, "", ""},
        {MetaRow::Heading, "api_heading", "Audio Production Information"},
        {MetaRow::Value, "lblmixlevel", "Mixing Level:"},
        {MetaRow::Value, "lblroomtype", "Room Type:"},
        {MetaRow::Blank, "", ""},
        {MetaRow::Heading, "xbi_heading", "Extended Bitstream Information"},
        {MetaRow::Value, "lbldmixmod", "Preferred Downmix:"},
        {MetaRow::Value, "lblltrtcmixlev", "Lt/Rt Center Downmix Level:"},
        {MetaRow::Value, "lblltrtsurmixlev", "Lt/Rt Surround Downmix Level:"},
        {MetaRow::Value, "lbllorocmixlev", "Lo/Ro Center Downmix Level:"},
        {MetaRow::Value, "lbllorosurmixlev", "Lo/Ro Surround Downmix Level:"},
        {MetaRow::Value, "lbldsurexmod", "Dolby Surround EX Mode:"},
    };
    return rows;
}

QStringList MetadataReport(const QString& product, const QString& serial, const QString& stamp, int dataType,
                           const std::function<QString(const QString&)>& text,
                           const std::function<bool(const QString&)>& enabled)
{
    // The four head lines are the product line, the serial number, the stamp and a blank line.
    QStringList lines{QStringLiteral("Quarvel ") + product, QStringLiteral("Serial Number: ") + serial, stamp, QString()};
    const QList<MetaRow>* rows = nullptr;
    if (dataType >= 0 && dataType <= 3) rows = &DolbyDigitalRows();
    else if (dataType >= 4 && dataType <= 6) rows = &DolbyERows();
    // A dataType outside 0..6, such as 7 for PCM, gets only the head lines.
    if (!rows) return lines;
    // Rows under the two group headings read "Not available" while their
    // heading is greyed (the unit sent no such group).
    bool available = true;
    for (const MetaRow& row : *rows) {
        const QString name = QLatin1String(row.name);
        switch (row.kind) {
        case MetaRow::Heading:
            lines << QLatin1String(row.caption);
            // Only headings whose names begin with "api" or "xbi" consult enabled(), passing the
            // heading name such as "api_dd_heading". Any other heading makes the rows after it
            // available again.
            available = !name.startsWith(QLatin1String("api")) && !name.startsWith(QLatin1String("xbi")) ? true
                                                                                                       : enabled(name);
            break;
        case MetaRow::Value:
            lines << ReportLine(QLatin1String(row.caption), available ? text(name) : QStringLiteral("Not available"));
            break;
        case MetaRow::Blank: lines << QString(); break;
        // A Title prints the label's own text, not the row caption.
        case MetaRow::Title: lines << text(name); break;
        }
    }
    return lines;
}

} // namespace tessel
