/*
 * Gives lists of eight channel labels for a program configuration index, an acmod value with an
 * LFE flag, or the PCM case, plus the sixteen de-embed source names. Two fixed tables hold Latin-1
 * literals, and the helper row turns a table row into a QStringList. An index out of range gives
 * an empty list and never touches a table.
 */
#include "panels/network/dolby/channellabels.h"

namespace {
// Rows are program configuration indexes 0 to 23 and columns are channels 1 to 8. Each label's
// leading number is the program the channel belongs to, and "None" marks an unused channel.
const char* const kProgram[24][8] = {
    {"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.", "1 Right Surr.", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.", "1 Right Surr.", "2 Center", "3 Center"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "2 Center", "2 Surround", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "3 Left", "3 Right", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "3 Center", "4 Center", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "4 Center", "5 Center", "2 Center", "3 Center"},
    {"1 Left", "1 Right", "3 Left", "3 Right", "4 Left", "4 Right", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "3 Left", "3 Right", "4 Center", "5 Center", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "3 Center", "4 Center", "5 Center", "6 Center", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "4 Center", "5 Center", "6 Center", "7 Center", "2 Center", "3 Center"},
    {"1 Center", "2 Center", "3 Center", "4 Center", "5 Center", "6 Center", "7 Center", "8 Center"},
    {"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.", "1 Right Surr.", "None", "None"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "None", "None", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "None", "None", "2 Center", "3 Center"},
    {"1 Left", "1 Right", "3 Left", "3 Right", "None", "None", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "3 Center", "4 Center", "None", "None", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "4 Center", "5 Center", "None", "None", "2 Center", "3 Center"},
    {"1 Center", "2 Center", "3 Center", "4 Center", "5 Center", "6 Center", "None", "None"},
    {"1 Left", "1 Right", "1 Center", "1 Surround", "None", "None", "None", "None"},
    {"1 Left", "1 Right", "None", "None", "None", "None", "2 Left", "2 Right"},
    {"1 Left", "1 Right", "None", "None", "None", "None", "2 Center", "3 Center"},
    {"1 Center", "2 Center", "3 Center", "4 Center", "None", "None", "None", "None"},
    {"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.", "1 Right Surr.", "1Bsl", "1Bsr"},
    {"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.", "1 Right Surr.", "1Le", "1Re"},
};

// Rows are acmod values 0 to 7 and columns are channels. AcmodChannelLabels overwrites column 3
// from the LFE flag, so that column never reaches a caller as written here.
const char* const kAcmod[8][8] = {
    {"1 Center", "2 Center", "None", "None", "None", "None", "None", "None"},
    {"None", "None", "Center", "None", "None", "None", "None", "None"},
    {"Left", "Right", "None", "None", "None", "None", "None", "None"},
    {"Left", "Right", "Center", "None", "None", "None", "None", "None"},
    {"Left", "Right", "None", "None", "Surround", "None", "None", "None"},
    {"Left", "Right", "Center", "None", "Surround", "None", "None", "None"},
    {"Left", "Right", "None", "None", "Left Surr.", "Right Surr.", "None", "None"},
    {"Left", "Right", "Center", "None", "Left Surr.", "Right Surr.", "None", "None"},
};

// The parameter is a reference to exactly eight pointers, so each list has eight entries.
QStringList row(const char* const (&labels)[8])
{
    QStringList out;
    for (const char* l : labels) out << QString::fromLatin1(l);
    return out;
}
} // namespace

QStringList Lx210Labels::ProgramChannelLabels(int pgmCfg)
{
    // Index 11 gives the first program's six channels and two "None" entries. -1 or 24 gives an
    // empty list.
    return pgmCfg >= 0 && pgmCfg < 24 ? row(kProgram[pgmCfg]) : QStringList();
}

QStringList Lx210Labels::AcmodChannelLabels(int acmod, bool lfe)
{
    if (acmod < 0 || acmod > 7) return {};
    QStringList out = row(kAcmod[acmod]);
    // Slot 3 is replaced for every acmod, 0 and 1 included. acmod 7 with lfe set gives Left,
    // Right, Center, LFE, Left Surr., Right Surr., None, None.
    out[3] = lfe ? QStringLiteral("LFE") : QStringLiteral("None");
    return out;
}

QStringList Lx210Labels::PcmChannelLabels()
{
    // The PCM list is fixed: only the first two channels are named.
    return {"Left", "Right", "None", "None", "None", "None", "None", "None"};
}

QStringList Lx210Labels::DeembedSourceNames()
{
    QStringList out;
    // Names run group by group: G1C1 to G1C4, then G2C1, and so on. Group g channel c lands at
    // index (g - 1) * 4 + (c - 1), so "De-embed G3C2" is at 9.
    for (int g = 1; g <= 4; ++g)
        for (int c = 1; c <= 4; ++c) out << QStringLiteral("De-embed G%1C%2").arg(g).arg(c);
    return out;
}
