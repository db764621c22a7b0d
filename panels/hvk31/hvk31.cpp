/*
 * Runs the panel for a serial phone-line unit on top of TSerialPanel. The panel holds an LCD-style
 * display with a dial pad, a three-row phone book view, a popup menu and settings pages. The
 * engine policy and dispatch rows judge each reply against the command that asked for it. Status
 * replies keep the raw state code in lblStatus, which onTick and the dial handlers read back to
 * enable actions and show panels. Entering settings mode triggers a parameter dump followed by the
 * six set-name reads before the parameter panel may show. The phone book reloads from its file
 * every 15 seconds unless an entry is being added or edited; the mode of that editing lives in
 * m_addingEntry, m_editingEntry and the Tag properties of the two book buttons.
 */
#include "panels/hvk31/hvk31.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/datafolder.h"
#include "platform/windows/filedialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>

namespace {

// Given to the panel setup as its version text.
const char* const kPanelVersion = "V1.007 14th Aug 2007";
// Status codes as lblStatus holds them; callState is compared against these throughout.
const QString kOnHook = QStringLiteral("02");
const QString kRinging = QStringLiteral("03");
const QString kConnected = QStringLiteral("04");
const QString kSettingsMode = QStringLiteral("05");
// Besides settings mode, this is the only state in which firmware upload is enabled.
const QString kBootstrap = QStringLiteral("80");
// Resolved through DataFilePath in the constructor.
const QString kBookFile = QStringLiteral("hvk31_phonebook.ini");

// Categories for the message boxes of the book's OK action.
const QString kNewEntry = QStringLiteral("You have attempted to save a new phone book entry.");
const QString kEditEntry = QStringLiteral("You have attempted to edit a phone book entry.");
const QString kNeedBoth = QStringLiteral("You must supply a Description and a Number.");

QString replyMessage(const QString& line)
{
    return QStringLiteral("The device has responded with '") + line + QStringLiteral("'.");
}

// The three call states in which the dial panel is shown.
bool isTelephoneState(const QString& state) { return state == kOnHook || state == kRinging || state == kConnected; }

// Small pictures of the book rows, drawn rather than loaded.
QPixmap handsetPicture(const QColor& ink)
{
    // The pixmap is transparent outside the drawn shape, so the row's background shows through;
    // drawing in the skin's ink makes it match the labels.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(3, 2);
    path.cubicTo(0, 6, 6, 15, 13, 14);
    path.lineTo(14, 11);
    path.lineTo(10, 9);
    path.lineTo(8.5, 10.5);
    path.cubicTo(6.5, 9.5, 5.5, 8, 5, 6.5);
    path.lineTo(6.5, 5);
    path.lineTo(5, 1);
    path.closeSubpath();
    p.fillPath(path, ink);
    return pm;
}

// A head and shoulders, for the description field while a row is edited.
QPixmap headPicture(const QColor& ink)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(5, 1, 6, 6));
    p.drawRoundedRect(QRectF(2, 8.5, 12, 7), 3, 3);
    return pm;
}

// A left-pointing triangle that marks the row whose number is being entered.
QPixmap arrowPicture(const QColor& ink)
{
    QPixmap pm(12, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({QPointF(11, 2), QPointF(2, 8), QPointF(11, 14)}));
    return pm;
}

} // namespace

// ---------------------------------------------------------------- engine values

EnginePolicy THVK31Frm::Policy()
{
    // Starts from the standard policy and changes what differs for this unit: two accepted model
    // ids, a three-query identity chain, commands ended by LF then CR, and STA: lines as status
    // replies.
    EnginePolicy p = StandardPolicy(QStringLiteral("HVK-31"), 250, 4000, 100);
    p.ModelId = {QStringLiteral("HVK-31"), QStringLiteral("HVK-41")};
    p.ModelRule = ModelMatch::StartsWith;
    p.IdentChain = {QStringLiteral("SER:"), QStringLiteral("VER:"), QStringLiteral("BSV:")};
    p.IdentAlternates = BootOnlyBasecodeAlternates();
    p.LineEnd = QByteArrayLiteral("\n\r");
    p.StatusPrefixes = {QStringLiteral("STA:")};
    // Only the rows below settle a head: a stray "ACK:" answers nothing.
    p.AckReplies.clear();
    p.BuiltInSerialWrite = false;
    return p;
}

UploadParams THVK31Frm::Upload()
{
    UploadParams u;
    u.FirmwarePrefix = QStringLiteral("HVK31");
    // The loader takes its lines with CR LF, unlike the commands; the result
    // stays on show half a second before polling resumes.
    u.LineEnd = QByteArrayLiteral("\r\n");
    u.ResultHoldMs = 500;
    return u;
}

namespace {
// Builds the base-class setup. It runs in the constructor's initialiser list, before the panel
// object exists, so it uses only static values and the clock passed in.
TSerialPanel::Setup MakeSetup(EngineClock* clock)
{
    TSerialPanel::Setup s{THVK31Frm::Policy(), THVK31Frm::Upload(), QStringLiteral("HVK31"),
                          QLatin1String(kPanelVersion), 362, clock};
    // No flow control; RTS stays on.
    s.serial.xonXoff = false;
    s.serial.rtsCts = false;
    return s;
}
} // namespace

// ---------------------------------------------------------------- creation

THVK31Frm::THVK31Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, MakeSetup(clock)), m_clock(engine()->clock())
{
    setObjectName(QStringLiteral("HVK31Frm"));
    // The timers are a display refresh every 250 ms, a close of number entry after 10 s without
    // input, a scroll repeat every 150 ms while an arrow is held, and a book reload every 15 s.
    m_displayTimer = m_clock->createTimer(250, false, [this] { DisplayTimerTimer(); });
    m_dialTimer = m_clock->createTimer(10000, false, [this] { DialTimerTimer(); });
    m_scrollTimer = m_clock->createTimer(150, false, [this] {
        if (m_scrollingUp) btnUpClick();
        else if (m_scrollingDown) btnDownClick();
    });
    m_phoneBookTimer = m_clock->createTimer(15000, false, [this] { PhoneBookTimerTimer(); });

    // Fires when lines written straight to the port go unanswered for one reply time-out: it logs
    // how many are outstanding and releases the hold.
    m_directTimer = m_clock->createTimer(Policy().ReplyTimeout, true, [this] {
        engine()->LogDebug(QStringLiteral("Tx Timeout : %1 direct line(s) unanswered").arg(m_directPending), DeviceEngine::LogSent);
        releaseDirectHold();
    });

    // Widgets are built before they are wired, since wirePanel and the book connections reach
    // buttons and pages that the build steps create.
    buildForm();
    buildSettingsPages();
    buildMenu();
    installRows();
    wirePanel();
    wireSettingsPages();

    // COM1 at 19200 baud, 8 data bits, no parity, one stop bit, unless the
    // registry says otherwise.
    serialLink()->apply({1, br19200, db8BITS, ptNONE, sb1BITS});
    // Saved line settings, where present, override the defaults just applied.
    serialLink()->loadSaved();

    // The book must exist before LoadPhoneBook, which also starts the 15-second reload timer.
    m_book = std::make_unique<PhoneBook>(DataFilePath(kBookFile));
    LoadPhoneBook();
    m_displayTimer->start();
    // Fills the display at once rather than after the first 250 ms tick.
    DisplayTimerTimer();
    // Puts the menus and panels in their closed-link state.
    onTick(false);
}

THVK31Frm::~THVK31Frm()
{
    // The timers call into the widgets: they go first.
    m_displayTimer.reset();
    m_dialTimer.reset();
    m_scrollTimer.reset();
    m_phoneBookTimer.reset();
    m_directTimer.reset();
}

void THVK31Frm::buildForm()
{
    setFixedSize(600, 356);
    setWindowTitle(QStringLiteral("HVK-31"));
    setFont(SkinFont(11));
    // The upload rate label of the base panel has no place on this form.
    lblUploadRate->hide();
    PlaceDeviceInfoRows(64, 24, 40, 100, 150, 300, true);
    lblStatusDesc->setGeometry(14, 324, 180, 20);
    lblStatusDesc->setFont(SkinFont(11, true));

    // Parameter pages live here; onTick shows the panel only in settings mode once the parameters
    // and set names are read.
    ParamPanel = new QWidget(this);
    ParamPanel->setObjectName(QStringLiteral("ParamPanel"));
    ParamPanel->setGeometry(14, 54, 572, 262);
    PaintAsBody(ParamPanel);
    ParamPanel->hide();

    buildDialPanel();
}

void THVK31Frm::buildDialPanel()
{
    // Shown by onTick only while the link is open and the unit is in one of the call states.
    DialPanel = new QWidget(this);
    DialPanel->setObjectName(QStringLiteral("DialPanel"));
    DialPanel->setGeometry(14, 53, 572, 262);
    PaintAsBody(DialPanel);
    DialPanel->hide();

    // The display: device name, state or number entry, date and time or call time.
    LCDImage = NewPlainLabel(DialPanel);
    LCDImage->setObjectName(QStringLiteral("LCDImage"));
    LCDImage->setGeometry(8, 8, 264, 86);
    LCDImage->setStyleSheet(QStringLiteral("background-color: #9db86a; border: 2px solid #3c4a28; border-radius: 4px;"));
    const QString lcdInk = QStringLiteral("color: #1a2410; background: transparent;");
    LineLabel = NewPlainLabel(DialPanel);
    LineLabel->setObjectName(QStringLiteral("LineLabel"));
    LineLabel->setGeometry(18, 14, 244, 20);
    LineLabel->setFont(SkinFont(13, true));
    LineLabel->setStyleSheet(lcdInk);
    TopLineLabel = NewPlainLabel(QStringLiteral("On Hook"), DialPanel);
    TopLineLabel->setObjectName(QStringLiteral("TopLineLabel"));
    TopLineLabel->setGeometry(18, 36, 244, 22);
    TopLineLabel->setFont(SkinFont(14));
    TopLineLabel->setStyleSheet(lcdInk);
    // Lies over TopLineLabel; only one of the two shows at a time, switched by TopLineLabelClick
    // and endNumberEntry.
    edtNumber = new QLineEdit(DialPanel);
    edtNumber->setObjectName(QStringLiteral("edtNumber"));
    edtNumber->setGeometry(16, 36, 248, 22);
    edtNumber->setFont(SkinFont(14));
    // BookRowClick refuses book numbers longer than this limit.
    edtNumber->setMaxLength(30);
    edtNumber->setStyleSheet(QStringLiteral("color: #1a2410; background-color: #b8d08a; border: 1px solid #3c4a28;"));
    edtNumber->hide();
    // Its key presses are filtered in eventFilter.
    edtNumber->installEventFilter(this);
    BottomLineLabel = new TzBigLabel(DialPanel);
    BottomLineLabel->setObjectName(QStringLiteral("BottomLineLabel"));
    BottomLineLabel->SetAutoSize(false);
    BottomLineLabel->setGeometry(18, 60, 244, 26);
    BottomLineLabel->setFont(SkinFont(18, true));
    BottomLineLabel->setStyleSheet(lcdInk);
    // A click on either label opens number entry.
    for (QLabel* l : {LineLabel, static_cast<QLabel*>(TopLineLabel)}) l->installEventFilter(this);

    auto key = [this](const char* name, const QString& caption, const QRect& place) {
        auto* b = MakeButton(DialPanel, name, caption, place);
        b->setFont(SkinFont(12, true));
        return b;
    };
    // The key pad: 1 to 9 in three rows, then Clear, 0 and Dial.
    const int x0 = 24, y0 = 104, w = 70, h = 30, dx = 80, dy = 38;
    static const char* const names[] = {"Dial0Btn", "Dial1Btn", "Dial2Btn", "Dial3Btn", "Dial4Btn",
                                        "Dial5Btn", "Dial6Btn", "Dial7Btn", "Dial8Btn", "Dial9Btn"};
    for (int d = 1; d <= 9; ++d) {
        // Example: d = 5 gives row 1, column 1, so the key sits at (104, 142).
        const int r = (d - 1) / 3, c = (d - 1) % 3;
        DialBtn[d] = key(names[d], QString::number(d), QRect(x0 + c * dx, y0 + r * dy, w, h));
    }
    ClearBtn = key("ClearBtn", QStringLiteral("Clear"), QRect(x0, y0 + 3 * dy, w, h));
    DialBtn[0] = key(names[0], QStringLiteral("0"), QRect(x0 + dx, y0 + 3 * dy, w, h));
    DialDropBtn = key("DialDropBtn", QStringLiteral("Dial"), QRect(x0 + 2 * dx, y0 + 3 * dy, w, h));
    for (int d = 0; d <= 9; ++d)
        connect(DialBtn[d], &TzcFancyButton::clicked, this, [this, d] { DialKeyClick(d); });
    connect(ClearBtn, &TzcFancyButton::clicked, this, &THVK31Frm::ClearBtnClick);
    connect(DialDropBtn, &TzcFancyButton::clicked, this, &THVK31Frm::DialDropBtnClick);

    buildBook(DialPanel);
}

void THVK31Frm::buildBook(QWidget* parent)
{
    const QColor ink = SkinArt::InkColor();
    const QString rowStyle = QStringLiteral("QWidget#%1 { background-color: %2; border: 1px solid #0c1020; border-radius: 3px; }");
    QPalette inkPal = palette();
    inkPal.setColor(QPalette::WindowText, ink);
    // Digits and * # , + only, the characters a dial number may hold.
    const QRegularExpression numberChars(QStringLiteral("[0-9*#,+]*"));

    // The three rows show a page of three consecutive book entries, filled by ShowPhoneBookPage.
    for (int r = 0; r < 3; ++r) {
        BookRow& row = Rows[r];
        const QString n = QString::number(r + 1);
        row.panel = new QWidget(parent);
        row.panel->setObjectName(QStringLiteral("BookPanel") + n);
        row.panel->setAttribute(Qt::WA_StyledBackground);
        // The selector names the panel itself, so the border does not spread to the labels inside
        // it.
        row.panel->setStyleSheet(rowStyle.arg(row.panel->objectName(), SkinArt::InsetColor().name()));
        row.panel->setGeometry(292, 8 + r * 54, 240, 50);
        // Tag holds the shown entry's index, and 0 when the row is empty.
        row.panel->setProperty("Tag", 0);
        // Every label watches for clicks, so pressing anywhere on a row selects it through
        // eventFilter.
        auto label = [&](const QString& name, const QRect& place, bool bold) {
            auto* l = NewPlainLabel(row.panel);
            l->setObjectName(name + n);
            l->setGeometry(place);
            l->setFont(SkinFont(12, bold));
            l->setPalette(inkPal);
            l->installEventFilter(this);
            return l;
        };
        row.image = label(QStringLiteral("BookImage"), QRect(6, 8, 16, 16), false);
        row.image->setPixmap(handsetPicture(ink));
        row.desc = label(QStringLiteral("lblDesc"), QRect(28, 4, 186, 20), true);
        row.number = label(QStringLiteral("lblBook"), QRect(28, 25, 186, 20), false);
        // The arrow marks a row whose number matches the number being entered.
        row.arrow = label(QStringLiteral("BookArrow"), QRect(222, 17, 12, 16), false);
        row.arrow->setPixmap(arrowPicture(QColor(0xC0, 0x20, 0x20)));
        row.arrow->hide();
        // These two images, like the edit fields, show only while the row is being edited.
        row.phoneImage = label(QStringLiteral("PhoneImage"), QRect(6, 27, 16, 16), false);
        row.phoneImage->setPixmap(handsetPicture(ink));
        row.phoneImage->hide();
        row.headImage = label(QStringLiteral("HeadImage"), QRect(6, 5, 16, 16), false);
        row.headImage->setPixmap(headPicture(ink));
        row.headImage->hide();
        // Edit fields lie where the labels are and replace them during an add or an edit.
        auto edit = [&](const QString& name, int y) {
            auto* e = new QLineEdit(row.panel);
            e->setObjectName(name + n);
            e->setGeometry(28, y, 200, 20);
            e->setMaxLength(30);
            e->setFont(SkinFont(11));
            e->hide();
            return e;
        };
        row.edtDesc = edit(QStringLiteral("edtDesc"), 3);
        row.edtBook = edit(QStringLiteral("edtBook"), 26);
        // A number in the book is one the unit can dial.
        row.edtBook->setValidator(new QRegularExpressionValidator(numberChars, row.edtBook));
        row.panel->installEventFilter(this);
    }

    // Tag carries each button's mode: for BookNewBtn 0 is New, 1 Edit and 2 OK; for BookDeleteBtn
    // 0 is Delete and 1 Cancel.
    auto button = [parent](const char* name, const QString& caption, const QRect& place) {
        auto* b = MakeButton(parent, name, caption, place);
        b->setProperty("Tag", 0);
        return b;
    };
    // The scroll arrows stay hidden until LoadPhoneBook finds more than three entries.
    btnUp = button("btnUp", QStringLiteral("\u25B2"), QRect(538, 8, 26, 50));
    btnDown = button("btnDown", QStringLiteral("\u25BC"), QRect(538, 116, 26, 50));
    btnUp->hide();
    btnDown->hide();
    BookNewBtn = button("BookNewBtn", QStringLiteral("New"), QRect(292, 176, 112, 28));
    BookDeleteBtn = button("BookDeleteBtn", QStringLiteral("Delete"), QRect(420, 176, 112, 28));
    lblBookFile = NewPlainLabel(parent);
    lblBookFile->setObjectName(QStringLiteral("lblBookFile"));
    lblBookFile->setGeometry(292, 212, 272, 40);
    lblBookFile->setWordWrap(true);
    lblBookFile->setFont(SkinFont(10));

    connect(btnUp, &TzcFancyButton::clicked, this, &THVK31Frm::btnUpClick);
    connect(btnDown, &TzcFancyButton::clicked, this, &THVK31Frm::btnDownClick);
    // Holding an arrow repeats it. The press sets a flag and starts the 150 ms timer, whose ticks
    // call the click handler again, and the release clears both; the click itself still moves one
    // step.
    connect(btnUp, &TzcFancyButton::mouseDown, this, [this] {
        m_scrollingUp = true;
        m_scrollTimer->start();
    });
    connect(btnDown, &TzcFancyButton::mouseDown, this, [this] {
        m_scrollingDown = true;
        m_scrollTimer->start();
    });
    for (TzcFancyButton* b : {btnUp, btnDown})
        connect(b, &TzcFancyButton::mouseUp, this, [this] {
            m_scrollingUp = m_scrollingDown = false;
            m_scrollTimer->stop();
        });
    connect(BookNewBtn, &TzcFancyButton::clicked, this, &THVK31Frm::BookNewBtnClick);
    connect(BookDeleteBtn, &TzcFancyButton::clicked, this, &THVK31Frm::BookDeleteBtnClick);
    // Typing a number updates the row arrows and the New/Edit button.
    connect(edtNumber, &QLineEdit::textChanged, this, &THVK31Frm::edtNumberChange);
}

void THVK31Frm::buildMenu()
{
    QMenu* m = PopupMenu1;
    // Names both the submenu and its action: the action takes the bare name and the menu the name
    // plus "Menu".
    auto sub = [](QMenu* parent, const char* name, const QString& text) {
        QMenu* s = parent->addMenu(text);
        s->setObjectName(QLatin1String(name) + QStringLiteral("Menu"));
        s->menuAction()->setObjectName(QLatin1String(name));
        return s;
    };
    QMenu* file = sub(m, "File1", QStringLiteral("File"));
    File1 = file->menuAction();
    Open1 = MakeAction("Open1", QStringLiteral("Open"));
    Save1 = MakeAction("Save1", QStringLiteral("Save"));
    file->addActions({Open1, Save1});
    QMenu* connection = sub(m, "Connection1", QStringLiteral("Connection"));
    // Connect, Disconnect and Properties come from the base panel.
    connection->addActions({Connect1, Disconnect1, Properties1});
    Properties1->setVisible(false);
    QMenu* edit = sub(m, "Edit1", QStringLiteral("Edit"));
    Edit1 = edit->menuAction();
    Standard1 = MakeAction("Standard1", QStringLiteral("Standard Settings"));
    MeterSelect1 = MakeAction("MeterSelect1", QStringLiteral("Meter Select"));
    JumperFunction1 = MakeAction("JumperFunction1", QStringLiteral("Jumper Function"));
    edit->addActions({Standard1, MeterSelect1, JumperFunction1});
    // Shown only when the reported firmware version has the adaption controls.
    MeterSelect1->setVisible(false);
    CurrentTISettings1Menu = sub(edit, "CurrentTISettings1", QStringLiteral("Current TI Settings"));
    ShowTISettings1 = MakeAction("ShowTISettings1", QStringLiteral("Show TI Settings"));
    CurrentTISettings1Menu->addAction(ShowTISettings1);
    CurrentTISettings1Menu->addSeparator()->setObjectName(QStringLiteral("N2"));
    // Example: i = 3 makes the action "SaveasUSER31", captioned "Save as USER3".
    for (int i = 1; i <= 6; ++i) {
        const QByteArray name = "SaveasUSER" + QByteArray::number(i) + "1";
        SaveasUSER1[i - 1] = MakeAction(name.constData(), QStringLiteral("Save as USER%1").arg(i));
        CurrentTISettings1Menu->addAction(SaveasUSER1[i - 1]);
        connect(SaveasUSER1[i - 1], &QAction::triggered, this, [this, i] { SaveasUserClick(i); });
    }
    UserTISettings1Menu = sub(edit, "UserTISettings1", QStringLiteral("User TI Settings"));
    UserDTSettings1Menu = sub(edit, "UserDTSettings1", QStringLiteral("User DT Settings"));
    // The set number goes into each action's data and into its handler's capture.
    for (int i = 1; i <= 6; ++i) {
        const QByteArray ti = "User" + QByteArray::number(i) + "TISettings1";
        const QByteArray dt = "User" + QByteArray::number(i) + "DTSettings1";
        QAction* a = UserTISettings1[i - 1] = MakeAction(ti.constData(), QStringLiteral("User%1 TI Settings").arg(i));
        a->setData(i);
        UserTISettings1Menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { CurrentTISettings1Click(i); });
        a = UserDTSettings1[i - 1] = MakeAction(dt.constData(), QStringLiteral("User%1 DT Settings").arg(i));
        a->setData(i);
        UserDTSettings1Menu->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { User1DTSettings1Click(i); });
    }
    UserSetNames1 = MakeAction("UserSetNames1", QStringLiteral("User Set Names"));
    edit->addAction(UserSetNames1);
    QMenu* mode = sub(m, "Mode1", QStringLiteral("Mode"));
    Mode1 = mode->menuAction();
    Normal1 = MakeAction("Normal1", QStringLiteral("Normal"));
    Settings1 = MakeAction("Settings1", QStringLiteral("Settings"));
    mode->addActions({Normal1, Settings1});
    QMenu* advanced = sub(mode, "Advanced1", QStringLiteral("Advanced"));
    advanced->addActions({UploadFirmware1, SetSerialNumber1});
    QMenu* view = sub(m, "View1", QStringLiteral("View"));
    DialControls1 = MakeAction("DialControls1", QStringLiteral("Dial Controls"));
    view->addActions({DialControls1, DeviceInformation1});
    view->addSeparator()->setObjectName(QStringLiteral("N3"));
    view->addActions({Debug1, Launcher1});
    QMenu* book = sub(m, "PhoneBook1", QStringLiteral("Phone Book"));
    AlternativePhoneBook1 = MakeAction("AlternativePhoneBook1", QStringLiteral("Alternative Phone Book"));
    DefaultPhoneBook1 = MakeAction("DefaultPhoneBook1", QStringLiteral("Default Phone Book"));
    book->addActions({AlternativePhoneBook1, DefaultPhoneBook1});
    m->addSeparator()->setObjectName(QStringLiteral("N1"));
    Refresh1 = MakeAction("Refresh1", QStringLiteral("Refresh"));
    m->addActions({Refresh1, UploadChanges1});

    connect(Settings1, &QAction::triggered, this, &THVK31Frm::Settings1Click);
    connect(Normal1, &QAction::triggered, this, &THVK31Frm::Normal1Click);
    connect(Refresh1, &QAction::triggered, this, &THVK31Frm::Refresh1Click);
    connect(Open1, &QAction::triggered, this, &THVK31Frm::Open1Click);
    connect(Save1, &QAction::triggered, this, &THVK31Frm::Save1Click);
    // 0 stands for the current settings, 1 to 6 for the user sets.
    connect(ShowTISettings1, &QAction::triggered, this, [this] { CurrentTISettings1Click(0); });
    connect(Standard1, &QAction::triggered, this, [this] { ShowParamPage(Pages.StandardSettingsPanel); });
    connect(MeterSelect1, &QAction::triggered, this, [this] { ShowParamPage(Pages.MeterSelectPanel); });
    connect(JumperFunction1, &QAction::triggered, this, [this] { ShowParamPage(Pages.JumperFunctionPanel); });
    connect(UserSetNames1, &QAction::triggered, this, [this] { ShowParamPage(Pages.UserSetNamePanel); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, &THVK31Frm::PopupMenu1Popup);
    // The upload asks about the adaptor only for the models that need it.
    disconnect(UploadFirmware1, &QAction::triggered, this, nullptr);
    connect(UploadFirmware1, &QAction::triggered, this, &THVK31Frm::UploadFirmwareClick);
    // View 1 is the dial view; ShowView clears the device information flag for it.
    connect(DialControls1, &QAction::triggered, this, [this] { ShowView(1); });
    connect(AlternativePhoneBook1, &QAction::triggered, this, &THVK31Frm::AlternativePhoneBook1Click);
    connect(DefaultPhoneBook1, &QAction::triggered, this, &THVK31Frm::DefaultPhoneBook1Click);
}

void THVK31Frm::Settings1Click()
{
    // Parameters count as unloaded until the dump and set-name reads that follow entry into
    // settings mode finish, so the parameter panel stays hidden meanwhile.
    m_paramsLoaded = false;
    QueueCommand(QStringLiteral("SET:"));
}

// ---------------------------------------------------------------- link

void THVK31Frm::SetAddressAndConnect(const QString& portText)
{
    // Only the port number comes from the launcher; rate, data bits, parity
    // and stop bits stay as the registry gave them.
    if (!portText.startsWith(QLatin1String("COM"))) {
        // A target that is not a COM port is logged and left alone.
        LogDebug(QStringLiteral("This unit cannot be reached at ") + portText, DeviceEngine::LogEvent);
        return;
    }
    // Starts from the current settings so that only the port changes.
    SerialSettings s = serialLink()->settings();
    s.port = PortNumberOf(portText);
    // The engine is switched to the serial transport before the new settings apply and the
    // connection starts.
    engine()->setTransport(serialLink()->transport());
    serialLink()->apply(s);
    Connect1Click();
}

void THVK31Frm::wirePanel()
{
    DeviceEngine* e = engine();
    connect(e, &DeviceEngine::ticked, this, &THVK31Frm::onTick);
    // A fresh identity clears the version, so the version-dependent controls follow the next VER:
    // reply.
    connect(e, &DeviceEngine::identityReply, this, [this](const QString&) { m_firmwareVersion = 0.0f; });
    connect(e, &DeviceEngine::linkLabelChanged, this, [this](DeviceEngine::LinkLabel label) {
        // Identified, the panel still reads "CONNECTING" until the unit reports its state.
        if (label == DeviceEngine::LinkLabel::Connected) showStateLine(QStringLiteral("CONNECTING"), 0x00FFFF, false);
    });
    connect(e, &DeviceEngine::chainReply, this, [this](const QString& query, const QString& line) {
        // Only a VER: query answered by a VER: line sets the version.
        if (query != QLatin1String("VER:") || !line.startsWith(query)) return;
        m_firmwareVersion = Hvk31::FirmwareVersionOf(line);
        // The version decides which settings controls and menu items this unit shows.
        const bool adaption = Hvk31::HasAdaptionControls(m_firmwareVersion);
        MeterSelect1->setVisible(adaption);
        for (QWidget* w : {static_cast<QWidget*>(Pages.cbAdaptionDifferential), static_cast<QWidget*>(Pages.cbAdaptionResponse),
                           static_cast<QWidget*>(Pages.lblAdaption1), static_cast<QWidget*>(Pages.lblAdaption2)})
            w->setVisible(adaption);
        Pages.cbDivertRelay->setVisible(Hvk31::HasDivertRelay(m_firmwareVersion));
        Pages.lblDivertRelay->setVisible(Hvk31::HasDivertRelay(m_firmwareVersion));
    });
    // Answers to the lines Upload Changes writes straight to the port.
    e->setLineCatcher([this](const QString& line) { return catchDirectAnswer(line); });
    // The transfer: no settings meanwhile; its result stays on show until
    // polling resumes.
    FirmwareLineUpload* u = upload();
    connect(u, &FirmwareLineUpload::streamStarted, this, [this] {
        // During a transfer, Normal mode, a second upload and the parameter panel are unavailable.
        Normal1->setEnabled(false);
        UploadFirmware1->setEnabled(false);
        ShowParamPanel(false);
    });
    connect(u, &FirmwareLineUpload::streamFinished, this, [this] {
        // When the stream ends, the progress bar and file labels appear and stay until
        // resultCleared hides them.
        for (QWidget* w : {static_cast<QWidget*>(pbProgress), static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(lblFile)})
            w->show();
    });
    connect(u, &FirmwareLineUpload::resultCleared, this, [this] {
        for (QWidget* w : {static_cast<QWidget*>(pbProgress), static_cast<QWidget*>(FileLabel), static_cast<QWidget*>(lblFile)})
            w->hide();
    });
    // Closing and the menu wait while a book entry is being typed.
    disconnect(MenuBtn, &TzcFancyButton::clicked, this, &TSerialPanel::MenuBtnClick);
    // Replaces the base handler, so the menu opens only while no book entry is being added or
    // edited.
    connect(MenuBtn, &TzcFancyButton::clicked, this, [this] {
        if (!m_addingEntry && !m_editingEntry) MenuBtnClick();
    });
}

void THVK31Frm::refuse(const QString& category, const QString& message)
{
    // The head goes before the box: the box lets the ticks and the reply
    // time-out run, which must not take the next command for this one.
    engine()->acceptHead();
    MessageForm->Execute(category, message, 20);
}

void THVK31Frm::installRows()
{
    // An ACK: settles the command. A NAK: is shown with the reply text and returns Keep, because
    // refuse has already accepted the head. Anything else is Reject, not this row's answer.
    auto ackOrRefuse = [this](const QString& category) {
        return [this, category](const QString& line, const QString&) {
            if (line.startsWith(QLatin1String("ACK:"))) return Verdict::Accept;
            if (!line.startsWith(QLatin1String("NAK:"))) return Verdict::Reject;
            refuse(category, replyMessage(line));
            return Verdict::Keep;
        };
    };
    // Accepts a line that starts with the given letter and has its first colon at index 5.
    // Example: "P1234:5" is accepted, "P123:5" is not.
    auto markedReply = [](QChar first) {
        return [first](const QString& line, const QString&) {
            return line.startsWith(first) && line.indexOf(u':') == 5 ? Verdict::Accept : Verdict::Reject;
        };
    };
    // Each row pairs a command head with a judge of the lines that arrive while it waits. A judge
    // returns Accept to settle the head, Reject for a line that is not its own, or Keep when it
    // has dealt with the line itself and the head stays as it left it.
    engine()->setPanelRows({
        DispatchRow::beginsWith({QStringLiteral("WRP:")}, ackOrRefuse(QStringLiteral("You have attempted write a parameter."))),
        DispatchRow::is({QStringLiteral("RDP:")}, [this](const QString& line, const QString&) { return dumpReply(line); }),
        DispatchRow::beginsWith({QStringLiteral("RUN:")},
                                [this](const QString& line, const QString& head) { return setNameReply(line, head); }),
        DispatchRow::is({QStringLiteral("ANS:")}, ackOrRefuse(QStringLiteral("You have attempted to answer a call."))),
        DispatchRow::beginsWith({QStringLiteral("WSN:")},
                                [this](const QString& line, const QString&) {
                                    // Both ACK: and NAK: settle a serial-number write; only ERR:
                                    // counts as a refusal.
                                    if (line.startsWith(QLatin1String("ACK:")) || line.startsWith(QLatin1String("NAK:")))
                                        return Verdict::Accept;
                                    if (!line.startsWith(QLatin1String("ERR:"))) return Verdict::Reject;
                                    refuse(QStringLiteral("You have attempted to set the device serial number."),
                                           QStringLiteral("The device serial number has already been set."));
                                    return Verdict::Keep;
                                }),
        DispatchRow::is({QStringLiteral("SET:")}, ackOrRefuse(QStringLiteral("You have attempted to enter settings mode."))),
        DispatchRow::beginsWith({QStringLiteral("TEL:")},
                                [this](const QString& line, const QString&) {
                                    if (line.startsWith(QLatin1String("ACK:"))) return Verdict::Accept;
                                    const QString category = QStringLiteral("You have attempted to dial a call.");
                                    if (line.startsWith(QLatin1String("NAK:"))) {
                                        refuse(category, replyMessage(line));
                                        return Verdict::Keep;
                                    }
                                    // ERR:08 is reported as No Line; other ERR: lines are not this
                                    // row's.
                                    if (line.startsWith(QLatin1String("ERR:08"))) {
                                        refuse(category, QStringLiteral("The device has responded with 'No Line'."));
                                        return Verdict::Keep;
                                    }
                                    return Verdict::Reject;
                                }),
        // The unit answers with its restart notice, which empties the queue.
        DispatchRow::is({QStringLiteral("RET:")}, [](const QString&, const QString&) { return Verdict::Reject; }),
        DispatchRow::beginsWith({QStringLiteral("PMD:")}, markedReply(u'P')),
        DispatchRow::beginsWith({QStringLiteral("DMD:")}, markedReply(u'D')),
        DispatchRow::is({QStringLiteral("SRQ:")}, [this](const QString& line, const QString&) { return statusReply(line); }),
        DispatchRow::is({QStringLiteral("CLR:")}, ackOrRefuse(QStringLiteral("You have attempted to clear a call."))),
        DispatchRow::beginsWith({QStringLiteral("SAV")},
                                [this](const QString& line, const QString& head) {
                                    if (line.startsWith(QLatin1String("ACK:"))) {
                                        // The set number is the head's fifth character. Example: a
                                        // head such as "SAV:4" copies to user set 4; a digit
                                        // outside 1 to 6 copies nothing.
                                        const QChar set = head.size() > 4 ? head.at(4) : QChar();
                                        // The head is settled first; CopyToUserSet then runs.
                                        engine()->acceptHead();
                                        if (set >= u'1' && set <= u'6') CopyToUserSet(set.unicode() - '0');
                                        return Verdict::Keep;
                                    }
                                    if (!line.startsWith(QLatin1String("NAK:"))) return Verdict::Reject;
                                    refuse(QStringLiteral("You have attempted to initialise user sets."), replyMessage(line));
                                    return Verdict::Keep;
                                }),
        // "ACK:" starts the lines; "DWN:" stays the head until the last went out.
        upload()->dispatchRow(),
    });
}

Verdict THVK31Frm::statusReply(const QString& line)
{
    if (!line.startsWith(QLatin1String("STA:"))) return Verdict::Reject;
    // Entering settings mode reads the unit's parameters and set names.
    if (lblStatus->text() != kSettingsMode && line.mid(4, 2) == kSettingsMode) {
        // Clearing the flag lets the parameter panel show once the reads finish.
        m_deviceInfoShown = false;
        QueueCommand(QStringLiteral("RDP:"));
    }
    QString code;
    int number = 0;
    // A line whose code cannot be parsed is left to other handling.
    if (!Hvk31::StatusCodeOf(line, code, number)) return Verdict::Reject;
    // The state line, key caption and call timer change only when the code differs from the last
    // one kept, so repeated status replies change nothing. TimerStart records the time the display
    // counts from.
    if (code != lblStatus->text()) {
        const Hvk31::CallState s = Hvk31::CallStateOf(number);
        showStateLine(s.name, s.background, s.whiteText);
        if (!s.keyCaption.isEmpty()) setCaption(DialDropBtn, s.keyCaption);
        if (s.timer == Hvk31::CallState::TimerStart) {
            m_callTimerOn = true;
            m_callStart = m_clock->now();
        } else if (s.timer == Hvk31::CallState::TimerStop) {
            m_callTimerOn = false;
        }
    }
    // lblStatus keeps the raw code; callState reads it back for every decision.
    lblStatus->setText(code);
    return Verdict::Accept;
}

Verdict THVK31Frm::dumpReply(const QString& line)
{
    // Each dump line is one parameter. A stored one sets both the device and the edited value, so
    // nothing counts as changed right after a read.
    const Hvk31::DumpLine d = Hvk31::ParseDumpLine(line);
    if (!d.isDumpLine) return Verdict::Reject;
    m_paramsLoaded = false;
    if (d.stored) m_params.at(d.index) = {d.value, d.value};
    if (d.last) {
        // The last line moves on to the set names, starting with set 1.
        QueueCommand(QStringLiteral("RUN:1"));
        return Verdict::Accept;
    }
    // The dump takes longer than one reply time-out at the slow rates: each
    // line shows the unit is still sending.
    engine()->restartReplyTimeout();
    return Verdict::Keep;
}

// Reads set names one at a time: each name or error queues RUN: for the next set until set 6 is
// past, and then the parameters are shown. Example: the line "UN3:Studio" stores "Studio" for set
// 3 and queues RUN:4.
Verdict THVK31Frm::setNameReply(const QString& line, const QString& head)
{
    int next = 0;
    QString error;
    if (line.startsWith(QLatin1String("UN"))) {
        const QChar digit = line.size() > 2 ? line.at(2) : QChar();
        // A line starting with UN but with no digit next is not a set-name reply.
        if (digit < u'0' || digit > u'9') return Verdict::Reject;
        const int n = digit.unicode() - '0';
        // Digits 0 and 7 to 9 store nothing but still decide the next set; 7 or more ends the
        // reading.
        if (n >= 1 && n <= 6) m_deviceSetNames.at(n) = m_editedSetNames.at(n) = line.mid(4);
        next = n + 1;
    } else if (line.startsWith(QLatin1String("ERR:"))) {
        // An error skips the set the head asked for. Example: head "RUN:2" continues with RUN:3.
        next = head.mid(4).toInt() + 1;
        error = line;
    } else {
        return Verdict::Reject;
    }
    // The head is settled here, so the judge returns Keep.
    engine()->acceptHead();
    if (next > 6) {
        m_paramsLoaded = true;
        ShowParameters();
    } else {
        QueueCommand(QStringLiteral("RUN:") + QString::number(next));
    }
    // The box comes only after the head is settled and the next read queued.
    if (!error.isEmpty())
        MessageForm->Execute(QStringLiteral("You have attempted read user set names."), replyMessage(error), 20);
    return Verdict::Keep;
}

QString THVK31Frm::callState() const { return lblStatus->text(); }

void THVK31Frm::showStateLine(const QString& name, quint32 background, bool whiteText)
{
    lblStatusDesc->setText(name);
    lblStatusDesc->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border: 1px solid #0c1020; border-radius: 3px;")
                                     .arg(Hvk31::CssColour(background), whiteText ? QStringLiteral("white")
                                                                                  : QStringLiteral("black")));
}

// Called on each engine tick with the link state; it decides which actions work and which panel
// shows.
void THVK31Frm::onTick(bool open)
{
    const QString state = callState();
    const bool settings = open && state == kSettingsMode;
    const bool telephone = isTelephoneState(state);
    Connect1->setEnabled(!open);
    Disconnect1->setEnabled(open);
    Properties1->setEnabled(!open);
    // The dial key works in every state but settings mode while the link is open.
    DialDropBtn->setEnabled(open && state != kSettingsMode);
    Settings1->setEnabled(open && state == kOnHook);
    for (QAction* a : {Normal1, Refresh1, UploadChanges1, SetSerialNumber1, Open1, Save1, Edit1}) a->setEnabled(settings);
    UploadFirmware1->setEnabled(open && (state == kSettingsMode || state == kBootstrap));
    // Device information can be asked for only while it is not already on show.
    DeviceInformation1->setEnabled(open && !m_deviceInfoShown);
    DialControls1->setEnabled(open && DialPanel->isHidden() && telephone);
    // The dial panel needs an open link, a call state and no device information on show; the
    // parameter panel needs settings mode and loaded parameters.
    ShowDialPanel(!m_deviceInfoShown && open && telephone);
    ShowParamPanel(!m_deviceInfoShown && settings && m_paramsLoaded);
}

void THVK31Frm::ResetDeviceInfo()
{
    TSerialPanel::ResetDeviceInfo();
    m_deviceInfoShown = false;
    ShowParamPanel(false);
    ShowDialPanel(false);
    // Parameters 1 to 255 go back to "0" in both the device and the edited value.
    for (int i = 1; i <= 255; ++i) {
        m_params.at(i).DeviceValue = QStringLiteral("0");
        m_params.at(i).EditedValue = QStringLiteral("0");
    }
    // The restarted unit answers no direct line any more.
    releaseDirectHold();
    // The forced first-parameter flag is cleared along with the rest of the device state.
    m_forceParam1 = false;
}

void THVK31Frm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    // View 0 is device information and view 1 the dial view; other views leave the flag.
    if (view == 0) m_deviceInfoShown = true;
    else if (view == 1) m_deviceInfoShown = false;
}

void THVK31Frm::ShowDialPanel(bool on)
{
    // Nothing happens when the panel already has the visibility asked for; otherwise it is put
    // back in place and shown or hidden.
    if (DialPanel->isHidden() != on) return;
    DialPanel->move(14, 53);
    DialPanel->setVisible(on);
}

void THVK31Frm::ShowParamPanel(bool on)
{
    if (ParamPanel->isHidden() != on) return;
    ParamPanel->move(14, 54);
    ParamPanel->setVisible(on);
    // Hiding forgets the shown page; showing clears the device information flag and opens the
    // standard settings page.
    if (!on) {
        m_shownPage = nullptr;
        return;
    }
    m_deviceInfoShown = false;
    ShowParamPage(Pages.StandardSettingsPanel);
}

void THVK31Frm::PaintFormImage(QImage& picture)
{
    TSerialPanel::PaintFormImage(picture);
    SkinArt::DrawGroove(picture, 318, 10, 590);
}

void THVK31Frm::closeEvent(QCloseEvent* event)
{
    // Closing waits while a book entry is being typed, except on a wrong device.
    if ((m_addingEntry || m_editingEntry) && !WrongDevice) {
        event->ignore();
        return;
    }
    // Stopped so the book is not reloaded while the panel closes.
    if (m_phoneBookTimer) m_phoneBookTimer->stop();
    // The line settings are kept for the next run, whatever the port text said.
    serialLink()->save();
    TSerialPanel::closeEvent(event);
}

// ---------------------------------------------------------------- dial pad and display

void THVK31Frm::setText(QLabel* label, const QString& text)
{
    // Both helpers set the text only when it changes, so the 250 ms refresh does not repaint
    // unchanged widgets.
    if (label->text() != text) label->setText(text);
}

void THVK31Frm::setCaption(TzcFancyButton* button, const QString& caption)
{
    if (button->Caption() != caption) button->SetCaption(caption);
}

void THVK31Frm::DialDropBtnClick()
{
    // The key's caption picks the command, ignoring case: "dial" sends TEL: with the typed number,
    // "drop" sends CLR:, and any other caption, such as one set from a call state, sends ANS:.
    const QString caption = DialDropBtn->Caption().toLower();
    if (caption == QLatin1String("dial")) {
        const QString number = edtNumber->text();
        // An empty entry sends nothing.
        if (number.isEmpty()) return;
        if (!Hvk31::IsDialNumber(number)) {
            LogDebug(QStringLiteral("Not dialled: a number holds only digits and * # , +"), DeviceEngine::LogEvent);
            return;
        }
        QueueCommand(QStringLiteral("TEL:") + number);
        // Kept for Recall in ClearBtnClick.
        m_lastNumber = number;
    } else if (caption == QLatin1String("drop")) {
        QueueCommand(QStringLiteral("CLR:"));
    } else {
        QueueCommand(QStringLiteral("ANS:"));
    }
}

void THVK31Frm::DialKeyClick(int digit)
{
    // Opens number entry first; the digit is added only if entry opened, which needs the on-hook
    // state.
    TopLineLabelClick();
    if (!edtNumber->isHidden()) edtNumber->setText(edtNumber->text() + QString::number(digit));
}

void THVK31Frm::ClearBtnClick()
{
    // Read before TopLineLabelClick, which may open an empty entry. A typed number is cleared,
    // while an empty entry gets the last dialled number back, matching the Clear/Recall caption.
    const bool held = !edtNumber->text().isEmpty();
    TopLineLabelClick();
    if (edtNumber->isHidden()) return;
    if (held) edtNumber->clear();
    else edtNumber->setText(m_lastNumber);
}

void THVK31Frm::TopLineLabelClick()
{
    // There is no number entry while a book entry is being edited.
    if (m_addingEntry || m_editingEntry) return;
    // Any click restarts the 10-second entry window, even when the unit is not on hook.
    RestartDialTimer();
    if (callState() != kOnHook) return;
    if (!TopLineLabel->isHidden()) {
        TopLineLabel->hide();
        edtNumber->show();
        edtNumber->setFocus();
    }
}

void THVK31Frm::RestartDialTimer()
{
    // Stopping first makes start count the full 10 seconds again.
    m_dialTimer->stop();
    m_dialTimer->start();
}

void THVK31Frm::endNumberEntry()
{
    // Closes number entry: the typed number is dropped and the state text returns.
    m_dialTimer->stop();
    edtNumber->hide();
    edtNumber->clear();
    TopLineLabel->show();
}

void THVK31Frm::DialTimerTimer() { endNumberEntry(); }

void THVK31Frm::DisplayTimerTimer()
{
    const QString state = callState();
    // The date and time fill the bottom line except during a call, when it shows the time since
    // m_callStart. The C locale keeps the day and month names in English.
    if (state != kConnected)
        setText(BottomLineLabel,
                QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd dd MMM hh:mm:ss")));
    auto showLine = [this] {
        // A ring or a connection closes number entry, so the state text can show.
        if (TopLineLabel->isHidden()) endNumberEntry();
    };
    if (state == kRinging) {
        showLine();
        setText(TopLineLabel, QStringLiteral("Ringing"));
    } else if (state == kConnected) {
        showLine();
        setText(TopLineLabel, QStringLiteral("Call Connected"));
        setText(BottomLineLabel, Hvk31::CallTimeText(m_clock->now() - m_callStart));
    } else {
        setText(TopLineLabel, QStringLiteral("On Hook"));
    }
    setText(LineLabel, Description);
    // With entry open, an empty field offers Recall; with entry closed, Recall is offered once a
    // number has been dialled.
    if (!edtNumber->isHidden())
        setCaption(ClearBtn, edtNumber->text().isEmpty() ? QStringLiteral("Recall") : QStringLiteral("Clear"));
    else
        setCaption(ClearBtn, m_lastNumber.isEmpty() ? QStringLiteral("Clear") : QStringLiteral("Recall"));
}

bool THVK31Frm::eventFilter(QObject* watched, QEvent* event)
{
    // The settings pages' key handling comes first.
    if (settingsKeyFilter(watched, event)) return true;
    if (watched == edtNumber && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Every key press keeps number entry open for another 10 seconds.
        RestartDialTimer();
        const QString t = key->text();
        // Backspace and single digits reach the edit; Enter dials and Escape clears.
        if (key->key() == Qt::Key_Backspace || (t.size() == 1 && t.at(0) >= u'0' && t.at(0) <= u'9')) return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) DialDropBtnClick();
        else if (key->key() == Qt::Key_Escape) edtNumber->clear();
        return true;   // every other key, a paste shortcut included, is dropped
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == LineLabel || watched == TopLineLabel) {
            TopLineLabelClick();
            return true;
        }
        // A click on any part of a book row except its edit fields and editing images selects that
        // row.
        for (int r = 0; r < 3; ++r) {
            const BookRow& row = Rows[r];
            if (watched == row.panel || watched == row.desc || watched == row.number || watched == row.image
                || watched == row.arrow) {
                BookRowClick(r + 1);
                return true;
            }
        }
    }
    return TSerialPanel::eventFilter(watched, event);
}

void THVK31Frm::BookRowClick(int row)
{
    // Rows cannot be picked while an entry is being added or edited.
    if (m_addingEntry || m_editingEntry) return;
    // An empty row shows no entry: nothing is selected, so a later OK cannot
    // write over the book's first entry.
    if (m_rowEntry.at(row - 1) < 0) return;
    TopLineLabelClick();
    // A number the entry cannot hold whole stays out of it: cut, it would dial another.
    const QString number = Rows[row - 1].number->text();
    if (!edtNumber->isHidden() && number.size() <= edtNumber->maxLength()) edtNumber->setText(number);
    // Tag 1 makes the next click on this button edit the chosen row.
    setCaption(BookNewBtn, QStringLiteral("Edit"));
    BookNewBtn->setProperty("Tag", 1);
    m_editRow = row;
}

// ---------------------------------------------------------------- phone book

void THVK31Frm::LoadPhoneBook()
{
    // The timer stops now and restarts at the end, so the next reload comes 15 seconds after this
    // one.
    m_phoneBookTimer->stop();
    QString refused;
    // Only the refused alternative is wanted from this call.
    m_book->bookFile(&refused);
    // A refusal is logged only when it first appears or changes, not on every 15-second reload.
    if (refused != m_refusedAlternative && !refused.isEmpty()) {
        QString why;
        PhoneBook::AcceptableAlternative(refused, &why);
        LogDebug(QStringLiteral("Alternative phone book not used (") + why + QStringLiteral("): ") + refused,
                 DeviceEngine::LogEvent);
    }
    m_refusedAlternative = refused;
    const QString alternative = m_book->alternativeInUse();
    QStringList shown;
    if (!alternative.isEmpty()) shown << QStringLiteral("Alternative: ") + alternative;
    else if (!refused.isEmpty()) shown << QStringLiteral("Alternative refused: ") + refused;

    if (m_book->Load()) {
        const bool scroll = m_book->count() > 3;
        btnUp->setVisible(scroll);
        btnDown->setVisible(scroll);
        // After a successful read the view returns to the first page.
        ShowPhoneBookPage(0);
    }
    // A book file that could not be read leaves the entries shown as they were.
    if (!m_book->refusal().isEmpty()) shown << QStringLiteral("Phone book not read: ") + m_book->refusal();
    // The file line lists the alternative in use or the refusal, then any read failure, one per
    // line.
    setText(lblBookFile, shown.join(QLatin1Char('\n')));
    lblBookFile->setToolTip(lblBookFile->text());
    m_phoneBookTimer->start();
}

void THVK31Frm::ShowPhoneBookPage(int first)
{
    for (int r = 0; r < 3; ++r) {
        BookRow& row = Rows[r];
        const int e = first + r;
        // A row is filled only for an entry inside the book that has a number; any other row shows
        // blank and maps to -1 in m_rowEntry.
        const bool filled = e >= 0 && e < PhoneBook::kEntries && !m_book->entry(e).Number.isEmpty();
        m_rowEntry[r] = filled ? e : -1;
        row.panel->setProperty("Tag", filled ? e : 0);
        setText(row.desc, filled ? m_book->entry(e).Name : QString());
        setText(row.number, filled ? m_book->entry(e).Number : QString());
        row.arrow->setVisible(filled && m_book->entry(e).Number == edtNumber->text());
        // Only filled rows show the pointing hand, since empty ones ignore clicks.
        const Qt::CursorShape cursor = filled ? Qt::PointingHandCursor : Qt::ArrowCursor;
        for (QWidget* w : {row.panel, static_cast<QWidget*>(row.desc), static_cast<QWidget*>(row.number),
                           static_cast<QWidget*>(row.image), static_cast<QWidget*>(row.arrow)})
            w->setCursor(cursor);
    }
}

void THVK31Frm::btnUpClick()
{
    if (m_addingEntry || m_editingEntry) return;
    // Moves one entry up while the first row is past entry 0.
    if (m_rowEntry[0] > 0) ShowPhoneBookPage(m_rowEntry[0] - 1);
}

void THVK31Frm::btnDownClick()
{
    if (m_addingEntry || m_editingEntry) return;
    // Moves one entry down while the third row shows an entry before the last. Example: rows at 4,
    // 5 and 6 of 10 entries give a page starting at 5.
    if (m_rowEntry[2] >= 0 && m_rowEntry[2] < m_book->count() - 1) ShowPhoneBookPage(m_rowEntry[1]);
}

void THVK31Frm::edtNumberChange()
{
    const QString number = edtNumber->text();
    // The arrows mark each row whose number equals the typed one; an empty field marks none.
    for (BookRow& row : Rows) row.arrow->setVisible(!number.isEmpty() && number == row.number->text());
    // Typing outside an add or an edit drops the row selection, so the button goes back to New.
    if (!m_addingEntry && !m_editingEntry) {
        setCaption(BookNewBtn, QStringLiteral("New"));
        BookNewBtn->setProperty("Tag", 0);
    }
}

void THVK31Frm::endBookEdit(int row)
{
    // Rows 1 to 3 only; other values are ignored.
    if (row < 1 || row > 3) return;
    BookRow& r = Rows[row - 1];
    for (QWidget* w : {static_cast<QWidget*>(r.edtDesc), static_cast<QWidget*>(r.edtBook),
                       static_cast<QWidget*>(r.phoneImage), static_cast<QWidget*>(r.headImage)})
        w->hide();
    r.desc->show();
    r.number->show();
    r.image->show();
}

void THVK31Frm::BookNewBtnClick()
{
    // Tag 0 starts a new entry in row 1, Tag 1 edits the chosen row, and Tag 2 (OK) saves
    // whichever of the two is under way.
    const int tag = BookNewBtn->property("Tag").toInt();
    auto beginEdit = [this](int row, const QString& desc, const QString& number) {
        // Number entry closes first, so its timer cannot fire during the edit.
        endNumberEntry();
        BookRow& r = Rows[row - 1];
        r.edtDesc->setText(desc);
        r.edtBook->setText(number);
        r.desc->hide();
        r.number->hide();
        r.image->hide();
        for (QWidget* w : {static_cast<QWidget*>(r.edtDesc), static_cast<QWidget*>(r.edtBook),
                           static_cast<QWidget*>(r.phoneImage), static_cast<QWidget*>(r.headImage)})
            w->show();
        r.edtDesc->setFocus();
        setCaption(BookNewBtn, QStringLiteral("OK"));
        setCaption(BookDeleteBtn, QStringLiteral("Cancel"));
        BookNewBtn->setProperty("Tag", 2);
        BookDeleteBtn->setProperty("Tag", 1);
    };
    auto saveFailed = [this](const QString& category) {
        MessageForm->Execute(category, QStringLiteral("The phone book could not be written to ") + m_book->bookFile()
                                           + QStringLiteral("."), 20);
    };

    if (tag == 0) {
        beginEdit(1, QString(), QString());
        m_addingEntry = true;
    } else if (tag == 1) {
        // An edit needs a chosen row that still shows an entry.
        if (m_editRow < 1 || m_editRow > 3 || m_rowEntry.at(m_editRow - 1) < 0) return;
        beginEdit(m_editRow, Rows[m_editRow - 1].desc->text(), Rows[m_editRow - 1].number->text());
        m_editingEntry = true;
    } else if (m_addingEntry) {
        const QString desc = Rows[0].edtDesc->text(), number = Rows[0].edtBook->text();
        if (desc.isEmpty() || number.isEmpty()) {
            MessageForm->Execute(kNewEntry, kNeedBoth, 24);
            return;
        }
        // The entry goes in the first free slot; a full book shows a message instead, though the
        // save, cancel and reload below still run.
        const int free = m_book->firstFree();
        if (free < 0)
            MessageForm->Execute(kNewEntry, QStringLiteral("Maximum number of entries already reached!"), 40);
        else
            m_book->setEntry(free, {number, desc});
        if (!m_book->Save(false)) saveFailed(kNewEntry);
        BookDeleteBtnClick();   // back to browsing, as Cancel
        // Reloading shows the new entry and resets the arrows and page.
        LoadPhoneBook();
    } else if (m_editingEntry) {
        BookRow& r = Rows[m_editRow - 1];
        const QString desc = r.edtDesc->text(), number = r.edtBook->text();
        if (desc.isEmpty() || number.isEmpty()) {
            MessageForm->Execute(kEditEntry, kNeedBoth, 24);
            return;
        }
        // The row's entry index is read again; an empty row saves nothing.
        const int entry = m_rowEntry.at(m_editRow - 1);
        if (entry >= 0) {
            m_book->setEntry(entry, {number, desc});
            setText(r.desc, desc);
            setText(r.number, number);
            if (!m_book->Save(true)) saveFailed(kEditEntry);
        }
        BookDeleteBtnClick();
        // The save may have taken in entries others added.
        ShowPhoneBookPage(std::max(0, m_rowEntry[0]));
        // The arrows follow the count, which the save may have changed.
        const bool scroll = m_book->count() > 3;
        btnUp->setVisible(scroll);
        btnDown->setVisible(scroll);
    }
}

void THVK31Frm::BookDeleteBtnClick()
{
    // Tag 1 is Cancel: the edit fields close and both buttons go back to New and Delete.
    if (BookDeleteBtn->property("Tag").toInt() == 1) {
        endBookEdit(m_addingEntry ? 1 : m_editRow);
        m_addingEntry = m_editingEntry = false;
        setCaption(BookNewBtn, QStringLiteral("New"));
        setCaption(BookDeleteBtn, QStringLiteral("Delete"));
        BookNewBtn->setProperty("Tag", 0);
        BookDeleteBtn->setProperty("Tag", 0);
        return;
    }
    // The dial timer pauses while the confirmations are open, so number entry does not close under
    // them; it restarts if it was running and nothing was deleted.
    const bool dialRan = m_dialTimer->isActive();
    m_dialTimer->stop();
    bool freed = false;
    for (int r = 0; r < 3; ++r) {
        // Only rows marked by the arrow, whose number matches the typed one, are offered for
        // deletion, each with its own confirmation; a result other than 1 keeps the entry.
        if (Rows[r].arrow->isHidden() || m_rowEntry[r] < 0) continue;
        if (MessageForm->Execute(QStringLiteral("You have attempted to delete a phone book entry."),
                                 QStringLiteral("Are you sure?"), 50) != 1)
            continue;
        // Each confirmed entry is freed and the book sorted again.
        m_book->freeEntry(m_rowEntry[r]);
        m_book->Sort();
        freed = true;
    }
    // After a deletion the book is saved, number entry closes and the book is read again.
    if (freed) {
        m_book->Save(false);
        endNumberEntry();
        LoadPhoneBook();
    } else if (dialRan) {
        RestartDialTimer();
    }
}

void THVK31Frm::PhoneBookTimerTimer()
{
    // There is no reload while an entry is being added or edited, so the typing is not lost.
    if (!m_addingEntry && !m_editingEntry) LoadPhoneBook();
}

void THVK31Frm::AlternativePhoneBook1Click()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    dlg.Filter = QStringLiteral("Phone Book Files (*.ini)|*.ini");
    dlg.DefaultExt = QStringLiteral("ini");
    dlg.FilterIndex = 1;
    // A file the book refuses is explained in a box; the book is reloaded whether or not a file
    // was picked, unless the panel is closing.
    if (dlg.Execute(this)) {
        QString why;
        if (!m_book->SetAlternative(dlg.FileName, &why))
            MessageForm->Execute(QStringLiteral("You have attempted to choose an alternative phone book."),
                                 QStringLiteral("The file ") + dlg.FileName + QStringLiteral(" cannot hold the phone book (")
                                     + why + QStringLiteral(")."),
                                 20);
    }
    if (Closing()) return;
    LoadPhoneBook();
}

void THVK31Frm::DefaultPhoneBook1Click()
{
    // Dropping the alternative returns to the default book file on the reload.
    m_book->ClearAlternative();
    LoadPhoneBook();
}
