// Plain-text reports (metadata sheets and the like) printed through the
// system's print dialog. Every report in the suite goes through here.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

// `label` padded with spaces to `width` characters (never cut), the value
// appended directly: the detail-line layout of every report.
QString ReportLine(const QString& label, const QString& value, int width = 31);

class ReportPrinter {
public:
    // Stands in for the print dialog: gets the printer to set up, returns
    // true to print. Tests point the printer at a PDF file here.
    using DialogHook = std::function<bool(QPrinter&)>;

    // Opens the print dialog and, when the user confirms, prints `lines`
    // one per line in a fixed-pitch font as one job titled `title`.
    // Returns true when the job was printed; nothing is shown or printed for
    // a panel that is closing.
    static bool Print(QWidget* parent, const QStringList& lines,
                      const QString& title = QString());

    // Replaces the dialog (pass an empty hook to restore it).
    static void SetDialogHook(DialogHook hook);
};
