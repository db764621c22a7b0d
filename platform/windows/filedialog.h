#pragma once
// Open and save file dialogs with the properties the panels set before they
// run one: a filter in the "Description|*.ext;*.ext2|All Files|*.*" form,
// a 1-based filter index, a default extension without the dot, an initial
// folder, a title and a proposed file name.
//
// The dialogs are Qt's own (not the desktop's), so a headless test can drive
// them: the dialog's objectName is "OpenDialog" or "SaveDialog", the file name
// edit is "fileNameEdit", the accept button "OK" and the cancel button "Cancel".
#include <QString>
#include <QStringList>

class QWidget;

class TFileDialog
{
public:
    virtual ~TFileDialog() = default;

    QString Filter;          // "Text Files (*.txt)|*.txt|All Files|*.*"
    int FilterIndex = 1;     // 1-based; updated to the filter the user chose
    QString DefaultExt;      // "txt": added when the typed name has no extension
    QString InitialDir;      // folder shown first when FileName names no folder
    QString Title;           // empty: "Open" or "Save As"
    QString FileName;        // proposed name in, chosen absolute path out
    bool OverwritePrompt = false; // save dialog: ask before an existing file is taken

    // Runs the dialog modally; true when the user chose a file (FileName and
    // FilterIndex then hold the choice), false when cancelled (both unchanged).
    bool Execute(QWidget* parent = nullptr);

    // The Qt name filters for a filter text of the form above.
    static QStringList QtNameFilters(const QString& filter);

protected:
    explicit TFileDialog(bool save) : save_(save) {}

private:
    bool save_;
};

class TOpenDialog : public TFileDialog
{
public:
    TOpenDialog() : TFileDialog(false) {}
};

class TSaveDialog : public TFileDialog
{
public:
    TSaveDialog() : TFileDialog(true) {}
};

// A folder chooser: the dialog's objectName is "FolderDialog"; it shows
// folders only and takes the folder shown (or the one typed) on OK.
class TFolderDialog
{
public:
    QString Title;           // the caption
    QString Folder;          // proposed folder in (empty: the current one), chosen absolute path out

    // Runs the dialog modally; true when the user chose a folder (Folder
    // then holds it), false when cancelled (Folder unchanged).
    bool Execute(QWidget* parent = nullptr);
};
