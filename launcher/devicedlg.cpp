/*
 * Lists the units the launcher knows and lets the user find, edit, delete and save them. A
 * discovery run (TDiscovery, built in BuildForm) reports units by its own index; the list keeps
 * that index and the run's last texts in each row's item data, so later reports change only the
 * cells the run itself changed. The list file is read into the rows by LoadDeviceTable, and
 * Save1Click writes the rows back, asking first when a list read as empty would replace stored
 * devices. The device panel and the discover panel share one place and one background picture;
 * NewMode and EditMode mark the device panel as open and block closing, the menu and renumbering
 * meanwhile.
 */
#include "launcher/devicedlg.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>

#include <array>
#include <stdexcept>

#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/ztitlebar.h"
#include "framework/debug/debugfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokmessages.h"
#include "link/porttext.h"
#include "launcher/launcherhost.h"
#include "launcher/vokdlllist.h"
#include "platform/serial/commport.h"
#include "platform/serial/comportmap.h"
#include "platform/store/inidocument.h"
#include "platform/store/registry.h"
#include "platform/windows/msgdlg.h"
#include "platform/windows/ttimer.h"
#include "platform/windows/winmsg.h"

namespace {

// Compared with QKeyEvent::key() in eventFilter, so it holds a Qt key code.
constexpr int kVkDelete = Qt::Key_Delete;

// Sizes the label to its text; callers that need a fixed box turn auto size off and set the
// geometry afterwards.
TzBigLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new TzBigLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(SkinArt::Font(11));
    l->SetTransparent(true);
    l->SetCaption(text);
    l->move(x, y);
    l->AdjustBounds();
    SkinArt::SetTextColor(l, SkinArt::LabelColor());
    return l;
}

// Only shows if the frame fills its background, which BuildForm turns on for both lamps.
void SetLamp(QFrame* lamp, const QColor& colour)
{
    QPalette pal = lamp->palette();
    pal.setColor(QPalette::Window, colour);
    lamp->setPalette(pal);
}

// Only the Description column is edited in place; the veto is the dialog's.
class TCellDelegate : public QStyledItemDelegate {
public:
    // The dialog outlives the delegate, which it owns as parent.
    TCellDelegate(TDeviceDlg* dlg) : QStyledItemDelegate(dlg), m_dlg(dlg) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // A null editor refuses the edit, so ListView1CanEditCell alone decides which cells open.
        if (!m_dlg->ListView1CanEditCell(index.row(), index.column()))
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setMaxLength(25);
        return editor;
    }

private:
    TDeviceDlg* m_dlg;
};

// A run's unit as the texts of its row, colPort to colDescription.
std::array<QString, 4> UnitTexts(const TFoundUnit& unit)
{
    // Order matters: callers index this with c - colPort for c from colPort to colDescription.
    return {unit.Port, unit.ID, unit.SerialNo, unit.Description};
}

} // namespace

// The order sets cbProduct's items; index 0 is what a new device starts with.
const QStringList& TDeviceDlg::ProductNames()
{
    static const QStringList names{
        "HVK-31", "HVK-31X", "LX-110", "LX-120", "LX-130", "LX-140", "LX-150", "LX-160", "LX-170",
        "LX-180", "LX-210", "LX-220", "LX-230", "LX-240", "LX-250", "LX-260", "LX-190", "PV-310",
        "PV-3210", "PV-330", "PV-340", "PV-350", "PV-360", "K2-MIXER", "QN-R4T2", "QN-R7T5"};
    return names;
}

// FLauncherWindow is taken once here; Launcher() gives the host only when it had a window at this
// point.
TDeviceDlg::TDeviceDlg(TLauncherHost* launcher, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , FLauncher(launcher)
    , FLauncherWindow(launcher ? launcher->Window : nullptr)
{
    setObjectName(QStringLiteral("DeviceDlg"));
    setWindowTitle(QStringLiteral("Vok Device List"));
    setFixedSize(435, 249);
    setFont(SkinArt::Font(11));
    // Must run before the sources below are set: it creates FDiscovery.
    BuildForm();

    // Reads the serial ports from the registry's SERIALCOMM key as pairs of value name and value
    // text; false when the key cannot be opened.
    PortListSource = [](QList<QPair<QString, QString>>& values) {
        values.clear();
        TRegistry reg(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(QStringLiteral("\\HARDWARE\\DEVICEMAP\\SERIALCOMM")))
            return false;
        for (const QString& name : reg.GetValueNames())
            values.append({name, reg.ReadString(name)});
        return true;
    };
    InterfaceSource = [] { return NetInterfaces::ReadInterfaceList(); };
    // The run asks the dialog's sources as they are when it asks.
    FDiscovery->PortListSource = [this](QList<QPair<QString, QString>>& values) {
        return PortListSource && PortListSource(values);
    };
    FDiscovery->InterfaceSource = [this] { return InterfaceSource ? InterfaceSource() : QList<TNetInterface>(); };
    FDiscovery->DescriptionOf = [this](const QString& unitID) { return DefaultDescriptionOf(unitID); };
    // Runs only after InterfaceSource is set, since the run's source forwards to it.
    FDiscovery->ReadInterfaceList();

    for (VOKDEVICE& d : DeviceTable)
        d = VOKDEVICE();
    // Keeps the snapping rule's work area current when the screen's available area changes.
    ReadWorkArea();
    FSnap.SnapDistance = 25;
    FSnap.Docking = false;
    FSnap.SnapSuppressed = false;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, &TDeviceDlg::ReadWorkArea);

    // The dialog's own debug window, which snaps to the dialog.
    FDebug = new TDebugFrm(this, TDebugOptions::Launcher());
    FDebug->PartnerWnd = this;
    FDebug->ShowCommandLine(false);
    FMessage = new TMessageFrm(this);
    FCommSettings = new TCommSettingsDlg(this, TCommSettingsBuild::Launcher());
}

// The timers are stopped first and the run deleted next, so no tick or report reaches members
// being torn down.
TDeviceDlg::~TDeviceDlg()
{
    // The run goes first, so no timer or receive event reaches a
    // half-destroyed dialog.
    for (TTimer* t : {Timer2, RenumberTimer})
        t->SetEnabled(false);
    delete FDiscovery;
    FDiscovery = nullptr;
    // Both were borrowed from FDiscovery in BuildForm and would point at freed objects now.
    CommPortDrv = nullptr;
    udp = nullptr;
}

void TDeviceDlg::BuildForm()
{
    FormImage = SkinnedWindow::MakeFormImage(this, SkinArt::DialogPicture({435, 249}, {}, {{379, 14, 45, 25}}));

    CaptionLabel = new TzBigLabel(this);
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    CaptionLabel->setFont(SkinArt::Font(12, true));
    CaptionLabel->SetTransparent(true);
    CaptionLabel->SetCaption(QStringLiteral("Vok Device List"));
    CaptionLabel->move(18, 7);
    CaptionLabel->AdjustBounds();
    // Lets clicks on the caption reach the skin below, so the window can be dragged by its
    // caption.
    CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    RxIndicator = new QFrame(this);
    RxIndicator->setObjectName(QStringLiteral("RxIndicator"));
    RxIndicator->setGeometry(20, 241, 10, 4);
    RxIndicator->setToolTip(QStringLiteral("Rx"));
    TxIndicator = new QFrame(this);
    TxIndicator->setObjectName(QStringLiteral("TxIndicator"));
    TxIndicator->setGeometry(32, 241, 10, 4);
    TxIndicator->setToolTip(QStringLiteral("Tx"));
    for (QFrame* lamp : {RxIndicator, TxIndicator}) {
        lamp->setAutoFillBackground(true);
        SetLamp(lamp, Qt::black);
    }

    CloseBtn = SkinnedWindow::MakeFocuslessButton(this, "CloseBtn", QStringLiteral("Close"), {402, 18, 17, 17},
                                                  SkinArt::Glyph::Close);
    MenuBtn = SkinnedWindow::MakeFocuslessButton(this, "MenuBtn", QStringLiteral("Menu"), {384, 18, 17, 17},
                                                 SkinArt::Glyph::Menu);
    connect(CloseBtn, &TzcFancyButton::clicked, this, &TDeviceDlg::CloseBtnClick);
    connect(MenuBtn, &TzcFancyButton::clicked, this, &TDeviceDlg::MenuBtnClick);

    // The panels' background: the body with a sunken well for the list or
    // the form.
    QImage panelPicture(408, 183, QImage::Format_RGB32);
    panelPicture.fill(SkinArt::BodyColor());
    SkinArt::DrawInset(panelPicture, {6, 7, 396, 155});

    DiscoverPanel = new QFrame(this);
    DiscoverPanel->setObjectName(QStringLiteral("DiscoverPanel"));
    DiscoverPanel->setGeometry(14, 53, 408, 183);
    DiscoverPanel->hide();
    PanelImage = new QLabel(DiscoverPanel);
    PanelImage->setObjectName(QStringLiteral("PanelImage"));
    PanelImage->setGeometry(0, 0, 408, 183);
    PanelImage->setPixmap(QPixmap::fromImage(panelPicture));

    ListView1 = new QTreeWidget(DiscoverPanel);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(7, 8, 394, 153);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    ListView1->setItemDelegate(new TCellDelegate(this));
    ListView1->setHeaderLabels({"#", "Port", "ID", "Serial #", "Description"});
    // Columns for the usual contents: a row number up to 128, a port such
    // as COM12:115200,8,N,1 or LAN12:192.168.100.200, a model name and a
    // serial number of a few digits; the description takes the rest of the
    // list's width, so the list never scrolls sideways. A cell too narrow
    // for its text shows it cut with "…" and gives it whole as its tool tip.
    ListView1->header()->setStretchLastSection(true);
    ListView1->header()->setSectionsMovable(false);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Widths of #, Port, ID and Serial #; the Description column stretches over the rest.
    const int widths[] = {25, 120, 55, 60};
    for (int c = 0; c < 4; ++c)
        ListView1->setColumnWidth(c, widths[c]);
    ListView1->setFont(SkinArt::Font(10));
    {
        // A cell gets a tool tip when its text plus 8 pixels of margin is wider than its column.
        // Example: a 115-pixel port text in the 120-pixel Port column needs 123, so it gets its
        // text as tip; an 80-pixel text gets none and any old tip is removed.
        auto tips = [this](int first, int last) {
            const QFontMetrics fm(ListView1->font());
            for (int row = qMax(first, 0); row <= last && row < ListView1->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = ListView1->topLevelItem(row);
                for (int c = colPort; c <= colDescription; ++c) {
                    const QString text = item->text(c);
                    const QString tip =
                        fm.horizontalAdvance(text) + 8 > ListView1->columnWidth(c) ? PlainToolTip(text) : QString();
                    // Unchanged tips are not set again: setting one reports a change.
                    if (item->toolTip(c) != tip)
                        item->setToolTip(c, tip);
                }
            }
        };
        QAbstractItemModel* model = ListView1->model();
        // Tips are redone for new rows, for changed cells and, on any column resize, for every
        // row.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [tips](const QModelIndex&, int first, int last) { tips(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [tips](const QModelIndex& from, const QModelIndex& to) { tips(from.row(), to.row()); });
        connect(ListView1->header(), &QHeaderView::sectionResized, this, [this, tips] {
            tips(0, ListView1->topLevelItemCount() - 1);
        });
    }
    {
        QPalette pal = ListView1->palette();
        pal.setColor(QPalette::Base, SkinArt::InsetColor());
        pal.setColor(QPalette::Text, SkinArt::InkColor());
        // The selection stays visible while the list has no focus.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        ListView1->setPalette(pal);
    }
    // The dialog watches the list's keys for Delete (see eventFilter).
    ListView1->installEventFilter(this);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });

    ProcessLabel = MakeLabel(DiscoverPanel, "ProcessLabel", QString(), 8, 164);
    ProcessLabel->SetAutoSize(false);
    ProcessLabel->setGeometry(8, 164, 393, 15);
    ProcessLabel->SetAlignment(Qt::AlignHCenter);

    DevicePanel = new QFrame(this);
    DevicePanel->setObjectName(QStringLiteral("DevicePanel"));
    DevicePanel->setGeometry(14, 53, 408, 183);
    DevicePanel->hide();
    lblTaskDesc = MakeLabel(DevicePanel, "lblTaskDesc", QStringLiteral("Device Information"), 20, 14);
    lblTaskDesc->setFont(SkinArt::Font(12, true));
    lblTaskDesc->AdjustBounds();
    SkinArt::SetTextColor(lblTaskDesc, SkinArt::InkColor());
    const char* labelNames[] = {"Label1", "Label2", "Label3", "Label4"};
    // Labels sit at y 42, 68, 94 and 120, two pixels below their edit fields at 40, 66, 92 and
    // 118.
    const QString labelTexts[] = {"Product:", "Serial No.:", "Description:", "Port:"};
    for (int i = 0; i < 4; ++i) {
        TzBigLabel* l = MakeLabel(DevicePanel, labelNames[i], labelTexts[i], 0, 42 + 26 * i);
        l->SetAutoSize(false);
        l->setGeometry(20, 42 + 26 * i, 90, 21);
        l->SetAlignment(Qt::AlignRight);
        SkinArt::SetTextColor(l, SkinArt::InkColor());
    }
    cbProduct = new QComboBox(DevicePanel);
    cbProduct->setObjectName(QStringLiteral("cbProduct"));
    cbProduct->addItems(ProductNames());
    cbProduct->setGeometry(118, 40, 170, 21);
    // No product shown until a panel is opened; OKBtnClick reads index -1 as an empty product.
    cbProduct->setCurrentIndex(-1);
    edtSerialNo = new QLineEdit(DevicePanel);
    edtSerialNo->setObjectName(QStringLiteral("edtSerialNo"));
    edtSerialNo->setGeometry(118, 66, 170, 21);
    edtSerialNo->setMaxLength(15);
    edtDescription = new QLineEdit(DevicePanel);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setGeometry(118, 92, 170, 21);
    edtDescription->setMaxLength(25);
    edtPort = new QLineEdit(DevicePanel);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setGeometry(118, 118, 170, 21);
    // Keeps typed text clear of the 16-pixel button placed at the field's right edge.
    edtPort->setTextMargins(0, 0, 18, 0);
    edtPortBtn = new QToolButton(edtPort);
    edtPortBtn->setObjectName(QStringLiteral("edtPortBtn"));
    edtPortBtn->setText(QStringLiteral(".."));
    edtPortBtn->setToolTip(QStringLiteral("Select"));
    edtPortBtn->setGeometry(170 - 18, 2, 16, 17);
    edtPortBtn->setCursor(Qt::ArrowCursor);
    connect(edtPortBtn, &QToolButton::clicked, this, &TDeviceDlg::edtPortClickBtn);
    OKBtn = SkinnedWindow::MakeFocuslessButton(DevicePanel, "OKBtn", QStringLiteral("OK"), {330, 157, 23, 23},
                                               SkinArt::Glyph::Ok);
    CancelBtn = SkinnedWindow::MakeFocuslessButton(DevicePanel, "CancelBtn", QStringLiteral("Cancel"),
                                                   {362, 157, 23, 23}, SkinArt::Glyph::Cancel);
    connect(OKBtn, &TzcFancyButton::clicked, this, &TDeviceDlg::OKBtnClick);
    connect(CancelBtn, &TzcFancyButton::clicked, this, &TDeviceDlg::CancelBtnClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* file = PopupMenu1->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    Open1 = file->addAction(QStringLiteral("Open"));
    Save1 = file->addAction(QStringLiteral("Save"));
    QMenu* edit = PopupMenu1->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    NewDevice1 = edit->addAction(QStringLiteral("New Device"));
    EditDevice1 = edit->addAction(QStringLiteral("Edit Device"));
    DeleteDevice1 = edit->addAction(QStringLiteral("Delete Device"));
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    Debug1 = view->addAction(QStringLiteral("Debug"));
    PopupMenu1->addSeparator();
    Refresh1 = PopupMenu1->addAction(QStringLiteral("Discover Devices"));
    IgnoreCOMPorts1 = PopupMenu1->addAction(QStringLiteral("Ignore COM Ports"));
    IgnoreCOMPorts1->setCheckable(true);   // a click toggles the mark itself
    // Hidden, so the mark stays as it is and Refresh1Click always follows it.
    IgnoreCOMPorts1->setVisible(false);
    const QPair<QAction*, const char*> names[] = {
        {Open1, "Open1"}, {Save1, "Save1"}, {NewDevice1, "NewDevice1"}, {EditDevice1, "EditDevice1"},
        {DeleteDevice1, "DeleteDevice1"}, {Debug1, "Debug1"}, {Refresh1, "Refresh1"},
        {IgnoreCOMPorts1, "IgnoreCOMPorts1"}};
    for (const auto& n : names)
        n.first->setObjectName(QLatin1String(n.second));
    connect(Open1, &QAction::triggered, this, &TDeviceDlg::Open1Click);
    connect(Save1, &QAction::triggered, this, &TDeviceDlg::Save1Click);
    connect(NewDevice1, &QAction::triggered, this, &TDeviceDlg::NewDevice1Click);
    connect(EditDevice1, &QAction::triggered, this, &TDeviceDlg::EditDevice1Click);
    connect(DeleteDevice1, &QAction::triggered, this, &TDeviceDlg::DeleteDevice1Click);
    connect(Debug1, &QAction::triggered, this, &TDeviceDlg::Debug1Click);
    connect(Refresh1, &QAction::triggered, this, &TDeviceDlg::Refresh1Click);

    // The discovery run and the rows it reports.
    FDiscovery = new TDiscovery(this);
    // Borrowed pointers into the run; the destructor clears them when the run goes.
    CommPortDrv = FDiscovery->CommPortDrv;
    udp = FDiscovery->udp;
    connect(FDiscovery, &TDiscovery::UnitAdded, this, &TDeviceDlg::ShowUnitAdded);
    connect(FDiscovery, &TDiscovery::UnitChanged, this, &TDeviceDlg::ShowUnitChanged);
    // The run's progress texts go straight to the label under the list.
    connect(FDiscovery, &TDiscovery::Progress, ProcessLabel, &TzBigLabel::SetCaption);
    connect(FDiscovery, &TDiscovery::Log, this, &TDeviceDlg::DebugLog);
    connect(FDiscovery, &TDiscovery::Ended, this, &TDeviceDlg::RunFinished);

    // Timer2 drives the Rx/Tx lamps, RenumberTimer the check of row numbers.
    Timer2 = new TTimer(FTimings.Lamps, true, this);
    RenumberTimer = new TTimer(FTimings.Renumber, true, this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    RenumberTimer->setObjectName(QStringLiteral("RenumberTimer"));
    connect(Timer2, &TTimer::Timer, this, &TDeviceDlg::Timer2Timer);
    connect(RenumberTimer, &TTimer::Timer, this, &TDeviceDlg::RenumberTimerTimer);

    // Shape, surface dragging, caption colour; every drag position passes
    // the snapping rule.
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    // Every position the title bar proposes while dragging is replaced by the snapped one.
    Skin->TitleBar()->ProposeMove = [this](const QPoint& p) { return SnappedMove(p); };
}

// Keeps the stored timings, the run and both timers in step; the timers take the new intervals at
// once.
void TDeviceDlg::SetTimings(const TDiscoveryTimings& timings)
{
    FTimings = timings;
    FDiscovery->SetTimings(timings);
    Timer2->SetInterval(timings.Lamps);
    RenumberTimer->SetInterval(timings.Renumber);
}

bool TDeviceDlg::SetUdpPorts(quint16 localPort, quint16 remotePort)
{
    return FDiscovery->SetUdpPorts(localPort, remotePort);
}

// An explicit path wins, then the launcher's list path (only when Launcher() returns one), then
// ini/vok.ini beside the program.
QString TDeviceDlg::DeviceListPath() const
{
    if (!FDeviceListPath.isEmpty())
        return FDeviceListPath;
    if (const TLauncherHost* launcher = Launcher())
        return launcher->ListPath;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ini/vok.ini");
}

// A list given to the dialog wins over the launcher's plug-ins; without either the text is "Not
// Supported", which MergeStoredDescriptions never copies into a row.
QString TDeviceDlg::DefaultDescriptionOf(const QString& unitID) const
{
    const TLauncherHost* launcher = Launcher();
    TVokDLLList* list = FDLLList ? FDLLList : (launcher ? launcher->Plugins : nullptr);
    return list ? list->DefaultDescriptionOf(unitID) : QStringLiteral("Not Supported");
}

const TLauncherHost* TDeviceDlg::Launcher() const
{
    return FLauncherWindow ? FLauncher : nullptr;
}

QWidget* TDeviceDlg::LauncherWindow() const
{
    if (FLauncherWindow)
        return FLauncherWindow;
    // Without a window from the launcher, the launcher window is searched for each time.
    return FindLauncherWindow();
}

void TDeviceDlg::ReadWorkArea()
{
    FSnap.WorkArea = WorkArea();
}

QPoint TDeviceDlg::SnappedMove(const QPoint& proposed)
{
    // The launcher window is the partner; the dialog snaps on every move.
    FSnap.PartnerWnd = LauncherWindow();
    // The frame before the move is handed to FollowDockedWindow with the debug window, which is
    // only moved while visible.
    const QRect before = frameGeometry();
    const QPoint at = SnapWindowMove(this, FSnap, proposed);
    if (FDebug && FDebug->isVisible())
        FollowDockedWindow(before, FDebug, *FDebug);
    return at;
}

// ---------------------------------------------------------------------------
// The list

int TDeviceDlg::RowCount() const
{
    return ListView1->topLevelItemCount();
}

QString TDeviceDlg::RowText(int row, int column) const
{
    const QTreeWidgetItem* item = ListView1->topLevelItem(row);
    return item ? item->text(column) : QString();
}

void TDeviceDlg::SetRowText(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* item = ListView1->topLevelItem(row))
        item->setText(column, text);
}

int TDeviceDlg::AppendRow(const QString& port, const QString& id, const QString& serialNo,
                          const QString& description)
{
    // The number column starts as the row's one-based position; every cell is flagged editable,
    // but only cells ListView1CanEditCell allows open an editor.
    auto* item = new QTreeWidgetItem(
        QStringList{QString::number(RowCount() + 1), port, id, serialNo, description});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ListView1->addTopLevelItem(item);
    // The new row is always the last, as addTopLevelItem appends.
    return RowCount() - 1;
}

int TDeviceDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Single selection: the first selected item is the only one; -1 when none.
    return selected.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(selected.first());
}

void TDeviceDlg::SelectRow(int row)
{
    QTreeWidgetItem* item = ListView1->topLevelItem(row);
    // Cleared first, so a row out of range leaves nothing selected.
    ListView1->clearSelection();
    if (!item)
        return;
    item->setSelected(true);
    ListView1->setCurrentItem(item);
    ListView1->scrollToItem(item);
}

bool TDeviceDlg::ListView1CanEditCell(int row, int column) const
{
    Q_UNUSED(row);
    // Column 4 is Description in the header set up by BuildForm; columns 0 to 3 stay read-only in
    // place.
    return column > 3;
}

void TDeviceDlg::RenumberRows()
{
    for (int i = 0; i < RowCount(); ++i)
        SetRowText(i, colNumber, QString::number(i + 1));
}

void TDeviceDlg::RenumberTimerTimer()
{
    // Rows are not renumbered while the device panel is open.
    if (NewMode || EditMode)
        return;
    // Looks for the first wrong number and then rewrites all; a list already in order is left
    // untouched.
    for (int i = 0; i < RowCount(); ++i) {
        if (RowText(i, colNumber) != QString::number(i + 1)) {
            RenumberRows();
            return;
        }
    }
}

void TDeviceDlg::ClearDeviceTable()
{
    for (VOKDEVICE& d : DeviceTable) {
        d.Port.clear();
        d.ID.clear();
        d.SerialNo.clear();
        d.Description.clear();
    }
    // Also drops the run indices kept in the rows, so reports of an earlier run find no row.
    ListView1->clear();
}

// ---------------------------------------------------------------------------
// The discovery run

void TDeviceDlg::Refresh1Click()
{
    // Starting guards against a second start while one is still under way, and is reset below
    // whatever happens.
    if (Starting)
        return;
    Starting = true;
    // Set even if the start fails, so closing still stops sending and offers to save.
    DiscoveryRan = true;
    // Listeners get true before the list is cleared and false after the start returns.
    emit RunStarting(true);
    try {
        ClearDeviceTable();
        // The run includes the serial ports unless "Ignore COM Ports" is checked.
        FDiscovery->Start(!IgnoreCOMPorts1->isChecked());
    } catch (...) {
        // A failure while starting ends the start silently.
    }
    Starting = false;
    emit RunStarting(false);
}

void TDeviceDlg::DebugLog(const QString& text, qint16 category)
{
    if (FDebug)
        FDebug->AddLine(text, category);
}

int TDeviceDlg::RowOfUnit(int index) const
{
    // A linear search over the run index stored in the number column; rows added by hand have none
    // and never match.
    for (int row = 0; row < RowCount(); ++row) {
        const QVariant unit = ListView1->topLevelItem(row)->data(colNumber, Qt::UserRole);
        if (unit.isValid() && unit.toInt() == index)
            return row;
    }
    return -1;
}

void TDeviceDlg::ShowUnitAdded(int index, const TFoundUnit& unit)
{
    QTreeWidgetItem* item = ListView1->topLevelItem(AppendRow(unit.Port, unit.ID, unit.SerialNo, unit.Description));
    // The run's index, so ShowUnitChanged can find this row even after rows above it were deleted
    // or renumbered.
    item->setData(colNumber, Qt::UserRole, index);
    const auto texts = UnitTexts(unit);
    for (int c = colPort; c <= colDescription; ++c)
        item->setData(c, Qt::UserRole, texts[c - colPort]);
}

void TDeviceDlg::ShowUnitChanged(int index, const TFoundUnit& unit)
{
    // RowOfUnit gives -1 when no row holds the index, and topLevelItem(-1) is null.
    QTreeWidgetItem* item = ListView1->topLevelItem(RowOfUnit(index));
    if (!item)
        return;   // deleted by hand meanwhile
    // Only the cells the run changed: a description typed in meanwhile stays.
    const auto texts = UnitTexts(unit);
    for (int c = colPort; c <= colDescription; ++c) {
        const QString& text = texts[c - colPort];
        // Compared with the run's last text, not the shown one. Example: the run said "Stage
        // left", the user typed "Foyer"; a new report of "Stage left" keeps "Foyer", while "Rack
        // 2" replaces it.
        if (item->data(c, Qt::UserRole).toString() == text)
            continue;
        item->setData(c, Qt::UserRole, text);
        item->setText(c, text);
    }
}

void TDeviceDlg::RunFinished(bool full)
{
    // Descriptions stored in the file are put into the rows before any save, so a save keeps them.
    MergeStoredDescriptions();
    // A full run saves only with AutoSave and shows nothing.
    if (full) {
        if (AutoSave)
            Save1Click();
        emit RunEnded(true);
        return;
    }
    // Otherwise the list is saved with AutoSave or on the first show; the message comes only if
    // the save succeeded, after RunEnded is sent.
    const bool saved = (AutoSave || FirstShow) && Save1Click();
    emit RunEnded(false);
    if (saved)
        FMessage->Execute(QStringLiteral("Device List Saved."), QStringLiteral("Check Device List."),
                          TMessageFrm::mfInformation | TMessageFrm::mfOK);
}

// ---------------------------------------------------------------------------
// File

void TDeviceDlg::LoadDeviceTable()
{
    ClearDeviceTable();
    const QString path = DeviceListPath();
    const QString folder = QFileInfo(path).absolutePath();
    // Creates only the last folder level; its failure goes to the callers as an exception, which
    // Open1Click and FormShow show in a box.
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        throw std::runtime_error("Cannot create INI directory.");
    // One parse for the whole table.
    IniDocument ini;
    QString error;
    if (!ini.load(path, &error))
        DebugLog(QStringLiteral("Device list not read: ") + error, 2);
    // Sections are looked up by index up to VOK_MAX_DEVICES; missing ones are skipped, and rows
    // are appended in order, so gaps in the file close up in the list.
    for (int i = 0; i < VOK_MAX_DEVICES; ++i) {
        const QString section = TDeviceListFile::DeviceSectionOf(i);
        if (!ini.SectionExists(section))
            continue;
        VOKDEVICE& d = DeviceTable[i];
        d.Port = ini.ReadString(section, QStringLiteral("Port"), QString());
        d.ID = ini.ReadString(section, QStringLiteral("ID"), QString());
        d.SerialNo = ini.ReadString(section, QStringLiteral("SerialNo"), QString());
        d.Description = ini.ReadString(section, QStringLiteral("Description"), QString());
        // A description section for this model and serial number overrides the device's own
        // Description; an empty result falls back to the default for the model.
        const QString descSection = TDeviceListFile::DescriptionSectionOf(d.ID, d.SerialNo);
        if (ini.SectionExists(descSection))
            d.Description = ini.ReadString(descSection, QStringLiteral("Description"), QString());
        if (d.Description.isEmpty())
            d.Description = DefaultDescriptionOf(d.ID);
        AppendRow(d.Port, d.ID, d.SerialNo, d.Description);
    }
    // The number of rows read; Save1Click hands it to the file so a list read as empty cannot
    // silently replace stored devices.
    DevicesRead = RowCount();
    if (RowCount() > 0)
        SelectRow(0);
}

void TDeviceDlg::Open1Click()
{
    try {
        LoadDeviceTable();
    } catch (const std::exception& e) {
        MessageDlg(QString::fromLatin1(e.what()), mtError, mbOK, this);
    }
}

void TDeviceDlg::MergeStoredDescriptions()
{
    IniDocument ini;
    // The load result is not checked: a missing or unreadable file yields no sections and changes
    // no row.
    ini.load(DeviceListPath());
    for (int i = 0; i < VOK_MAX_DEVICES; ++i) {
        const QString section = TDeviceListFile::DeviceSectionOf(i);
        if (!ini.SectionExists(section))
            continue;
        const QString id = ini.ReadString(section, QStringLiteral("ID"), QString());
        const QString serialNo = ini.ReadString(section, QStringLiteral("SerialNo"), QString());
        // Every row with the same ID and serial number gets the stored description, so duplicate
        // rows all change.
        for (int row = 0; row < RowCount(); ++row) {
            if (RowText(row, colID) != id || RowText(row, colSerial) != serialNo)
                continue;
            QString description = ini.ReadString(section, QStringLiteral("Description"), QString());
            const QString descSection = TDeviceListFile::DescriptionSectionOf(id, serialNo);
            if (ini.SectionExists(descSection))
                description = ini.ReadString(descSection, QStringLiteral("Description"), QString());
            // Empty and "Not Supported" descriptions never overwrite what a row shows.
            if (!description.isEmpty() && description != QLatin1String("Not Supported"))
                SetRowText(row, colDescription, description);
        }
    }
}

bool TDeviceDlg::Save1Click()
{
    QList<VOKDEVICE> devices;
    // The rows as shown are saved, including descriptions edited in place, not DeviceTable.
    for (int row = 0; row < RowCount(); ++row) {
        VOKDEVICE d;
        d.Port = RowText(row, colPort);
        d.ID = RowText(row, colID);
        d.SerialNo = RowText(row, colSerial);
        d.Description = RowText(row, colDescription);
        devices.append(d);
    }
    const TDeviceListFile file(DeviceListPath());
    TDeviceListSave result = file.Save(devices, DevicesRead);
    if (result.NeedsConsent) {
        // The list was read from the file as empty, yet the file holds
        // devices now: they were misread, or written since. Replacing them
        // is the user's call.
        const QString question =
            QStringLiteral("The device list was read as empty, but the device list file holds %1 device(s). "
                           "Replace them?")
                .arg(result.Stored);
        // Only an answer of 1 (OK) replaces the stored devices; Cancel keeps the file and reports
        // no save.
        if (FMessage->Execute(QStringLiteral("Device list file not empty."), question,
                              TMessageFrm::mfQuestion | TMessageFrm::mfOK | TMessageFrm::mfCancel)
            != 1) {
            DebugLog(QStringLiteral("Device list not saved: the stored devices were kept."), 2);
            return false;
        }
        // The second save passes no count read, so the stored devices are replaced.
        result = file.Save(devices);
    }
    if (!result.Saved) {
        DebugLog(QStringLiteral("Device list not saved: ") + result.Error, 2);
        FMessage->Execute(QStringLiteral("The device list has not been saved."), result.Error,
                          TMessageFrm::mfExclamation | TMessageFrm::mfOK);
        return false;
    }
    // The count written becomes the count read, so the next save compares against this list.
    DevicesRead = result.Written;
    emit ListSaved();
    // Clearing these flags keeps CloseBtnClick from asking to save again.
    FirstShow = false;
    DiscoveryRan = false;
    ListChanged = false;
    return true;
}

// ---------------------------------------------------------------------------
// Showing, closing

void TDeviceDlg::showEvent(QShowEvent* event)
{
    // The skin has placed the dialog over the launcher by now.
    QDialog::showEvent(event);
    // Shows the window system causes, such as a restore, do not reload the list or start a run;
    // only the program's own show does.
    if (event->spontaneous())
        return;
    FormShow();
}

void TDeviceDlg::FormShow()
{
    try {
        LoadDeviceTable();
    } catch (const std::exception& e) {
        MessageDlg(QString::fromLatin1(e.what()), mtError, mbOK, this);
        // Without a list there is no run either.
        return;
    }
    ShowDiscoverPanel(true);
    ProcessLabel->SetCaption(QStringLiteral("Select 'discover device', or double-click a device to edit."));
    // Set before the run, so RunFinished saves the first run's list even without AutoSave.
    FirstShow = true;
    // Cleared in case an earlier start was left set, which would make Refresh1Click return at
    // once.
    Starting = false;
    Refresh1Click();
}

void TDeviceDlg::CloseBtnClick()
{
    // Sending stops before the question, so the run does not keep talking while the box waits.
    if (DiscoveryRan)
        FDiscovery->StopSending();
    if (ListChanged || DiscoveryRan) {
        // An answer of 1 saves; any other answer closes without saving.
        if (FMessage->Execute(QStringLiteral("Device Discovery"), QStringLiteral("Do you wish to Save your changes?"),
                              TMessageFrm::mfOK | TMessageFrm::mfCancel)
            == 1)
            Save1Click();
    }
    // With the device panel open the dialog stays open, after the save question has already been
    // asked.
    if (NewMode || EditMode)
        return;
    FormClose();
    // Ends the dialog with result 2.
    done(2);
}

void TDeviceDlg::reject()
{
    // Esc and the window manager's close take the way of the close button.
    CloseBtnClick();
}

void TDeviceDlg::FormClose()
{
    // The serial port is closed each time the dialog closes.
    CommPortDrv->Disconnect();
    if (FDebug && FDebug->isVisible())
        FDebug->close();
}

void TDeviceDlg::MenuBtnClick()
{
    if (NewMode || EditMode)
        return;
    // Placed at the dialog's position plus 380 to the right, just below the menu button (y 18 plus
    // height 17 gives 35 down).
    PopupMenu1->popup(QPoint(x() + 380, y() + MenuBtn->y() + MenuBtn->height()));
}

void TDeviceDlg::Debug1Click()
{
    FDebug->Skin->SetCaption(CaptionLabel->text() + QStringLiteral(" - Debug"));
    FDebug->show();
    FDebug->raise();
}

void TDeviceDlg::IgnoreCOMPorts1Click()
{
    // Same effect as a click on the checkable action, which already toggles the mark itself.
    IgnoreCOMPorts1->toggle();
}

// ---------------------------------------------------------------------------
// Panels and editing

void TDeviceDlg::ShowDiscoverPanel(bool show)
{
    // Nothing is done when the panel is already in the wanted state, so the picture is not moved
    // needlessly.
    if (DiscoverPanel->isVisibleTo(this) == show)
        return;
    if (show) {
        PanelImage->setParent(DiscoverPanel);
        PanelImage->move(0, 0);
        // Kept below the list and labels, which sit in the same panel.
        PanelImage->lower();
        PanelImage->show();
    }
    DiscoverPanel->move(14, 53);
    DiscoverPanel->setVisible(show);
}

void TDeviceDlg::ShowDevicePanel(bool show)
{
    if (DevicePanel->isVisibleTo(this) != show) {
        if (show) {
            PanelImage->setParent(DevicePanel);
            PanelImage->move(0, 0);
            PanelImage->lower();
            PanelImage->show();
        }
        DevicePanel->move(14, 53);
        DevicePanel->setVisible(show);
    }
    // The editing actions follow the panel every call, even when its visibility did not change.
    NewDevice1->setEnabled(!show);
    EditDevice1->setEnabled(!show);
    DeleteDevice1->setEnabled(!show);
}

void TDeviceDlg::NewDevice1Click()
{
    // Marks the list as changed as soon as the panel opens, even if the edit is cancelled.
    ListChanged = true;
    ShowDiscoverPanel(false);
    ShowDevicePanel(true);
    lblTaskDesc->SetCaption(QStringLiteral("New Device Information"));
    // Index 0 is the first of ProductNames; the fields are empty, as CancelBtnClick cleared them.
    cbProduct->setCurrentIndex(0);
    NewMode = true;
    EditMode = false;
}

void TDeviceDlg::EditDevice1Click()
{
    ListChanged = true;
    const int row = SelectedRow();
    if (row < 0)
        return;
    ShowDiscoverPanel(false);
    ShowDevicePanel(true);
    lblTaskDesc->SetCaption(QStringLiteral("Edit Device Information"));
    // An exact, case-sensitive match; a model not in ProductNames leaves the combo empty, and OK
    // would then write an empty product.
    cbProduct->setCurrentIndex(cbProduct->findText(RowText(row, colID), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    edtSerialNo->setText(RowText(row, colSerial));
    edtDescription->setText(RowText(row, colDescription));
    edtPort->setText(RowText(row, colPort));
    NewMode = false;
    EditMode = true;
}

void TDeviceDlg::ListView1DblClick()
{
    if (SelectedRow() >= 0)
        EditDevice1Click();
}

void TDeviceDlg::OKBtnClick()
{
    // Index -1 means no product chosen, written as an empty ID.
    const QString product = cbProduct->currentIndex() >= 0 ? cbProduct->currentText() : QString();
    if (NewMode) {
        AppendRow(edtPort->text(), product, edtSerialNo->text(), edtDescription->text());
    } else if (EditMode) {
        const int row = SelectedRow();
        if (row >= 0) {
            SetRowText(row, colPort, edtPort->text());
            SetRowText(row, colID, product);
            SetRowText(row, colSerial, edtSerialNo->text());
            SetRowText(row, colDescription, edtDescription->text());
        }
    }
    // Shared with Cancel: clears the fields, swaps the panels back and ends both modes.
    CancelBtnClick();
}

void TDeviceDlg::CancelBtnClick()
{
    edtPort->clear();
    edtSerialNo->clear();
    edtDescription->clear();
    cbProduct->setCurrentIndex(-1);
    ShowDevicePanel(false);
    ShowDiscoverPanel(true);
    NewMode = false;
    EditMode = false;
}

void TDeviceDlg::DeleteDevice1Click()
{
    ListChanged = true;
    // ListChanged is set before the selection and the answer are checked.
    int index = SelectedRow();
    if (index < 0)
        return;
    if (FMessage->Execute(QStringLiteral("You have attempted to delete a device."), QStringLiteral("Are you sure?"),
                          TMessageFrm::mfQuestion | TMessageFrm::mfOK | TMessageFrm::mfCancel)
        != 1)
        return;
    // The question ran a message loop: the row may be gone by now.
    if (index >= RowCount())
        return;
    delete ListView1->takeTopLevelItem(index);
    // The row that took the deleted one's place stays the target, or the new last row when the
    // last was deleted.
    if (index >= RowCount())
        index = RowCount() - 1;
    ListView1->clearSelection();
    // When the target is row 0, or the list is now empty (-1), the selection stays cleared.
    if (index > 0)
        SelectRow(index);
    RenumberRows();
}

bool TDeviceDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyRelease) {
        // Only a release that is not an auto-repeat counts, so holding Delete deletes one row.
        if (static_cast<QKeyEvent*>(event)->key() == kVkDelete && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            DeleteDevice1Click();
    }
    // The event is never consumed; the list still gets it.
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Port editor

QString TDeviceDlg::BaudTextOf(const QString& portText)
{
    // Example: "COM3:115200,8,N,1" has its colon at 4 and first comma at 11, giving the six
    // characters "115200"; without a colon before a comma the text is "19200".
    const int colon = portText.indexOf(QLatin1Char(':'));
    const int comma = portText.indexOf(QLatin1Char(','));
    if (colon < 0 || comma < 0 || comma <= colon)
        return QStringLiteral("19200");
    return portText.mid(colon + 1, comma - colon - 1);
}

QString TDeviceDlg::DataBitsTextOf(const QString& portText)
{
    const int comma = portText.indexOf(QLatin1Char(','));
    // The single character after the first comma: "8" in "COM3:115200,8,N,1"; "8" also when there
    // is no comma or nothing after it.
    if (comma < 0 || comma + 1 >= portText.size())
        return QStringLiteral("8");
    return portText.mid(comma + 1, 1);
}

QString TDeviceDlg::ParityTextOf(const QString& portText)
{
    const int first = portText.indexOf(QLatin1Char(','));
    // The parity letter follows the second comma; without one the result is "Even".
    const int second = first < 0 ? -1 : portText.indexOf(QLatin1Char(','), first + 1);
    if (second < 0 || second + 1 >= portText.size())
        return QStringLiteral("Even");
    // Upper-cased, so "n" also gives "None"; a letter matching none of the five is returned as it
    // stands.
    const QString letter = portText.mid(second + 1, 1).toUpper();
    if (letter == QLatin1String("E"))
        return QStringLiteral("Even");
    if (letter == QLatin1String("O"))
        return QStringLiteral("Odd");
    if (letter == QLatin1String("S"))
        return QStringLiteral("Space");
    if (letter == QLatin1String("M"))
        return QStringLiteral("Mark");
    if (letter == QLatin1String("N"))
        return QStringLiteral("None");
    return letter;
}

QString TDeviceDlg::StopBitsTextOf(const QString& portText)
{
    // The last character of the text, "1" in "COM3:115200,8,N,1"; an empty text gives "1".
    return portText.isEmpty() ? QStringLiteral("1") : portText.right(1);
}

void TDeviceDlg::edtPortClickBtn()
{
    const QString text = edtPort->text();
    // Filled before the port is looked up, so the current port can be found among the items.
    FCommSettings->FillPortList();
    auto select = [](QComboBox* box, const QString& item) {
        // A text not among a combo's items gives index -1 and leaves that combo without a choice.
        box->setCurrentIndex(box->findText(item, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    };
    select(FCommSettings->cbComPort, QStringLiteral("COM") + QString::number(PortNumberOf(text)));
    select(FCommSettings->cbBaudRate, BaudTextOf(text));
    select(FCommSettings->cbDataBits, DataBitsTextOf(text));
    select(FCommSettings->cbParity, ParityTextOf(text));
    select(FCommSettings->cbStopBits, StopBitsTextOf(text));
    // Only an accepted dialog (result 1) changes the port text.
    if (FCommSettings->exec() != 1)
        return;
    // Written in the form the parsers above read back, with parity cut to its first letter: "None"
    // becomes "N", as in "COM3:115200,8,N,1".
    edtPort->setText(FCommSettings->cbComPort->currentText() + QStringLiteral(":")
                     + FCommSettings->cbBaudRate->currentText() + QStringLiteral(",")
                     + FCommSettings->cbDataBits->currentText() + QStringLiteral(",")
                     + FCommSettings->cbParity->currentText().left(1) + QStringLiteral(",")
                     + FCommSettings->cbStopBits->currentText());
}

// ---------------------------------------------------------------------------
// Lamps

void TDeviceDlg::Timer2Timer()
{
    // With the port open each lamp lights if the run saw traffic that way since the last tick;
    // otherwise both are dark.
    if (CommPortDrv->Connected()) {
        SetLamp(RxIndicator, FDiscovery->RxMark() ? QColor(Qt::red) : QColor(Qt::black));
        SetLamp(TxIndicator, FDiscovery->TxMark() ? QColor(Qt::green) : QColor(Qt::black));
    } else {
        SetLamp(RxIndicator, Qt::black);
        SetLamp(TxIndicator, Qt::black);
    }
    // The marks are cleared every tick, so a lamp stays lit for one interval after the last
    // traffic.
    FDiscovery->ClearMarks();
}
