#include "launcher/launcherfrm.h"

#include <QAction>
#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "framework/controls/basic/snap.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/placement.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/ztitlebar.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/tdevice/vokmessages.h"
#include "launcher/devicedlg.h"
#include "launcher/launcherart.h"
#include "launcher/update.h"
#include "link/linkchecks.h"
#include "platform/windows/fileversion.h"
#include "platform/windows/modalguard.h"
#include "platform/windows/winmsg.h"

namespace {

constexpr int kRowCount = 6;
// How far each further panel opens down and right of one already open: a
// panel's caption band.
constexpr int kPanelCascadeStep = 32;
constexpr int kRowTops[kRowCount] = {70, 109, 148, 187, 226, 265};

// Message box flags.
constexpr qint32 kExclamation = 0x04;
constexpr qint32 kInformation = 0x08;
constexpr qint32 kOK = 0x10;

QFont TahomaFont(bool bold)
{
    SkinArt::UseSkinFonts();
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    f.setBold(bold);
    return f;
}

// A push button drawn with the skin's button faces. The window's own
// buttons stay push buttons towards the code (clicked, pressed, released).
class TSkinPushButton : public QPushButton {
public:
    TSkinPushButton(const QString& face, QWidget* parent, SkinArt::Glyph glyph)
        : QPushButton(face, parent), m_glyph(glyph) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const SkinArt::Look look = !isEnabled() ? SkinArt::Look::Disabled
                                   : isDown()   ? SkinArt::Look::Down
                                                : SkinArt::Look::Up;
        QImage face = SkinArt::ButtonFace(size(), look, m_glyph);
        QPainter p(this);
        // The face's corners are in the key colour: leave them out.
        face = face.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = QColor::fromRgb(LauncherArt::kKeyColour).rgb();
        for (int y = 0; y < face.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(face.scanLine(y));
            for (int x = 0; x < face.width(); ++x) {
                if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                    line[x] = 0;
            }
        }
        p.drawImage(0, 0, face);
        if (m_glyph == SkinArt::Glyph::None && !text().isEmpty()) {
            p.setPen(SkinArt::ButtonTextColor());
            p.setFont(font());
            p.drawText(rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0), Qt::AlignCenter, text());
        }
    }

private:
    SkinArt::Glyph m_glyph;
};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& hint, const QString& face,
                        const QRect& geometry, SkinArt::Glyph glyph = SkinArt::Glyph::None)
{
    auto* b = new TSkinPushButton(face, parent, glyph);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    return b;
}

TzcFancyButton* MakeFancyButton(QWidget* parent, const char* name, const QString& hint, const QString& caption,
                                const QRect& geometry, SkinArt::Glyph glyph)
{
    auto* b = new TzcFancyButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::ArrowCursor);
    b->SetCaption(caption);
    SkinArt::Dress(b, glyph);
    return b;
}

} // namespace

TVokLauncherFrm::TVokLauncherFrm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , FDLLList(std::make_unique<TVokDLLList>())
{
    setObjectName(QStringLiteral("VokLauncherFrm"));
    BuildWindow();

    setWindowTitle(QStringLiteral("Quarvel Vok V") + GetFileVersionText(QCoreApplication::applicationFilePath()));
    move(0, 0);
    FWorkArea = WorkArea();
    FSnapDistance = 25;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { FWorkArea = WorkArea(); });
    }

    for (TDeviceRow& row : FRows) {
        row.DeviceImage->setPixmap(DeviceImage->pixmap());
        row.DeviceArrow->setPixmap(LeftArrowImage->pixmap());
        ClearRow(row);
    }

    const QString appDir = QCoreApplication::applicationDirPath();
    ModulesFolder = appDir + QStringLiteral("/Modules");
    ListPath = appDir + QStringLiteral("/ini/vok.ini");

    // The message box is a window of its own; it goes with this window.
    FMessageForm = new TMessageFrm(this);
    // What the device dialog and the update centre are given of this window.
    Window = this;
    Plugins = FDLLList.get();
    Messages = FMessageForm;

    // The device dialog lives as long as this window and opens over it (its
    // message boxes too, while it is hidden). A panel's request for
    // rediscovery runs on the hidden dialog, which saves the list at the end;
    // it runs from the event loop, after the panel's own handler is done, and
    // only if still no panel is open by then.
    FDeviceDlg = std::make_unique<TDeviceDlg>(this, this);
    connect(FDeviceDlg.get(), &TDeviceDlg::ListSaved, this, &TVokLauncherFrm::RefreshDeviceRows);
    connect(FDeviceDlg.get(), &TDeviceDlg::RunStarting, btnAdd, [this](bool starting) { btnAdd->setEnabled(!starting); });
    connect(this, &TVokLauncherFrm::RediscoverRequested, this, [this] {
        if (AnyPanelOpen() || FClosing)
            return;
        FDeviceDlg->AutoSave = true;
        FDeviceDlg->Refresh1Click();
    }, Qt::QueuedConnection);
}

TVokLauncherFrm::~TVokLauncherFrm()
{
    FClosing = true;
    // Panels run code of their plug-ins: every one must be gone before the
    // libraries are unloaded.
    DestroyPanels();
    // The dialog asks the plug-in list for descriptions: it goes first.
    FDeviceDlg.reset();
    Plugins = nullptr;
    FDLLList.reset();
}

void TVokLauncherFrm::BuildWindow()
{
    resize(510, 360);
    setMinimumSize(510, 360);
    setMaximumSize(510, 360);

    // The window's picture: the skin's body with a pod for the title
    // buttons and a recess holding the six rows.
    QImage picture = SkinArt::FormBackground({171, 360}, 44);
    SkinArt::DrawPod(picture, {100, 14, 63, 25});
    SkinArt::DrawPod(picture, {6, 50, 159, 275});
    FormImage = SkinnedWindow::MakeFormImage(this, picture);

    CaptionLabel = new TzBigLabel(this);
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    CaptionLabel->setFont(TahomaFont(true));
    CaptionLabel->SetTransparent(true);
    CaptionLabel->SetCaption(QStringLiteral("Launcher"));
    CaptionLabel->move(18, 7);
    CaptionLabel->AdjustBounds();
    CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    SkinArt::SetTextColor(CaptionLabel, Qt::white);

    MenuBtn = MakeFancyButton(this, "MenuBtn", QStringLiteral("Menu"), QString(), {105, 19, 17, 17},
                              SkinArt::Glyph::Menu);
    MinimiseBtn = MakeFancyButton(this, "MinimiseBtn", QStringLiteral("Minimize"), QString(QChar(0x2013)),
                                  {123, 19, 17, 17}, SkinArt::Glyph::None);
    CloseBtn = MakeButton(this, "CloseBtn", QStringLiteral("Close"), QString(), {141, 19, 17, 17},
                          SkinArt::Glyph::Close);

    btnAdd = MakeButton(this, "btnAdd", QStringLiteral("Device List"), QStringLiteral("+"), {66, 326, 40, 28});
    {
        QFont f = TahomaFont(true);
        f.setPixelSize(20);
        btnAdd->setFont(f);
    }
    btnUp = MakeButton(this, "btnUp", QString(), QString(QChar(0x25B2)), {11, 54, 152, 17});
    btnDown = MakeButton(this, "btnDown", QString(), QString(QChar(0x25BC)), {10, 303, 154, 19});
    for (QPushButton* b : {btnUp, btnDown}) {
        QFont f = b->font();
        f.setPixelSize(9);
        b->setFont(f);
    }
    btnUp->hide();
    btnDown->hide();

    // Templates: the pictures the rows copy; never shown where they are.
    auto templateImage = [this](const char* name, const QPixmap& picture, const QRect& place) {
        auto* label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setPixmap(picture);
        label->setGeometry(place);
        label->hide();
        return label;
    };
    DeviceImage = templateImage("DeviceImage", LauncherArt::DeviceImage(), {180, 70, 150, 39});
    LeftArrowImage = templateImage("LeftArrowImage", LauncherArt::LeftArrowImage(), {180, 20, 9, 9});
    DownArrowImage = templateImage("DownArrowImage", LauncherArt::DownArrowImage(), {195, 20, 9, 9});
    for (QLabel* t : {DeviceImage, LeftArrowImage, DownArrowImage})
        t->installEventFilter(this);

    QPalette descPal;
    descPal.setColor(QPalette::WindowText, QColor(0x10, 0x1C, 0x2C));
    QPalette devPal;
    devPal.setColor(QPalette::WindowText, QColor(0x3A, 0x46, 0x55));
    for (int n = 1; n <= kRowCount; ++n) {
        TDeviceRow& row = FRows[n - 1];
        const QString num = QString::number(n);
        row.DevicePanel = new QFrame(this);
        row.DevicePanel->setObjectName(QStringLiteral("DevicePanel") + num);
        row.DevicePanel->setGeometry(11, kRowTops[n - 1], 150, 39);
        row.DeviceImage = new QLabel(row.DevicePanel);
        row.DeviceImage->setObjectName(QStringLiteral("DeviceImage") + num);
        row.DeviceImage->setGeometry(0, 0, 150, 39);
        // One line each: a description or unit text too long for the row
        // ends in "…" and shows whole as the label's tool tip.
        auto rowLabel = [&row](const QString& name, const QRect& place, const QFont& font, const QPalette& pal) {
            auto* l = new TzBigLabel(row.DevicePanel);
            l->setObjectName(name);
            l->SetAutoSize(false);
            l->SetShowAccelChar(false);
            l->SetTransparent(true);
            l->setFont(font);
            l->setPalette(pal);
            l->setGeometry(place);
            return l;
        };
        row.lblDesc = rowLabel(QStringLiteral("lblDesc") + num, {3, 5, 135, 14}, TahomaFont(true), descPal);
        row.lblDevice = rowLabel(QStringLiteral("lblDevice") + num, {5, 21, 145, 14}, TahomaFont(false), devPal);
        row.DeviceArrow = new QLabel(row.DevicePanel);
        row.DeviceArrow->setObjectName(QStringLiteral("DeviceArrow") + num);
        row.DeviceArrow->setGeometry(140, 15, 9, 9);
        row.DeviceArrow->hide();
        for (QLabel* c : {row.DeviceImage, row.lblDesc, row.lblDevice, row.DeviceArrow})
            c->installEventFilter(this);
    }

    ScrollTimer = new QTimer(this);
    ScrollTimer->setObjectName(QStringLiteral("ScrollTimer"));
    ScrollTimer->setInterval(150);
    connect(ScrollTimer, &QTimer::timeout, this, &TVokLauncherFrm::ScrollTimerTimer);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Checkforupdates1 = PopupMenu1->addAction(QStringLiteral("Check for Updates"));
    Checkforupdates1->setObjectName(QStringLiteral("Checkforupdates1"));
    About1 = PopupMenu1->addAction(QStringLiteral("Version Information"));
    About1->setObjectName(QStringLiteral("About1"));
    PopupMenu1->addSeparator();
    HideLauncher1 = PopupMenu1->addAction(QStringLiteral("Hide Launcher"));
    HideLauncher1->setObjectName(QStringLiteral("HideLauncher1"));
    connect(Checkforupdates1, &QAction::triggered, this, &TVokLauncherFrm::Checkforupdates1Click);
    connect(About1, &QAction::triggered, this, &TVokLauncherFrm::About1Click);
    connect(HideLauncher1, &QAction::triggered, this, &TVokLauncherFrm::HideLauncher1Click);

    connect(MenuBtn, &TzcFancyButton::clicked, this, &TVokLauncherFrm::MenuBtnClick);
    connect(MinimiseBtn, &TzcFancyButton::clicked, this, &TVokLauncherFrm::MinimiseBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TVokLauncherFrm::CloseBtnClick);
    connect(btnAdd, &QPushButton::clicked, this, &TVokLauncherFrm::btnAddClick);
    connect(btnUp, &QPushButton::clicked, this, &TVokLauncherFrm::btnUpClick);
    connect(btnDown, &QPushButton::clicked, this, &TVokLauncherFrm::btnDownClick);
    connect(btnUp, &QPushButton::pressed, this, [this] { FUpHeld = true; ScrollTimer->start(); });
    connect(btnUp, &QPushButton::released, this, [this] { FUpHeld = false; ScrollTimer->stop(); });
    connect(btnDown, &QPushButton::pressed, this, [this] { FDownHeld = true; ScrollTimer->start(); });
    connect(btnDown, &QPushButton::released, this, [this] { FDownHeld = false; ScrollTimer->stop(); });

    // Cut from its picture on every show and dragged by its surface; every
    // position the drag proposes passes the snapping rule first. The caption
    // colour stays this window's (white, factory red, black when inactive).
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    Skin->SetColourCaption(false);
    // The title is the application's ("Quarvel Vok V..."), set below.
    Skin->SetTitleFollowsCaption(false);
    Skin->TitleBar()->ProposeMove = [this](const QPoint& proposed) {
        return SnapSupported() ? SnapPosition(proposed) : proposed;
    };
}

void TVokLauncherFrm::SetRowCursor(TDeviceRow& row, Qt::CursorShape shape)
{
    for (QWidget* w : std::initializer_list<QWidget*>{row.DevicePanel, row.DeviceImage, row.lblDesc,
                                                      row.lblDevice, row.DeviceArrow})
        w->setCursor(shape);
}

void TVokLauncherFrm::ClearRow(TDeviceRow& row)
{
    row.Tag = 0;
    row.lblDesc->clear();
    row.lblDevice->clear();
    row.Panel = nullptr;
    row.DeviceArrow->hide();
    SetRowCursor(row, Qt::ArrowCursor);
}

void TVokLauncherFrm::SetFactoryMode()
{
    FFactoryMode = true;
    SkinArt::SetTextColor(CaptionLabel, Qt::red);
    FDeviceDlg->IgnoreCOMPorts1->setVisible(true);
}

void TVokLauncherFrm::LoadModules(TModuleLoadProgress* progress)
{
    FDLLList->LoadModules(ModulesFolder, progress);
}

// ---------------------------------------------------------------------------
// Rows

void TVokLauncherFrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FFirstShowDone)
        return;
    FFirstShowDone = true;
    RefreshDeviceRows();
}

void TVokLauncherFrm::RefreshDeviceRows()
{
    LoadDeviceList();
    const bool scroll = FDeviceCount > kRowCount;
    btnUp->setVisible(scroll);
    btnDown->setVisible(scroll);
    ShowDeviceRows(0);
}

void TVokLauncherFrm::LoadDeviceList()
{
    QString error;
    FDeviceCount = DeviceListFile().Load(FDevices, &error);
    if (!error.isEmpty())
        qWarning().noquote() << "Device list not read:" << error;
}

void TVokLauncherFrm::ShowDeviceRows(int start)
{
    for (int n = 0; n < kRowCount; ++n) {
        TDeviceRow& row = FRows[n];
        const int i = start + n;
        if (i >= 0 && i < VOK_MAX_DEVICES && !FDevices[i].ID.isEmpty()) {
            const VOKDEVICE& d = FDevices[i];
            row.Tag = i;
            row.lblDevice->setText(d.ID + QStringLiteral(" [") + d.SerialNo + QStringLiteral("]"));
            row.lblDesc->setText(d.Description);
            row.Panel = d.Panel;
            if (row.Panel)
                ShowArrow(row, row.Panel->isVisible());
            else
                row.DeviceArrow->hide();
            SetRowCursor(row, Qt::PointingHandCursor);
        } else {
            ClearRow(row);
        }
    }
}

void TVokLauncherFrm::ShowArrow(TDeviceRow& row, bool panelVisible)
{
    row.DeviceArrow->setPixmap(panelVisible ? LeftArrowImage->pixmap() : DownArrowImage->pixmap());
    row.DeviceArrow->show();
}

int TVokLauncherFrm::RowTag(int n) const
{
    return (n >= 1 && n <= kRowCount) ? FRows[n - 1].Tag : 0;
}

QPointer<QWidget> TVokLauncherFrm::RowPanel(int n) const
{
    return (n >= 1 && n <= kRowCount) ? FRows[n - 1].Panel : QPointer<QWidget>();
}

TVokLauncherFrm::TDeviceRow* TVokLauncherFrm::RowOfControl(QObject* control)
{
    for (TDeviceRow& row : FRows) {
        if (control == row.DeviceImage || control == row.lblDesc || control == row.lblDevice
            || control == row.DeviceArrow)
            return &row;
    }
    return nullptr;
}

TVokLauncherFrm::TDeviceRow* TVokLauncherFrm::RowOfPanel(const void* panel)
{
    if (!panel)
        return nullptr;
    for (TDeviceRow& row : FRows) {
        if (row.Panel && row.Panel.data() == panel)
            return &row;
    }
    return nullptr;
}

int TVokLauncherFrm::RecordOfPanel(const void* panel) const
{
    if (!panel)
        return -1;
    // All records, not only the first DeviceCount: in a hand-edited file with
    // gaps between its Device sections a row can show (and open) a record
    // beyond the count, and its panel's messages must still find it.
    for (int i = 0; i < VOK_MAX_DEVICES; ++i) {
        if (FDevices[i].Panel && FDevices[i].Panel.data() == panel)
            return i;
    }
    return -1;
}

bool TVokLauncherFrm::AnyPanelOpen() const
{
    for (const VOKDEVICE& d : FDevices) {
        if (d.Panel)
            return true;
    }
    return false;
}

bool TVokLauncherFrm::AnyPanelVisible() const
{
    for (const VOKDEVICE& d : FDevices) {
        if (d.Panel && d.Panel->isVisible())
            return true;
    }
    return false;
}

bool TVokLauncherFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // A press on a row is the start of a click, not of a window drag.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        if (me->button() == Qt::LeftButton && w && w->rect().contains(me->position().toPoint())) {
            lblDesc1Click(watched);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TVokLauncherFrm::lblDesc1Click(QObject* sender)
{
    QLabel* clicked = qobject_cast<QLabel*>(sender);
    if (!clicked)
        return;
    const bool picture = clicked == DeviceImage || clicked == LeftArrowImage || clicked == DownArrowImage
                         || clicked->objectName().startsWith(QLatin1String("DeviceImage"))
                         || clicked->objectName().startsWith(QLatin1String("DeviceArrow"));
    if (picture) {
        TDeviceRow* row = RowOfControl(clicked);
        if (!row)
            return;   // a template picture belongs to no row
        clicked = row->lblDesc;
    }
    // An empty row; a device whose description is empty reacts only to a
    // click on its device label.
    if (clicked->text().isEmpty())
        return;
    TDeviceRow* row = RowOfControl(clicked);
    if (!row)
        return;
    if (row->Panel) {
        QWidget* panel = row->Panel;
        panel->show();
        panel->raise();
        panel->activateWindow();
        ShowArrow(*row, true);
        return;
    }
    OpenDevice(*row);
}

void TVokLauncherFrm::OpenDevice(TDeviceRow& row)
{
    const int index = row.Tag;
    VOKDEVICE& d = FDevices[index];
    TVokDLLInfo* module = FDLLList->FindModuleByUnitID(d.ID);
    if (!module) {
        // No plug-in serves this model: offer the driver download. The panel
        // is not opened; a further click opens it.
        if (TUpdateCenter::Of(this)->OfferDriver(d.ID)) {
            const QString description = FDLLList->DefaultDescriptionOf(d.ID);
            QString error;
            if (!DeviceListFile().WriteDescription(d.ID, d.SerialNo, description, &error))
                qWarning().noquote() << "Device list not written:" << error;
            row.lblDesc->setText(description);
        }
        return;
    }
    QPointer<QWidget> panel = module->CreateFormEntry(qApp, FFactoryMode);
    if (!panel)
        return;
    FOpenedPanels.append(panel);
    row.Panel = panel;
    d.Panel = panel;
    panel->setWindowTitle(d.ID + QStringLiteral(":") + d.SerialNo);
    // Opens next to this window, where the user clicked, and on screen; a
    // further panel steps down and right of those open, leaving their
    // caption bands in view.
    WindowPlacement::PlaceBeside(panel, this);
    QList<const QWidget*> open;
    for (const QPointer<QWidget>& p : std::as_const(FOpenedPanels))
        if (p && p != panel)
            open << p.data();
    WindowPlacement::Cascade(panel, open, kPanelCascadeStep);
    panel->show();
    ShowArrow(row, true);
    // The panel may close itself from any of these calls (its messages reach
    // this window at once); it is not touched once it is gone.
    if (panel)
        QMetaObject::invokeMethod(panel, "SetDeviceName", Qt::DirectConnection, Q_ARG(QString, row.lblDesc->text()));
    if (panel)
        QMetaObject::invokeMethod(panel, "SetAddressAndConnect", Qt::DirectConnection, Q_ARG(QString, d.Port));
}

void TVokLauncherFrm::btnAddClick()
{
    if (AnyPanelOpen()) {
        FMessageForm->Execute(QStringLiteral("You have attempted to open the device setup screen."),
                              QStringLiteral("Close all device windows first."), kExclamation | kOK);
        return;
    }
    // The dialog refreshes the rows itself when it saves.
    FDeviceDlg->AutoSave = false;
    FDeviceDlg->exec();
}

void TVokLauncherFrm::btnUpClick()
{
    if (FRows[0].Tag > 0)
        ShowDeviceRows(FRows[0].Tag - 1);
}

void TVokLauncherFrm::btnDownClick()
{
    const int last = FRows[kRowCount - 1].Tag;
    if (last != 0 && last < FDeviceCount - 1)
        ShowDeviceRows(FRows[1].Tag);
}

void TVokLauncherFrm::ScrollTimerTimer()
{
    if (FUpHeld)
        btnUpClick();
    else if (FDownHeld)
        btnDownClick();
}

// ---------------------------------------------------------------------------
// Menu and window buttons

void TVokLauncherFrm::MenuBtnClick()
{
    PopupMenu1->popup(QPoint(x() + 105, y() + MenuBtn->y() + MenuBtn->height()));
}

void TVokLauncherFrm::CloseBtnClick()
{
    close();
}

void TVokLauncherFrm::MinimiseBtnClick()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w))
            w->showMinimized();
    }
}

void TVokLauncherFrm::HideLauncher1Click()
{
    if (AnyPanelVisible())
        hide();
}

void TVokLauncherFrm::Checkforupdates1Click()
{
    TUpdateCenter* updates = TUpdateCenter::Of(this);
    // A plug-in is replaced only when no panel runs its code any more.
    updates->UnloadPanels = [this] {
        ClosePanels();
        DestroyPanels();
    };
    updates->CheckForUpdates();
}

void TVokLauncherFrm::About1Click()
{
    TUpdateCenter::Of(this)->ShowVersions();
}

void TVokLauncherFrm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        SkinArt::SetTextColor(CaptionLabel, FFactoryMode ? Qt::red : Qt::white);
    else
        SkinArt::SetTextColor(CaptionLabel, Qt::black);   // FormDeactivate
}

// ---------------------------------------------------------------------------
// Moving: dragged by its background, snapping to the work-area edges.

// Dragging belongs to the skin's title bar (see BuildWindow); presses that
// reach the window go on as usual.
void TVokLauncherFrm::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void TVokLauncherFrm::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
}

void TVokLauncherFrm::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

QPoint TVokLauncherFrm::SnapPosition(QPoint proposed) const
{
    // The launcher has no partner window: only the work-area edges pull, on
    // every move. Its size for the rule is the visible picture's, so that its
    // right and bottom edges, not those of the unused client area beyond the
    // outline, come to rest on the work area's edges.
    SnapFields fields;
    fields.WorkArea = FWorkArea;
    fields.SnapDistance = FSnapDistance;
    fields.SnapSuppressed = false;
    WindowPos pos{proposed.x(), proposed.y(), FormImage->width(), FormImage->height()};
    SnapToEdges(fields, pos, std::nullopt, FrameMetricsOf(this));
    return {pos.x, pos.y};
}

// ---------------------------------------------------------------------------
// Panels

void TVokLauncherFrm::closeEvent(QCloseEvent* event)
{
    FClosing = true;
    ClosePanels();
    event->accept();
    emit Closing();
}

void TVokLauncherFrm::ClosePanels()
{
    // Each panel closes its port and frees itself; their closing messages
    // arrive here while this loop runs.
    const QList<QPointer<QWidget>> panels = FOpenedPanels;
    for (const QPointer<QWidget>& panel : panels) {
        if (panel)
            panel->close();
    }
}

void TVokLauncherFrm::DestroyPanels()
{
    // Panels that closed have asked to be deleted later: do it now. The
    // others are closed and freed the way a closing panel frees itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A copy: each panel's closing message edits the list.
    const QList<QPointer<QWidget>> panels = FOpenedPanels;
    for (const QPointer<QWidget>& panel : panels) {
        if (panel)
            ModalGuard::Release(panel.data());
    }
    FOpenedPanels.clear();
    for (VOKDEVICE& d : FDevices)
        d.Panel = nullptr;
    for (TDeviceRow& row : FRows)
        row.Panel = nullptr;
}

qlonglong TVokLauncherFrm::WndMessage(uint msg, qulonglong wParam, qlonglong lParam)
{
    switch (msg) {
    case WM_PANELSTATE:
        PanelStateMessage(wParam != 0, MessagePanel(lParam));
        break;
    case WM_REDISCOVER:
        RediscoverMessage();
        break;
    case WM_SERIALNUMBER:
        SerialNumberMessage(MessageText(wParam), MessagePanel(lParam));
        break;
    case WM_PORTSETTINGS:
        PortSettingsMessage(MessageText(wParam), MessagePanel(lParam));
        break;
    default:
        break;
    }
    return 0;
}

void TVokLauncherFrm::PanelStateMessage(bool closing, const void* panel)
{
    if (closing) {
        const int i = RecordOfPanel(panel);
        if (i >= 0)
            FDevices[i].Panel = nullptr;
    }
    if (TDeviceRow* row = RowOfPanel(panel)) {
        if (closing) {
            row->Panel = nullptr;
            row->DeviceArrow->hide();
        } else {
            ShowArrow(*row, false);
        }
    }
    if (closing) {
        FOpenedPanels.removeIf([panel](const QPointer<QWidget>& p) { return !p || p.data() == panel; });
    }
    // While this window closes its panels it does not come back.
    if (!FClosing && !AnyPanelVisible())
        ShowWindowNormal(this);
}

void TVokLauncherFrm::RediscoverMessage()
{
    // A panel met a unit of another model. Discovery only runs while no
    // panel is open; the request is dropped otherwise.
    if (AnyPanelOpen())
        return;
    emit RediscoverRequested();
}

void TVokLauncherFrm::SerialNumberMessage(const QString& text, const void* panel)
{
    const int i = RecordOfPanel(panel);
    if (i < 0)
        return;
    // The serial number comes from the unit and becomes part of a section
    // name; panels clean it before they send it, and so does the receiver.
    const QString serialNo = SanitiseSerialNumber(text);
    VOKDEVICE& d = FDevices[i];
    const QString oldSerialNo = d.SerialNo;
    d.SerialNo = serialNo;
    const TDeviceListFile file = DeviceListFile();
    QString error;
    if (!file.WriteSerialNo(i, serialNo, &error))
        qWarning().noquote() << "Device list not written:" << error;
    // The description is stored under the unit ID and serial number. When the
    // unit reports another number, the description follows it to the new
    // section (unless one is already stored there), or the device would come
    // back without it on the next reload. The old section stays: another
    // entry may share it.
    const bool moved = TDeviceListFile::DescriptionSectionOf(d.ID, oldSerialNo)
                           .compare(TDeviceListFile::DescriptionSectionOf(d.ID, serialNo), Qt::CaseInsensitive)
                       != 0;
    if (moved) {
        const QString description = file.ReadDescription(d.ID, oldSerialNo);
        if (!description.isEmpty() && file.ReadDescription(d.ID, serialNo).isEmpty()
            && !file.WriteDescription(d.ID, serialNo, description, &error))
            qWarning().noquote() << "Device list not written:" << error;
    }
    if (TDeviceRow* row = RowOfPanel(panel))
        row->lblDevice->setText(d.ID + QStringLiteral(" [") + serialNo + QStringLiteral("]"));
}

void TVokLauncherFrm::PortSettingsMessage(const QString& text, const void* panel)
{
    const int i = RecordOfPanel(panel);
    if (i < 0)
        return;
    const QString port = CleanValueText(text);
    FDevices[i].Port = port;
    QString error;
    if (!DeviceListFile().WritePort(i, port, &error))
        qWarning().noquote() << "Device list not written:" << error;
}
