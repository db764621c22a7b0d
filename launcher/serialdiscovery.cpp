// How a discovery run's serial walk reads a unit's identity reply.
#include "launcher/serialdiscovery.h"

#include <QStringList>

namespace {

bool StartsWithAny(const QString& text, const QStringList& prefixes)
{
    for (const QString& p : prefixes) {
        if (text.startsWith(p))
            return true;
    }
    return false;
}

} // namespace

QString StoredUnitIDOf(const QString& id)
{
    // A boot loader's ID keeps everything up to and including the first slash, e.g. "PV10/2.1"
    // becomes "PV10/".
    if (id.startsWith(QLatin1String("PV4/")) || id.startsWith(QLatin1String("PV10/")))
        return id.left(id.indexOf(QLatin1Char('/')) + 1);
    static const QStringList meters{"PV-340", "PV-350", "PV-360", "PV-370", "PV-380", "PV-VQ"};
    // Other "PV-" units lose their version suffix: six characters are kept, or seven when the ID
    // contains "PV-3210", e.g. "PV-3210A1.0" becomes "PV-3210".
    if (id.startsWith(QLatin1String("PV-")) && !StartsWithAny(id, meters))
        return id.contains(QLatin1String("PV-3210")) ? id.left(7) : id.left(6);
    return id;
}

bool SerialNumberUnknownFor(const QString& storedId)
{
    static const QStringList prefixes{"PV4/", "PV10/", "PV-VQ", "QN-BOOT"};
    return StartsWithAny(storedId, prefixes);
}
