/*
 * Builds the labels and buttons of the two Dolby metadata pages, then fills them from the unit's
 * replies. The constructor lays out both pages from the row lists and names each label after its
 * row, so label() can later find it on either page. ParseDDM and ParseDM2 pass the reply to the
 * tessel parsers together with the panel's program data and the stored channel mode. They then
 * apply the returned label texts and enabled states, and ParseDDM also shows only the tab of the
 * input's format. The print handler reads those same labels back to build the report.
 */
#include "panels/tessel/tesselmetapage.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/zcfancybutton.h"
#include "panels/shell/reportprinter.h"
#include "panels/tessel/tessel.h"
#include "panels/tessel/tesselmeta.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>

using tessel::LabelSet;
using tessel::MetaRow;

namespace {

// Bold labels, used for headings and titles, are size 12 and the rest are size 11. A label that
// applyLabels disables turns grey through the disabled style.
QLabel* metaLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place, bool bold)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    l->setFont(TSerialPanel::SkinFont(bold ? 12 : 11, bold));
    l->setStyleSheet(QStringLiteral("QLabel { color: #E1E8F8; } QLabel:disabled { color: #707070; }"));
    return l;
}

} // namespace

TesselMetaPages::TesselMetaPages(TTesselFrm* panel, QWidget* dolbyE, QWidget* dolbyD)
    : QObject(panel), m_panel(panel), m_dolbyE(dolbyE), m_dolbyD(dolbyD)
{
    buildPage(dolbyE, true);
    buildPage(dolbyD, false);
}

void TesselMetaPages::buildPage(QWidget* page, bool dolbyE)
{
    const QList<MetaRow>& rows = dolbyE ? tessel::DolbyERows() : tessel::DolbyDigitalRows();
    // Two columns: the format's own values on the left, the two groups of
    // the extended information on the right.
    const int pitch = 21;
    // Rows stack down from (14, 12), 21 pixels apart, and a heading or title adds 2 more. For
    // example, a heading at y 12 puts the next value row at 35 and the one after it at 56.
    int x = 14;
    int y = 12;
    for (const MetaRow& row : rows) {
        const QString name = QLatin1String(row.name);
        // A heading whose name starts with "api" begins the right column: x moves to 388 and y
        // goes back to the top. Every such heading resets to that column's top.
        if (row.kind == MetaRow::Heading && name.startsWith(QLatin1String("api"))) {
            x = 388;
            y = 12;
        }
        switch (row.kind) {
        case MetaRow::Heading:
        case MetaRow::Title:
            metaLabel(page, name, row.kind == MetaRow::Heading ? QLatin1String(row.caption) : QString(),
                      QRect(x, y, 340, 20), true);
            y += pitch + 2;
            break;
        case MetaRow::Value:
            // A value row is two labels: its caption, named by tessel::CaptionOf, and an empty
            // value label that carries the row's own name.
            metaLabel(page, tessel::CaptionOf(name), QLatin1String(row.caption), QRect(x + 8, y, 196, 18), false);
            metaLabel(page, name, QString(), QRect(x + 206, y, 136, 18), false);
            y += pitch;
            break;
        case MetaRow::Blank:
            // A blank row adds half a pitch (21 / 2 = 10 pixels), except at a column's top, so a
            // blank right after the column break leaves no gap.
            if (y > 12) y += pitch / 2;
            break;
        }
    }
    auto* refresh = TSerialPanel::MakeButton(page, dolbyE ? "zDolbyEMetaRefresh" : "zDolbyDMetaRefresh",
                                             QStringLiteral("Refresh"), QRect(396, 446, 110, 26),
                                             QStringLiteral("Read the metadata again"));
    auto* print = TSerialPanel::MakeButton(page, dolbyE ? "zcDolbyEPrintBtn" : "zcDolbyDPrintBtn",
                                           QStringLiteral("Print"), QRect(516, 446, 110, 26),
                                           QStringLiteral("Print the metadata"));
    // The buttons of both pages go to the same two slots: refresh always queues "DDM:", and print
    // reads each label from whichever page holds it.
    connect(refresh, &TzcFancyButton::clicked, this, &TesselMetaPages::btnDolbyERefreshClick);
    connect(print, &TzcFancyButton::clicked, this, &TesselMetaPages::zcDolbyEPrintBtnClick);
    (dolbyE ? zDolbyEMetaRefresh : zDolbyDMetaRefresh) = refresh;
    (dolbyE ? zcDolbyEPrintBtn : zcDolbyDPrintBtn) = print;
}

QLabel* TesselMetaPages::label(const QString& name) const
{
    // The Dolby E page is searched first, so a name found on both pages resolves to its label
    // there. Only direct children are searched, and that works because buildPage parents every
    // label to the page itself.
    if (auto* l = m_dolbyE->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly)) return l;
    return m_dolbyD->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}

int TesselMetaPages::tabOf(QWidget* page) const { return m_panel->PageControl->indexOf(page); }

bool TesselMetaPages::ParseDDV(const QString& reply)
{
    if (!reply.startsWith(QLatin1String("DDV:"))) return false;
    const QString version = tessel::DecoderVersionText(reply);
    m_panel->lblDolbyFirmware->setText(version);
    m_panel->Label36->setText(QStringLiteral("V") + version);
    return true;
}

namespace {

// A label the pages lack is skipped. A set whose enabled value is negative leaves the label's
// state alone; 1 enables it and any other value disables it.
void applyLabels(const TesselMetaPages& pages, const tessel::LabelSets& sets)
{
    for (const LabelSet& s : sets) {
        QLabel* l = pages.label(s.name);
        if (!l) continue;
        if (s.setsText) l->setText(s.text);
        if (s.enabled >= 0) l->setEnabled(s.enabled == 1);
    }
}

} // namespace

bool TesselMetaPages::ParseDDM(const QString& reply)
{
    // The parser takes the stored channel mode and returns the new one, which is kept for the next
    // DDM and DM2 replies.
    const tessel::DdmResult r = tessel::ParseDDM(reply, m_panel->dolbyPrograms().DataType, m_panel->selectedProgram(),
                                                 DolbyChannelMode);
    if (!r.accepted) return false;
    DolbyChannelMode = r.channelMode;
    applyLabels(*this, r.labels);
    QTabWidget* tabs = m_panel->PageControl;
    switch (r.tab) {
    case tessel::MetaTab::DolbyDigital:
        tabs->setTabVisible(tabOf(m_dolbyD), true);
        tabs->setTabVisible(tabOf(m_dolbyE), false);
        break;
    case tessel::MetaTab::DolbyE:
        tabs->setTabVisible(tabOf(m_dolbyE), true);
        tabs->setTabVisible(tabOf(m_dolbyD), false);
        break;
    case tessel::MetaTab::None:
        // Before both tabs are hidden, the current page moves to Main if it is one of them, so the
        // tab bar is not left on a hidden page.
        if (tabs->currentWidget() == m_dolbyE || tabs->currentWidget() == m_dolbyD)
            tabs->setCurrentWidget(m_panel->Main);
        tabs->setTabVisible(tabOf(m_dolbyE), false);
        tabs->setTabVisible(tabOf(m_dolbyD), false);
        break;
    }
    return true;
}

bool TesselMetaPages::ParseDM2(const QString& reply)
{
    const tessel::Dm2Result r = tessel::ParseDM2(reply, m_panel->dolbyPrograms().DataType, m_panel->selectedProgram(),
                                                 DolbyChannelMode);
    if (!r.accepted) return false;
    applyLabels(*this, r.labels);
    // Each presence flag is set before its Show call, because that call reads the flag to build
    // its text.
    ComprPresent = r.comprPresent;
    ShowCompr(r.compr);
    DynrngPresent = r.dynrngPresent;
    ShowDynrng(r.dynrng);
    return true;
}

void TesselMetaPages::ShowCompr(int word)
{
    const QString text = tessel::CompressionText(word, ComprPresent);
    label(QStringLiteral("lblcompr1"))->setText(text);
    label(QStringLiteral("lblcompr1_dd"))->setText(text);
}

void TesselMetaPages::ShowDynrng(int word)
{
    const QString text = tessel::DynamicRangeText(word, DynrngPresent);
    label(QStringLiteral("lbldynrng1"))->setText(text);
    label(QStringLiteral("lbldynrng1_dd"))->setText(text);
}

void TesselMetaPages::btnDolbyERefreshClick() { m_panel->engine()->QueueCommand(QStringLiteral("DDM:")); }

void TesselMetaPages::zcDolbyEPrintBtnClick()
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    const QString stamp = locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ")
                          + locale.toString(now.time(), QLocale::LongFormat);
    // Built from what the pages show, for the input's format whichever
    // page's button was pressed.
    // An input that is no Dolby stream reads as PCM: the format code is
    // only the last Dolby input's.
    const int dataType = m_panel->dolbyInput() ? m_panel->dolbyPrograms().DataType : 7;
    // The two lambdas let the report read each label's text and whether it is enabled. A name with
    // no label reads as empty and disabled.
    MetaPrintForm = tessel::MetadataReport(
        m_panel->lblProduct->text(), m_panel->lblSerial->text(), stamp, dataType,
        [this](const QString& name) {
            QLabel* l = label(name);
            return l ? l->text() : QString();
        },
        [this](const QString& name) {
            QLabel* l = label(name);
            return l && l->isEnabled();
        });
    // Only the head: nothing to print.
    if (MetaPrintForm.size() < 5) return;
    ReportPrinter::Print(m_panel, MetaPrintForm, QString());
}
