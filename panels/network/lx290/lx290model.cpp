/*
 * Holds the LX-290 family's fixed tables of models and video standards, and the stateless
 * conversions the panel applies to reply fields and command texts. FindModel and ModelIds walk the
 * models in kLookupOrder rather than table order. StandardText, DelayRangeAt and ConvertDelay
 * reach the standard table by row, and StandardAt is their one bounds check. Version texts are
 * read part by part as hexadecimal, with an unreadable part becoming 0.
 */
#include "panels/network/lx290/lx290model.h"

#include "link/replyfields.h"

#include <QLocale>

namespace Lx290 {

// The table order is the unit-ID index; lookups and the ID list go through kLookupOrder instead.
const Model kModels[kModelCount] = {
    {"LX-264", "SDI Digital EMDE", 1, 1, true},
    {"LX-268", "SDI Digital EMDE", 2, 2, true},
    {"LX-262", "SDI Digital EMDE", 3, 3, true},
    {"LX-260", "SDI Digital EMDE", 4, 4, true},
    {"LX-250", "SDI Analogue EMDE", 1, 1, false},
    {"LX-244", "SDI Analogue De-emb.", 0, 1, false},
    {"LX-240", "SDI Analogue De-emb.", 0, 2, false},
    {"LX-234", "SDI Analogue Embed.", 1, 0, false},
    {"LX-230", "SDI Analogue Embed.", 2, 0, false},
    {"LX-290", "SDI Base board", 0, 0, false},
};

namespace {
// The order the unit's ID is tried in.
constexpr int kLookupOrder[kModelCount] = {5, 7, 6, 8, 4, 0, 1, 2, 3, 9};

// A standard code finds its row through StandardRowOf (code >> 1); samplesPerLine and
// linesPerFrame size the delay range.
const Standard kStandards[kStandardCount] = {
    {525, "i", 59.94f, 1716, 525},   {625, "i", 50.0f, 1728, 625},    {720, "p", 24.0f, 4125, 750},
    {720, "p", 25.0f, 3960, 750},    {720, "p", 30.0f, 3300, 750},    {720, "p", 50.0f, 1980, 750},
    {720, "p", 60.0f, 1650, 750},    {1035, "i", 60.0f, 2200, 1125},  {1080, "i", 50.0f, 2640, 1125},
    {1080, "i", 60.0f, 2200, 1125},  {1080, "p", 24.0f, 2750, 1125},  {1080, "p", 25.0f, 2640, 1125},
    {1080, "p", 30.0f, 2200, 1125},  {1080, "p", 50.0f, 2640, 1125},  {1080, "p", 60.0f, 2200, 1125},
    {1080, "pSF", 24.0f, 2750, 1125}, {1080, "i", 50.0f, 2376, 1250}, {1080, "p", 50.0f, 2376, 1250},
};

// 15 x 2^26: the unit's delay memory in samples, over 20.
constexpr qint64 kDelayMemory = 1006632960;

quint32 hexPart(const QString& text)
{
    const std::optional<int> v = ReplyFields::Hex(text);
    // An empty optional and a negative value both give 0, so a missing version part reads as 0.
    return v && *v >= 0 ? quint32(*v) : 0;
}

// "0.##": up to two decimals, no trailing zeros.
QString twoPlaces(double v)
{
    // 50.0 gives "50.00", then "50.", then "50"; 59.94 stays "59.94".
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}
} // namespace

const Model* FindModel(const QString& unitId)
{
    // Upper-casing lets "lx-290" match; comparing whole texts means "LX-290X" matches nothing.
    const QString id = unitId.toUpper();
    for (int i : kLookupOrder)
        if (id == QLatin1String(kModels[i].id)) return &kModels[i];
    return nullptr;
}

QStringList ModelIds()
{
    QStringList ids;
    for (int i : kLookupOrder) ids << QLatin1String(kModels[i].id);
    return ids;
}

Version ParseVersion(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    Version v;
    // value() gives an empty string for an absent part, so "2.1" reads build 0.
    v.major = hexPart(parts.value(0));
    v.minor = hexPart(parts.value(1));
    v.build = hexPart(parts.value(2));
    return v;
}

// Text with no dot is read whole; "1.05" gives "1", so 1.
quint32 ParseBootMajor(const QString& text) { return hexPart(text.section(QLatin1Char('.'), 0, 0)); }

// Major 1 never qualifies; major 0 needs minor 3 or more.
bool LoginCapable(const Version& v) { return v.major >= 2 || (v.major == 0 && v.minor >= 3); }

const Standard* StandardAt(int row) { return row >= 0 && row < kStandardCount ? &kStandards[row] : nullptr; }

QString RateText(int rateCode)
{
    if (rateCode == 0) return QStringLiteral("3G");
    if (rateCode == 1) return QStringLiteral("SD");
    // Every code other than 0 and 1, negative ones included, reads "HD".
    return QStringLiteral("HD");
}

QString StandardText(int standardCode, int rateCode)
{
    const Standard* s = StandardAt(StandardRowOf(standardCode));
    if (!s) return QStringLiteral("UNKNOWN");
    double rate = s->rate;
    // The 1000/1001 rates; SD names its own rate already.
    if ((standardCode & 1) && rateCode != 1) rate *= 0.999000999000999;
    return QString::number(s->lines) + QLatin1String(s->scan) + QLatin1Char('/') + twoPlaces(rate);
}

std::optional<DelayRange> DelayRangeAt(int row)
{
    const Standard* s = StandardAt(row);
    if (!s) return std::nullopt;
    const qint64 perLine = qint64(s->samplesPerLine) * 20;
    return DelayRange{int(kDelayMemory / (perLine * s->linesPerFrame)), int(kDelayMemory / perLine)};
}

std::optional<int> ConvertDelay(int value, int toMode, int row)
{
    const Standard* s = StandardAt(row);
    const std::optional<DelayRange> range = DelayRangeAt(row);
    if (!s || !range) return std::nullopt;
    // Mode 0 turns lines into frames by integer division. At row 14, 5000 lines give 4 frames, and
    // 30 frames give 33750 lines, clamped to 22878; a negative value clamps to 0.
    const qint64 converted = toMode == 0 ? qint64(value) / s->linesPerFrame : qint64(value) * s->linesPerFrame;
    return int(std::clamp<qint64>(converted, 0, range->of(toMode)));
}

Route DecodeRoute(int field)
{
    const int b = field & 0xFF;
    // Field 0x1A5 keeps 0xA5: enabled, group 2, channel 5, byte 165.
    return {(b & 0x80) != 0, (b >> 4) & 0x07, b & 0x0F, b};
}

// 0 gives "-24.0", 48 gives "0.0", 96 gives "24.0".
QString GainText(int value) { return QString::number(value * 0.5 - 24.0, 'f', 1); }

QString GainCommand(int index, int value)
{
    // Index 21 gives "OPG:1,1,v"; index 6 gives "IPG:1,2,v".
    if (index > 15)
        return QStringLiteral("OPG:%1,%2,%3").arg((index - 16) / 4).arg(index % 4).arg(value);
    return QStringLiteral("IPG:%1,%2,%3").arg(index / 4).arg(index % 4).arg(value);
}

} // namespace Lx290
