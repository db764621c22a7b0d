/*
 * Reads the LX-210's reply lines into view structs for its panel and into the State the parsers
 * share. Each Parse function returns NotMine when the line's word is not its own, Rejected when a
 * required field fails to parse, and Accepted otherwise; it writes its view only on acceptance.
 * ParseSRQ dispatches status pages 0 to 5 on a copy of the state and commits the copy only when
 * the page parses. The state these parsers set (bitstream type, program configuration, acmod, LFE)
 * drives DecoderChannelNames and MetadataPolls. A change raises rebuildSources or
 * showBitstreamPages.
 */
#include "panels/network/dolby/lx210replies.h"

#include "link/replyfields.h"
#include "panels/network/dolby/channellabels.h"

#include <cmath>

namespace Lx210Replies {
namespace {
const QChar kComma(QLatin1Char(','));

struct VideoStandard {
    int lines;
    const char* scan;
    float rate;
};

// Indexed by the standard byte shifted right once. The rates are nominal; FormatVideoStandard
// applies the 1000/1001 reduction.
const VideoStandard kStandards[18] = {
    {525, "i", 59.94f}, {625, "i", 50.f},  {720, "p", 24.f},    {720, "p", 25.f},  {720, "p", 30.f},
    {720, "p", 50.f},   {720, "p", 60.f},  {1035, "i", 60.f},   {1080, "i", 50.f}, {1080, "i", 60.f},
    {1080, "p", 24.f},  {1080, "p", 25.f}, {1080, "p", 30.f},   {1080, "p", 50.f}, {1080, "p", 60.f},
    {1080, "pSF", 24.f}, {1080, "i", 50.f}, {1080, "p", 50.f},
};

// "0.##": at most two decimals, no trailing zeros.
QString upToTwoDecimals(double v)
{
    // Zeros are stripped only back to the point. 50 gives "50.00", then "50.", then "50"; 100
    // stays "100"; 24000/1001 gives "23.98".
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

QString oneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

// A run of hex characters, each read by itself (width 1) or in pairs
// (width 2); nothing when the text is shorter than count values or any
// character is no hex digit.
template <std::size_t N>
std::optional<std::array<int, N>> hexRun(const QString& text, int width)
{
    // Only the first N * width characters are read, so longer text is accepted.
    if (text.size() < int(N) * width) return std::nullopt;
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto v = ReplyFields::Hex(QStringView(text).mid(int(i) * width, width));
        if (!v) return std::nullopt;
        out[i] = *v;
    }
    return out;
}

MetaLabel gated(const TDolbyMeta& table, int code, bool shown)
{
    // A hidden label has empty text and a false flag, unlike kNa, which shows "N/A".
    return shown ? MetaLabel{table.NameOf(code), true} : MetaLabel{QString(), false};
}

const MetaLabel kNa{QStringLiteral("N/A"), true};
} // namespace

QString SdiRateText(quint8 rate)
{
    if (rate == 0) return QStringLiteral("3G");
    if (rate == 1) return QStringLiteral("SD");
    return QStringLiteral("HD");
}

namespace {
QString gainText(double db)
{
    // The sign is chosen after rounding, so -0.004 rounds to -0.0, which is not below zero and
    // prints "+0.00 dB".
    const double rounded = std::round(db * 100.0) / 100.0;
    const QString digits = QString::number(std::abs(rounded), 'f', 2);
    return (rounded < 0 ? QLatin1Char('-') : QLatin1Char('+')) + digits + QStringLiteral(" dB");
}
// 20 * log10(2), the gain of one doubling, rounded.
constexpr double kSixDb = 6.02;
} // namespace

QString GainByteToText(quint8 word)
{
    // The high nibble, sign-extended through qint8, counts 6.02 dB steps, and the low nibble adds
    // a fraction of one step. 0xF0 gives x = -1, y = 0, so 0 + 20 log10(0.5) prints "-6.02 dB".
    // 0x00 gives 6.02 - 6.02, which prints "+0.00 dB".
    const int x = int(qint8(word)) >> 4;   // -8..7
    const int y = word & 0x0F;
    return gainText((x + 1) * kSixDb + 20.0 * std::log10((16.0 + y) / 32.0));
}

QString GainByte5ToText(quint8 word)
{
    // Works the same way with three bits of steps and five of fraction. 0x20 gives x = 1, y = 0,
    // so 12.04 - 6.02 prints "+6.02 dB".
    const int x = int(qint8(word)) >> 5;   // -4..3
    const int y = word & 0x1F;
    return gainText((x + 1) * kSixDb + 20.0 * std::log10((32.0 + y) / 64.0));
}

QString FormatVideoStandard(const SdiStatus& sdi)
{
    if (sdi.standardRow > 17) return QStringLiteral("UNKNOWN");
    const VideoStandard& s = kStandards[sdi.standardRow];
    float rate = s.rate;
    // Rate 1, which SdiRateText calls SD, is exempt. Row 9 with the flag set at rate 0 gives 60 *
    // 1000 / 1001, printed "1080i/59.94".
    if (sdi.rate1001 && sdi.rate != 1) rate = float(rate * (1000.0 / 1001.0));
    return QString::number(s.lines) + QLatin1String(s.scan) + QLatin1Char('/') + upToTwoDecimals(rate);
}

QStringList DecoderChannelNames(const State& state)
{
    QStringList names;
    // Types 0 to 3 are the Dolby Digital rows of TDolbyBstFormat, 4 to 6 Dolby E and 7 PCM. Any
    // other type, or a label list that is not eight long (such as the empty list for an unlisted
    // program configuration), gives eight "None".
    if (state.bitstreamType >= 0 && state.bitstreamType <= 3)
        names = Lx210Labels::AcmodChannelLabels(state.acmod, state.lfeOn);
    else if (state.bitstreamType >= 4 && state.bitstreamType <= 6)
        names = Lx210Labels::ProgramChannelLabels(state.pgmCfg);
    else if (state.bitstreamType == 7)
        names = Lx210Labels::PcmChannelLabels();
    if (names.size() != 8) names = QStringList(8, QStringLiteral("None"));
    return names;
}

QStringList MetadataPolls(const State& state, int program)
{
    QStringList polls;
    // The unsigned cast sends a negative type past both ranges, so it polls nothing.
    const auto type = quint32(state.bitstreamType);
    if (type < 4) polls << QStringLiteral("DMS:");
    else if (type <= 6) {
        polls << QStringLiteral("CMS:");
        if (program >= 0) polls << QStringLiteral("AMS:%1").arg(program);
    }
    return polls;
}

namespace {
bool parsePage0(ReplyFields& f, State& state, const TDolbyBstFormat& bstFormat, Page0View& v)
{
    // The first four fields must parse before anything is stored. The later ones are read
    // leniently through TakeHexField, and the two skipped fields are unused.
    const auto present = ReplyFields::Decimal(f.TakeField(kComma));
    const auto rate = ReplyFields::Decimal(f.TakeField(kComma));
    const auto standard = ReplyFields::Hex(f.TakeField(kComma));
    const auto groups = ReplyFields::Hex(f.TakeField(kComma));
    if (!present || !rate || !standard || !groups) return false;
    const int source = f.TakeHexField(kComma);
    const int type = f.TakeHexField(kComma);
    f.TakeField(kComma);
    f.TakeField(kComma);
    const int lock = f.TakeHexField(kComma);

    SdiStatus sdi;
    sdi.videoPresent = *present > 0;
    sdi.rate = quint8(*rate & 0xFF);
    // Bit 0 of the standard byte is the 1000/1001 flag and bits 1 to 7 are the kStandards row:
    // 0x13 gives row 9 with the flag, "1080i/59.94".
    sdi.rate1001 = (*standard & 1) != 0;
    sdi.standardRow = quint8((*standard & 0xFF) >> 1);
    sdi.activeGroups = quint8(*groups & 0xFF);
    state.sdi = sdi;
    if (sdi.videoPresent) {
        v.rateText = SdiRateText(sdi.rate);
        v.standardText = FormatVideoStandard(sdi);
        // Bit g of the active-groups byte lights group lamp g.
        for (int g = 0; g < 4; ++g) v.groupLamps[g] = (sdi.activeGroups >> g) & 1 ? Lamp::On : Lamp::Off;
    } else {
        v.rateText = v.standardText = QStringLiteral("N/A");
        v.groupLamps.fill(Lamp::NoVideo);
    }
    v.decoderSource = source;
    // firstLoad stays set until a page 5 arrives, so until then every page 0 asks for the
    // bitstream pages.
    if (type != state.bitstreamType || state.firstLoad) {
        state.bitstreamType = type;
        v.showBitstreamPages = true;
    }
    v.bitstreamText = bstFormat.NameOf(state.bitstreamType);
    v.frontLock = lock;
    return true;
}

std::optional<EmbedOutput> embedOutput(ReplyFields& f, bool withSd24)
{
    // The field packs one hex digit of group enable, then sixteen two-digit sources in characters
    // 1 to 32, then the embed flag and the metadata channel in characters 33 and 34.
    const QString a = f.TakeField(kComma);
    const auto head = hexRun<1>(a, 1);
    const auto sources = hexRun<16>(a.mid(1), 2);
    const auto tail = hexRun<2>(a.mid(33), 1);
    const auto del = ReplyFields::Hex(f.TakeField(kComma));
    // Starts valid, so a reply without the SD 24-bit field passes the check and reads false.
    std::optional<int> sd24 = 0;
    if (withSd24) sd24 = ReplyFields::Hex(f.TakeField(kComma));
    if (!head || !sources || !tail || !del || !sd24) return std::nullopt;
    EmbedOutput out;
    out.groupEnable = quint8((*head)[0]);
    out.source = *sources;
    out.metaEmbed = (*tail)[0] != 0;
    out.metaChannel = (*tail)[1];
    out.groupDelete = quint8(*del & 0xFF);
    out.sd24 = *sd24 != 0;
    return out;
}

bool parsePage1(ReplyFields& f, State& state, Page1View& v)
{
    // The firmware with SD 24-bit embedding sends a third field per output:
    // seven fields with the page, five without.
    const int fields = int(f.rest().count(kComma)) + 1;
    if (fields != 4 && fields != 6) return false;
    const bool withSd24 = fields == 6;
    std::array<EmbedOutput, 2> outs;
    for (int o = 0; o < 2; ++o) {
        const auto out = embedOutput(f, withSd24);
        if (!out) return false;
        outs[o] = *out;
    }
    // Both outputs are parsed before either is stored. Each output's changed flag is computed
    // against the stored output before it is replaced.
    for (int o = 0; o < 2; ++o) {
        v.changed[o] = !(outs[o] == state.embed[o]);
        state.embed[o] = outs[o];
    }
    return true;
}

void parsePage2(ReplyFields& f, const Gates& gates, Page2View& v)
{
    // While writes are pending no field is read and the page is marked ignored. Page 2 never
    // rejects a line.
    if (gates.pendingWrites > 0) {
        v.ignored = true;
        return;
    }
    for (int tag = 0; tag < 19; ++tag) v.tagValue[tag] = f.TakeHexField(kComma);
    // Tags 7 to 10 are in tenths: 35 gives "3.5".
    for (int i = 0; i < 4; ++i) v.drcText[i] = oneDecimal(v.tagValue[7 + i] * 0.1);
    if (gates.fwMajor >= 2) {
        const int mode = f.TakeHexField(kComma);
        // Mode 0 picks item 1 and mode 1 picks item 0; any other mode leaves the list as it is.
        if (mode == 0) v.videoDelayItem = 1;
        else if (mode == 1) v.videoDelayItem = 0;
        // A missing or garbled adjustment leaves the up-down where it is.
        if (const int adjust = f.TakeHexField(kComma); adjust >= 0)
            v.videoDelayAdjust = int(qint8(quint8(adjust & 0xFF)));
    }
}

bool parsePage3(ReplyFields& f, Page3View& v)
{
    const auto pairs = hexRun<10>(f.TakeField(kComma), 2);
    const auto term = ReplyFields::Hex(f.TakeField(kComma));
    if (!pairs || !term) return false;
    v.deembedSource = *pairs;
    // Bit k of the termination word gives termination k, for six bits.
    for (int k = 0; k < 6; ++k) v.termination[k] = (*term >> k) & 1;
    return true;
}

bool parsePage4(ReplyFields& f, const Gates& gates, Page4View& v)
{
    // Ignoring still returns true, so the reply counts as accepted, not rejected, while writes are
    // pending or the gain is being dragged.
    if (gates.pendingWrites > 0 || gates.gainDragging) {
        v.ignored = true;
        return true;
    }
    const auto pairs = hexRun<26>(f.TakeField(kComma), 2);
    if (!pairs) return false;
    v.gain = *pairs;
    // Steps of half a dB from -24: 0 gives "-24.0", 48 gives "0.0", 96 gives "24.0".
    for (int n = 0; n < 26; ++n) v.gainText[n] = oneDecimal(float(v.gain[n] * 0.5f - 24.f));
    return true;
}

bool parsePage5(ReplyFields& f, State& state, Page5View& v)
{
    const auto pairs = hexRun<8>(f.TakeField(kComma), 2);
    if (!pairs) return false;
    for (int n = 0; n < 8; ++n) {
        // Bit 0 is the polarity, bit 1 the action and bits 2 to 7 the source: 0x0B gives 1, 1 and
        // source 2.
        v.polarity[n] = (*pairs)[n] & 1;
        v.action[n] = ((*pairs)[n] >> 1) & 1;
        v.source[n] = (*pairs)[n] >> 2;
    }
    if (state.firstLoad) {
        state.firstLoad = false;
        v.endsFirstLoad = true;
    }
    return true;
}
} // namespace

Outcome ParseSRQ(const QString& line, State& state, const Gates& gates, const TDolbyBstFormat& bstFormat,
                 SrqView& view)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("SRQ")) return Outcome::NotMine;
    SrqView v;
    State s = state;
    // The mask turns -1 from an unreadable page into 255. That falls to the default case and is
    // accepted with nothing parsed.
    v.page = f.TakeHexField(kComma) & 0xFF;
    bool ok = true;
    switch (v.page) {
    case 0: ok = parsePage0(f, s, bstFormat, v.page0); break;
    case 1: ok = parsePage1(f, s, v.page1); break;
    case 2: parsePage2(f, gates, v.page2); break;
    case 3: ok = parsePage3(f, v.page3); break;
    case 4: ok = parsePage4(f, gates, v.page4); break;
    case 5: ok = parsePage5(f, s, v.page5); break;
    default: break;
    }
    // On rejection neither state nor view changes, even if the page parser wrote to its copy.
    if (!ok) return Outcome::Rejected;
    state = s;
    view = v;
    return Outcome::Accepted;
}

Outcome ParseCMS(const QString& line, State& state, const TDolbyDolbyEComMetaList& com, CmsView& view)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("CMS")) return Outcome::NotMine;
    CmsView v;
    // The reply's third field is not read; the bit depth is looked up by bitstream type, so with
    // the decoder table type 4 reads "24 bit". ParseCMS never rejects a line.
    const int pgmCfg = f.TakeHexField(kComma);
    const int frameRate = f.TakeHexField(kComma);
    v.labels[QStringLiteral("lblprogcfg")] = {com.progcfg.NameOf(pgmCfg)};
    if (pgmCfg != state.pgmCfg) {
        state.pgmCfg = pgmCfg;
        v.rebuildSources = true;
    }
    v.labels[QStringLiteral("lblframerate")] = {com.framerate.NameOf(frameRate)};
    v.labels[QStringLiteral("lblbitdepth")] = {com.bitdepth.NameOf(state.bitstreamType)};
    view = v;
    return Outcome::Accepted;
}

Outcome ParseAMS(const QString& line, State& state, TDolbyDolbyEConsumerMetaList& meta, AmsView& view)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("AMS")) return Outcome::NotMine;
    // Field 1 must be a decimal program and field 15 (xbsie) must be hex; the rest are read
    // leniently.
    const auto program = ReplyFields::Decimal(f.TakeField(kComma));
    if (!program) return Outcome::Rejected;
    std::array<int, 26> field{};   // fields 2..26 at their own numbers; field 2 is text
    const QString desc = f.TakeField(kComma);
    for (int i = 3; i <= 14; ++i) field[i - 1] = f.TakeHexField(kComma);
    const auto xbsie = ReplyFields::Hex(f.TakeField(kComma));
    if (!xbsie) return Outcome::Rejected;
    for (int i = 16; i <= 26; ++i) field[i - 1] = f.TakeHexField(kComma);
    auto F = [&field](int n) { return field[n - 1]; };

    // The program is masked to a byte, and the caption counts from 1, so program 0 gives "Program
    // 1 AC-3 Metadata". Program 0 shows every label. Program 1 hides those gated by below1:
    // preferred downmix, EX mode, LFE filter, phase shift and attenuation. Program 2 and above
    // also hide those gated by below2.
    const int p = *program & 0xFF;
    const bool below2 = p < 2, below1 = p < 1;
    AmsView v;
    MetaLabels& l = v.labels;
    v.groupCaption = QStringLiteral("Program %1 AC-3 Metadata").arg(p + 1);
    l[QStringLiteral("lblDesc")] = {desc};
    l[QStringLiteral("lbldnorm")] = {meta.dialnorm.NameOf(F(3))};
    l[QStringLiteral("lblcmod")] = {meta.acmod.NameOf(F(4))};
    l[QStringLiteral("lbllfeon")] = {meta.lfeon.NameOf(F(5))};
    // Row 7 of the bitstream-mode names depends on the acmod, so it is reapplied before the mode
    // is named, and only when the acmod byte changes. The PCM table keeps its own record of this.
    if (F(4) != int(state.consumerBsmodAcmod)) {
        state.consumerBsmodAcmod = quint8(F(4) & 0xFF);
        meta.bsmod.ApplyAcmod(F(4));
    }
    l[QStringLiteral("lblbsmod")] = {meta.bsmod.NameOf(F(6))};
    l[QStringLiteral("lbldynrng1")] = {meta.dynrng1.NameOf(F(7))};
    l[QStringLiteral("lblcompr1")] = {meta.compr1.NameOf(F(8))};
    l[QStringLiteral("lblcmix")] = gated(meta.cmixlev, F(9), below2);
    l[QStringLiteral("lblsmix")] = gated(meta.surmixlev, F(10), below2);
    l[QStringLiteral("lbldsurmod")] = {meta.dsurmod.NameOf(F(11))};
    // Field 12 says whether fields 13 and 14 apply; when it is zero both labels read "N/A".
    if (F(12) != 0) {
        l[QStringLiteral("lblmixlevel")] = {meta.mixlevel.NameOf(F(13))};
        l[QStringLiteral("lblroomtype")] = {meta.roomtyp.NameOf(F(14))};
    } else {
        l[QStringLiteral("lblmixlevel")] = l[QStringLiteral("lblroomtype")] = kNa;
    }
    const char* const xbsNames[] = {"lbldmixmod", "lblltrtcmixlev", "lblltrtsurmixlev",
                                    "lbllorocmixlev", "lbllorosurmixlev", "lbldsurexmod"};
    if (*xbsie != 0) {
        l[QStringLiteral("lbldmixmod")] = gated(meta.dmixmod, F(16), below1);
        l[QStringLiteral("lblltrtcmixlev")] = gated(meta.ltrtcmixlev, F(17), below2);
        l[QStringLiteral("lblltrtsurmixlev")] = gated(meta.ltrtsurmixlev, F(18), below2);
        l[QStringLiteral("lbllorocmixlev")] = gated(meta.lorocmixlev, F(19), below2);
        l[QStringLiteral("lbllorosurmixlev")] = gated(meta.lorosurmixlev, F(20), below2);
        l[QStringLiteral("lbldsurexmod")] = gated(meta.dsurexmod, F(21), below1);
    } else {
        for (const char* n : xbsNames) l[QLatin1String(n)] = kNa;
    }
    l[QStringLiteral("lblhpfon")] = {meta.hpfon.NameOf(F(22))};
    l[QStringLiteral("lblbwlpfon")] = {meta.bwlpfon.NameOf(F(23))};
    l[QStringLiteral("lbllfelpfon")] = gated(meta.lfelpfon, F(24), below1);
    l[QStringLiteral("lblsur90on")] = gated(meta.sur90on, F(25), below1);
    l[QStringLiteral("lblsuratton")] = gated(meta.suratton, F(26), below1);
    view = v;
    return Outcome::Accepted;
}

Outcome ParseDMS(const QString& line, State& state, const TDolbyDolbyEConsumerMetaList& meta, DmsView& view)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("DMS")) return Outcome::NotMine;
    const int datarate = f.TakeHexField(kComma);
    const int dialnorm = f.TakeHexField(kComma);
    const int acmod = f.TakeHexField(kComma);
    const int lfe = f.TakeHexField(kComma);
    const int bsmod = f.TakeHexField(kComma);
    // Each is kept to a byte, so an unreadable -1 becomes 255.
    const int dynrng = f.TakeHexField(kComma) & 0xFF;
    const int compr = f.TakeHexField(kComma) & 0xFF;
    const int cmix = f.TakeHexField(kComma);
    const int smix = f.TakeHexField(kComma);
    const int dsurmod = f.TakeHexField(kComma);
    const int audprodie = f.TakeHexField(kComma);
    int mixlevel = -1, roomtyp = -1;
    if (audprodie != 0) {   // only then does the reply carry the two fields
        mixlevel = f.TakeHexField(kComma);
        roomtyp = f.TakeHexField(kComma);
    }
    const auto xbsie = ReplyFields::Hex(f.TakeField(kComma));
    if (!xbsie) return Outcome::Rejected;
    std::array<int, 6> xbs{};
    for (int& x : xbs) x = f.TakeHexField(kComma);
    const int comprPresent = f.TakeHexField(kComma);
    const int dynrngPresent = f.TakeHexField(kComma);

    DmsView v;
    MetaLabels& l = v.labels;
    v.groupCaption = QStringLiteral("AC-3 Metadata");
    l[QStringLiteral("lblfscod")] = {meta.datarate.NameOf(datarate)};
    l[QStringLiteral("lbldnorm")] = {meta.dialnorm.NameOf(dialnorm)};
    // The acmod and LFE choose the decoder channel names, so a change in either asks for the
    // sources to be rebuilt.
    if (acmod != state.acmod) {
        state.acmod = acmod;
        v.rebuildSources = true;
    }
    l[QStringLiteral("lblcmod")] = {meta.acmod.NameOf(acmod)};
    if ((lfe != 0) != state.lfeOn) {
        state.lfeOn = lfe != 0;
        v.rebuildSources = true;
    }
    l[QStringLiteral("lbllfeon")] = {meta.lfeon.NameOf(lfe)};
    l[QStringLiteral("lblbsmod")] = {meta.bsmod.NameOf(bsmod)};
    l[QStringLiteral("lblcmix")] = {meta.cmixlev.NameOf(cmix)};
    l[QStringLiteral("lblsmix")] = {meta.surmixlev.NameOf(smix)};
    l[QStringLiteral("lbldsurmod")] = {meta.dsurmod.NameOf(dsurmod)};
    if (audprodie != 0) {
        l[QStringLiteral("lblmixlevel")] = {meta.mixlevel.NameOf(mixlevel)};
        l[QStringLiteral("lblroomtype")] = {meta.roomtyp.NameOf(roomtyp)};
    } else {
        l[QStringLiteral("lblmixlevel")] = l[QStringLiteral("lblroomtype")] = kNa;
    }
    const std::array<std::pair<const char*, const TDolbyMeta*>, 6> xbsLabels = {{
        {"lbldmixmod", &meta.dmixmod},
        {"lblltrtcmixlev", &meta.ltrtcmixlev},
        {"lblltrtsurmixlev", &meta.ltrtsurmixlev},
        {"lbllorocmixlev", &meta.lorocmixlev},
        {"lbllorosurmixlev", &meta.lorosurmixlev},
        {"lbldsurexmod", &meta.dsurexmod},
    }};
    for (std::size_t i = 0; i < xbsLabels.size(); ++i)
        l[QLatin1String(xbsLabels[i].first)] = *xbsie != 0 ? MetaLabel{xbsLabels[i].second->NameOf(xbs[i])} : kNa;
    // With the present flag set, the raw byte goes into comprWord and the label is left empty.
    // Otherwise the byte is named from the profile table, where 255 reads empty.
    if (comprPresent != 0) {
        v.comprWord = quint8(compr);
        l[QStringLiteral("lblcompr1")] = {QString()};
    } else {
        l[QStringLiteral("lblcompr1")] = {meta.compr1.NameOf(compr)};
    }
    if (dynrngPresent != 0) {
        v.dynrngWord = quint8(dynrng);
        l[QStringLiteral("lbldynrng1")] = {QString()};
    } else {
        l[QStringLiteral("lbldynrng1")] = {meta.dynrng1.NameOf(dynrng)};
    }
    view = v;
    return Outcome::Accepted;
}

Outcome ParsePMR(const QString& line, State& state, const Gates& gates, TDolbyPCMMetaList& meta, PmrView& view)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("PMR")) return Outcome::NotMine;
    PmrView v;
    // While writes are pending the reply is accepted but marked ignored, and no field is read.
    if (gates.pendingWrites > 0) {
        v.ignored = true;
        view = v;
        return Outcome::Accepted;
    }
    for (int& x : v.value) x = f.TakeHexField(kComma);
    // Value 0 is the acmod. The bitstream-mode names are redone, and handed over as bsmodItems,
    // only when it changes.
    if (v.value[0] != int(state.pcmBsmodAcmod)) {
        state.pcmBsmodAcmod = quint8(v.value[0] & 0xFF);
        meta.bsmod.ApplyAcmod(v.value[0]);
        v.bsmodItems = meta.bsmod.Names();
    }
    v.showApiGroup = v.value[5] != 0;
    view = v;
    return Outcome::Accepted;
}

} // namespace Lx210Replies
