#pragma once
// Reports printed in tests: the print dialog is replaced by a hook that sends
// the job to a PDF file, and the PDF is read back as text with pdftotext.
#include "panels/shell/reportprinter.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace vok_test {

class PrintedReport {
public:
    // While this object lives, every report goes to a PDF in a temporary
    // folder without a dialog; `confirm` false stands for Cancel.
    explicit PrintedReport(bool confirm = true)
    {
        ReportPrinter::SetDialogHook([this, confirm](QPrinter& p) {
            ++dialogs_;
            title_ = p.docName();
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdfPath());
            return confirm;
        });
    }
    ~PrintedReport() { ReportPrinter::SetDialogHook({}); }

    int dialogs() const { return dialogs_; }
    QString title() const { return title_; }
    QString pdfPath() const { return dir_.filePath(QStringLiteral("report.pdf")); }
    bool printed() const { return QFile::exists(pdfPath()); }

    // The printed text, one entry per line, as pdftotext lays it out
    // (trailing blanks and the final form feed removed).
    QStringList lines() const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), pdfPath(), QStringLiteral("-")});
        if (!p.waitForFinished(20000))
            return {};
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.remove(QLatin1Char('\f'));
        QStringList out = text.split(QLatin1Char('\n'));
        for (QString& l : out) {
            while (l.endsWith(QLatin1Char(' ')))
                l.chop(1);
        }
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }

    // Each line with its runs of blanks folded to one: pdftotext places the
    // words by their position, so a padded column may come out a blank wider.
    static QStringList Folded(const QStringList& lines)
    {
        QStringList out;
        for (const QString& l : lines)
            out << l.simplified();
        return out;
    }

private:
    QTemporaryDir dir_;
    int dialogs_ = 0;
    QString title_;
};

} // namespace vok_test
