/*
 * Stateless helpers on single wire lines. The category functions test for fixed words anywhere in
 * the line through holdsAny. The masking, MAC and reply-word helpers each scan the line once and
 * return a new string, leaving the argument as it was.
 */
#include "panels/network/networkwords.h"

#include <QStringList>

namespace {
bool holdsAny(const QString& line, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (line.contains(QLatin1String(w))) return true;
    return false;
}
} // namespace

int NetworkWords::sentCategory(const QString& line)
{
    // SRQ is tested before the metadata words, so a sent line holding both "SRQ" and "DMS" is
    // category 3.
    if (line.contains(QLatin1String("SRQ"))) return 3;
    if (holdsAny(line, {"DMS", "CMS", "AMS", "PMR"})) return 2;
    return 0;
}

int NetworkWords::receivedCategory(const QString& line)
{
    if (holdsAny(line, {"SRQ", "DRQ"})) return 3;
    if (holdsAny(line, {"DMS", "CMS", "AMS", "PMR"})) return 2;
    return 1;
}

QString NetworkWords::masked(const QString& line)
{
    // The word may follow a log prefix ("Tx: ", "Tx Timeout : ").
    for (const QLatin1String word : {QLatin1String("RWC:"), QLatin1String("WAL:")}) {
        // RWC: is looked for before WAL:, so a line holding both masks only the RWC: field. The
        // search ignores case, so "Tx: rwc:admin,pw" becomes "Tx: rwc:admin,****".
        const int at = line.indexOf(word, 0, Qt::CaseInsensitive);
        if (at < 0) continue;
        const int comma = line.indexOf(QLatin1Char(','), at + word.size());
        // Without a comma after the word there is no password field, and the line comes back
        // whole.
        if (comma < 0) return line;
        return line.left(comma + 1) + QStringLiteral("****");
    }
    return line;
}

QString NetworkWords::macText(const QString& field)
{
    if (field.size() != 12) return field;
    QStringList pairs;
    for (int i = 0; i < 12; i += 2) pairs << field.mid(i, 2);
    return pairs.join(QLatin1Char(':'));
}

QString NetworkWords::replyWord(const QString& line)
{
    const int colon = line.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : line.left(colon);
}
