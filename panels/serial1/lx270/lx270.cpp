/*
 * Drives the LX-270 panel: device information rows above a tab widget with Control, User Sequence
 * and Misc pages, plus the engine hooks that connect, identify and program the unit. Status
 * replies are parsed column by column into lamps, button tags and value labels, and each control
 * button queues a command built from its tag. Engine signals drive the rest: each tick sets the
 * Connect button and the Misc buttons, a "VER:" chain reply reveals the control tabs, and
 * bootstrap mode shows the Misc page. The m_updating counter keeps page changes made by code from
 * starting a user sequence load. The m_programming and m_streamFailed flags carry a firmware
 * upload from the "DWN:" row through the stream signals to the next identity reply.
 */
#include "panels/serial1/lx270/lx270.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/comsetdlg/tcommsettingsdlg.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/tdevice/vokmessages.h"
#include "panels/serial1/controls/tzchairline.h"
#include "framework/controls/basic/tzled.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

const char* const kPanelVersion = "V1.002 30th Apr 2013";

// Indexed by status digits in parseStatus: a rate digit 0 to 6, a width digit 0 to 1, a sync mode
// digit 0 to 1 and a sync board digit 0 to 4. A digit past the end of its table shows "N/A" rather
// than reading outside the array.
const char* const kSampleRates[] = {"32 kHz", "44.1 kHz", "48 kHz", "88.2 kHz", "96 kHz", "176.4 kHz", "192 kHz"};
const char* const kSampleWidths[] = {"16 bit", "24 bit"};
const char* const kSyncModes[] = {"Internal", "External"};
const char* const kSyncBoards[] = {"N/A", "Audio - Word Clock", "Audio - Digital", "Video - Analogue", "Video - Digital"};

// The pages' frame: a one-pixel line in the skin's edge colour around the
// pages, its top on the tabs' lowest pixel row, the pages inside it. Given to
// the tab widget alone: the same frame from a style sheet would reach every
// part on the pages, and Qt keeps records of its own for each of them.
class PaneStyle : public QProxyStyle {
public:
    // One for every panel of this plug-in.
    static PaneStyle* Shared()
    {
        // Built on the first call and kept until exit. QWidget::setStyle does not take ownership,
        // so this one object outlives every tab widget that uses it.
        static PaneStyle style;
        return &style;
    }

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override
    {
        const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option);
        // Only tabs along the top get the custom geometry; any other tab shape keeps the base
        // style's rectangles.
        if (frame && frame->shape == QTabBar::RoundedNorth) {
            // The pane's top overlaps the tab bar's last pixel row by one. For example, with a
            // 24-pixel tab bar in a 584 x 354 frame, the pane is (0,23) with size 584 x 331, and
            // the contents are (1,24) with size 582 x 329, just inside the one-pixel line.
            const int top = frame->tabBarSize.height() - 1;
            const QRect pane = frame->rect.adjusted(0, top, 0, 0);
            if (element == SE_TabWidgetTabPane) return pane;
            if (element == SE_TabWidgetTabContents) return pane.adjusted(1, 1, -1, -1);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Only the tab widget's frame is replaced; every other primitive goes to the base style
        // unchanged.
        if (element != PE_FrameTabWidget) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QRect r = option->rect;
        const QColor edge(0x0c, 0x10, 0x20);
        // Top and bottom lines span the full width. The side lines start one row lower and are two
        // rows shorter, so no corner pixel is filled twice.
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), edge);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), edge);
        painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), edge);
        painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), edge);
    }

private:
    // A style of the application's kind of its own (a proxy owns its base).
    PaneStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
};

// A decimal digit at column col (1-based) of the line; false when the line
// is too short or the character is no digit.
bool digitAt(const QString& line, int col, int& value)
{
    // col is 1-based, so the line must be at least col characters long. For example, "STA:3" has
    // size 5 and reads column 5 as 3. value is written only on success, so a failed read leaves
    // the caller's variable as it was.
    if (line.size() < col) return false;
    const QChar c = line.at(col - 1);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    value = c.unicode() - '0';
    return true;
}

bool isHexDigit(QChar c)
{
    // Both letter cases are accepted here; the parsers then hand the checked character or pair to
    // HexToInt.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// Every status reply restates the whole state; only what changed is touched.
// An LED repaints at once on every colour it is given, even its own, and a
// dynamic property sends its widget an event on every set.
void setLedColour(TzLed* led, TzLed::LedColorType colour)
{
    if (led->LEDColor() != colour) led->SetLEDColor(colour);
}

void setTag(QObject* button, int value)
{
    // A button that has no "Tag" yet gets one. One whose tag already equals the value is left
    // alone, so an unchanged status sends no property event.
    const QVariant tag = button->property("Tag");
    if (!tag.isValid() || tag.toInt() != value) button->setProperty("Tag", value);
}

} // namespace

// ---------------------------------------------------------------- helpers

TSeqChannelBox::TSeqChannelBox(TLX270Frm* panel, int channel, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_channel(channel), m_colour(colour)
{
    // Channel numbers are zero-based, so channel 0 is named "Chan1".
    setObjectName(QStringLiteral("Chan%1").arg(channel + 1));
    setFixedSize(420, 11);
}

void TSeqChannelBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The box draws nothing itself; the panel paints this channel's steps with the box's painter.
    m_panel->PaintChannelSteps(m_channel, p);
}

TClickLabel::TClickLabel(const QString& text, const char* name, QWidget* parent) : QLabel(text, parent)
{
    MakePlainLabel(this);
    setObjectName(QLatin1String(name));
    setCursor(Qt::PointingHandCursor);
}

void TClickLabel::mousePressEvent(QMouseEvent* event)
{
    // The base label handles the press first. clicked is then emitted for any mouse button, not
    // only the left one.
    QLabel::mousePressEvent(event);
    emit clicked();
}

// ---------------------------------------------------------------- panel

EnginePolicy TLX270Frm::Policy()
{
    // The serial-number write is handled by this panel's own "WSN:" row in installRows.
    EnginePolicy p = StandardPolicy(QStringLiteral("LX-270"), 200);
    // The serial-number write has its own message on this panel.
    p.BuiltInSerialWrite = false;
    return p;
}

UploadParams TLX270Frm::Upload()
{
    // 1 ms after every line; there is no USB question on this panel.
    UploadParams u{QStringLiteral("X270"), QStringLiteral("DWN"), 1, 1};
    u.PrefixShown = QStringLiteral("x270");
    return u;
}

namespace {
TSerialPanel::Setup lx270Setup(EngineClock* clock)
{
    // The setup is built before the base constructor runs, so the unit's baud words are in place
    // when the shell creates its serial link.
    TSerialPanel::Setup setup{TLX270Frm::Policy(), TLX270Frm::Upload(), QStringLiteral("LX270"),
                              QLatin1String(kPanelVersion), 362, clock};
    // Rates the unit can be told to change to, with the word it takes.
    setup.serial.baudWords = {{br9600, QStringLiteral("B96:")},  {br19200, QStringLiteral("B19:")},
                              {br38400, QStringLiteral("B38:")}, {br57600, QStringLiteral("B57:")},
                              {br115200, QStringLiteral("B11:")}};
    return setup;
}
} // namespace

TLX270Frm::TLX270Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, lx270Setup(clock))
{
    setObjectName(QStringLiteral("LX270Frm"));
    // The form comes first: the menu, the rows and the handlers below all refer to widgets it
    // creates, such as C_DButton, FileLabel and edtSerialNumber.
    buildForm();
    buildMenu();
    installRows();

    // This panel's own handlers replace the shell's for these items.
    disconnect(Connect1, &QAction::triggered, this, nullptr);
    disconnect(Properties1, &QAction::triggered, this, nullptr);
    // These connects come after the disconnects, which remove every connection from these items to
    // this panel; in the reverse order the new handlers would be removed as well.
    connect(Connect1, &QAction::triggered, this, &TLX270Frm::Connect1Click);
    connect(Properties1, &QAction::triggered, this, &TLX270Frm::Properties1Click);

    DeviceEngine* e = engine();
    connect(e, &DeviceEngine::ticked, this, &TLX270Frm::onTick);
    // A link label change can rewrite the status description, so the programming label is applied
    // again.
    connect(e, &DeviceEngine::linkLabelChanged, this, [this](DeviceEngine::LinkLabel) { showProgrammingLabel(); });
    // An identity reply ends the programming phase that started with the firmware stream.
    connect(e, &DeviceEngine::identityReply, this, [this](const QString&) { m_programming = false; });
    connect(e, &DeviceEngine::chainReply, this, &TLX270Frm::onChainReply);
    connect(e, &DeviceEngine::bootstrapMode, this, [this](const QString&) {
        ShowCommState(5);
        // showPage switches pages under m_updating, so bringing up the Misc page here starts no
        // load.
        showPage(MiscSheet);
    });

    FirmwareLineUpload* u = upload();
    // While lines stream, the rate label is hidden and both Misc buttons are off. The failure flag
    // is cleared for this stream, and m_programming stays set until the unit identifies again.
    connect(u, &FirmwareLineUpload::streamStarted, this, [this](int) {
        lblUploadRate->hide();
        UpdateFileButton->setEnabled(false);
        SetSNumButton->setEnabled(false);
        m_programming = true;
        m_streamFailed = false;
    });
    connect(u, &FirmwareLineUpload::progress, this, [this](int index, int, double) {
        // The index is checked against the loaded lines before one is logged, so a progress report
        // past the end logs nothing.
        if (index < upload()->lines().size())
            LogDebug(QStringLiteral("Tx: ") + QString::fromLatin1(upload()->lines().at(index)), DeviceEngine::LogSent);
    });
    connect(u, &FirmwareLineUpload::streamFinished, this, [this](bool ok) {
        // A stream can fail through its own result or through an earlier "DWN:" acknowledgement
        // handled in installRows; either way "Upload Failed" is shown.
        if (!ok) m_streamFailed = true;
        if (m_streamFailed) lblUpload->setText(QStringLiteral("Upload Failed"));
        ShowCommState(2);
        // The unit restarts on its new firmware: identify it again.
        engine()->clearIdentified();
        showProgrammingLabel();
    });

    // Restore the serial settings of the last run; the launcher's port text
    // may still override them.
    LoadCommSettings();
    // Starts on "Attempting to connect..." with the controls hidden. The Control and User Sequence
    // tabs appear only after the unit's "VER:" reply.
    ShowCommState(2);
    ShowView(0);
    setControlTabsVisible(false);
}

TLX270Frm::~TLX270Frm() = default;

void TLX270Frm::buildForm()
{
    setFixedSize(600, 476);
    setWindowTitle(QStringLiteral("LX-270"));
    setFont(SkinFont(11));

    // Device information, outside the pages.
    const struct { const char* caption; QLabel* value; int x; int y; } rows[] = {
        {"Product:", lblProduct, 22, 46}, {"RS-232:", lblCom, 22, 64}, {"Basecode:", lblBasecode, 22, 82},
        {"Serial No.:", lblSerial, 306, 46}, {"Firmware:", lblFirmware, 306, 64},
    };
    QPalette valuePal = palette();
    valuePal.setColor(QPalette::WindowText, Qt::white);
    // Each value label sits 84 pixels right of its caption and is drawn in white through its own
    // palette.
    for (const auto& r : rows) {
        auto* caption = NewPlainLabel(QLatin1String(r.caption), this);
        caption->setGeometry(r.x, r.y, 80, 18);
        r.value->setGeometry(r.x + 84, r.y, 180, 18);
        r.value->setPalette(valuePal);
    }
    auto* status = NewPlainLabel(QStringLiteral("Status:"), this);
    status->setGeometry(306, 82, 80, 18);
    lblStatusDesc->setGeometry(390, 82, 130, 18);
    // Only the status description is shown; the raw status text label stays hidden on this panel.
    lblStatus->hide();
    lblUploadRate->hide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 112, 584, 354);
    // The pages are created without a parent; addTab below reparents them into the tab widget.
    ControlTab = new QWidget;
    ControlTab->setObjectName(QStringLiteral("ControlTab"));
    UserSeqTab = new QWidget;
    UserSeqTab->setObjectName(QStringLiteral("UserSeqTab"));
    MiscSheet = new QWidget;
    MiscSheet->setObjectName(QStringLiteral("MiscSheet"));
    for (QWidget* page : {ControlTab, UserSeqTab, MiscSheet}) PaintAsBody(page);
    // Tabs in the skin's colours: the chosen one merges with its page. A
    // style sheet keeps the form's font from reaching the parts of the pages,
    // so it names the font itself.
    PageControl1->setStyle(PaneStyle::Shared());
    // The first arg call fills %1 to %4 (band, label and body colours and the font family), and
    // the second fills %5 with the pixel size.
    PageControl1->tabBar()->setStyleSheet(
        QStringLiteral("QWidget { font-family: \"%4\"; font-size: %5px; }"
                       "QTabBar::tab { background: %1; color: %2; padding: 3px 14px; margin-right: 2px;"
                       " border: 1px solid #0c1020; border-bottom: none;"
                       " border-top-left-radius: 3px; border-top-right-radius: 3px; }"
                       "QTabBar::tab:selected { background: %3; color: white; font-weight: bold; }")
            .arg(SkinArt::BandColor().name(), SkinArt::LabelColor().name(), SkinArt::BodyColor().name(),
                 font().family())
            .arg(font().pixelSize()));
    // Tab order: Control at index 0, User Sequence at 1, Misc at 2. PageControl1Change compares
    // widgets, not indexes.
    PageControl1->addTab(ControlTab, QStringLiteral("Control"));
    PageControl1->addTab(UserSeqTab, QStringLiteral("User Sequence"));
    PageControl1->addTab(MiscSheet, QStringLiteral("Misc"));
    // Connected only after all three tabs exist.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TLX270Frm::PageControl1Change);

    buildControlPage();
    buildUserSeqPage();
    buildMiscPage();

    // The parts on the pages show in the application's own colours, a button
    // keeping the text colour it was dressed in; the pages themselves are the
    // skin's body, where the lamps and hair lines take their ground from.
    // Each part also keeps the form's font when a style sheet of its own
    // (a field marked invalid) would give it the application's.
    for (QWidget* page : {ControlTab, UserSeqTab, MiscSheet}) {
        // findChildren searches the whole tree, so parts nested in other parts are dressed as
        // well.
        for (QWidget* part : page->findChildren<QWidget*>()) {
            const QPalette application = QApplication::palette(part);
            QPalette own;
            // Every brush is set one by one on a fresh palette, so each role counts as set on the
            // part itself and none is inherited from the page's body palette.
            for (int group = 0; group < QPalette::NColorGroups; ++group)
                for (int role = 0; role < QPalette::NColorRoles; ++role)
                    own.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                                 application.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
            // A fancy button keeps the text colour it already had rather than the application's.
            if (qobject_cast<TzcFancyButton*>(part))
                own.setColor(QPalette::WindowText, part->palette().color(QPalette::WindowText));
            part->setPalette(own);
            // Setting the part's own current font marks it as set explicitly.
            part->setFont(part->font());
        }
    }
}

void TLX270Frm::buildControlPage()
{
    QWidget* pg = ControlTab;
    auto caption = [pg](const QString& text, int x, int y, int w = 120) {
        auto* l = NewPlainLabel(text, pg);
        l->setGeometry(x, y, w, 18);
        return l;
    };
    auto button = [pg](const char* name, const QString& text, int x, int y) {
        auto* b = MakeButton(pg, name, text, QRect(x, y, 90, 22));
        // Tags start at 0, so a click before the first status reply builds its command from 0.
        // parseStatus replaces the tag through setTag.
        b->setProperty("Tag", 0);
        return b;
    };
    auto led = [pg](const char* name, int x, int y, TzLed::LedColorType colour = TzLed::lctRed) {
        auto* l = new TzLed(pg);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, 11, 11);
        l->SetLEDColor(colour);
        return l;
    };
    auto ledRow = [&](const char* name, const char* text, int x, int y) {
        // The 11-pixel lamp is lowered 3 pixels so it sits level with its 18-pixel caption row.
        TzLed* l = led(name, x, y + 3);
        caption(QLatin1String(text), x + 16, y, 130);
        return l;
    };

    // Column 1: channels and sequence mode.
    caption(QStringLiteral("Channels"), 10, 6);
    // The four channel lamps sit 40 pixels apart, lit by status values 0 to 3.
    ChannelsBtn = button("ChannelsBtn", QStringLiteral("Channels"), 10, 26);
    Chan2Led = ledRow("Chan2Led", "2", 10, 56);
    Chan4Led = ledRow("Chan4Led", "4", 50, 56);
    Chan6Led = ledRow("Chan6Led", "6", 90, 56);
    Chan8Led = ledRow("Chan8Led", "8", 130, 56);
    caption(QStringLiteral("Sequence Mode"), 10, 86);
    SeqModeBtn = button("SeqModeBtn", QStringLiteral("Mode"), 10, 106);
    SeqModeAutoLed = ledRow("SeqModeAutoLed", "AUTO", 10, 136);
    SeqModeManualLed = ledRow("SeqModeManualLed", "MANUAL", 80, 136);
    caption(QStringLiteral("Sequence Loop"), 10, 166);
    SeqLoopBtn = button("SeqLoopBtn", QStringLiteral("Loop"), 10, 186);
    SeqLoopOffLed = ledRow("SeqLoopOffLed", "OFF", 10, 216);
    SeqLoopOnLed = ledRow("SeqLoopOnLed", "ON", 80, 216);
    caption(QStringLiteral("Sequence Restart"), 10, 246);
    SeqRestartBtn = button("SeqRestartBtn", QStringLiteral("Restart"), 10, 266);

    // Column 2: the sequence.
    caption(QStringLiteral("Sequence"), 190, 6);
    SeqBtn = button("SeqBtn", QStringLiteral("Sequence"), 190, 26);
    SeqEBULineUpLed = ledRow("SeqEBULineUpLed", "EBU LINE UP", 190, 56);
    SeqGLITSLineUpLed = ledRow("SeqGLITSLineUpLed", "GLITS LINE UP", 190, 76);
    SeqBLITSLineUpLed = ledRow("SeqBLITSLineUpLed", "BLITS LINE UP", 190, 96);
    SeqEBUChanIdLed = ledRow("SeqEBUChanIdLed", "EBU CHANNEL ID", 190, 116);
    SeqBLITSChanIdLed = ledRow("SeqBLITSChanIdLed", "BLITS CHANNEL ID", 190, 136);
    SeqPhaseLed = ledRow("SeqPhaseLed", "PHASE", 190, 156);
    SeqUserLed = ledRow("SeqUserLed", "USER", 190, 176);
    SeqIdentLed = led("SeqIdentLed", 190, 199);
    IdentLabel = caption(QStringLiteral("IDENT"), 206, 196);
    IdentLabel->setObjectName(QStringLiteral("IdentLabel"));
    // The IDENT lamp and label stay hidden until a "VER:" reply ending in "I" shows them in
    // onChainReply.
    SeqIdentLed->hide();
    IdentLabel->hide();

    // Column 3: outputs and the unit's audio settings.
    caption(QStringLiteral("Active Channels"), 360, 6, 200);
    const char* outputNames[] = {"L", "R", "C", "LFE", "Ls", "Rs", "Lr", "Rr"};
    const TzLed::LedColorType outputColours[] = {TzLed::lctRed, TzLed::lctGreen, TzLed::lctyellow, TzLed::lctyellow,
                                                 TzLed::lctRed, TzLed::lctGreen, TzLed::lctRed, TzLed::lctGreen};
    for (int i = 0; i < 8; ++i) {
        // Eight outputs 26 pixels apart, from x 360 to 542. Output i is lit by bit i of the status
        // reply's two hex digits.
        const int x = 360 + i * 26;
        caption(QString::number(i + 1), x + 2, 24, 20);
        // The temporary byte array lives until the end of this statement, long enough for led to
        // copy the name.
        ChanActiveLeds[i] = led(QStringLiteral("Chan%1ActiveLed").arg(i + 1).toLatin1().constData(), x, 44,
                                outputColours[i]);
        caption(QLatin1String(outputNames[i]), x, 58, 26);
    }
    const struct { const char* text; QLabel** value; const char* name; } values[] = {
        {"Sample Rate:", &SampleRate, "SampleRate"}, {"Sample Width:", &SampleWidth, "SampleWidth"},
        {"Audio Line Up:", &AudioLineUp, "AudioLineUp"}, {"Sync Mode:", &SyncMode, "SyncMode"},
        {"Sync Board Fitted:", &SyncBoard, "SyncBoard"},
    };
    // Five value rows at y 92, 114, 136, 158 and 180 leave y at 202, so the sync lamp lands at 208
    // and its label at 205.
    int y = 92;
    for (const auto& v : values) {
        caption(QLatin1String(v.text), 360, y, 110);
        *v.value = caption(QStringLiteral("N/A"), 472, y, 110);
        (*v.value)->setObjectName(QLatin1String(v.name));
        y += 22;
    }
    SyncLockedLed = led("SyncLockedLed", 360, y + 6, TzLed::lctWhite);
    SyncLabel = caption(QStringLiteral("SYNC N/A"), 376, y + 3, 160);
    SyncLabel->setObjectName(QStringLiteral("SyncLabel"));

    connect(ChannelsBtn, &TzcFancyButton::clicked, this, &TLX270Frm::ChannelsBtnClick);
    connect(SeqModeBtn, &TzcFancyButton::clicked, this, &TLX270Frm::SeqModeBtnClick);
    connect(SeqBtn, &TzcFancyButton::clicked, this, &TLX270Frm::SeqBtnClick);
    connect(SeqLoopBtn, &TzcFancyButton::clicked, this, &TLX270Frm::SeqLoopBtnClick);
    connect(SeqRestartBtn, &TzcFancyButton::clicked, this, &TLX270Frm::SeqRestartBtnClick);
}

void TLX270Frm::buildMiscPage()
{
    QWidget* pg = MiscSheet;
    auto* title = NewPlainLabel(QStringLiteral("Device Information"), pg);
    title->setGeometry(10, 8, 300, 18);
    CurrentStateLabel = NewPlainLabel(pg);
    CurrentStateLabel->setObjectName(QStringLiteral("CurrentStateLabel"));
    CurrentStateLabel->setGeometry(10, 34, 500, 18);

    auto button = [pg](const char* name, const QString& text, int x, int y) {
        return MakeButton(pg, name, text, QRect(x, y, 130, 22));
    };
    C_DButton = button("C_DButton", QStringLiteral("Connect"), 10, 64);
    UpdateFileButton = button("UpdateFileButton", QStringLiteral("Update Firmware"), 150, 64);
    // Disabled until onTick finds the link open and the unit identified.
    UpdateFileButton->setEnabled(false);
    SetSNumButton = button("SetSNumButton", QStringLiteral("Set Serial Number"), 290, 64);
    // Shown only in factory mode; edtSerialNumberKeyPress checks this visibility before it writes
    // a serial number.
    SetSNumButton->setVisible(factoryMode());

    SerialNumberLabel = NewPlainLabel(QStringLiteral("Serial No:"), pg);
    SerialNumberLabel->setObjectName(QStringLiteral("SerialNumberLabel"));
    SerialNumberLabel->setGeometry(290, 100, 70, 20);
    SerialNumberLabel->hide();
    // The shell's serial number edit moves onto the Misc page.
    edtSerialNumber->setParent(pg);
    edtSerialNumber->setGeometry(364, 100, 80, 20);
    // Accepts up to six digits; edtSerialNumberKeyPress pads shorter numbers with leading zeros.
    edtSerialNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")),
                                                                  edtSerialNumber));
    edtSerialNumber->hide();

    PlaceUploadDisplay(pg, 10, 540, 140, 166, 190);
    lblFile->resize(400, 18);

    // The same toggling handler as the menu item: it connects when the link is closed and
    // disconnects when it is open.
    connect(C_DButton, &TzcFancyButton::clicked, this, &TLX270Frm::Connect1Click);
    connect(UpdateFileButton, &TzcFancyButton::clicked, this, &TLX270Frm::UploadFirmware1Click);
    connect(SetSNumButton, &TzcFancyButton::clicked, this, &TLX270Frm::SetSNumButtonClick);
    connect(edtSerialNumber, &QLineEdit::returnPressed, this, &TLX270Frm::edtSerialNumberKeyPress);
}

void TLX270Frm::buildMenu()
{
    AddConnectionMenu();
    QMenu* view = PopupMenu1->addMenu(QStringLiteral("View"));
    view->addActions({Debug1, Launcher1});
    PopupMenu1->addSeparator();
}

void TLX270Frm::PaintFormImage(QImage& picture)
{
    // The holder spans the device information rows, which run from y 46 to 100, inside the
    // 40-to-106 band.
    TSerialPanel::PaintFormImage(picture);
    // One holder for the device information above the pages.
    SkinArt::DrawPod(picture, QRect(8, 40, 584, 66));
}

// ---------------------------------------------------------------- link

void TLX270Frm::ShowCommState(int state)
{
    // State 1 is lost communication, 2 connecting, 3 uploading, 4 normal and 5 bootstrap. Entry 0
    // is never shown.
    static const char* const texts[] = {
        "", "No Communication - press Connect button to reconnect", "Attempting to connect...",
        "Uploading firmware", "Normal communication", "BootStrap Mode - press Update Firmware button",
    };
    // Any other state number leaves the label as it was.
    if (state >= 1 && state <= 5) CurrentStateLabel->setText(QLatin1String(texts[state]));
}

void TLX270Frm::setControlTabsVisible(bool on)
{
    // Hiding the page on show would make the tab bar pick another page for
    // itself; only the user's choice of a page may start a load.
    ++m_updating;
    // The Misc page is made current before the tabs are hidden, so the tab bar never has to choose
    // a replacement page.
    if (!on) PageControl1->setCurrentWidget(MiscSheet);
    PageControl1->setTabVisible(PageControl1->indexOf(ControlTab), on);
    PageControl1->setTabVisible(PageControl1->indexOf(UserSeqTab), on);
    --m_updating;
}

void TLX270Frm::showPage(QWidget* page)
{
    // Any page shown by code goes through here, so PageControl1Change sees m_updating above zero
    // and loads nothing.
    ++m_updating;
    PageControl1->setCurrentWidget(page);
    --m_updating;
}

void TLX270Frm::showProgrammingLabel()
{
    // A unit restarting on new firmware is being programmed, not found.
    if (m_programming && engine()->isOpen() && !engine()->identified()) {
        lblStatusDesc->setText(QStringLiteral("PROGRAMMING"));
        // The yellow style stays on the label; nothing here clears it.
        lblStatusDesc->setStyleSheet(QStringLiteral("background-color: yellow; color: black;"));
    }
}

void TLX270Frm::onTick(bool open)
{
    // While the link is open but the unit is not yet identified, the button reads Disconnect so
    // the attempt can be abandoned.
    if (open) {
        showProgrammingLabel();
        if (!engine()->identified()) {
            C_DButton->SetCaption(QStringLiteral("Disconnect"));
            C_DButton->setEnabled(true);
        }
    } else {
        if (!engine()->identified()) {
            C_DButton->SetCaption(QStringLiteral("Connect"));
            C_DButton->setEnabled(true);
            // A port change closed the link on purpose, so it is reopened once through the shell's
            // connect. The panel's own Connect1Click is not used here, because it would toggle.
            if (m_portChange) {
                m_portChange = false;
                TSerialPanel::Connect1Click();
                ShowCommState(2);
            } else {
                ShowCommState(1);
            }
        }
        // With the link closed, only the Misc page can be reached.
        setControlTabsVisible(false);
    }
    const bool ready = engine()->isOpen() && engine()->identified();
    // Both Misc buttons need an open, identified unit and no stream going out.
    UpdateFileButton->setEnabled(ready && !upload()->streaming());
    SetSNumButton->setEnabled(ready && !upload()->streaming());
    // m_busy counts down by one each tick and stops at zero.
    if (m_busy > 0) --m_busy;
}

void TLX270Frm::onChainReply(const QString& query, const QString& line)
{
    // Only the answer to "VER:" that echoes its own word is used.
    if (query != QLatin1String("VER:") || !line.startsWith(query)) return;
    // Units that carry the IDENT sequence say so with a final "I".
    m_identUnit = line.endsWith(QLatin1Char('I'));
    IdentLabel->setVisible(m_identUnit);
    SeqIdentLed->setVisible(m_identUnit);
    setControlTabsVisible(true);
    // The unit is identified and running normally: the controls come into view, and the upload
    // labels from an earlier stream are cleared.
    showPage(ControlTab);
    lblUpload->hide();
    FileLabel->hide();
    ShowCommState(4);
}

void TLX270Frm::SetDeviceName(const QString& name)
{
    // Kept, but not shown: the caption stays the suite's name.
    Description = name;
}

void TLX270Frm::SetAddressAndConnect(const QString& portText)
{
    TSerialPanel::SetAddressAndConnect(portText);
    ShowCommState(2);
}

void TLX270Frm::Connect1Click()
{
    // One button serves both directions: with the link open it disconnects.
    if (engine()->isOpen()) {
        Disconnect1Click();
        return;
    }
    TSerialPanel::Connect1Click();
    ShowCommState(2);
}

void TLX270Frm::ResetDeviceInfo()
{
    TSerialPanel::ResetDeviceInfo();
    // Reset device information leaves only the Misc page to show.
    showPage(MiscSheet);
}

void TLX270Frm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    // View 1 keeps the tabs as they are; any other view hides the control tabs.
    if (view == 1) return;   // the controls came with the firmware version
    // Device information only: after a reset, in bootstrap mode and while
    // new firmware goes out.
    setControlTabsVisible(false);
}

void TLX270Frm::LoadCommSettings()
{
    // A value missing from the key keeps the port's own setting; the panel
    // opens either way.
    serialLink()->loadSaved();
}

void TLX270Frm::SaveCommSettings()
{
    serialLink()->save();
    // The launcher is told the new port text after the settings are saved.
    SendPortSettings(LauncherWnd, this, serialLink()->portText());
}

void TLX270Frm::Properties1Click()
{
    if (!ExecCommSettings()) return;
    const SerialSettings now = serialLink()->settings();
    SerialSettings chosen = ChosenCommSettings();
    // On a new port the link closes now, and onTick reopens it on the new port once it sees the
    // link closed.
    if (chosen.port != now.port) {
        m_portChange = true;
        Disconnect1Click();
    }
    // The unit changes its speed first: the word goes out at the old rate and
    // the port follows its acknowledgement. Everything else applies at once.
    const TBaudRate rate = chosen.baud;
    // The port keeps its old rate for now. For example, changing from 9600 to 115200 on the same
    // port applies everything except the speed, and "B11:" is queued if the unit is identified and
    // listening.
    chosen.baud = now.baud;
    serialLink()->apply(chosen);
    // After a port change nothing is connected, so no baud word can reach the unit.
    const bool unitListening = !m_portChange && engine()->identified();
    const QString baudWord = serialLink()->requestBaudRate(rate, unitListening);
    // An empty word means no command goes out, so the settings are saved at once. Otherwise the
    // word is queued, and the port follows on the unit's reply through the baud word row.
    if (baudWord.isEmpty()) SaveCommSettings();
    else QueueCommand(baudWord);
}

void TLX270Frm::UploadFirmware1Click()
{
    // This unit takes both of its firmware file types.
    const QString path = ChooseFirmwareFile(QStringLiteral("Firmware Files|*.dwn;*.ldr"), QStringLiteral("dwn"));
    if (path.isEmpty()) return;

    // The connect button stays off from here until the stream or a refusal ends the attempt.
    ShowCommState(3);
    C_DButton->setEnabled(false);
    QString error;
    if (!upload()->loadLines(path, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        // A file that fails to load leaves the link as it was: normal state, with the connect
        // button enabled again.
        ShowCommState(4);
        C_DButton->setEnabled(true);
        return;
    }
    upload()->setUsbPacing(false);
    FileLabel->show();
    lblFile->setText(QFileInfo(path).fileName());
    settings().SaveLastFirmwarePath(path);
    // Only the request goes out here. The lines are streamed when the "DWN:" row sees ACK:.
    QueueCommand(QStringLiteral("DWN:"));
}

void TLX270Frm::SetSNumButtonClick()
{
    // The edit starts with the serial number the unit last reported.
    edtSerialNumber->setText(lblSerial->text());
    edtSerialNumber->show();
    SerialNumberLabel->show();
    edtSerialNumber->setFocus();
}

void TLX270Frm::edtSerialNumberKeyPress()
{
    QString number = edtSerialNumber->text();
    // An emptied edit writes nothing: "000000" is no serial number.
    if (!number.isEmpty() && number != lblSerial->text() && SetSNumButton->isVisible())
        QueueCommand(QStringLiteral("WSN:") + number.rightJustified(6, QLatin1Char('0')));
    // The serial number is read back whether or not a write went out.
    QueueCommand(QStringLiteral("SER:"));
    edtSerialNumber->hide();
    // Hiding the button also makes the visibility test above fail for any later Return.
    SetSNumButton->hide();
    SerialNumberLabel->hide();
}

void TLX270Frm::PageControl1Change(int index)
{
    // Only a page change made by the user, with m_updating at zero, starts a user sequence load.
    if (m_updating == 0 && PageControl1->widget(index) == UserSeqTab) LoadClick();
}

// ---------------------------------------------------------------- control page

void TLX270Frm::ChannelsBtnClick()
{
    const int tag = ChannelsBtn->property("Tag").toInt();
    // Cycles the channel count values 0 to 3, wrapping from 3 back to 0. For example, tag 1 sends
    // "SCH:2". The lamps change only when the next status reply arrives.
    QueueCommand(QStringLiteral("SCH:%1").arg(tag >= 3 ? 0 : tag + 1));
}

void TLX270Frm::SeqModeBtnClick()
{
    const int tag = SeqModeBtn->property("Tag").toInt();
    // Tag 0 sends 1 and tag 1 sends 0; the tag itself is replaced by the next status reply.
    QueueCommand(QStringLiteral("SSM:%1").arg(tag == 1 ? 0 : tag + 1));
}

void TLX270Frm::SeqBtnClick()
{
    // The sequence button sends the same word on every press; which word depends only on whether
    // the unit carries IDENT.
    QueueCommand(m_identUnit ? QStringLiteral("SSQ:B") : QStringLiteral("SSQ:A"));
}

void TLX270Frm::SeqLoopBtnClick()
{
    const int tag = SeqLoopBtn->property("Tag").toInt();
    QueueCommand(QStringLiteral("SSL:%1").arg(tag == 1 ? 0 : tag + 1));
}

void TLX270Frm::SeqRestartBtnClick() { QueueCommand(QStringLiteral("SRS:")); }

Verdict TLX270Frm::parseStatus(const QString& line)
{
    // A reply too short to hold the first field is accepted and changes nothing.
    if (line.size() < 5) return Verdict::Accept;
    int v = 0;
    // Column 5: active channel count.
    if (!digitAt(line, 5, v)) return Verdict::Reject;
    setTag(ChannelsBtn, v);
    Chan2Led->SetEnabled(v == 0);
    Chan4Led->SetEnabled(v == 1);
    Chan6Led->SetEnabled(v == 2);
    Chan8Led->SetEnabled(v == 3);
    // Column 7: sequence mode.
    if (!digitAt(line, 7, v)) return Verdict::Reject;
    setTag(SeqModeBtn, v);
    SeqModeAutoLed->SetEnabled(v == 0);
    SeqModeManualLed->SetEnabled(v == 1);
    // Column 9: the running sequence, one hex digit (anything else counts as 0).
    if (line.size() < 9) return Verdict::Reject;
    const QChar sc = line.at(8);
    // For example, "A" gives 10 and lights only the IDENT lamp. Sequences 7 to 9 each light two
    // lamps: one of the line-up lamps and the BLITS channel ID lamp.
    const int seq = isHexDigit(sc) ? HexToInt(QString(sc)) : 0;
    setTag(SeqBtn, seq);
    SeqEBULineUpLed->SetEnabled(seq == 0 || seq == 7);
    SeqGLITSLineUpLed->SetEnabled(seq == 1 || seq == 8);
    SeqBLITSLineUpLed->SetEnabled(seq == 2 || seq == 9);
    SeqEBUChanIdLed->SetEnabled(seq == 3);
    SeqBLITSChanIdLed->SetEnabled(seq == 4 || seq == 7 || seq == 8 || seq == 9);
    SeqPhaseLed->SetEnabled(seq == 5);
    SeqUserLed->SetEnabled(seq == 6);
    SeqIdentLed->SetEnabled(seq == 10);
    // Column 11: loop.
    if (!digitAt(line, 11, v)) return Verdict::Reject;
    setTag(SeqLoopBtn, v);
    SeqLoopOffLed->SetEnabled(v == 0);
    SeqLoopOnLed->SetEnabled(v == 1);
    // Column 13: internal sample rate (used below).
    int internalRate = 0;
    if (!digitAt(line, 13, internalRate)) return Verdict::Reject;
    // Column 15: sample width.
    if (!digitAt(line, 15, v)) return Verdict::Reject;
    // Width digit 0 gives "16 bit", 1 gives "24 bit", and any higher digit gives "N/A".
    SampleWidth->setText(v <= 1 ? QLatin1String(kSampleWidths[v]) : QStringLiteral("N/A"));
    // Columns 17-18: the level in dBu that 0 dBFS stands for.
    int tens = 0, units = 0;
    if (!digitAt(line, 17, tens) || !digitAt(line, 18, units)) return Verdict::Reject;
    // For example, "18" in columns 17 and 18 shows "0dBFS = +18dBu".
    const int level = tens * 10 + units;
    AudioLineUp->setText(level == 0 ? QStringLiteral("0dBFS = 0dBu")
                                    : QStringLiteral("0dBFS = +%1dBu").arg(level));
    // Column 20: sync mode.
    int sync = 0;
    if (!digitAt(line, 20, sync)) return Verdict::Reject;
    SyncMode->setText(sync <= 1 ? QLatin1String(kSyncModes[sync]) : QStringLiteral("N/A"));
    // Any non-zero sync digit enables the lock lamp, and that enabled state chooses the branch
    // below.
    SyncLockedLed->SetEnabled(sync != 0);
    // Column 22: sync board.
    if (!digitAt(line, 22, v)) return Verdict::Reject;
    SyncBoard->setText(v <= 4 ? QLatin1String(kSyncBoards[v]) : QStringLiteral("N/A"));
    // Columns 24-25: outputs carrying tone.
    if (line.size() < 25 || !isHexDigit(line.at(23)) || !isHexDigit(line.at(24))) return Verdict::Reject;
    // For example, "A5" is binary 10100101, which lights outputs 1, 3, 6 and 8.
    const int outputs = HexToInt(line.mid(23, 2));
    for (int i = 0; i < 8; ++i) ChanActiveLeds[i]->SetEnabled(outputs & (1 << i));
    // Column 27: external sync state.
    int lock = 0;
    if (!digitAt(line, 27, lock)) return Verdict::Reject;
    const auto rateText = [](int index) {
        return index >= 0 && index <= 6 ? QLatin1String(kSampleRates[index]) : QStringLiteral("N/A");
    };
    // On external sync, lock digit 7 means unlocked; any other digit is a rate index, so 2 shows
    // "48 kHz" and 8 shows "N/A". On internal sync the rate comes from column 13.
    if (SyncLockedLed->Enabled()) {
        if (lock == 7) {
            // setLedColour repaints only when the colour actually changes between replies.
            setLedColour(SyncLockedLed, TzLed::lctRed);
            SyncLabel->setText(QStringLiteral("SYNC UN-LOCKED"));
            SampleRate->setText(QStringLiteral("No Lock"));
        } else {
            setLedColour(SyncLockedLed, TzLed::lctGreen);
            SyncLabel->setText(QStringLiteral("SYNC LOCKED"));
            SampleRate->setText(rateText(lock));
        }
    } else {
        setLedColour(SyncLockedLed, TzLed::lctWhite);
        SyncLabel->setText(QStringLiteral("SYNC N/A"));
        SampleRate->setText(rateText(internalRate));
    }
    return Verdict::Accept;
}

// ---------------------------------------------------------------- dispatch rows

void TLX270Frm::installRows()
{
    const auto begins = [](const QString& line, const char* prefix) { return line.startsWith(QLatin1String(prefix)); };
    QList<DispatchRow> rows;

    rows << DispatchRow::beginsWith({QStringLiteral("WSN:")}, [this, begins](const QString& line, const QString&) {
        // After an accepted write the unit's identity is queued again; the edit is hidden in every
        // accepted case.
        if (begins(line, "ACK:")) {
            QueueCommand(QStringLiteral("UID:"));
        } else if (begins(line, "ERR:")) {
            // An error means the number was already set: the head is accepted before the modal
            // message runs, and the row returns Keep.
            engine()->acceptHead();
            edtSerialNumber->hide();
            MessageForm->Execute(QStringLiteral("You have attempted to set the device serial number"),
                                 QStringLiteral("The device serial number has already been set."), 20);
            return Verdict::Keep;
        } else if (!begins(line, "NAK:")) {
            return Verdict::Reject;
        }
        edtSerialNumber->hide();
        return Verdict::Accept;
    });

    // The unit answers a baud word at its old rate; then the port follows.
    rows << serialLink()->baudWordRow(engine());

    rows << DispatchRow::is({QStringLiteral("SRQ:")}, [this, begins](const QString& line, const QString&) {
        // Status polls are answered with either prefix, and both go to parseStatus.
        return begins(line, "STA:") || begins(line, "SRQ:") ? parseStatus(line) : Verdict::Reject;
    });

    rows << DispatchRow::is({QStringLiteral("SCH:"), QStringLiteral("SSM:"), QStringLiteral("SSQ:"),
                             QStringLiteral("SSL:"), QStringLiteral("SRS:")},
                            [begins](const QString& line, const QString&) {
                                // An error reply also completes the command; the lamps follow the
                                // next status reply either way.
                                return begins(line, "ACK:") || begins(line, "ERR:") ? Verdict::Accept : Verdict::Reject;
                            });

    const auto seqRow = [this](const QString& line, const QString& head) { return userSequenceReply(line, head); };
    // The first four sequence heads are matched whole and the rest by their start. Both groups go
    // to userSequenceReply with the matched head.
    rows << DispatchRow::is({QStringLiteral("USQ:0"), QStringLiteral("USQ:1"), QStringLiteral("USQ:2"),
                             QStringLiteral("USQ:3")},
                            seqRow);
    rows << DispatchRow::beginsWith({QStringLiteral("USQ:4"), QStringLiteral("USQ:7"), QStringLiteral("USQ:8"),
                                     QStringLiteral("USQ:A")},
                                    seqRow);

    rows << DispatchRow::is({QStringLiteral("DWN:")}, [this, begins](const QString& line, const QString&) {
        if (begins(line, "ACK:")) {
            engine()->stopReplyTimeout();
            // ACK: while lines are already streaming means the unit lost its place: the stream is
            // aborted and the display reset, and the unit must identify again.
            if (upload()->streaming()) {
                // A second go-ahead while lines are going out: the unit lost
                // its place, so the stream ends as failed.
                m_streamFailed = true;
                upload()->abort();
                lblUpload->setText(QStringLiteral("Upload Failed"));
                pbProgress->hide();
                FileLabel->hide();
                lblFile->hide();
                ShowCommState(2);
                engine()->clearIdentified();
                return Verdict::Accept;
            }
            // ACK: after a stream, but before the unit has identified again, starts nothing and
            // marks the upload as failed.
            if (m_programming) {
                m_streamFailed = true;
                return Verdict::Accept;
            }
            upload()->StreamFirmwareLines();
            return Verdict::Keep;   // "DWN:" leaves the queue when the stream ends
        }
        if (begins(line, "NAK:")) {
            // A refusal accepts the head before the modal message runs, and the row returns Keep,
            // as in the serial number row.
            engine()->acceptHead();
            // Nothing was sent: the link is as it was before the file was chosen.
            C_DButton->setEnabled(true);
            FileLabel->hide();
            ShowCommState(4);
            MessageForm->Execute(QStringLiteral("You have attempted to upload new firmware"),
                                 QStringLiteral("The device has responded with '") + line + QStringLiteral("'."), 20);
            return Verdict::Keep;
        }
        return Verdict::Reject;
    });

    // All rows are handed to the engine in one call, in the order they were added.
    engine()->setPanelRows(rows);
}
