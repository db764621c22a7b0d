#include "panels/shell/serialpanel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/skin/zcrgn.h"
#include "framework/tdevice/vokmessages.h"
#include "link/linktransports.h"
#include "link/linkchecks.h"
#include "link/replyfields.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/modalguard.h"
#include "platform/windows/msgdlg.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QHash>
#include <QRadialGradient>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QAction* makeAction(QObject* parent, const char* name, const QString& text)
{
    auto* a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

// A small round lamp behind glass: dark when out, glowing in its colour with
// a lighter core when lit. Every panel's lamps come in the same few looks (a
// size and a colour, or dark): each is drawn once and shared.
const QPixmap& lampPicture(int side, const QColor& lit)
{
    static QHash<quint64, QPixmap> looks;
    // Lit colours are opaque, so a transparent black stands for dark.
    const quint64 key = (quint64(quint32(side)) << 32) | (lit.isValid() ? lit.rgba() : 0u);
    if (const auto known = looks.constFind(key); known != looks.cend()) return *known;
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, 0.5, side - 1.0, side - 1.0);
    QRadialGradient glass(QPointF(side * 0.4, side * 0.35), side * 0.75);
    if (lit.isValid()) {
        glass.setColorAt(0.0, QColor(255, 255, 255));
        glass.setColorAt(0.25, lit.lighter(130));
        glass.setColorAt(0.7, lit);
        glass.setColorAt(1.0, lit.darker(220));
    } else {
        glass.setColorAt(0.0, QColor(72, 80, 98));
        glass.setColorAt(0.6, QColor(26, 30, 42));
        glass.setColorAt(1.0, QColor(6, 8, 14));
    }
    p.setPen(QPen(QColor(6, 9, 18), 1.0));
    p.setBrush(glass);
    p.drawEllipse(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, lit.isValid() ? 140 : 50));
    p.drawEllipse(QRectF(side * 0.26, side * 0.14, side * 0.36, side * 0.26));
    p.end();
    return *looks.insert(key, QPixmap::fromImage(img));
}

// A lamp's look at its label's size: the lamp at the left, over backdrop
// (what lies beneath the label) when there is one, which makes every pixel
// of it opaque.
QPixmap lampLook(const QSize& size, const QPixmap& backdrop, const QColor& lit)
{
    const int side = qMax(4, qMin(size.width(), size.height()));
    const QPixmap& lamp = lampPicture(side, lit);
    if (backdrop.isNull()) return lamp;
    QImage look(size, QImage::Format_RGB32);
    look.fill(SkinArt::BodyColor());
    QPainter p(&look);
    p.drawPixmap(0, 0, backdrop);
    p.drawPixmap(0, (size.height() - side) / 2, lamp);
    p.end();
    return QPixmap::fromImage(look);
}

// The Rx lamp is red and the Tx lamp lime while their marks are set.
const QColor kRxLit(255, 0, 0);
const QColor kTxLit(0, 255, 0);

enum class TitleKind { Menu, Minimise, Close };

// Dresses a title button for its current size. A Menu button wide enough
// for a word shows "Menu" with a small arrow; narrower it shows the arrow
// alone. The outlines of the old size are dropped first, so the new faces
// do not shrink the button back to its old size.
void dressTitleButton(TzcFancyButton* b, TitleKind kind)
{
    const TzcRgn none;
    for (auto look : {TzcFancyButton::lkUp, TzcFancyButton::lkDown, TzcFancyButton::lkFocused,
                      TzcFancyButton::lkDisabled})
        b->SetBtnRgn(look, &none);
    const int w = b->width();
    const int h = b->height();
    const bool worded = kind == TitleKind::Menu && w >= 2 * h;
    SkinArt::Glyph glyph = SkinArt::Glyph::None;
    if (kind == TitleKind::Close) glyph = SkinArt::Glyph::Close;
    if (kind == TitleKind::Menu && !worded) glyph = SkinArt::Glyph::Menu;
    SkinArt::Dress(b, glyph);
    b->SetCaption(worded ? QStringLiteral("Menu") : QString());
    if (kind == TitleKind::Close || glyph == SkinArt::Glyph::Menu) return;

    for (auto look : {TzcFancyButton::lkUp, TzcFancyButton::lkDown, TzcFancyButton::lkFocused,
                      TzcFancyButton::lkDisabled}) {
        QImage& face = b->Glyph(look);
        if (face.isNull()) continue;
        const qreal shift = look == TzcFancyButton::lkDown ? 1.0 : 0.0;
        const QColor ink = look == TzcFancyButton::lkDisabled ? QColor(140, 146, 160) : QColor(Qt::white);
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        if (kind == TitleKind::Minimise) {
            const qreal s = qMin(w, h);
            const qreal barW = s * 0.42;
            const qreal barH = qMax<qreal>(2.0, s / 8.0);
            p.drawRect(QRectF((w - barW) / 2.0 + shift, h * 0.64 + shift, barW, barH));
        } else {
            // The arrow sits at the right; the word centres in the rest.
            const qreal d = qMax<qreal>(2.5, h * 0.16);
            const QPointF c(w - 5.0 - d + shift, h / 2.0 + shift);
            QPainterPath arrow;
            arrow.moveTo(c + QPointF(-d, -d * 0.5));
            arrow.lineTo(c + QPointF(d, -d * 0.5));
            arrow.lineTo(c + QPointF(0, d * 0.6));
            arrow.closeSubpath();
            p.drawPath(arrow);
            const int s = int(shift);
            b->SetTextSize(look, TzcTextSize(s, s, w - int(2 * d) - 6, h));
        }
    }
    b->update();
}

// The panel's light label ink would also draw its spin boxes' arrows, light
// on their light buttons: the boxes draw them with their text's dark ink.
void InkSpinBoxArrows(QWidget* panel)
{
    for (QAbstractSpinBox* box : panel->findChildren<QAbstractSpinBox*>()) {
        QPalette pal = box->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::WindowText, pal.color(group, QPalette::Text));
        box->setPalette(pal);
    }
}

} // namespace

// Keeps the panel's picture and title buttons in step with their sizes: the
// picture is built just before the skin cuts the window on show (this filter
// is installed after the skin's, so it runs first) and again on a resize;
// a title button is dressed when shown and whenever a panel resizes it.
class PanelSkinHook : public QObject {
public:
    explicit PanelSkinHook(TSerialPanel* panel) : QObject(panel), m_panel(panel)
    {
        setObjectName(QStringLiteral("PanelSkinHook"));
        panel->installEventFilter(this);
        watch(panel->MenuBtn, TitleKind::Menu);
        watch(panel->MinimiseBtn, TitleKind::Minimise);
        watch(panel->CloseBtn, TitleKind::Close);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once the picture exists, a change of what it shows on a shown panel
        // draws it again at once.
        const bool drawn = m_panel->m_pictureSize.isValid() && m_panel->isVisible();
        if (watched == m_panel) {
            if (event->type() == QEvent::Show) {
                InkSpinBoxArrows(m_panel);
                // The skin cuts the window right after this, on the same event.
                m_panel->m_pictureSize = QSize();
                m_panel->UpdateFormImage();
            } else if (event->type() == QEvent::Resize && drawn && m_panel->m_pictureSize != m_panel->size()) {
                m_panel->UpdateFormImage();
            }
            return false;
        }
        // A title button that is being destroyed is no TzcFancyButton any more.
        auto* b = qobject_cast<TzcFancyButton*>(watched);
        if (!b) return false;
        const bool sized = event->type() == QEvent::Resize;
        if ((event->type() == QEvent::Show || sized) && b->property("dressedFor").toSize() != b->size()) {
            b->setProperty("dressedFor", b->size());
            dressTitleButton(b, TitleKind(b->property("titleKind").toInt()));
        }
        // A title button moved or resized on a shown panel moves its pod.
        if ((sized || event->type() == QEvent::Move) && drawn) m_panel->UpdateFormImage();
        return false;
    }

private:
    void watch(TzcFancyButton* b, TitleKind kind)
    {
        b->setProperty("titleKind", int(kind));
        b->installEventFilter(this);
    }

    TSerialPanel* m_panel;
};

TSerialPanel::TSerialPanel(QWidget* owner, bool factory, const Setup& setup)
    : TDevice(owner), m_factory(factory), m_setup(setup), m_settings(setup.modelKey)
{
    Version = setup.version;
    LauncherWnd = FindLauncherWindow();
    setAttribute(Qt::WA_DeleteOnClose);

    m_serial = new SerialLinkControl(setup.modelKey, setup.serial, this);
    m_engine = new DeviceEngine(setup.policy, m_serial->transport(), setup.clock, this);
    connect(m_serial, &LinkControl::portSettingsChanged, this,
            [this](const QString& text) { SendPortSettings(LauncherWnd, this, text); });
    m_upload = new FirmwareLineUpload(setup.upload, m_engine, this);
    m_commDlg = new TCommSettingsDlg(
        this, setup.fiveRateDialog ? TCommSettingsBuild::FiveRateList() : TCommSettingsBuild::Standard());

    // Text on the skin's body; the value labels read as the brighter ink.
    {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, SkinArt::LabelColor());
        setPalette(pal);
    }
    CaptionLabel = makeLabel(this, "CaptionLabel", QStringLiteral("Quarvel Vok"));
    CaptionLabel->setFont(TSerialPanel::SkinFont(12, true));
    CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblStatusDesc = makeLabel(this, "lblStatusDesc", QString());
    lblStatusDesc->setAlignment(Qt::AlignCenter);
    lblCom = makeLabel(this, "lblCom", QStringLiteral("N/A"));
    lblProduct = makeLabel(this, "lblProduct", QStringLiteral("N/A"));
    lblFirmware = makeLabel(this, "lblFirmware", QStringLiteral("N/A"));
    lblBasecode = makeLabel(this, "lblBasecode", QStringLiteral("N/A"));
    lblSerial = makeLabel(this, "lblSerial", QStringLiteral("N/A"));
    lblStatus = makeLabel(this, "lblStatus", QStringLiteral("N/A"));
    lblUpload = makeLabel(this, "lblUpload", QString());
    lblUploadRate = makeLabel(this, "lblUploadRate", QString());
    lblUploadRate->hide();
    FileLabel = makeLabel(this, "FileLabel", QStringLiteral("File:"));
    FileLabel->hide();
    lblFile = makeLabel(this, "lblFile", QStringLiteral("N/A"));
    lblFile->hide();
    edtSerialNumber = new QLineEdit(this);
    edtSerialNumber->setObjectName(QStringLiteral("edtSerialNumber"));
    edtSerialNumber->setMaxLength(6);
    edtSerialNumber->hide();
    pbProgress = new TzGauge(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->SetBarColor(Qt::green);
    pbProgress->SetColor(Qt::black);
    pbProgress->hide();
    RxIndicator = new TTrafficLamp("RxIndicator", QStringLiteral("Rx"), this);
    TxIndicator = new TTrafficLamp("TxIndicator", QStringLiteral("Tx"), this);
    RxIndicator->setFixedSize(11, 11);
    TxIndicator->setFixedSize(11, 11);

    // Title buttons take no focus: a click on them leaves the focus where the
    // user had it. A panel places them; they dress for their size on show.
    auto makeButton = [this](const char* name, const QString& hint, const QRect& place) {
        auto* b = new TzcFancyButton(this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(TSerialPanel::SkinFont(11, true));
        b->SetDefaultLook(TzcFancyButton::dlfNone);
        b->setGeometry(place);
        return b;
    };
    MenuBtn = makeButton("MenuBtn", QStringLiteral("Menu"), QRect(362, 18, 54, 17));
    MinimiseBtn = makeButton("MinimiseBtn", QStringLiteral("Minimise"), QRect(548, 18, 17, 17));
    CloseBtn = makeButton("CloseBtn", QStringLiteral("Close"), QRect(566, 18, 17, 17));
    PlaceTitleParts(330, 362, 481, 548);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Connect1 = makeAction(this, "Connect1", QStringLiteral("Connect"));
    Disconnect1 = makeAction(this, "Disconnect1", QStringLiteral("Disconnect"));
    Properties1 = makeAction(this, "Properties1", QStringLiteral("Properties"));
    UploadFirmware1 = makeAction(this, "UploadFirmware1", QStringLiteral("Upload Firmware"));
    SetSerialNumber1 = makeAction(this, "SetSerialNumber1", QStringLiteral("Set Serial Number"));
    SetSerialNumber1->setVisible(factory);
    LockFrontPanel1 = makeAction(this, "LockFrontPanel1", QStringLiteral("Lock"));
    UnlockFrontPanel1 = makeAction(this, "UnlockFrontPanel1", QStringLiteral("Unlock"));
    LockFrontPanel1->setCheckable(true);
    UnlockFrontPanel1->setCheckable(true);
    DeviceInformation1 = makeAction(this, "DeviceInformation1", QStringLiteral("Device Information"));
    Debug1 = makeAction(this, "Debug1", QStringLiteral("Debug"));
    Launcher1 = makeAction(this, "Launcher1", QStringLiteral("Launcher"));
    UploadChanges1 = makeAction(this, "UploadChanges1", QStringLiteral("Upload Changes"));

    connect(Connect1, &QAction::triggered, this, &TSerialPanel::Connect1Click);
    connect(Disconnect1, &QAction::triggered, this, &TSerialPanel::Disconnect1Click);
    connect(Properties1, &QAction::triggered, this, &TSerialPanel::Properties1Click);
    connect(UploadFirmware1, &QAction::triggered, this, [this] {
        if (m_setup.uploadFromDeviceInfo) ShowView(0);
        UploadFirmware1Click();
    });
    connect(SetSerialNumber1, &QAction::triggered, this, &TSerialPanel::SetSerialNumber1Click);
    // The lock check marks follow the unit's "FPL:" reply, not the click.
    connect(LockFrontPanel1, &QAction::triggered, this, [this](bool checked) {
        LockFrontPanel1->setChecked(!checked);
        LockFrontPanel1Click();
    });
    connect(UnlockFrontPanel1, &QAction::triggered, this, [this](bool checked) {
        UnlockFrontPanel1->setChecked(!checked);
        UnlockFrontPanel1Click();
    });
    connect(DeviceInformation1, &QAction::triggered, this, [this] { ShowView(0); });
    connect(Debug1, &QAction::triggered, this, &TSerialPanel::Debug1Click);
    connect(Launcher1, &QAction::triggered, this, &TSerialPanel::Launcher1Click);
    connect(UploadChanges1, &QAction::triggered, this, &TSerialPanel::UploadChanges1Click);
    connect(MenuBtn, &TzcFancyButton::clicked, this, &TSerialPanel::MenuBtnClick);
    connect(MinimiseBtn, &TzcFancyButton::clicked, this, &TSerialPanel::MinimiseBtnClick);
    connect(CloseBtn, &TzcFancyButton::clicked, this, &TSerialPanel::CloseBtnClick);

    // The skin: picture below everything, outline cut on every show, drag by
    // the surface, caption white while active. The picture itself is drawn
    // on the first show, when the panel's size and layout are final.
    FormImage = SkinnedWindow::MakeFormImage(this, QImage());
    dressLamps();
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    // The title names the unit (the launcher sets it); the caption shows the
    // device's description.
    Skin->SetTitleFollowsCaption(false);
    new PanelSkinHook(this);

    if (DebugForm) {
        DebugForm->SetPartner(QString::fromLatin1(metaObject()->className()));
        DebugForm->ShowCommandLine(true);
    }
    showLinkLabel(DeviceEngine::LinkLabel::Disconnected);
    wireEngine();
    onTick(false);
}

TSerialPanel::~TSerialPanel()
{
    m_closing = true;
    // The skin hook reads this panel's members on the panel's and the title
    // buttons' events, which go on while QWidget tears them down: it goes
    // first.
    delete findChild<QObject*>(QStringLiteral("PanelSkinHook"), Qt::FindDirectChildrenOnly);
    // The stream and the engine go before the widgets they report to.
    delete m_upload;
    m_upload = nullptr;
    delete m_engine;
    m_engine = nullptr;
}

LinkControl* TSerialPanel::link() const
{
    if (m_network && m_engine && m_engine->transport() == m_network->transport()) return m_network;
    return m_serial;
}

void TSerialPanel::LogDebug(const QString& text, int category)
{
    if (DebugForm) DebugForm->AddLine(text, qint16(category));
}

void TSerialPanel::wireEngine()
{
    DeviceEngine* e = m_engine;
    connect(e, &DeviceEngine::logLine, this, &TSerialPanel::LogDebug);
    connect(e, &DeviceEngine::linkLabelChanged, this, &TSerialPanel::showLinkLabel);
    connect(e, &DeviceEngine::portLabelChanged, lblCom, &QLabel::setText);
    connect(e, &DeviceEngine::lampsChanged, this, &TSerialPanel::showLamps);
    connect(e, &DeviceEngine::ticked, this, &TSerialPanel::onTick);
    connect(e, &DeviceEngine::deviceInfoReset, this, &TSerialPanel::ResetDeviceInfo);
    connect(e, &DeviceEngine::identityReply, lblProduct, &QLabel::setText);
    connect(e, &DeviceEngine::wrongDevice, this, [this](const QString&) {
        MessageForm->Execute(QStringLiteral("The attached device is not of the correct type."),
                             QStringLiteral("Click 'OK' to return to the Launcher and re-discover devices."), 17);
        if (Closing()) return;
        WrongDevice = true;
        close();
    });
    connect(e, &DeviceEngine::chainReply, this, &TSerialPanel::onChainReply);
    connect(e, &DeviceEngine::bootstrapMode, this, [this](const QString& boot) {
        lblBasecode->setText(boot);
        ShowView(0);
    });
    connect(e, &DeviceEngine::identificationComplete, this, [this] { ShowView(m_setup.identifiedView); });
    connect(e, &DeviceEngine::serialWriteAnswered, this, [this](const QString& reply) {
        edtSerialNumber->hide();
        if (reply.startsWith(QLatin1String("ERR:")))
            MessageForm->Execute(QStringLiteral("You have attempted to set the device serial number."),
                                 QStringLiteral("The device serial number has already been set."), 20);
    });

    FirmwareLineUpload* u = m_upload;
    connect(u, &FirmwareLineUpload::streamStarted, this, [this](int count) {
        pbProgress->SetMax(count);
        pbProgress->SetValue(0);
        lblUpload->setText(QStringLiteral("Uploading..."));
        lblUploadRate->clear();
        for (QWidget* w : {static_cast<QWidget*>(pbProgress), static_cast<QWidget*>(lblUpload),
                           static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(lblFile),
                           static_cast<QWidget*>(lblUploadRate)})
            w->show();
        UploadFirmware1->setEnabled(false);
        ShowView(-1);   // the controls view goes away until the unit is identified again
    });
    connect(u, &FirmwareLineUpload::progress, this, [this](int index, int, double rate) {
        pbProgress->SetValue(index);
        lblUploadRate->setText(QStringLiteral("%1 lines/s").arg(rate, 0, 'f', 1));
    });
    connect(u, &FirmwareLineUpload::streamFinished, this, [this](bool ok) {
        lblUpload->setText(ok ? QStringLiteral("Upload Complete") : QStringLiteral("Upload Failed"));
        pbProgress->hide();
        FileLabel->hide();
        lblFile->hide();
    });
    connect(u, &FirmwareLineUpload::refused, this, [this](const QString& reply) {
        MessageForm->Execute(QStringLiteral("You have attempted to upload new firmware."),
                             QStringLiteral("The device has responded with '") + reply + QStringLiteral("'."), 20);
    });
}

void TSerialPanel::showLinkLabel(DeviceEngine::LinkLabel label)
{
    switch (label) {
    case DeviceEngine::LinkLabel::Connecting:
        lblStatusDesc->setText(QStringLiteral("CONNECTING"));
        lblStatusDesc->setStyleSheet(QStringLiteral("background-color: yellow; color: black; border: 1px solid #0c1020; border-radius: 3px;"));
        break;
    case DeviceEngine::LinkLabel::Connected:
        lblStatusDesc->setText(QStringLiteral("CONNECTED"));
        lblStatusDesc->setStyleSheet(QStringLiteral("background-color: lime; color: black; border: 1px solid #0c1020; border-radius: 3px;"));
        break;
    case DeviceEngine::LinkLabel::Disconnected:
        lblStatusDesc->setText(QStringLiteral("DISCONNECTED"));
        lblStatusDesc->setStyleSheet(QStringLiteral("background-color: #6666CC; color: white; border: 1px solid #0c1020; border-radius: 3px;"));
        break;
    }
}

void TSerialPanel::onChainReply(const QString& query, const QString& line)
{
    if (query == QLatin1String("VER:")) {
        if (line.startsWith(query)) lblFirmware->setText(line.mid(4));
    } else if (query == QLatin1String("SER:")) {
        if (line.startsWith(query)) {
            lblSerial->setText(line.mid(4));
            edtSerialNumber->setText(line.mid(4));
            // The launcher makes it part of its device list's section names.
            SendSerialNumber(LauncherWnd, this, SanitiseSerialNumber(line.mid(4)));
        }
    } else if (query == QLatin1String("BSV:")) {
        if (line.startsWith(QLatin1String("BOOT:"))) lblBasecode->setText(line.mid(5));
    } else if (query == QLatin1String("FPL:")) {
        if (line.startsWith(query)) FrontPanelReply(line);
    }
}

void TSerialPanel::FrontPanelReply(const QString& line)
{
    ShowFrontPanelLock(line.size() > 4 && line.at(4) != QLatin1Char('0'));
}

void TSerialPanel::ShowFrontPanelLock(bool locked)
{
    LockFrontPanel1->setChecked(locked);
    UnlockFrontPanel1->setChecked(!locked);
}

void TSerialPanel::onTick(bool open)
{
    Connect1->setEnabled(!open);
    Disconnect1->setEnabled(open);
    UploadChanges1->setEnabled(open);
    UploadFirmware1->setEnabled(open);
    SetSerialNumber1->setEnabled(open);
    DeviceInformation1->setEnabled(open && deviceInformationAllowed());
}

void TSerialPanel::SetDeviceName(const QString& name)
{
    Description = name;
    CaptionLabel->setText(name);
}

void TSerialPanel::SetAddressAndConnect(const QString& portText)
{
    const TransportKind kind = kindOfPortText(portText);
    if (kind == TransportKind::Serial) {
        m_engine->setTransport(m_serial->transport());
        m_serial->apply(SerialSettingsOf(portText));
    } else if (kind == TransportKind::Network && m_setup.network) {
        if (!m_network) m_network = new NetworkLinkControl(this);
        if (!m_network->setPortText(portText)) {
            LogDebug(QStringLiteral("Not a network address: ") + portText, DeviceEngine::LogEvent);
            return;
        }
        m_engine->setTransport(m_network->transport());
    } else {
        LogDebug(QStringLiteral("This unit cannot be reached at ") + portText, DeviceEngine::LogEvent);
        return;
    }
    Connect1Click();
}

void TSerialPanel::QueueCommand(const QString& command)
{
    if (m_engine) m_engine->QueueCommand(command);
}

void TSerialPanel::Connect1Click()
{
    // A link that will not open says why in the debug window (the engine
    // logs its error); the label stays "DISCONNECTED".
    m_engine->Connect();
}

void TSerialPanel::Disconnect1Click() { m_engine->Disconnect(); }

bool TSerialPanel::ExecCommSettings()
{
    const SerialSettings s = m_serial->settings();
    // A rate the five-rate list lacks shows no entry; choosing none keeps it.
    m_commDlg->cbBaudRate->setCurrentIndex(m_setup.fiveRateDialog ? TCommSettingsDlg::BaudRateToIndex(s.baud)
                                                                  : int(s.baud) - 1);
    m_commDlg->cbDataBits->setCurrentIndex(int(s.dataBits));
    m_commDlg->cbParity->setCurrentIndex(int(s.parity));
    m_commDlg->cbStopBits->setCurrentIndex(s.stopBits == sb2BITS ? 1 : 0);
    m_commDlg->cbComPort->setCurrentIndex(m_commDlg->cbComPort->findText(QStringLiteral("COM%1").arg(s.port)));
    return RunModal(*m_commDlg, this, 2) == 1;
}

SerialSettings TSerialPanel::ChosenCommSettings() const
{
    SerialSettings s = m_serial->settings();
    bool ok = false;
    const int number = m_commDlg->cbComPort->currentText().mid(3).toInt(&ok);
    if (ok) s.port = number;
    const int rateIndex = m_commDlg->cbBaudRate->currentIndex();
    if (!m_setup.fiveRateDialog) s.baud = TBaudRate(rateIndex + 1);
    else if (TCommSettingsDlg::BaudIndexToRate(rateIndex) != brCustom) s.baud = TCommSettingsDlg::BaudIndexToRate(rateIndex);
    s.dataBits = TDataBits(m_commDlg->cbDataBits->currentIndex());
    s.parity = TParity(m_commDlg->cbParity->currentIndex());
    s.stopBits = m_commDlg->cbStopBits->currentIndex() == 1 ? sb2BITS : sb1BITS;
    return s;
}

void TSerialPanel::Properties1Click()
{
    if (!ExecCommSettings()) return;
    m_serial->apply(ChosenCommSettings());
    m_serial->save();
}

void TSerialPanel::Debug1Click()
{
    if (!DebugForm) return;
    // Caption and title together.
    DebugForm->Skin->SetCaption(CaptionLabel->text() + QStringLiteral(" - Debug"));
    DebugForm->show();
    DebugForm->raise();
    DebugForm->activateWindow();
}

void TSerialPanel::Launcher1Click() { ShowWindowNormal(LauncherWnd); }

void TSerialPanel::MinimiseBtnClick()
{
    hide();
    if (DebugForm && DebugForm->isVisible()) DebugForm->hide();
    SendPanelState(LauncherWnd, this, false);
}

void TSerialPanel::CloseBtnClick() { close(); }

void TSerialPanel::MenuBtnClick()
{
    PopupMenu1->popup(mapToGlobal(QPoint(m_setup.menuOffset, MenuBtn->geometry().bottom() + 1)));
}

void TSerialPanel::LockFrontPanel1Click() { QueueCommand(QStringLiteral("LOC:")); }
void TSerialPanel::UnlockFrontPanel1Click() { QueueCommand(QStringLiteral("UNL:")); }

void TSerialPanel::SetSerialNumber1Click()
{
    ShowView(0);
    edtSerialNumber->setText(lblSerial->text());
    edtSerialNumber->show();
    edtSerialNumber->setFocus();
}

void TSerialPanel::ResetDeviceInfo()
{
    for (QLabel* l : {lblProduct, lblSerial, lblFirmware, lblBasecode, lblStatus}) l->setText(QStringLiteral("N/A"));
    lblUpload->clear();
    edtSerialNumber->clear();
    edtSerialNumber->hide();
    showLinkLabel(DeviceEngine::LinkLabel::Disconnected);
    ShowView(0);
    // The engine's own part (queue, receive buffer) ran already when it asked
    // for this; a panel calling it directly gets the whole reset.
    if (m_engine && (!m_engine->queue().isEmpty() || !m_engine->rxBuffer().isEmpty()))
        m_engine->ResetDeviceInfo();
}

void TSerialPanel::ShowView(int view)
{
    if (view == 0) m_uploadChosen = false;
}

void TSerialPanel::UploadFirmware1Click()
{
    m_uploadChosen = true;
    const QString ext = m_setup.upload.FirmwareExtension.toLower();
    const QString path = ChooseFirmwareFile(QStringLiteral("Firmware Files|*.") + ext, ext);
    if (path.isEmpty()) return;

    QString error;
    if (!m_upload->loadLines(path, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        return;
    }
    lblFile->setText(QFileInfo(path).fileName());
    m_settings.SaveLastFirmwarePath(path);
    const bool usb = m_setup.upload.AskUsbAdaptor
                     && MessageForm->Execute(QStringLiteral("Upload Connection Type"),
                                             QStringLiteral("Are you using a USB-to-Serial adaptor for this upload?"),
                                             50) == 1;
    if (Closing()) return;
    m_upload->setUsbPacing(usb);
    QueueCommand(QStringLiteral("DWN:"));
}

QString TSerialPanel::ChooseFirmwareFile(const QString& filter, const QString& defaultExt)
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    dlg.Filter = filter;
    dlg.DefaultExt = defaultExt;
    dlg.FilterIndex = 1;
    dlg.FileName = m_settings.LoadLastFirmwarePath();
    if (!dlg.Execute(this)) return QString();
    const QString path = dlg.FileName;

    // A question closed by the panel's closing answers No.
    const QString nameQuestion = FirmwareLineUpload::nameWarning(path, m_setup.upload);
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYesNo, this) != mrYes) return QString();
    const QString extQuestion = FirmwareLineUpload::extensionWarning(path, m_setup.upload);
    if (!extQuestion.isEmpty() && MessageDlg(extQuestion, mtConfirmation, mbYesNo, this) != mrYes) return QString();
    return Closing() ? QString() : path;
}

void TSerialPanel::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    // The panel's own modal windows close first; their handlers return
    // before the panel is freed.
    TDevice::closeEvent(event);
    m_upload->abort();
    // Nothing ticks, times out or reopens the port in a closing panel.
    m_engine->Shutdown();
    if (DebugForm) {
        if (DebugForm->isVisible()) DebugForm->close();
        // A debug window whose own dialog is still returning goes with the panel.
        if (ModalGuard::Depth(this) == 0) {
            delete DebugForm;
            DebugForm = nullptr;
        }
    }
    event->accept();
    SendPanelState(LauncherWnd, this, true);
    Launcher1Click();
    if (WrongDevice) SendRediscover(LauncherWnd);
}

void TSerialPanel::changeEvent(QEvent* event)
{
    // The caption's white and black follow the activation through the skin.
    TDevice::changeEvent(event);
}

void TSerialPanel::UpdateFormImage()
{
    {
        QImage picture = SkinArt::FormBackground(size());
        if (picture.isNull()) return;
        PaintFormImage(picture);
        // Panels of a model draw the same picture: they share one pixmap.
        FormImage->setPixmap(SkinArt::SharedPixmap(picture));
        FormImage->setGeometry(0, 0, picture.width(), picture.height());
        FormImage->lower();
    }
    releaseScratchMemory();
    dressLamps();
    const bool reshape = m_pictureSize.isValid() && isVisible();
    m_pictureSize = size();
    if (reshape) Skin->Reshape();
}

void TSerialPanel::releaseScratchMemory()
{
    // Drawing the picture takes a few window-sized images for a moment (the
    // skin's body, its alpha, the panel's drawing), and the panel keeps
    // only the shared pixmap. Once the allocator has handed out blocks that
    // large, it keeps them in its heap when they are freed, and the panels
    // shown next leave their small, long-lived parts in between: each panel
    // would hold on to a few hundred kilobytes of free heap. Handing the
    // free pages back to the system here keeps the process at what it uses.
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void TSerialPanel::dressLamps()
{
    // Lamps that stand on the window picture are drawn over the pixels
    // beneath them and paint every pixel of their own: then a lamp that
    // changes repaints itself alone, not the picture and whatever else lies
    // under it. Until the picture exists they are drawn on nothing.
    const QPixmap picture = FormImage ? FormImage->pixmap() : QPixmap();
    TTrafficLamp* const lamps[2] = {RxIndicator, TxIndicator};
    const QColor colours[2] = {kRxLit, kTxLit};
    for (int i = 0; i < 2; ++i) {
        TTrafficLamp* lamp = lamps[i];
        LampLooks& looks = m_lampLooks[i];
        const bool lit = !looks.lit.isNull() && lamp->Look().cacheKey() == looks.lit.cacheKey();
        looks.place = lamp->geometry();
        const bool onPicture = lamp->parentWidget() == this && FormImage && FormImage->pos().isNull()
                               && !picture.isNull() && picture.rect().contains(looks.place);
        const QPixmap backdrop = onPicture ? picture.copy(looks.place) : QPixmap();
        looks.dark = lampLook(looks.place.size(), backdrop, QColor());
        looks.lit = lampLook(looks.place.size(), backdrop, colours[i]);
        lamp->setAttribute(Qt::WA_OpaquePaintEvent, onPicture);
        lamp->SetLook(lit ? looks.lit : looks.dark);
        lamp->update();
    }
}

void TSerialPanel::showLamps(bool rxLit, bool txLit)
{
    // The engine tells the lamps' state on every lamp tick: a lamp whose
    // look stays is left alone, so nothing repaints. A lamp that changes is
    // painted at once, by itself, rather than through a repaint request that
    // would take another pass of the event loop (and a posted event wakes the
    // loop through a system call of its own). Two lamps that change in the
    // same tick take a pass each: a repaint of the window over both would
    // paint neither, as the window leaves what opaque children cover to them.
    const bool lit[2] = {rxLit, txLit};
    TTrafficLamp* const lamps[2] = {RxIndicator, TxIndicator};
    for (int i = 0; i < 2; ++i) {
        if (lamps[i]->geometry() != m_lampLooks[i].place) dressLamps();
        const QPixmap& look = lit[i] ? m_lampLooks[i].lit : m_lampLooks[i].dark;
        if (lamps[i]->Look().cacheKey() == look.cacheKey()) continue;
        lamps[i]->SetLook(look);
        lamps[i]->repaint();
    }
}

void TSerialPanel::PaintFormImage(QImage& picture)
{
    // One pod per run of title parts standing side by side: the buttons with
    // a little room around them, the lamps with a little more, so a pod of
    // lamps is as tall as one of 17-pixel buttons.
    QList<QRect> pods;
    for (QWidget* part : {static_cast<QWidget*>(MenuBtn), static_cast<QWidget*>(MinimiseBtn),
                          static_cast<QWidget*>(CloseBtn), static_cast<QWidget*>(RxIndicator),
                          static_cast<QWidget*>(TxIndicator)}) {
        if (part->isHidden()) continue;
        const bool lamp = part == RxIndicator || part == TxIndicator;
        QRect r = part->geometry().adjusted(lamp ? -7 : -5, lamp ? -7 : -4, lamp ? 7 : 5, lamp ? 7 : 4);
        // Merge with every pod it meets or nearly meets.
        for (int i = pods.size() - 1; i >= 0; --i) {
            if (pods.at(i).adjusted(-2, 0, 2, 0).intersects(r)) r = r.united(pods.takeAt(i));
        }
        pods.append(r);
    }
    for (const QRect& r : pods) SkinArt::DrawPod(picture, r);
}

// ---------------------------------------------------------------- shared parts

TTrafficLamp::TTrafficLamp(const char* name, const QString& hint, QWidget* parent) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    setToolTip(hint);
}

void TTrafficLamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, (height() - m_look.height()) / 2, m_look);
}

TPanelClickLabel::TPanelClickLabel(const QString& text, const char* name, QWidget* parent) : QLabel(text, parent)
{
    MakePlainLabel(this);
    setObjectName(QLatin1String(name));
    setCursor(Qt::PointingHandCursor);
}

void TPanelClickLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit clicked();
}

EnginePolicy TSerialPanel::StandardPolicy(const QString& modelId, int statusTick, int replyTimeout, int indicatorTick)
{
    EnginePolicy p;
    p.StatusTick = statusTick;
    p.IndicatorTick = indicatorTick;
    p.ReplyTimeout = replyTimeout;
    p.ModelId = {modelId};
    p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:"), QStringLiteral("BSV:")};
    p.PollWords = {QStringLiteral("SRQ:")};
    p.PollEvery = 1;
    p.PollLogWords = {QStringLiteral("SRQ:")};
    p.StatusPrefixes = {QStringLiteral("STA:"), QStringLiteral("SRQ:")};
    p.MissWords = {QStringLiteral("SRQ:")};
    p.MissLimit = 2;
    p.RebootNotice = QStringLiteral("INIT");
    p.LineEnd = QByteArrayLiteral("\r\n");
    return p;
}

QList<IdentAlternate> TSerialPanel::BootOnlyBasecodeAlternates()
{
    return {
        {QStringLiteral("VER:"), QStringLiteral("BOOT:"), IdentAlternate::Bootstrap},
        {QStringLiteral("SER:"), QStringLiteral("ERR:"), IdentAlternate::Next},
        {QStringLiteral("BSV:"), QStringLiteral("BOOT:"), IdentAlternate::Next},
    };
}

QFont TSerialPanel::SkinFont(int pixelSize, bool bold)
{
    SkinArt::UseSkinFonts();
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

TzcFancyButton* TSerialPanel::MakeButton(QWidget* parent, const char* name, const QString& caption,
                                         const QRect& place, const QString& hint)
{
    auto* b = new TzcFancyButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(SkinFont(11, true));
    b->setGeometry(place);
    SkinArt::Dress(b);
    b->SetCaption(caption);
    b->setToolTip(hint.isEmpty() ? caption : hint);
    return b;
}

QString TSerialPanel::ReplyField(const QString& text, int n)
{
    return ReplyFields(text).Field(n, u'_');
}

bool TSerialPanel::DecimalField(const QString& field, int& value)
{
    const std::optional<int> v = ReplyFields::Decimal(field.trimmed(), ReplyFields::Sign::Any);
    if (v) value = *v;
    return v.has_value();
}

void TSerialPanel::SetListFromField(QComboBox* combo, const QString& field)
{
    // Looked up, not asked for: QComboBox::view() would build the drop-down
    // list of a list that was never opened.
    const QAbstractItemView* list = combo->findChild<QAbstractItemView*>();
    const bool droppedDown = list && list->isVisible();
    int index = 0;
    if (!droppedDown && DecimalField(field, index) && index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

void TSerialPanel::PaintAsBody(QWidget* view)
{
    view->setAutoFillBackground(true);
    QPalette pal = view->palette();
    pal.setColor(QPalette::Window, SkinArt::BodyColor());
    pal.setColor(QPalette::WindowText, SkinArt::LabelColor());
    view->setPalette(pal);
}

void TSerialPanel::DropQueuedCommands(const QString& command)
{
    m_engine->removeQueued([&command](int, const QString& queued) { return queued == command; });
}

void TSerialPanel::DropWaitingCommands(const QString& word)
{
    const bool outstanding = m_engine->replyOutstanding();
    m_engine->removeQueued([&word, outstanding](int index, const QString& queued) {
        return !(index == 0 && outstanding) && queued.startsWith(word);
    });
}

QAction* TSerialPanel::MakeAction(const char* name, const QString& text) { return makeAction(this, name, text); }

QMenu* TSerialPanel::AddConnectionMenu()
{
    QMenu* connection = PopupMenu1->addMenu(QStringLiteral("Connection"));
    connection->addActions({Connect1, Disconnect1, Properties1});
    return connection;
}

QMenu* TSerialPanel::AddViewMenu(const QList<QAction*>& views)
{
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->addActions(views);
    view->addSeparator();
    view->addActions({Debug1, Launcher1});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(UploadChanges1);
    return view;
}

void TSerialPanel::ShowBootstrapMode()
{
    lblStatusDesc->setText(QStringLiteral("BOOTSTRAP MODE"));
    lblStatusDesc->setStyleSheet(QStringLiteral("background-color: #6666CC; color: white;"));
}

TzSlideBar* TSerialPanel::MakeOutputGainFader(QWidget* parent, const QRect& place)
{
    auto* fader = new TzSlideBar(parent);
    fader->setObjectName(QStringLiteral("sbOutputGain"));
    fader->setGeometry(place);
    fader->SetColor(SkinArt::BodyColor());
    fader->SetMax(30);
    fader->SetMin(0);
    fader->SetStepPerTick(3);
    fader->SetValue(6);
    return fader;
}

QLabel* TSerialPanel::MakeGainReadout(QWidget* parent, const QRect& place)
{
    auto* readout = NewPlainLabel(QStringLiteral("0dB"), parent);
    readout->setObjectName(QStringLiteral("lblVolume"));
    readout->setGeometry(place);
    readout->setAlignment(Qt::AlignCenter);
    return readout;
}

void TSerialPanel::ConnectQuickSet(TzSlideBar* fader, const QList<std::pair<TPanelClickLabel*, int>>& marks)
{
    for (const auto& [mark, value] : marks)
        connect(mark, &TPanelClickLabel::clicked, this, [fader, value = value] { fader->SetValue(value); });
}

QString TSerialPanel::OutputGainText(int faderValue)
{
    const int db = faderValue - 6;
    return (db > 0 ? QStringLiteral("+") : QString()) + QString::number(db) + QStringLiteral("dB");
}

Verdict TSerialPanel::DropRefused(const QString& head)
{
    m_engine->stopReplyTimeout();
    DropQueuedCommands(head);
    return Verdict::Keep;
}

void TSerialPanel::QueueNewest(const QString& word, const QString& value)
{
    DropWaitingCommands(word);
    QueueCommand(word + value);
}

void TSerialPanel::PlaceTitleParts(int captionWidth, int menuX, int lampsX, int minimiseX)
{
    CaptionLabel->setGeometry(18, 5, captionWidth, 18);
    MenuBtn->setGeometry(menuX, 18, 54, 17);
    RxIndicator->move(lampsX, 21);
    TxIndicator->move(lampsX + 17, 21);
    MinimiseBtn->setGeometry(minimiseX, 18, 17, 17);
    CloseBtn->setGeometry(minimiseX + 18, 18, 17, 17);
}

void TSerialPanel::PlaceDeviceInfoRows(int top, int pitch, int captionX, int captionWidth, int valueX,
                                       int valueWidth, bool bright)
{
    const struct { const char* caption; QLabel* value; } rows[] = {
        {"Product:", lblProduct}, {"Basecode:", lblBasecode}, {"Firmware:", lblFirmware},
        {"Serial No.:", lblSerial}, {"Status:", lblStatus}, {"RS-232:", lblCom},
    };
    QPalette valuePal = palette();
    valuePal.setColor(QPalette::WindowText, Qt::white);
    int y = top;
    for (const auto& r : rows) {
        auto* caption = NewPlainLabel(QLatin1String(r.caption), this);
        caption->setGeometry(captionX, y, captionWidth, 20);
        r.value->setGeometry(valueX, y, valueWidth, 20);
        if (bright) r.value->setPalette(valuePal);
        y += pitch;
    }
    FileLabel->setGeometry(captionX, y, captionWidth, 20);
    lblFile->setGeometry(valueX, y, valueWidth, 20);
    if (bright) lblFile->setPalette(valuePal);
}

void TSerialPanel::PlaceUploadDisplay(QWidget* page, int left, int width, int fileTop, int gaugeTop, int resultTop)
{
    const struct { QWidget* part; const char* name; QRect place; } parts[] = {
        {FileLabel, "UpdateFileLabel", QRect(left, fileTop, 40, 18)},
        {lblFile, "lblUpdateFileName", QRect(left + 44, fileTop, width - 44, 18)},
        {pbProgress, "pbFileProgress", QRect(left, gaugeTop, width, 16)},
        {lblUpload, "lblUploadFile", QRect(left, resultTop, 300, 18)},
    };
    for (const auto& p : parts) {
        p.part->setParent(page);
        p.part->setObjectName(QLatin1String(p.name));
        p.part->setGeometry(p.place);
        p.part->hide();
    }
}

void TSerialPanel::QueueSerialNumberChange()
{
    const QString serial = edtSerialNumber->text();
    if (!serial.isEmpty() && serial != lblSerial->text()) QueueCommand(QStringLiteral("WSN:") + serial);
}

DispatchRow::Parser TSerialPanel::SerialNumberRow()
{
    return [this](const QString& line, const QString&) {
        if (line.startsWith(QLatin1String("ACK:"))) return Verdict::Accept;
        if (line.startsWith(QLatin1String("NAK:"))) {
            m_engine->acceptHead();   // settled before the box runs its own loop
            MessageForm->Execute(QStringLiteral("You have attempted to set the device serial number."),
                                 QStringLiteral("The device serial number has already been set."), 20);
            return Verdict::Keep;
        }
        return Verdict::Reject;
    };
}

void TSerialPanel::AskResetToDefaults(const QString& title)
{
    QMessageBox box(QMessageBox::Question, title, QStringLiteral("Reset settings to factory defaults?"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.button(QMessageBox::Yes)->setObjectName(QStringLiteral("Yes"));
    box.button(QMessageBox::No)->setObjectName(QStringLiteral("No"));
    if (RunModal(box, this, QMessageBox::No) == QMessageBox::Yes && !Closing()) QueueCommand(QStringLiteral("RES:"));
}
