/*
 * Fills the Dolby metadata tables. Each constructor lays down its rows in code order, so a code is
 * a row index for NameOf and an item index for lists built from Names(). The variant adds
 * decoder-only rows to the program configuration and frame-rate tables and picks the bit-depth
 * rows. Only the bitstream-mode table changes after construction, through ApplyAcmod.
 */
#include "panels/network/dolby/dolbymeta.h"

namespace {
// Keeps the literals in order, which is what makes row index equal code.
QStringList lit(std::initializer_list<const char*> rows)
{
    QStringList out;
    for (const char* r : rows) out << QString::fromLatin1(r);
    return out;
}

// Shared, so the two tables built from it hold the same rows.
const char* const kCentreMix[] = {"-3.0 dB", "-4.5 dB", "-6.0 dB"};
} // namespace

QString TDolbyMeta::NameOf(int code) const
{
    // A negative or too-large code, such as -1 from an unreadable field, gives an empty string.
    return code >= 0 && code < m_rows.size() ? m_rows.at(code) : QString();
}

TDolbyBstFormat::TDolbyBstFormat()
    : TDolbyMeta(lit({"Dolby Digital 32-bit", "Dolby Digital 16-bit (channel 1)", "Dolby Digital 16-bit (channel 2)",
                      "Dolby Digital 16-bit (channels 1 and 2)", "Dolby E 24-bit", "Dolby E 20-bit",
                      "Dolby E 16-bit", "PCM"}))
{
}

TDolbyBstFormatOnly::TDolbyBstFormatOnly()
    : TDolbyMeta(lit({"Dolby Digital", "Dolby Digital", "Dolby Digital", "Dolby Digital", "Dolby E", "Dolby E",
                      "Dolby E", "PCM"}))
{
}

TDolbyPgmCfg::TDolbyPgmCfg(DolbyVariant v)
    : TDolbyMeta(lit({"5.1 + 2", "5.1 + 2x1", "4 + 4", "4 + 2x2", "4 + 2 + 2x1", "4 + 4x1", "4x2", "3x2 + 2x1",
                      "2x2 + 4x1", "2 + 6x1", "8x1", "5.1", "4 + 2", "4 + 2x1", "3x2", "2x2 + 2x1", "2 + 4x1", "6x1",
                      "4", "2 + 2", "2 + 2x1", "4x1", "7.1", "7.1 Screen"}))
{
    // The decoders get a 25th row, code 24.
    if (v == DolbyVariant::Decoder) m_rows << QStringLiteral("N/A");
}

TDolbyFrameRate::TDolbyFrameRate(DolbyVariant v)
    : TDolbyMeta(lit({"Reserved", "23.98 fps", "24 fps", "25 fps", "29.97 fps", "30 fps"}))
{
    // Codes 0 to 5 are common to both variants; the decoders add codes 6 to 9.
    if (v == DolbyVariant::Decoder) m_rows << lit({"50 fps", "59.94 fps", "60 fps", "Unknown"});
}

// The decoder rows follow bitstream formats 0 to 6 of TDolbyBstFormat, which ParseCMS relies on
// when it looks them up by bitstream type. The encoder table has only two codes.
TDolbyBitDepth::TDolbyBitDepth(DolbyVariant v)
    : TDolbyMeta(v == DolbyVariant::Decoder
                     ? lit({"32 bit", "16 bit", "16 bit", "16 bit", "24 bit", "20 bit", "16 bit"})
                     : lit({"20 bit", "16 bit"}))
{
}

TDolbyDataRate::TDolbyDataRate()
    : TDolbyMeta(lit({"32 kbps", "40 kbps", "48 kbps", "56 kbps", "64 kbps", "80 kbps", "96 kbps", "112 kbps",
                      "128 kbps", "160 kbps", "192 kbps", "224 kbps", "256 kbps", "320 kbps", "384 kbps", "448 kbps",
                      "512 kbps", "576 kbps", "640 kbps"}))
{
}

TDolbyDialNorm::TDolbyDialNorm() : TDolbyMeta({QStringLiteral("Reserved")})
{
    // Code 0 is reserved and code n reads "-n dB", giving 32 rows: code 27 gives "-27 dB".
    for (int n = 1; n <= 31; ++n) m_rows << QStringLiteral("-%1 dB").arg(n);
}

TDolbyChanMode::TDolbyChanMode()
    : TDolbyMeta(lit({"Reserved", "1/0 (C)", "2/0 (L,R)", "3/0 (L,C,R)", "2/1 (L,R,S)", "3/1 (L,C,R,S)",
                      "2/2 (L,R,SL,SR)", "3/2 (L,C,R,SL,SR)"}))
{
}

TDolbyPCMChanMode::TDolbyPCMChanMode() : TDolbyMeta(lit({"Reserved", "1/0 (C)", "2/0 (L,R)"})) {}

TDolbyOnOff::TDolbyOnOff() : TDolbyMeta(lit({"Disabled", "Enabled"})) {}

TDolbyBstMode::TDolbyBstMode()
    : TDolbyMeta(lit({"Complete Main", "Music & Effects", "Visually Impaired", "Hearing Impaired", "Dialogue",
                      "Commentary", "Emergency", "Reserved"}))
{
}

void TDolbyBstMode::ApplyAcmod(int acmod)
{
    // The byte cast turns -1 into 255, which reads "Karaoke".
    const quint8 mode = quint8(acmod);
    m_rows[7] = mode >= 2 ? QStringLiteral("Karaoke") : mode == 1 ? QStringLiteral("Voice Over")
                                                                   : QStringLiteral("Reserved");
}

TDolbyProfile::TDolbyProfile()
    : TDolbyMeta(lit({"None", "Film, Standard", "Film, Light", "Music, Standard", "Music, Light", "Speech"}))
{
}

TDolbyCenMixLvl::TDolbyCenMixLvl() : TDolbyMeta(lit({kCentreMix[0], kCentreMix[1], kCentreMix[2]})) {}
TDolbyDwnMixLvl::TDolbyDwnMixLvl() : TDolbyMeta(lit({kCentreMix[0], kCentreMix[1], kCentreMix[2]})) {}
TDolbySurMixLvl::TDolbySurMixLvl() : TDolbyMeta(lit({"-3.0 dB", "-6.0 dB", "-INF dB"})) {}

TDolbySurMode::TDolbySurMode() : TDolbyMeta(lit({"Not Indicated", "Not Dolby Surround", "Dolby Surround Encoded"})) {}

TDolbyMixLevel::TDolbyMixLevel() : TDolbyMeta({})
{
    // Code n reads n + 80 dB: code 0 gives "80 dB", code 31 gives "111 dB".
    for (int n = 80; n <= 111; ++n) m_rows << QStringLiteral("%1 dB").arg(n);
}

TDolbyRoomType::TDolbyRoomType() : TDolbyMeta(lit({"Not Indicated", "Large Room", "Small Room"})) {}
TDolbyPrefDwnMix::TDolbyPrefDwnMix() : TDolbyMeta(lit({"Not Indicated", "Lt/Rt", "Lo/Ro"})) {}

TDolbyCenDwnMixLvl::TDolbyCenDwnMixLvl()
    : TDolbyMeta(lit({"+3.0 dB", "+1.5 dB", "0.0 dB", "-1.5 dB", "-3.0 dB", "-4.5 dB", "-6.0 dB", "-INF dB"}))
{
}

// Codes 0 to 2 are reserved, so the real levels start at code 3.
TDolbySurDwnMixLvl::TDolbySurDwnMixLvl()
    : TDolbyMeta(lit({"Reserved", "Reserved", "Reserved", "-1.5 dB", "-3.0 dB", "-4.5 dB", "-6.0 dB", "-INF dB"}))
{
}

TDolbySurEx::TDolbySurEx() : TDolbyMeta(lit({"Not Indicated", "Not Dolby Surround EX", "Dolby Surround EX"})) {}
