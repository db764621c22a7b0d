#include "panels/shell/reportprinter.h"

#include "platform/windows/modalguard.h"

#include <QFontDatabase>
#include <QPrintDialog>
#include <QPrinter>
#include <QFontMetrics>
#include <QPainter>

namespace {
ReportPrinter::DialogHook& hook()
{
    static ReportPrinter::DialogHook h;
    return h;
}
} // namespace

QString ReportLine(const QString& label, const QString& value, int width)
{
    return label.leftJustified(width, QLatin1Char(' ')) + value;
}

void ReportPrinter::SetDialogHook(DialogHook h)
{
    hook() = std::move(h);
}

bool ReportPrinter::Print(QWidget* parent, const QStringList& lines, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    bool ok = false;
    if (hook()) {
        ModalScope scope(parent);
        ok = !scope.ownerClosing() && hook()(printer);
    } else {
        QPrintDialog dialog(&printer, parent);
        ok = RunModal(dialog, parent) == QDialog::Accepted;
    }
    // A panel closed while the dialog was up prints nothing.
    if (!ok || ModalGuard::Closing(parent))
        return false;

    // Fixed pitch keeps the padded values in one column, whatever the
    // printer; a line never wraps, a page holds as many lines as fit.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    painter.setFont(font);
    const QFontMetrics fm(painter.font(), painter.device());
    const QRect page = painter.viewport();
    int y = fm.ascent();
    for (const QString& line : lines) {
        if (y + fm.descent() > page.height()) {
            if (!printer.newPage())
                break;
            y = fm.ascent();
        }
        painter.drawText(0, y, line);
        y += fm.lineSpacing();
    }
    painter.end();
    return printer.printerState() != QPrinter::Error;
}
