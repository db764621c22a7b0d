#pragma once
// The form parts every network panel builds its pages from: captions,
// reply-fed value labels, lists, check boxes and groups at fixed places; the
// main page control with its named pages; the bottom bar of product, address,
// serial number, firmware and status; and the Dolby units' Metadata Status
// page (common metadata, AC-3 metadata with its extended bitstream
// information, audio production information and the Dolby E filter panel).
#include <QList>
#include <QRect>
#include <QStringList>

class QComboBox;
class QFont;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class TdxfCheckBox;
class TNetworkPanel;

namespace NetForm {

QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = 120);
// A reply-fed label: plain text, white on the body colour.
QLabel* value(QWidget* parent, const QString& name, const QString& text, int x, int y, int w = 120);
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, int x, int y, int w, int tag = -1);
TdxfCheckBox* check(QWidget* parent, const QString& name, int x, int y, int tag = -1);
QGroupBox* group(QWidget* parent, const QString& title, const QString& name, const QRect& place);
// "1" .. "n" with a prefix.
QStringList numbered(const QString& prefix, int from, int to);
// The Dolby units' "Status" group on the System page, "SDIStatusGroupBox"
// at (392, 6, 376, height), hidden: the panel shows it while the unit's
// firmware answers (TNetworkPanel::SetStatusGroup).
QGroupBox* PlaceStatusGroup(TNetworkPanel* panel, QWidget* page, int height);
// The "Front panel lock" box "FrontLockCheckBox" at (10, y) in box with its
// caption; a click sends "WFL:1" or "WFL:0", counted, unless a reply is
// being shown.
TdxfCheckBox* PlaceFrontLock(TNetworkPanel* panel, QWidget* box, int y);
// Gives w the style sheet unless it has it already: a sheet set again
// restyles and repaints the widget though nothing changes (status replies
// set their lamps several times a second).
void SetSheet(QWidget* w, const QString& sheet);

// One page: where the page widget the builder creates goes, its object
// name and tab title.
struct Page {
    QWidget** page;
    const char* name;
    const char* title;
};
// The panel's main page control "PageControl" at (8, 40, 784, 510): the
// pages in order, painted as the body, tabs in the family's style, page
// changes guarded.
QTabWidget* BuildPageControl(TNetworkPanel* panel, const QList<Page>& pages);
// A page control inside a page, named name at place: the pages in order,
// painted as the body, tabs in the family's style in tabFont.
QTabWidget* BuildInnerPages(QWidget* parent, const QString& name, const QRect& place, const QFont& tabFont,
                            const QList<Page>& pages);

// One item of the bottom bar: the caption right-aligned in captionWidth
// before x - 6, the value label at x + captionWidth - 2, width w.
struct BarItem {
    const char* caption;
    QLabel* value;
    int x, captionWidth, w;
};
// Places the bar's items at y 560 and the state line under them.
void PlaceBottomBar(TNetworkPanel* panel, const QList<BarItem>& items);
// The five-item bar of the Dolby units: Product, TCP/IP, Serial No.,
// Firmware, Status.
void PlaceStandardBottomBar(TNetworkPanel* panel);

// A row of the Metadata Status page: caption, value label name and whether
// the caption is named "<name>_caption" (greyed with its value).
struct StatusRow {
    const char* caption;
    const char* name;
    bool ownCaption;
};
// The AC-3 rows of the decoders' Metadata Status page (data rate first).
extern const QList<StatusRow> kDecoderAc3StatusRows;
// The AC-3 rows of the encoders' Metadata Status page (no data rate; the
// profiles before the downmix levels).
extern const QList<StatusRow> kEncoderAc3StatusRows;
struct MetaStatusLayout {
    QString programSelectName;    // the "Program Select:" list
    QList<StatusRow> ac3Rows;
    int ac3ValueWidth = 250;
    int xbsiValueWidth = 220;
    int apiValueWidth = 150;
};
// Builds the Metadata Status page's groups on page; every value shows
// "N/A". Gives the program select list (no tag, "1" .. "8").
QComboBox* BuildMetaStatusPage(QWidget* page, const MetaStatusLayout& layout);

} // namespace NetForm
