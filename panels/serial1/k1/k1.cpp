#include "panels/serial1/k1/k1.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/xibutton/xibutton.h"
#include "framework/tdevice/vokmessages.h"
#include "platform/store/inidocument.h"
#include "platform/store/inifile.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStringListModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <climits>

namespace {

const QString kNA = QStringLiteral("N/A");
const QString kSettingsWord = QStringLiteral("RSU:");
const QString kWriteWord = QStringLiteral("WSU:");
// Channel configuration and monitor configuration, in MainPageControl.
constexpr int kChannelPage = 0;
constexpr int kMonitorPage = 1;
// The menu drops from under the menu button.
constexpr int kMenuX = 566;

QLabel* makeLabel(QWidget* parent, const QString& text, const char* name = nullptr)
{
    auto* l = NewPlainLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

// A field's list, sized as a QComboBox that adjusts to a minimum contents
// length with an icon: no room for the longest entry (the form gives the
// width), at least an icon's height. Told that policy, a QComboBox builds
// its drop-down list at once, and a panel has dozens of lists it may never
// open; here the list is built when it first drops down.
class FieldList : public QComboBox {
public:
    using QComboBox::QComboBox;
    QSize sizeHint() const override { return hint(); }
    QSize minimumSizeHint() const override { return hint(); }

private:
    QSize hint() const
    {
        QSize size(0, qMax(qCeil(QFontMetricsF(fontMetrics()).height()), 14) + 2);
        size.setHeight(qMax(size.height(), iconSize().height() + 2));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
    }
};

// The entries of a kind of list: one model, held by the application, for
// every list of that kind on every panel (a panel has dozens of lists, most
// of a few kinds). A list only shows them; which one is chosen is its own.
QAbstractItemModel* sharedEntries(K1List list)
{
    static QHash<int, QPointer<QStringListModel>> models;
    QPointer<QStringListModel>& model = models[int(list)];
    if (!model) model = new QStringListModel(K1Fields::items(list), qApp);
    return model;
}

// The pages are light panels in the application's own colours, not the
// skin's, and their labels, group box titles and radio buttons take dark ink
// in every state. Palettes, not a style sheet over the pages: with one, Qt
// keeps style rules and a palette of its own for each of the hundreds of
// parts below it, megabytes a panel.
void inkOnPages(QWidget* pages)
{
    // Every role set, so that none of the skin's colours reaches the pages.
    const QPalette application = QApplication::palette(pages);
    QPalette own;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            own.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                         application.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
    pages->setPalette(own);
    const QBrush ink(SkinArt::InkColor());
    QColor placeholderColour = SkinArt::InkColor();
    placeholderColour.setAlpha((placeholderColour.alpha() + 1) / 2);
    const QBrush placeholder(placeholderColour);
    for (QWidget* w : pages->findChildren<QWidget*>()) {
        // A group box draws its title in the ink itself (PageGroupBox): in
        // its palette the ink would reach every part inside it.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QRadioButton*>(w)) continue;
        QPalette pal = w->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const QPalette::ColorRole role :
                 {QPalette::ButtonText, w->foregroundRole(), QPalette::WindowText, QPalette::Text})
                pal.setBrush(group, role, ink);
            pal.setBrush(group, QPalette::PlaceholderText, placeholder);
        }
        w->setPalette(pal);
    }
}

// A group box on the pages, drawn as the pages' look has it: the style's
// frame stretched smoothly and left out behind the title, the title in dark
// ink, centred in the style's place for it made at least as large as the
// common style's (the text and a space, a line high). The application's style
// alone draws the title elsewhere, and a style sheet on the box would cost
// every part inside it Qt's records of its own.
class PageGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        QPainter painter(this);
        QRect title;
        if (!option.text.isEmpty()) {
            // The style's place for the title, at least as large as the
            // common style makes one: the text and a space, a line high.
            title = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
            const QSize common(option.fontMetrics.size(Qt::TextShowMnemonic, option.text + QLatin1Char(' ')).width(),
                               option.fontMetrics.height());
            title.setSize(title.size().expandedTo(common));
        }
        painter.save();
        // The frame is a picture stretched to the box, smoothly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!title.isNull()) painter.setClipRegion(QRegion(option.rect) - title);
        QStyleOptionFrame frame;
        frame.QStyleOption::operator=(option);
        frame.features = option.features;
        frame.lineWidth = option.lineWidth;
        frame.midLineWidth = option.midLineWidth;
        frame.rect = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        style()->drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, this);
        painter.restore();
        if (title.isNull()) return;
        int alignment = Qt::AlignCenter;
        if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) alignment |= Qt::TextHideMnemonic;
        QPalette palette = option.palette;
        palette.setColor(QPalette::WindowText, SkinArt::InkColor());
        style()->drawItemText(&painter, title, alignment, palette, option.state & QStyle::State_Enabled, option.text,
                              QPalette::WindowText);
    }
};

QString fieldPlace(const K1Field& f)
{
    QString caption = f.caption;
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return (f.channel ? QStringLiteral("Channel %1").arg(f.channel) : QStringLiteral("Monitor")) + QStringLiteral(" - ")
           + caption;
}

} // namespace

EnginePolicy TK1Frm::Policy()
{
    EnginePolicy p = StandardPolicy(QStringLiteral("K1-MIXER"), 200);
    p.ModelRule = ModelMatch::Contains;
    // The panel runs its own chain ("VER:" -> "SER:" -> "RSU:"): the unit's
    // version reply may begin with anything, and a bootstrap unit stops it.
    p.IdentChain = {};
    p.IdentAlternates = {};
    p.StatusPrefixes = {QStringLiteral("SRQ:")};
    // The unit's start-up banner, wherever it stands in the line.
    p.RebootNotice = QStringLiteral("K1 - SERIAL USB");
    p.RebootRule = WordMatch::Contains;
    // The K1 answers "ACK" and "NAK" with or without a colon; "ERR" answers nothing.
    p.AckReplies = {QStringLiteral("ACK"), QStringLiteral("NAK")};
    p.BuiltInSerialWrite = false;
    p.AnyByteClearsMisses = true;
    return p;
}

QString TK1Frm::CommStateText(int state)
{
    switch (state) {
    case csNoCommunication: return QStringLiteral("No Communication");
    case csConnecting: return QStringLiteral("Attempting to connect...");
    case csUploading: return QStringLiteral("Uploading firmware");
    case csNormal: return QStringLiteral("Normal communication");
    case csBootstrap: return QStringLiteral("BootStrap Mode - press Firmware Update button");
    case csRestoringDefaults: return QStringLiteral("Restoring Default Settings...");
    case csLoadingConfiguration: return QStringLiteral("Loading Configuration Settings...");
    }
    return QString();
}

// The firmware goes in blocks (K1BlockUpload); of the line upload's rules
// only the file-name checks apply.
UploadParams TK1Frm::Upload() { return UploadParams{QStringLiteral("K1-")}; }

namespace {
TSerialPanel::Setup k1Setup(EngineClock* clock)
{
    TSerialPanel::Setup setup{TK1Frm::Policy(), TK1Frm::Upload(), QStringLiteral("K1"), QString(),
                              kMenuX, clock};
    // RTS/CTS on top of the XON/XOFF every serial panel starts with.
    setup.serial.rtsCts = true;
    setup.serial.xonXoff = true;
    return setup;
}
} // namespace

TK1Frm::TK1Frm(QWidget* owner, bool factory, EngineClock* clock) : TSerialPanel(owner, factory, k1Setup(clock))
{
    setObjectName(QStringLiteral("K1Frm"));

    // The product label shows "K1-Mixer" from the version reply, not the raw identity.
    disconnect(engine(), &DeviceEngine::identityReply, lblProduct, nullptr);
    connect(engine(), &DeviceEngine::identificationComplete, this, [this] { QueueCommand(QStringLiteral("VER:")); });
    connect(engine(), &DeviceEngine::ticked, this, &TK1Frm::onTick);
    connect(engine(), &DeviceEngine::headTimedOut, this, [this](const QString& head) {
        if (m_uploading && head == m_announcement) endUpload(QStringLiteral("No Response"));
    });
    engine()->setLineInterceptor([this](const QString& line) { return serveBlockRequest(line); });

    buildForm();
    buildMenu();
    installRows();

    showConfigTabs(false);
    SaveSettingsButton->hide();
    ReloadSettingsButton->hide();
    for (TXiButton* b : {SaveConfigButton, LoadConfigButton, RestoreDefaultsButton, UpdateFirmwareButton,
                         SetSerialNumberButton})
        b->setEnabled(false);
    SerialNumberEdit->setEnabled(false);
    SerialNumberPanel->setVisible(factory);
    ShowCommState(csConnecting);
}

// ---------------------------------------------------------------- the form

TXiButton* TK1Frm::makeButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new TXiButton(parent);
    b->setObjectName(QLatin1String(name));
    b->SetColorScheme(TXiButton::csNeoSky);
    b->SetGradient(true);
    b->SetHotTrack(true);
    b->SetLayout(TXiButton::blGlyphLeft);
    b->SetSpacing(4);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    b->setFont(font);
    b->SetCaption(caption);
    return b;
}

void TK1Frm::buildForm()
{
    setFixedSize(638, 600);
    setWindowTitle(QStringLiteral("K1-Mixer"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SkinArt::BodyColor());
    pal.setColor(QPalette::WindowText, SkinArt::LabelColor());
    pal.setColor(QPalette::Base, SkinArt::InsetColor());
    pal.setColor(QPalette::AlternateBase, SkinArt::InsetColor());
    pal.setColor(QPalette::Text, SkinArt::InkColor());
    pal.setColor(QPalette::Button, SkinArt::BandColor());
    pal.setColor(QPalette::ButtonText, SkinArt::ButtonTextColor());
    setPalette(pal);

    // Title strip.
    QFont bold = CaptionLabel->font();
    bold.setBold(true);
    CaptionLabel->setFont(bold);
    CaptionLabel->setGeometry(14, 4, 300, 20);
    MenuBtn->setGeometry(kMenuX, 5, 17, 17);
    MinimiseBtn->setGeometry(588, 5, 17, 17);
    CloseBtn->setGeometry(610, 5, 17, 17);
    MenuBtn->setToolTip(QStringLiteral("Menu"));
    MinimiseBtn->setToolTip(QStringLiteral("Minimize"));
    CloseBtn->setToolTip(QStringLiteral("Close"));

    // The shell's parts this panel shows under its own names; the rest it
    // does not have.
    ProductLabel = lblProduct;
    ProductLabel->setObjectName(QStringLiteral("ProductLabel"));
    FirmwareLabel = lblFirmware;
    FirmwareLabel->setObjectName(QStringLiteral("FirmwareLabel"));
    BasecodeLabel = lblBasecode;
    BasecodeLabel->setObjectName(QStringLiteral("BasecodeLabel"));
    SerialLabel = lblSerial;
    SerialLabel->setObjectName(QStringLiteral("SerialLabel"));
    Status = lblStatusDesc;
    Status->setObjectName(QStringLiteral("Status"));
    Status->setFont(bold);
    for (QWidget* w : std::initializer_list<QWidget*>{lblCom, lblStatus, lblUpload, lblUploadRate, FileLabel, lblFile,
                                                      edtSerialNumber, pbProgress})
        w->hide();
    lblCom->setGeometry(0, 0, 0, 0);

    MainPageControl = new QTabWidget(this);
    MainPageControl->setObjectName(QStringLiteral("MainPageControl"));
    MainPageControl->setGeometry(14, 36, 610, 446);

    // Channel configuration: one inner tab per channel.
    ChannelConfigTabSheet = new QWidget;
    ChannelConfigTabSheet->setObjectName(QStringLiteral("ChannelConfigTabSheet"));
    ChannelConfigPageControl = new QTabWidget(ChannelConfigTabSheet);
    ChannelConfigPageControl->setObjectName(QStringLiteral("ChannelConfigPageControl"));
    // Nine tabs of 57 pixels, each drawn as a tab of its own a little apart
    // from the next and captioned in the suite's narrow face, so that the
    // captions keep clear of the tabs' edges.
    ChannelConfigPageControl->setElideMode(Qt::ElideNone);
    // On the tab bar alone: a style sheet over the pages would have Qt keep
    // style rules and a palette for each of the many parts on them.
    ChannelConfigPageControl->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { width: 57px; padding: 3px 0px; margin-right: 2px; border: 1px solid #a0a0a0;"
                       " border-bottom: none; border-top-left-radius: 3px; border-top-right-radius: 3px;"
                       " background: #e6e6e6; font-family: \"%1\"; font-size: %2px; }"
                       "QTabBar::tab:selected { background: white; }")
            .arg(SkinFont(11).family())
            .arg(SkinFont(11).pixelSize()));
    auto* channelLayout = new QVBoxLayout(ChannelConfigTabSheet);
    channelLayout->setContentsMargins(4, 4, 4, 4);
    channelLayout->addWidget(ChannelConfigPageControl);

    m_fields.resize(K1Fields::Count);
    for (int ch = 1; ch <= 9; ++ch) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("Chan%1CfgTabSheet").arg(ch));
        buildChannelPage(sheet, ch);
        ChannelConfigPageControl->addTab(sheet, QStringLiteral("Channel %1").arg(ch));
    }

    MonitorConfigTabSheet = new QWidget;
    MonitorConfigTabSheet->setObjectName(QStringLiteral("MonitorConfigTabSheet"));
    buildChannelPage(MonitorConfigTabSheet, 0);

    // Info & Updates.
    InfoTabSheet = new QWidget;
    InfoTabSheet->setObjectName(QStringLiteral("InfoTabSheet"));
    auto* info = new QVBoxLayout(InfoTabSheet);
    auto* heading = makeLabel(InfoTabSheet, QStringLiteral("Device Information"));
    heading->setFont(bold);
    info->addWidget(heading);
    CurrentStateLabel = makeLabel(InfoTabSheet, QString(), "CurrentStateLabel");
    info->addWidget(CurrentStateLabel);

    auto* configGroup = new PageGroupBox(QStringLiteral("Configuration Control"), InfoTabSheet);
    auto* configRow = new QHBoxLayout(configGroup);
    SaveConfigButton = makeButton("SaveConfigButton", QStringLiteral("Save Configuration"), configGroup);
    LoadConfigButton = makeButton("LoadConfigButton", QStringLiteral("Load Configuration"), configGroup);
    RestoreDefaultsButton = makeButton("RestoreDefaultsButton", QStringLiteral("Restore Defaults"), configGroup);
    for (TXiButton* b : {SaveConfigButton, LoadConfigButton, RestoreDefaultsButton}) {
        b->setFixedSize(130, 25);
        configRow->addWidget(b);
    }
    configRow->addStretch();
    info->addWidget(configGroup);

    auto* firmwareGroup = new PageGroupBox(QStringLiteral("Firmware Update"), InfoTabSheet);
    auto* firmwareGrid = new QGridLayout(firmwareGroup);
    UpdateFirmwareButton = makeButton("UpdateFirmwareButton", QStringLiteral("Update"), firmwareGroup);
    UpdateFirmwareButton->setFixedSize(90, 25);
    FirmwareGauge = new TzGauge(firmwareGroup);
    FirmwareGauge->setObjectName(QStringLiteral("FirmwareGauge"));
    FirmwareGauge->SetBarColor(QColor(0, 255, 0));
    FirmwareGauge->SetColor(Qt::black);
    FirmwareGauge->setFixedHeight(16);
    UploadFileName = makeLabel(firmwareGroup, kNA, "UploadFileName");
    UploadStatus = makeLabel(firmwareGroup, kNA, "UploadStatus");
    firmwareGrid->addWidget(UpdateFirmwareButton, 0, 0);
    firmwareGrid->addWidget(FirmwareGauge, 0, 1, 1, 2);
    firmwareGrid->addWidget(makeLabel(firmwareGroup, QStringLiteral("File:")), 1, 0);
    firmwareGrid->addWidget(UploadFileName, 1, 1);
    firmwareGrid->addWidget(UploadStatus, 1, 2);
    info->addWidget(firmwareGroup);

    SerialNumberPanel = new PageGroupBox(QStringLiteral("Serial Number"), InfoTabSheet);
    SerialNumberPanel->setObjectName(QStringLiteral("SerialNumberPanel"));
    auto* serialRow = new QHBoxLayout(SerialNumberPanel);
    SetSerialNumberButton = makeButton("SetSerialNumberButton", QStringLiteral("Set Serial Number"), SerialNumberPanel);
    SetSerialNumberButton->setFixedSize(130, 25);
    SerialNumberEdit = new QLineEdit(SerialNumberPanel);
    SerialNumberEdit->setObjectName(QStringLiteral("SerialNumberEdit"));
    SerialNumberEdit->setMaxLength(7);
    // The number goes into a command line: letters and digits only.
    SerialNumberEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]{0,7}")), SerialNumberEdit));
    SerialNumberEdit->setFixedWidth(90);
    serialRow->addWidget(SetSerialNumberButton);
    serialRow->addWidget(makeLabel(SerialNumberPanel, QStringLiteral("QV")));
    serialRow->addWidget(SerialNumberEdit);
    serialRow->addStretch();
    info->addWidget(SerialNumberPanel);
    info->addStretch();

    MainPageControl->addTab(ChannelConfigTabSheet, QStringLiteral("Channel Configuration"));
    MainPageControl->addTab(MonitorConfigTabSheet, QStringLiteral("Monitor Configuration"));
    MainPageControl->addTab(InfoTabSheet, QStringLiteral("Info && Updates"));
    MainPageControl->setCurrentWidget(InfoTabSheet);
    inkOnPages(MainPageControl);

    SaveSettingsButton = makeButton("SaveSettingsButton", QStringLiteral("Save Settings"), this);
    ReloadSettingsButton = makeButton("ReloadSettingsButton", QStringLiteral("Reload Settings"), this);
    ReloadSettingsButton->setGeometry(624 - 108, 488, 108, 21);
    SaveSettingsButton->setGeometry(624 - 108 - 8 - 108, 488, 108, 21);

    // Device information along the bottom.
    const struct { const char* caption; QLabel* value; int x, y; } rows[] = {
        {"Product:", ProductLabel, 14, 520}, {"Connection:", nullptr, 14, 544}, {"Firmware:", FirmwareLabel, 14, 568},
        {"Basecode:", BasecodeLabel, 330, 520}, {"Serial No.:", SerialLabel, 330, 544}, {"Status:", Status, 330, 568},
    };
    ConnectionLabel = makeLabel(this, kNA, "ConnectionLabel");
    for (const auto& r : rows) {
        makeLabel(this, QLatin1String(r.caption))->setGeometry(r.x, r.y, 90, 20);
        QLabel* value = r.value ? r.value : ConnectionLabel;
        value->setGeometry(r.x + 92, r.y, value == Status ? 130 : 200, 20);
    }
    Status->setAlignment(Qt::AlignCenter);
    RxIndicator->setFixedSize(10, 4);
    TxIndicator->setFixedSize(10, 4);
    RxIndicator->move(560, 572);
    TxIndicator->move(574, 572);

    for (const FieldControls& c : m_fields)
        if (c.list) c.list->setCurrentIndex(-1);

    connect(MainPageControl, &QTabWidget::currentChanged, this, &TK1Frm::MainPageControlChange);
    connect(SaveSettingsButton, &TXiButton::clicked, this, &TK1Frm::SaveSettingsButtonClick);
    connect(ReloadSettingsButton, &TXiButton::clicked, this, &TK1Frm::ReloadSettingsButtonClick);
    connect(SaveConfigButton, &TXiButton::clicked, this, &TK1Frm::SaveConfigButtonClick);
    connect(LoadConfigButton, &TXiButton::clicked, this, &TK1Frm::LoadConfigButtonClick);
    connect(RestoreDefaultsButton, &TXiButton::clicked, this, &TK1Frm::RestoreDefaultsButtonClick);
    connect(UpdateFirmwareButton, &TXiButton::clicked, this, &TK1Frm::UpdateFirmwareButtonClick);
    connect(SetSerialNumberButton, &TXiButton::clicked, this, &TK1Frm::SetSerialNumberButtonClick);
    connect(SerialNumberEdit, &QLineEdit::returnPressed, this, &TK1Frm::SetSerialNumberButtonClick);
}

QWidget* TK1Frm::buildFieldRow(int field, QWidget* parent)
{
    const K1Field& f = K1Fields::all().at(field);
    FieldControls& c = m_fields[field];
    if (f.list != K1List::Radio) {
        c.list = new FieldList(parent);
        c.list->setObjectName(f.name);
        c.list->setModel(sharedEntries(f.list));
        c.list->setMinimumWidth(330);
        return c.list;
    }
    // A pair of its own: the two buttons exclude each other and nothing else.
    auto* pair = new QWidget(parent);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    const bool meter = f.fileValue == K1FileValue::Meter;
    c.first = new QRadioButton(meter ? QStringLiteral("PPM") : QStringLiteral("Enabled"), pair);
    c.first->setObjectName(f.name);
    c.second = new QRadioButton(meter ? QStringLiteral("VU") : QStringLiteral("Disabled"), pair);
    c.second->setObjectName(f.secondName);
    row->addWidget(c.first);
    row->addWidget(c.second);
    row->addStretch();
    return pair;
}

void TK1Frm::buildChannelPage(QWidget* page, int channel)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    if (channel) {
        const QString heading = channel <= 4 ? QStringLiteral("MIC/LINE")
                                : channel <= 8 ? QStringLiteral("INP1/INP2")
                                               : QStringLiteral("TEL/AUX");
        auto* l = makeLabel(page, heading);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        layout->addWidget(l);
    }
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    // The monitor captions are too long to stand beside their lists.
    if (!channel) form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    layout->addLayout(form);
    QGroupBox* remotes = nullptr;
    QFormLayout* remoteForm = nullptr;
    for (int i = 0; i < K1Fields::Count; ++i) {
        const K1Field& f = K1Fields::all().at(i);
        if (f.channel != channel) continue;
        if (f.remoteGroup) {
            if (!remotes) {
                remotes = new PageGroupBox(QStringLiteral("Remote Modes"), page);
                remoteForm = new QFormLayout(remotes);
                remoteForm->setLabelAlignment(Qt::AlignRight);
            }
            QWidget* w = buildFieldRow(i, remotes);
            if (f.list == K1List::Radio) {
                // The long caption reads better above its pair.
                auto* caption = makeLabel(remotes, f.caption);
                remoteForm->addRow(caption);
                remoteForm->addRow(QString(), w);
            } else {
                remoteForm->addRow(makeLabel(remotes, f.caption), w);
            }
        } else {
            form->addRow(makeLabel(page, f.caption), buildFieldRow(i, page));
        }
    }
    if (remotes) layout->addWidget(remotes);
    layout->addStretch();
}

void TK1Frm::buildMenu()
{
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->addActions({Debug1, Launcher1});
    QMenu* connection = PopupMenu1->addMenu(QStringLiteral("Connection"));
    connection->addActions({Connect1, Disconnect1});
    // The shell opens the port; the state line follows.
    connect(Connect1, &QAction::triggered, this, [this] { ShowCommState(csConnecting); });
}

void TK1Frm::PaintFormImage(QImage& picture)
{
    TSerialPanel::PaintFormImage(picture);
    // The device information sits below a groove across the body.
    SkinArt::DrawGroove(picture, 514, 14, width() - 14);
}

void TK1Frm::showConfigTabs(bool on)
{
    MainPageControl->setTabVisible(kChannelPage, on);
    MainPageControl->setTabVisible(kMonitorPage, on);
}

void TK1Frm::ShowCommState(int state)
{
    m_commState = state;
    CurrentStateLabel->setText(CommStateText(state));
}

void TK1Frm::MainPageControlChange()
{
    const bool configPage = MainPageControl->currentWidget() != InfoTabSheet;
    SaveSettingsButton->setVisible(configPage);
    ReloadSettingsButton->setVisible(configPage);
}

// ---------------------------------------------------------------- link

void TK1Frm::SetDeviceName(const QString& name)
{
    // The caption keeps "Quarvel Vok"; the name is only remembered.
    Description = name;
}

void TK1Frm::SetAddressAndConnect(const QString& portText)
{
    if (!portText.startsWith(QLatin1String("COM"))) return;
    m_portText = portText;
    TSerialPanel::SetAddressAndConnect(portText);
    ShowCommState(csConnecting);
}

void TK1Frm::onTick(bool open)
{
    if (!open) {
        ShowCommState(csNoCommunication);
        MainPageControl->setCurrentWidget(InfoTabSheet);
        showConfigTabs(false);
    }
    // An upload owns the buttons until it ends.
    if (m_uploading) return;
    const bool linked = open && engine()->identified();
    SaveConfigButton->setEnabled(linked && m_settingsLoaded);
    LoadConfigButton->setEnabled(linked && m_settingsLoaded);
    RestoreDefaultsButton->setEnabled(linked && m_settingsLoaded);
    UpdateFirmwareButton->setEnabled(linked);
    const bool serial = factoryMode() && linked && m_serialUnset;
    SetSerialNumberButton->setEnabled(serial);
    SerialNumberEdit->setEnabled(serial);
}

void TK1Frm::ResetDeviceInfo()
{
    for (QLabel* l : {ProductLabel, ConnectionLabel, FirmwareLabel, BasecodeLabel, SerialLabel}) l->setText(kNA);
    MainPageControl->setCurrentWidget(InfoTabSheet);
    SaveSettingsButton->hide();
    ReloadSettingsButton->hide();
    m_settingsLoaded = false;
    m_serialUnset = false;
    if (m_uploading) {
        m_uploading = false;
        engine()->setPollWords(Policy().PollWords);
    }
    // The engine's part (queue, receive buffer, link label) ran already when
    // it asked for this; called from anywhere else it runs now.
    if (!engine()->queue().isEmpty() || !engine()->rxBuffer().isEmpty()
        || engine()->linkLabel() != DeviceEngine::LinkLabel::Disconnected)
        engine()->ResetDeviceInfo();
}

// ---------------------------------------------------------------- replies

void TK1Frm::installRows()
{
    const auto begins = [](const QString& line, const char* word) { return line.startsWith(QLatin1String(word)); };
    engine()->setPanelRows({
        // Whatever comes while "VER:" is outstanding is the version reply.
        DispatchRow::is({QStringLiteral("VER:")}, [this](const QString& line, const QString&) {
            return versionReply(line);
        }),
        DispatchRow::is({QStringLiteral("SER:")}, [this, begins](const QString& line, const QString&) {
            return begins(line, "SER:") ? serialReply(line) : Verdict::Reject;
        }),
        DispatchRow::is({kSettingsWord}, [this, begins](const QString& line, const QString&) {
            return begins(line, "RSU:") ? settingsReply(line) : Verdict::Reject;
        }),
        DispatchRow::is({QStringLiteral("SRQ:")}, [begins](const QString& line, const QString&) {
            return begins(line, "SRQ:") ? Verdict::Accept : Verdict::Reject;
        }),
        // A refused write or reset ends by its time-out and the state line
        // keeps its text.
        DispatchRow::beginsWith({kWriteWord}, [this, begins](const QString& line, const QString&) {
            if (!begins(line, "ACK")) return Verdict::Reject;
            ShowCommState(csNormal);
            return Verdict::Accept;
        }),
        DispatchRow::is({QStringLiteral("DSU:")}, [this, begins](const QString& line, const QString&) {
            if (!begins(line, "ACK")) return Verdict::Reject;
            QueueCommand(kSettingsWord);
            return Verdict::Accept;
        }),
        DispatchRow::beginsWith({QStringLiteral("DWN:")}, [this, begins](const QString& line, const QString& head) {
            if (begins(line, "NAK")) {
                if (m_uploading && head == m_announcement) {
                    endUpload(QStringLiteral("Upload Refused"));
                    MessageForm->Execute(QStringLiteral("You have attempted to upload new firmware."),
                                         QStringLiteral("The device has responded with '") + line + QStringLiteral("'."),
                                         20);
                }
                return Verdict::Accept;
            }
            return begins(line, "ACK") ? Verdict::Accept : Verdict::Reject;
        }),
    });
}

Verdict TK1Frm::versionReply(const QString& line)
{
    ProductLabel->setText(QStringLiteral("K1-Mixer"));
    ConnectionLabel->setText(m_portText.isEmpty() ? kNA : m_portText);
    if (line.contains(QLatin1String("BOOT"))) {
        BasecodeLabel->setText(line.mid(5, 4));
        FirmwareLabel->setText(kNA);
        ShowCommState(csBootstrap);
        m_settingsLoaded = false;
        return Verdict::Accept;
    }
    BasecodeLabel->setText(line.mid(4, 4));
    FirmwareLabel->setText(line.mid(9));
    showConfigTabs(true);
    MainPageControl->setCurrentWidget(ChannelConfigTabSheet);
    ChannelConfigPageControl->setCurrentIndex(0);
    SaveSettingsButton->show();
    ReloadSettingsButton->show();
    ShowCommState(csNormal);
    m_settingsLoaded = true;
    UploadFileName->setText(kNA);
    UploadStatus->setText(kNA);
    FirmwareGauge->SetValue(0);
    QueueCommand(QStringLiteral("SER:"));
    return Verdict::Accept;
}

Verdict TK1Frm::serialReply(const QString& line)
{
    // Seven characters, but never past the end of the line: a short reply
    // must not carry its line end to the label or the launcher.
    m_serial = line.mid(4, 7);
    SerialLabel->setText(QStringLiteral("QV") + m_serial);
    SendSerialNumber(LauncherWnd, this, m_serial);
    if (factoryMode()) {
        SerialNumberEdit->setText(m_serial);
        m_serialUnset = m_serial == QLatin1String("0000000");
    } else {
        m_serialUnset = false;
    }
    QueueCommand(kSettingsWord);
    return Verdict::Accept;
}

Verdict TK1Frm::settingsReply(const QString& line)
{
    ReadSettingsString(line);
    ShowCommState(csNormal);
    return Verdict::Accept;
}

// ---------------------------------------------------------------- settings string

int TK1Frm::ReadSettingsString(const QString& line)
{
    const QList<K1Field>& fields = K1Fields::all();
    int applied = 0;
    for (int i = 0; i < K1Fields::Count; ++i) {
        const int column = 4 + i;
        if (column >= line.size()) break;
        const QChar c = line.at(column);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        const int value = c.unicode() - '0';
        const FieldControls& ctl = m_fields.at(i);
        const bool radio = fields.at(i).list == K1List::Radio;
        // A digit past the list (or past "1" for a pair) is refused and
        // logged; the control keeps what it showed, and the later fields are
        // still read.
        if (value > (radio ? 1 : ctl.list->count() - 1)) {
            engine()->LogDebug(QStringLiteral("Settings field out of range refused: ") + fieldPlace(fields.at(i))
                                   + QStringLiteral(" = ") + c,
                               DeviceEngine::LogEvent);
            continue;
        }
        if (radio)
            (value == 0 ? ctl.first : ctl.second)->setChecked(true);
        else
            ctl.list->setCurrentIndex(value);
        ++applied;
    }
    return applied;
}

QString TK1Frm::SettingsString(QString* fault) const
{
    const QList<K1Field>& fields = K1Fields::all();
    QString digits;
    digits.reserve(K1Fields::Count);
    for (int i = 0; i < K1Fields::Count; ++i) {
        const FieldControls& ctl = m_fields.at(i);
        int value;
        QString why;
        if (fields.at(i).list == K1List::Radio) {
            value = ctl.first->isChecked() ? 0 : ctl.second->isChecked() ? 1 : -1;
            if (value < 0) why = QStringLiteral("neither choice is set.");
        } else {
            value = ctl.list->currentIndex();
            // One digit per field: a wider value would shift every field after it.
            if (value < 0) why = QStringLiteral("nothing is selected.");
            else if (value > 9) why = QStringLiteral("\"%1\" cannot be sent to the unit.").arg(ctl.list->currentText());
        }
        if (!why.isEmpty()) {
            if (fault) *fault = fieldPlace(fields.at(i)) + QStringLiteral(": ") + why;
            return QString();
        }
        digits.append(QChar(u'0' + value));
    }
    if (fault) fault->clear();
    return digits;
}

void TK1Frm::SaveSettingsButtonClick()
{
    QString fault;
    const QString digits = SettingsString(&fault);
    if (digits.isEmpty()) {
        LogDebug(QStringLiteral("Settings not sent: ") + fault, DeviceEngine::LogEvent);
        MessageForm->Execute(QStringLiteral("The settings have not been sent to the unit."), fault, 20);
        return;
    }
    QueueCommand(kWriteWord + digits);
}

void TK1Frm::ReloadSettingsButtonClick() { QueueCommand(kSettingsWord); }

void TK1Frm::RestoreDefaultsButtonClick()
{
    ShowCommState(csRestoringDefaults);
    QueueCommand(QStringLiteral("DSU:"));
}

void TK1Frm::SetSerialNumberButtonClick()
{
    if (!SetSerialNumberButton->isEnabled()) return;
    const QString text = SerialNumberEdit->text();
    if (text != m_serial && !text.isEmpty()) QueueCommand(QStringLiteral("WSN:") + text.rightJustified(7, QLatin1Char('0')));
    QueueCommand(QStringLiteral("SER:"));
}

// ---------------------------------------------------------------- configuration file

bool TK1Frm::SaveConfigFile(const QString& path, QString* error)
{
    // All values go into one document that replaces the file in one piece:
    // a save that fails half-way leaves the old file whole.
    IniDocument ini;
    QString why;
    bool ok = ini.load(path, &why);
    const QList<K1Field>& fields = K1Fields::all();
    for (int i : K1Fields::fileOrder()) {
        if (!ok) break;
        const K1Field& f = fields.at(i);
        const FieldControls& ctl = m_fields.at(i);
        int value = 0;
        switch (f.fileValue) {
        case K1FileValue::Index: value = ctl.list->currentIndex(); break;
        case K1FileValue::RemoteActive: value = ctl.first->isChecked() ? 1 : 0; break;
        case K1FileValue::Meter: value = ctl.first->isChecked() ? 0 : 1; break;
        }
        ok = ini.WriteInteger(f.section, f.key, value);
    }
    if (ok) ok = ini.save(path, &why);
    if (!ok) {
        if (!why.isEmpty()) LogDebug(QStringLiteral("Configuration not saved: ") + why, DeviceEngine::LogEvent);
        if (error) *error = QStringLiteral("Unable to write to %1").arg(path);
    }
    return ok;
}

bool TK1Frm::LoadConfigFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    QList<int> values;
    // One byte past the limit tells a file that is too large without reading it all.
    if (!K1Fields::readConfig(file.read(K1Fields::MaxConfigFileSize + 1), values, error, file.size())) return false;
    m_configKeysRead = int(std::count_if(values.cbegin(), values.cend(), [](int v) { return v != K1Fields::Missing; }));
    const QList<K1Field>& fields = K1Fields::all();
    for (int i : K1Fields::fileOrder()) {
        const K1Field& f = fields.at(i);
        const FieldControls& ctl = m_fields.at(i);
        // A key that is missing or no number leaves its control as it is.
        const int value = values.at(i);
        if (value == K1Fields::Missing) continue;
        switch (f.fileValue) {
        case K1FileValue::Index:
            ctl.list->setCurrentIndex(value);   // -1: no selection
            break;
        case K1FileValue::RemoteActive:
            (value != 0 ? ctl.first : ctl.second)->setChecked(true);
            break;
        case K1FileValue::Meter:
            (value == 0 ? ctl.first : ctl.second)->setChecked(true);
            break;
        }
    }
    return true;
}

void TK1Frm::SaveConfigButtonClick()
{
    TSaveDialog dlg;
    dlg.DefaultExt = QStringLiteral("k1c");
    dlg.Filter = QStringLiteral("K1 Configuration File|*.k1c");
    dlg.OverwritePrompt = true;
    if (!dlg.Execute(this)) return;
    QString error;
    if (!SaveConfigFile(dlg.FileName, &error)) MessageDlg(error, mtError, mbOK, this);
}

void TK1Frm::LoadConfigButtonClick()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    dlg.DefaultExt = QStringLiteral("k1c");
    dlg.Filter = QStringLiteral("K1 Configuration File|*.k1c|All Files|*.*");
    if (!dlg.Execute(this)) return;
    // A file refused leaves the pages as they were and sends nothing.
    QString error;
    if (!LoadConfigFile(dlg.FileName, &error)) {
        MessageDlg(QStringLiteral("%1 is not a K1 configuration file.").arg(QFileInfo(dlg.FileName).fileName())
                       + QLatin1Char('\n') + error,
                   mtError, mbOK, this);
        return;
    }
    ShowCommState(csLoadingConfiguration);
    SaveSettingsButtonClick();
    // What the file lacks went to the mixer as the pages showed it.
    if (m_configKeysRead < K1Fields::Count)
        MessageDlg(QStringLiteral("%1 holds %2 of the %3 settings; the others were written as the pages showed them.")
                       .arg(QFileInfo(dlg.FileName).fileName())
                       .arg(m_configKeysRead)
                       .arg(K1Fields::Count),
                   mtInformation, mbOK, this);
}

// ---------------------------------------------------------------- block upload

void TK1Frm::UpdateFirmwareButtonClick()
{
    TOpenDialog dlg;
    dlg.DefaultExt = QStringLiteral("dwn");
    dlg.Filter = QStringLiteral("Firmware Files|*.dwn");
    if (!dlg.Execute(this)) return;
    const QString path = dlg.FileName;
    const QString name = QFileInfo(path).fileName();
    const QString nameQuestion = FirmwareLineUpload::nameWarning(path, Upload());
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYesNo, this) != mrYes) return;
    const QString extQuestion = FirmwareLineUpload::extensionWarning(path, Upload());
    if (!extQuestion.isEmpty() && MessageDlg(extQuestion, mtConfirmation, mbYesNo, this) != mrYes) return;

    K1BlockUpload::Failure failure = K1BlockUpload::Failure::None;
    if (!m_blocks.start(path, &failure)) {
        MessageDlg(failure == K1BlockUpload::Failure::TooLarge
                       ? name + QStringLiteral(" is too large for the unit: it takes at most %1 blocks of %2 bytes.")
                                    .arg(K1BlockUpload::MaxBlocks)
                                    .arg(K1BlockUpload::BlockSize)
                       : QStringLiteral("Cannot open ") + name + QLatin1Char('.'),
                   mtError, mbOK, this);
        return;
    }
    UploadFileName->setText(name);
    FirmwareGauge->SetMax(m_blocks.blockCount() - 1);
    for (TXiButton* b : {SaveConfigButton, LoadConfigButton, RestoreDefaultsButton, UpdateFirmwareButton,
                         SetSerialNumberButton})
        b->setEnabled(false);
    SerialNumberEdit->setEnabled(false);
    m_uploading = true;
    engine()->setPollWords({});
    UploadStatus->setText(QStringLiteral("Uploading..."));
    ShowCommState(csUploading);
    m_announcement = m_blocks.announcement();
    QueueCommand(m_announcement);
}

bool TK1Frm::serveBlockRequest(const QString& line)
{
    if (!m_uploading || !K1BlockUpload::isRequest(line)) return false;
    const int n = K1BlockUpload::requestedBlock(line);
    QByteArray block;
    QString error;
    if (m_blocks.readBlock(n, &block, &error) != K1BlockUpload::Failure::None) {
        // Nothing goes out: stale or invented bytes would be written into
        // the unit's flash as firmware.
        LogDebug(QStringLiteral("Upload failed: ") + error, DeviceEngine::LogEvent);
        endUpload(QStringLiteral("Upload Failed"));
        return true;
    }
    engine()->markTx();
    engine()->sendRaw(block);
    FirmwareGauge->SetValue(n);
    if (m_blocks.isLastBlock(n)) UploadStatus->setText(QStringLiteral("Complete"));
    return true;
}

void TK1Frm::endUpload(const QString& status)
{
    m_uploading = false;
    engine()->setPollWords(Policy().PollWords);
    UploadStatus->setText(status);
    // The next status tick gives the buttons back.
}
