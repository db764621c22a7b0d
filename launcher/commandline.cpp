#include "launcher/commandline.h"

namespace {

const QString kWorkbay = QStringLiteral("/workbay");
const QString kModpath = QStringLiteral("/modpath");

void ApplyModpath(const QString& piece, TLaunchOptions& options)
{
    const qsizetype eq = piece.indexOf(u'=');
    if (eq < 0 || eq == piece.size() - 1)
        return;
    const QString folder = piece.mid(eq + 1).trimmed();
    if (!folder.isEmpty())
        options.ModulesFolder = folder;
}

// The original rule on a text without a folder in it: cut pieces from the
// last "/" on, right to left; text before the first "/" is ignored.
void ApplySlashPieces(QString rest, TLaunchOptions& options)
{
    while (rest.contains(u'/')) {
        const qsizetype slash = rest.lastIndexOf(u'/');
        const QString piece = rest.mid(slash);
        rest.truncate(slash);
        if (piece.contains(kWorkbay))
            options.FactoryMode = true;
        if (piece.contains(kModpath))
            ApplyModpath(piece, options);
    }
}

} // namespace

TLaunchOptions ParseCommandLine(const QStringList& args)
{
    TLaunchOptions options;
    for (qsizetype i = args.size() - 1; i >= 0; --i) {
        const QString& arg = args.at(i);
        const qsizetype modpath = arg.indexOf(kModpath);
        if (modpath < 0) {
            ApplySlashPieces(arg, options);
            continue;
        }
        // The switch with its folder comes last in this argument, so it is
        // taken first; whatever precedes it is applied after it.
        ApplyModpath(arg.mid(modpath), options);
        ApplySlashPieces(arg.left(modpath), options);
    }
    return options;
}
