#include "panels/network/lx220/lx220tables.h"

#include "panels/network/dolby/channellabels.h"

const QStringList& Lx220Tables::DeembedderSourceNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (int g = 1; g <= 4; ++g)
            for (int c = 1; c <= 4; ++c) out << QStringLiteral("De-embedder G%1C%2").arg(g).arg(c);
        return out;
    }();
    return names;
}

const QStringList& Lx220Tables::EmbedSourceNames()
{
    static const QStringList names = [] {
        QStringList out = DeembedderSourceNames();
        for (int c = 1; c <= 8; ++c) out << QStringLiteral("External Input C%1").arg(c);
        out << QStringLiteral("Dolby Enc. C1") << QStringLiteral("Dolby Enc. C2") << QStringLiteral("Silence");
        return out;
    }();
    return names;
}

// The encoder inputs carry the same channel order as the decoder outputs of
// the LX-210 for each program configuration.
QStringList Lx220Tables::ProgramChannelLabels(int pgmCfg) { return Lx210Labels::ProgramChannelLabels(pgmCfg); }

