/*
 * These functions build the network panels' widgets at fixed pixel positions: captions, named
 * white value labels, combos, check boxes, group boxes, tab pages, the bottom bar and the Dolby
 * metadata status page. Value labels and controls are told apart by object name, and a status row
 * with its own caption also names that caption "<name>_caption". Some builders hand their results
 * to the panel: the status group through SetStatusGroup, the page control through
 * GuardPageChanges, and the front lock box's clicks through QueueWrite. Status rows start as
 * "N/A", and each row is placed below the one before it.
 */
#include "panels/network/netform.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/art/skinart.h"
#include "panels/network/networkpanel.h"
#include "panels/shell/panelparts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace NetForm {

// Captions are 18 pixels high and positioned by absolute geometry, not by a layout.
QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w)
{
    auto* l = NewPlainLabel(text, parent);
    l->setGeometry(x, y, w, 18);
    return l;
}

QLabel* value(QWidget* parent, const QString& name, const QString& text, int x, int y, int w)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 18);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

// A negative tag leaves the Tag property unset.
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, int x, int y, int w, int tag)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setGeometry(x, y, w, 20);
    if (tag >= 0) c->setProperty("Tag", tag);
    return c;
}

TdxfCheckBox* check(QWidget* parent, const QString& name, int x, int y, int tag)
{
    auto* b = new TdxfCheckBox(parent);
    b->setObjectName(name);
    b->SetColor(SkinArt::BodyColor());
    // The box sits 1 pixel lower, in line with an 18-high caption given the same y. Its size is
    // left as it is.
    b->move(x, y + 1);
    if (tag >= 0) b->setProperty("Tag", tag);
    return b;
}

QGroupBox* group(QWidget* parent, const QString& title, const QString& name, const QRect& place)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    g->setGeometry(place);
    return g;
}

QGroupBox* PlaceStatusGroup(TNetworkPanel* panel, QWidget* page, int height)
{
    // The group sits on the right half of the page and starts hidden. The panel receives it
    // through SetStatusGroup.
    QGroupBox* g = group(page, QStringLiteral("Status"), QStringLiteral("SDIStatusGroupBox"), QRect(392, 6, 376, height));
    g->hide();
    panel->SetStatusGroup(g);
    return g;
}

TdxfCheckBox* PlaceFrontLock(TNetworkPanel* panel, QWidget* box, int y)
{
    TdxfCheckBox* lock = check(box, QStringLiteral("FrontLockCheckBox"), 10, y);
    caption(box, QStringLiteral("Front panel lock"), 32, y, 150);
    QObject::connect(lock, &TdxfCheckBox::OnClick, panel, [panel, lock] {
        // WFL is written counted as 1 or 0, and nothing is written while suppressWrites() is true.
        if (!panel->suppressWrites()) panel->QueueWrite(QStringLiteral("WFL:%1").arg(lock->Checked() ? 1 : 0), true);
    });
    return lock;
}

void SetSheet(QWidget* w, const QString& sheet)
{
    // A sheet given before the window was up is given once more after, so
    // that it styles the font the window has by then; until then the same
    // sheet again changes nothing.
    if (w->styleSheet() == sheet && (w->property("sheetSetShown").toBool() || !w->isVisible())) return;
    w->setStyleSheet(sheet);
    // This records whether the sheet went on a shown window, which the check above uses to allow
    // one more set after showing.
    w->setProperty("sheetSetShown", w->isVisible());
}

QStringList numbered(const QString& prefix, int from, int to)
{
    QStringList out;
    // Both ends are included: numbered("", 1, 8) gives "1" to "8".
    for (int i = from; i <= to; ++i) out << prefix + QString::number(i);
    return out;
}

QTabWidget* BuildInnerPages(QWidget* parent, const QString& name, const QRect& place, const QFont& tabFont,
                            const QList<Page>& pages)
{
    auto* control = new QTabWidget(parent);
    control->setObjectName(name);
    control->setGeometry(place);
    for (const Page& p : pages) {
        // Each Page's pointer is filled with its new page, and tabs follow the order of the list.
        QWidget* page = *p.page = new QWidget;
        page->setObjectName(QLatin1String(p.name));
        TNetworkPanel::PaintAsBody(page);
        control->addTab(page, QLatin1String(p.title));
    }
    PanelParts::StylePageTabs(control, tabFont);
    return control;
}

QTabWidget* BuildPageControl(TNetworkPanel* panel, const QList<Page>& pages)
{
    // The page control keeps its fixed place and the panel's font, and the panel then guards
    // changes of page.
    QTabWidget* control = BuildInnerPages(panel, QStringLiteral("PageControl"), QRect(8, 40, 784, 510), panel->font(), pages);
    panel->GuardPageChanges(control);
    return control;
}

void PlaceBottomBar(TNetworkPanel* panel, const QList<BarItem>& items)
{
    for (const BarItem& b : items) {
        // The caption ends just before its value. For Product at x 10 with caption width 54, the
        // caption spans 4 to 58 and the value starts at 62, 70 wide. Values are moved onto the
        // panel and shown.
        QLabel* c = caption(panel, QLatin1String(b.caption), b.x - 6, 560, b.captionWidth);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        b.value->setParent(panel);
        b.value->setGeometry(b.x + b.captionWidth - 2, 560, b.w, 18);
        b.value->show();
    }
    panel->CurrentStateLabel->setGeometry(10, 580, 600, 16);
}

void PlaceStandardBottomBar(TNetworkPanel* panel)
{
    PlaceBottomBar(panel, {{"Product", panel->lblProduct, 10, 54, 70},
                           {"TCP/IP", panel->LabelIPAddr, 132, 54, 110},
                           {"Serial No.", panel->lblSerial, 300, 64, 70},
                           {"Firmware", panel->lblFirmware, 430, 54, 150},
                           {"Status", panel->lblStatusDesc, 630, 54, 110}});
}

// Both AC-3 tables use the same label names in a different order. ownCaption marks rows whose
// caption gets a name.
const QList<StatusRow> kDecoderAc3StatusRows = {
    {"Datarate:", "lblfscod", true},          {"Dialogue Normalization:", "lbldnorm", false},
    {"Channel Mode:", "lblcmod", false},      {"LFE Channel:", "lbllfeon", false},
    {"Center Downmix Level:", "lblcmix", true}, {"Surround Downmix Level:", "lblsmix", true},
    {"Bitstream Mode:", "lblbsmod", false},   {"Dolby Surround Mode:", "lbldsurmod", false},
    {"RF Mode Profile:", "lblcompr1", false}, {"Line Mode Profile:", "lbldynrng1", false}};

const QList<StatusRow> kEncoderAc3StatusRows = {
    {"Dialogue Normalization:", "lbldnorm", false}, {"Channel Mode:", "lblcmod", false},
    {"LFE Channel:", "lbllfeon", false},            {"Bitstream Mode:", "lblbsmod", false},
    {"Line Mode Profile:", "lbldynrng1", false},     {"RF Mode Profile:", "lblcompr1", false},
    {"Center Downmix Level:", "lblcmix", true},      {"Surround Downmix Level:", "lblsmix", true},
    {"Dolby Surround Mode:", "lbldsurmod", false}};

namespace {
// Rows of caption and value, step apart from y; a row with its own caption
// names it "<name>_caption".
int statusRows(QWidget* parent, const QList<StatusRow>& rows, int y, int step, int captionWidth, int valueX, int valueWidth)
{
    // The returned y lies one step past the last row, so a caller can place the next item there.
    for (const StatusRow& r : rows) {
        QLabel* l = caption(parent, QLatin1String(r.caption), 10, y, captionWidth);
        if (r.ownCaption) l->setObjectName(QLatin1String(r.name) + QStringLiteral("_caption"));
        value(parent, QLatin1String(r.name), QStringLiteral("N/A"), valueX, y, valueWidth);
        y += step;
    }
    return y;
}
} // namespace

QComboBox* BuildMetaStatusPage(QWidget* ms, const MetaStatusLayout& layout)
{
    auto* com = group(ms, QStringLiteral("Dolby E Common Metadata"), QStringLiteral("DolbyEComMetaGroupBox"), QRect(6, 6, 300, 134));
    // Four rows from y 20 in steps of 22 sit at 20, 42, 64 and 86, so y returns as 108 for Program
    // Select.
    int y = statusRows(com,
                       {{"Program Config:", "lblprogcfg", false},
                        {"Frame Rate:", "lblframerate", false},
                        {"Bit Depth:", "lblbitdepth", false},
                        {"Program Description:", "lblDesc", false}},
                       20, 22, 130, 144, 150);
    caption(com, QStringLiteral("Program Select:"), 10, y, 130);
    // The combo is 20 high, so placing it 2 pixels higher centres it on the 18-high caption.
    QComboBox* program = combo(com, layout.programSelectName, numbered(QString(), 1, 8), 144, y - 2, 60);

    auto* ac3 = group(ms, QStringLiteral("AC-3 Metadata"), QStringLiteral("AC3MetaGroupPanel"), QRect(312, 6, 446, 400));
    y = statusRows(ac3, layout.ac3Rows, 20, 20, 170, 184, layout.ac3ValueWidth);
    // The extended group starts 4 pixels below the AC-3 rows. Ten decoder rows from 20 in steps of
    // 20 end at y 220, so the group sits at 224.
    auto* xb = group(ac3, QStringLiteral("Extended Bitstream Information"), QStringLiteral("XBSIGroupBox"), QRect(6, y + 4, 434, 152));
    statusRows(xb,
               {{"Preferred Downmix:", "lbldmixmod", true},
                {"Lt/Rt Center Downmix Level:", "lblltrtcmixlev", true},
                {"Lt/Rt Surround Downmix Level:", "lblltrtsurmixlev", true},
                {"Lo/Ro Center Downmix Level:", "lbllorocmixlev", true},
                {"Lo/Ro Surround Downmix Level:", "lbllorosurmixlev", true},
                {"Dolby Surround EX Mode:", "lbldsurexmod", true}},
               20, 21, 190, 204, layout.xbsiValueWidth);
    auto* api = group(ms, QStringLiteral("Audio Production Information"), QStringLiteral("APIGroupBox"), QRect(6, 146, 300, 70));
    statusRows(api, {{"Mixing Level:", "lblmixlevel", true}, {"Room Type:", "lblroomtype", true}}, 20, 22, 120, 144,
               layout.apiValueWidth);
    // This group has no title, so its rows start at 8 instead of 20.
    auto* dePanel = group(ms, QString(), QStringLiteral("MetaDEPanel"), QRect(6, 222, 300, 124));
    statusRows(dePanel,
               {{"DC Filter:", "lblhpfon", false},
                {"Lowpass Filter:", "lblbwlpfon", false},
                {"LFE Filter:", "lbllfelpfon", true},
                {"Surround Phase Shift:", "lblsur90on", true},
                {"Surround 3dB Attenuation:", "lblsuratton", true}},
               8, 22, 170, 184, 110);
    // The program select combo is the only widget returned to the caller.
    return program;
}

} // namespace NetForm
