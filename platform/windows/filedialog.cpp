/*
 * Builds a non-native Qt file dialog from the properties of TFileDialog or TFolderDialog, runs it
 * through RunModal and copies the choice back only when the dialog was accepted. The filter text
 * passes through QtNameFilters both to fill the dialog and to turn the filter the user chose back
 * into a 1-based index. Cancelling, or accepting with nothing selected, leaves the properties as
 * they were.
 */
#include "platform/windows/filedialog.h"

#include "platform/windows/modalguard.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>

namespace {

// The accept and cancel buttons as "OK" and "Cancel", for tests to find.
void nameButtons(QFileDialog& dialog)
{
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* b : box->buttons()) {
            const auto role = box->buttonRole(b);
            if (role == QDialogButtonBox::AcceptRole)
                b->setObjectName(QStringLiteral("OK"));
            else if (role == QDialogButtonBox::RejectRole)
                b->setObjectName(QStringLiteral("Cancel"));
        }
    }
}

} // namespace

// Parts alternate between description and patterns: "Text|*.txt;*.*" becomes "Text (*.txt *)". An
// empty pattern list becomes "*", and an empty description takes the patterns as its text.
QStringList TFileDialog::QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Stepping by pairs drops a trailing description that has no pattern part, so "A|*.a|B" gives
    // one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (QString p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            // "*.*" meant every file, also one without a dot in its name.
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
            if (!p.isEmpty())
                patterns << p;
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        QString description = parts[i].trimmed();
        if (description.isEmpty())
            description = patterns.join(QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses, so a description
        // that already shows its patterns in parentheses stays as it is.
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

bool TFileDialog::Execute(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(save_ ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save_ ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(save_ && OverwritePrompt));
    dialog.setWindowTitle(!Title.isEmpty() ? Title
                                           : (save_ ? QStringLiteral("Save As") : QStringLiteral("Open")));

    const QStringList filters = QtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // A FilterIndex outside 1 to the number of filters selects the first one; the index is
        // 1-based, hence the minus one below.
        const int index = (FilterIndex >= 1 && FilterIndex <= filters.size()) ? FilterIndex : 1;
        dialog.selectNameFilter(filters[index - 1]);
    }
    QString ext = DefaultExt;
    // Qt's default suffix is set without the dot, so ".txt" and "txt" have the same effect.
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);

    QString folder = InitialDir;
    // An InitialDir that is empty or not an existing folder falls back to the process's current
    // folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::currentPath();
    dialog.setDirectory(folder);
    if (!FileName.isEmpty()) {
        const QFileInfo proposed(FileName);
        // Only a FileName with a "/" whose folder exists overrides the folder set from InitialDir;
        // in every case only its last component is proposed as the name.
        if (FileName.contains(QLatin1Char('/')) && proposed.absoluteDir().exists())
            dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    }

    nameButtons(dialog);

    // Nothing is chosen for a window that is closing.
    if (RunModal(dialog, parent) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    FileName = QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath());
    if (!filters.isEmpty()) {
        // A selected filter that is not found in the list leaves FilterIndex unchanged.
        const int index = filters.indexOf(dialog.selectedNameFilter());
        if (index >= 0)
            FilterIndex = index + 1;
    }
    return true;
}

bool TFolderDialog::Execute(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setWindowTitle(Title);
    // Same fallback as the file dialog: an empty or non-folder Folder opens at the current folder.
    dialog.setDirectory(!Folder.isEmpty() && QFileInfo(Folder).isDir() ? Folder : QDir::currentPath());
    nameButtons(dialog);
    // Nothing is chosen for a window that is closing.
    if (RunModal(dialog, parent) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // A chosen path that is not an existing folder counts as no choice, so Folder keeps its old
    // value.
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir())
        return false;
    Folder = QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath());
    return true;
}
