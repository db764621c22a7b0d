#pragma once
// The Dolby metadata value tables: each turns a metadata code into the text a
// panel shows, and gives the item lists of the metadata selection lists
// (item index = code). A panel builds its own set; nothing is shared between
// panels. The decoders (LX-210, LX-120) and the encoders (LX-220, LX-130)
// build a few tables with other rows; the variant says which.
#include <QString>
#include <QStringList>

enum class DolbyVariant { Decoder, Encoder };

class TDolbyMeta {
public:
    explicit TDolbyMeta(QStringList rows) : m_rows(std::move(rows)) {}
    TDolbyMeta(const TDolbyMeta&) = delete;
    TDolbyMeta& operator=(const TDolbyMeta&) = delete;

    // The row of code; empty for a code below 0 or at or beyond the row count.
    QString NameOf(int code) const;
    const QStringList& Names() const { return m_rows; }

protected:
    QStringList m_rows;
};

class TDolbyBstFormat : public TDolbyMeta { public: TDolbyBstFormat(); };
class TDolbyBstFormatOnly : public TDolbyMeta { public: TDolbyBstFormatOnly(); };
class TDolbyPgmCfg : public TDolbyMeta { public: explicit TDolbyPgmCfg(DolbyVariant v = DolbyVariant::Decoder); };
class TDolbyFrameRate : public TDolbyMeta { public: explicit TDolbyFrameRate(DolbyVariant v = DolbyVariant::Decoder); };
class TDolbyBitDepth : public TDolbyMeta { public: explicit TDolbyBitDepth(DolbyVariant v = DolbyVariant::Decoder); };
class TDolbyDataRate : public TDolbyMeta { public: TDolbyDataRate(); };
class TDolbyDialNorm : public TDolbyMeta { public: TDolbyDialNorm(); };
class TDolbyChanMode : public TDolbyMeta { public: TDolbyChanMode(); };
class TDolbyPCMChanMode : public TDolbyMeta { public: TDolbyPCMChanMode(); };
class TDolbyOnOff : public TDolbyMeta { public: TDolbyOnOff(); };
class TDolbyProfile : public TDolbyMeta { public: TDolbyProfile(); };
class TDolbyCenMixLvl : public TDolbyMeta { public: TDolbyCenMixLvl(); };
class TDolbySurMixLvl : public TDolbyMeta { public: TDolbySurMixLvl(); };
class TDolbyDwnMixLvl : public TDolbyMeta { public: TDolbyDwnMixLvl(); };
class TDolbySurMode : public TDolbyMeta { public: TDolbySurMode(); };
class TDolbyMixLevel : public TDolbyMeta { public: TDolbyMixLevel(); };
class TDolbyRoomType : public TDolbyMeta { public: TDolbyRoomType(); };
class TDolbyPrefDwnMix : public TDolbyMeta { public: TDolbyPrefDwnMix(); };
class TDolbyCenDwnMixLvl : public TDolbyMeta { public: TDolbyCenDwnMixLvl(); };
class TDolbySurDwnMixLvl : public TDolbyMeta { public: TDolbySurDwnMixLvl(); };
class TDolbySurEx : public TDolbyMeta { public: TDolbySurEx(); };

// Bitstream mode: row 7 means "Karaoke" or "Voice Over" depending on the
// audio coding mode; it reads "Reserved" until ApplyAcmod says otherwise.
class TDolbyBstMode : public TDolbyMeta {
public:
    TDolbyBstMode();
    // Row 7 from an acmod (compared as an unsigned byte): 2 or more
    // "Karaoke", 1 "Voice Over", 0 "Reserved".
    void ApplyAcmod(int acmod);
};

// Dolby E common metadata, every Dolby panel.
struct TDolbyDolbyEComMetaList {
    explicit TDolbyDolbyEComMetaList(DolbyVariant v = DolbyVariant::Decoder) : progcfg(v), framerate(v), bitdepth(v) {}
    TDolbyPgmCfg progcfg;
    TDolbyFrameRate framerate;
    TDolbyBitDepth bitdepth;
};

// The AC-3 metadata of one program. The encoders also keep a second
// bitstream-mode table for their status display (bsmodstat) and name the
// centre mix level with TDolbyCenMixLvl (the same rows as the decoders'
// TDolbyDwnMixLvl, so one table type serves both).
struct TDolbyDolbyEConsumerMetaList {
    explicit TDolbyDolbyEConsumerMetaList(DolbyVariant v = DolbyVariant::Decoder) : variant(v) {}
    // Members in the order the panels list them (25 decoder, 26 encoder).
    int memberCount() const { return variant == DolbyVariant::Encoder ? 26 : 25; }
    DolbyVariant variant;
    TDolbyDataRate datarate;
    TDolbyDialNorm dialnorm;
    TDolbyChanMode acmod;
    TDolbyOnOff lfeon;
    TDolbyBstMode bsmod;
    TDolbyBstMode bsmodstat;   // encoders only
    TDolbyProfile dynrng1;
    TDolbyProfile compr1;
    TDolbyCenMixLvl cmixlev;
    TDolbySurMixLvl surmixlev;
    TDolbySurMode dsurmod;
    TDolbyOnOff audprodie;
    TDolbyMixLevel mixlevel;
    TDolbyRoomType roomtyp;
    TDolbyOnOff xbsie;
    TDolbyPrefDwnMix dmixmod;
    TDolbyCenDwnMixLvl ltrtcmixlev;
    TDolbySurDwnMixLvl ltrtsurmixlev;
    TDolbyCenDwnMixLvl lorocmixlev;
    TDolbySurDwnMixLvl lorosurmixlev;
    TDolbySurEx dsurexmod;
    TDolbyOnOff hpfon;
    TDolbyOnOff bwlpfon;
    TDolbyOnOff lfelpfon;
    TDolbyOnOff sur90on;
    TDolbyOnOff suratton;
};

// The AC-3 metadata the decoders apply to PCM audio.
struct TDolbyPCMMetaList {
    TDolbyDataRate datarate;
    TDolbyPCMChanMode acmod;
    TDolbyOnOff lfeon;
    TDolbyBstMode bsmod;
    TDolbyProfile dynrng1;
    TDolbyProfile compr1;
    TDolbySurMode dsurmod;
    TDolbyOnOff audprodie;
    TDolbyMixLevel mixlevel;
    TDolbyRoomType roomtyp;
    TDolbyOnOff xbsie;
    TDolbyPrefDwnMix dmixmod;
    TDolbyCenDwnMixLvl ltrtcmixlev;
    TDolbySurDwnMixLvl ltrtsurmixlev;
    TDolbyCenDwnMixLvl lorocmixlev;
    TDolbySurDwnMixLvl lorosurmixlev;
    TDolbySurEx dsurexmod;
    TDolbyOnOff hpfon;
    TDolbyOnOff bwlpfon;
    TDolbyOnOff lfelpfon;
    TDolbyOnOff sur90on;
    TDolbyOnOff suratton;
};
