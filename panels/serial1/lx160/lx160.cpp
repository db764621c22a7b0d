/*
 * A serial panel for the LX-160 unit, shown beside the base panel's device information. It has a
 * main view with an output-gain fader, left and right delay edits with step buttons, and bypass
 * and mute boxes, plus a setup view of fixed drop-down lists. User actions queue text commands
 * such as DLY:, SOG: or SSC:. The constructor's dispatch rows route the unit's replies, and status
 * lines go to parseStatus, which writes their fields back into the controls. A focus timer shared
 * by eventFilter and FocusTimerTimer keeps a status from overwriting a delay being typed.
 * parseStatus applies fields only when the unit state is 0 and the queue holds a single entry.
 */
#include "panels/serial1/lx160/lx160.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {

// Command heads used by the delay commands, the delay dispatch row and the gain command.
const QString kDly = QStringLiteral("DLY:");
const QString kSog = QStringLiteral("SOG:");

} // namespace

EnginePolicy TLX160Frm::Policy()
{
    EnginePolicy p = StandardPolicy(QStringLiteral("LX-160"), 100, 6000, 250);
    p.IdentAlternates = BootOnlyBasecodeAlternates();
    p.PollEvery = 6;
    p.BuiltInSerialWrite = false;
    return p;
}

UploadParams TLX160Frm::Upload()
{
    UploadParams u{QStringLiteral("X16FW"), QStringLiteral("DWN"), 100, 0};
    u.PrefixShown = QStringLiteral("x16fw");
    return u;
}

// An upload from the menu starts from the device information, where its
// progress shows.
TLX160Frm::TLX160Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, {Policy(), Upload(), QStringLiteral("LX160"), QString(), 362, clock, 1, true})
{
    setObjectName(QStringLiteral("LX160Frm"));
    buildForm();
    buildMenu();

    // eventFilter restarts this timer on each focus-in or key press in a delay edit, so
    // FocusTimerTimer runs only once this interval passes with no typing.
    m_focusTimer = engine()->clock()->createTimer(2000, true, [this] { FocusTimerTimer(); });

    // Handles replies to a DLY: command, where head is the command sent in the form
    // "DLY:<channel>,<value>". Character 4 picks the edit and the text from character 6 on is
    // shown, so DLY:1,250 sets the right edit to 250. Any channel digit other than 0 goes to the
    // right edit.
    const auto delayRow = [this](const QString& line, const QString& head) {
        if (line.startsWith(QLatin1String("ACK:"))) {
            // The unit took the delay: the edit shows what was sent.
            (head.mid(4, 1) == QLatin1String("0") ? edtLeft : edtRight)->setText(head.mid(6));
            return Verdict::Accept;
        }
        // A refusal goes to DropRefused with the command sent; this row rejects any other line.
        if (line.startsWith(QLatin1String("NAK:"))) return DropRefused(head);
        return Verdict::Reject;
    };
    engine()->setPanelRows({
        // The handler takes both STA: and SRQ: lines to parseStatus and rejects everything else.
        DispatchRow::is({QStringLiteral("SRQ:")}, [this](const QString& line, const QString&) {
            return line.startsWith(QLatin1String("STA:")) || line.startsWith(QLatin1String("SRQ:")) ? parseStatus(line)
                                                                                                    : Verdict::Reject;
        }),
        DispatchRow::beginsWith({QStringLiteral("WSN:")}, SerialNumberRow()),
        DispatchRow::beginsWith({kDly}, delayRow),
        upload()->dispatchRow(),
    });
    // View 0 is neither main nor setup, so both views hide and the device information shows first,
    // with its title.
    ShowView(0);
}

// The timer's callback captures this, so the timer is released first.
TLX160Frm::~TLX160Frm() { m_focusTimer.reset(); }

void TLX160Frm::buildForm()
{
    setFixedSize(600, 290);
    setWindowTitle(QStringLiteral("LX-160"));
    setFont(SkinFont(11));

    // The device information's title stands above the area the views cover:
    // it shows with the device information only.
    m_infoTitle = NewPlainLabel(QStringLiteral("Device Information"), this);
    m_infoTitle->setGeometry(44, 34, 200, 16);
    PlaceDeviceInfoRows(58, 24, 44, 100, 150, 240);
    lblStatusDesc->setGeometry(420, 154, 130, 20);
    edtSerialNumber->setGeometry(150, 130, 80, 20);
    pbProgress->setGeometry(44, 240, 400, 14);
    lblUpload->setGeometry(44, 260, 200, 18);
    lblUploadRate->setGeometry(250, 260, 190, 18);

    // Both views share one rectangle at (14, 54), 572 by 224, and start hidden. PaintFormImage
    // crops the body picture at that same point, so moving the views here must be matched there;
    // ShowView also moves a shown view back to this point.
    auto makeView = [this](const char* name) {
        auto* w = new QWidget(this);
        w->setObjectName(QLatin1String(name));
        w->setGeometry(14, 54, 572, 224);
        PaintAsBody(w);
        w->hide();
        return w;
    };
    MainPanel = makeView("MainPanel");
    SetupPanel = makeView("SetupPanel");
    m_mainImage = NewPlainLabel(MainPanel);
    m_mainImage->setObjectName(QStringLiteral("MainPanelImage"));
    m_setupImage = NewPlainLabel(SetupPanel);

    // Output gain: 0 to 30 on the fader, shown as -6dB to +24dB.
    auto* gainTitle = NewPlainLabel(QStringLiteral("Output Gain"), MainPanel);
    gainTitle->setGeometry(8, 4, 90, 18);
    sbOutputGain = MakeOutputGainFader(MainPanel, QRect(30, 28, 25, 160));
    lblVolume = MakeGainReadout(MainPanel, QRect(8, 196, 80, 18));
    lblVol30 = new TLX160ClickLabel(QStringLiteral(">"), "lblVol30", MainPanel);
    lbl6 = new TLX160ClickLabel(QStringLiteral(">"), "lbl6", MainPanel);
    lbl0 = new TLX160ClickLabel(QStringLiteral(">"), "lbl0", MainPanel);
    lblVol30->setGeometry(14, 28, 12, 14);
    lbl6->setGeometry(14, 152, 12, 14);
    lbl0->setGeometry(14, 180, 12, 14);
    connect(sbOutputGain, &TzSlideBar::OnChange, this, &TLX160Frm::sbOutputGainChange);
    // Each '>' label is paired with a fader value: 30, 6 and 0.
    ConnectQuickSet(sbOutputGain, {{lblVol30, 30}, {lbl6, 6}, {lbl0, 0}});

    // Delay edits with their step buttons.
    const struct { const char* text; int step; } steps[] = {
        {"+1000", 1000}, {"+100", 100}, {"+10", 10}, {"+1", 1}, {"-1", -1}, {"-10", -10}, {"-100", -100}, {"-1000", -1000}, {"0", 0},
    };
    // The names line up with steps by index, so names[i] is the button for steps[i]; both arrays
    // must keep the same nine entries in the same order.
    const char* leftNames[] = {"lp1000", "lp100", "lp10", "lp1", "lm1", "lm10", "lm100", "lm1000", "l0"};
    const char* rightNames[] = {"rp1000", "rp100", "rp10", "rp1", "rm1", "rm10", "rm100", "rm1000", "r0"};
    auto delayColumn = [&](int channel, int x, QLineEdit*& edit, QLabel*& title, QLabel*& units,
                           QList<QToolButton*>& buttons, const char* editName, const char* titleName,
                           const char* titleText, const char* unitsName, const char* const* names) {
        title = NewPlainLabel(QLatin1String(titleText), MainPanel);
        title->setObjectName(QLatin1String(titleName));
        title->setGeometry(x, 4, 150, 18);
        edit = new QLineEdit(MainPanel);
        edit->setObjectName(QLatin1String(editName));
        edit->setGeometry(x, 26, 100, 22);
        edit->installEventFilter(this);
        units = NewPlainLabel(QStringLiteral("(units)"), MainPanel);
        units->setObjectName(QLatin1String(unitsName));
        units->setGeometry(x + 104, 28, 80, 18);
        for (int i = 0; i < 9; ++i) {
            auto* b = new QToolButton(MainPanel);
            b->setObjectName(QLatin1String(names[i]));
            b->setText(QLatin1String(steps[i].text));
            // Four buttons to a row: i % 4 picks the column and i / 4 the row. So -10, at i = 5,
            // sits 46 right of x on the second row at y 82, and 0 alone starts the third row.
            b->setGeometry(x + (i % 4) * 46, 56 + (i / 4) * 26, 44, 22);
            const int step = steps[i].step;
            // The 0 button sends its value outright instead of stepping, so it works even while
            // the edit holds no number, which stepDelay would refuse.
            if (step == 0)
                connect(b, &QToolButton::clicked, this, [this, channel] {
                    QueueCommand(QStringLiteral("DLY:%1, 0").arg(channel));
                });
            else
                connect(b, &QToolButton::clicked, this, [this, channel, step] { stepDelay(channel, step); });
            buttons.append(b);
        }
    };
    delayColumn(0, 110, edtLeft, lblLeft, lblLeftUnits, LeftButtons, "edtLeft", "lblLeft", "Left Delay",
                "lblLeftUnits", leftNames);
    delayColumn(1, 310, edtRight, lblRight, lblRightUnits, RightButtons, "edtRight", "lblRight", "Right Delay",
                "lblRightUnits", rightNames);
    // The right column starts hidden; updateChannelLayout shows it once a status sets the channels
    // to anything but Stereo.
    for (QWidget* w : {static_cast<QWidget*>(edtRight), static_cast<QWidget*>(lblRight),
                       static_cast<QWidget*>(lblRightUnits)})
        w->hide();
    for (QToolButton* b : RightButtons) b->hide();

    auto makeBox = [this](const char* name, const char* caption, int x) {
        auto* box = new TdxfCheckBox(MainPanel);
        box->setObjectName(QLatin1String(name));
        box->SetCaption(QLatin1String(caption));
        box->SetColor(SkinArt::BodyColor());
        box->move(x, 190);
        return box;
    };
    cbBypass = makeBox("cbBypass", "Bypass", 110);
    cbDigMute = makeBox("cbDigMute", "Digital Mute", 230);
    cbAnaMute = makeBox("cbAnaMute", "Analogue Mute", 370);
    // Each box sends its state after the click: BPE: or BPD: for bypass, and SAM: or SDM: with 1
    // or 0 for the mutes. parseStatus later sets the mutes from the unit but never the bypass box.
    connect(cbBypass, &TdxfCheckBox::OnClick, this, [this] {
        QueueCommand(cbBypass->Checked() ? QStringLiteral("BPE:") : QStringLiteral("BPD:"));
    });
    connect(cbAnaMute, &TdxfCheckBox::OnClick, this, [this] {
        QueueCommand(QStringLiteral("SAM:") + (cbAnaMute->Checked() ? QLatin1Char('1') : QLatin1Char('0')));
    });
    connect(cbDigMute, &TdxfCheckBox::OnClick, this, [this] {
        QueueCommand(QStringLiteral("SDM:") + (cbDigMute->Checked() ? QLatin1Char('1') : QLatin1Char('0')));
    });

    // Setup view: fixed lists, the item index is the value sent.
    buildSetupList(cbSource, "cbSource", "Source:", {"Analogue", "Analogue Sync", "Digital"}, "SSC:", 0);
    buildSetupList(cbDelayUnits, "cbDelayUnits", "Delay Units:", {"Samples", "Fields", "Frames", "Time", "Metres"},
                   "SDU:", 1);
    buildSetupList(cbChannels, "cbChannels", "Channels:", {"Mono", "Dual Mono", "Stereo"}, "SCH:", 2);
    buildSetupList(cbPeak, "cbPeak", "Input Peak Digits:", {"+12dB", "+18dB", "+24dB"}, "SIP:", 3);
    buildSetupList(cbFormat, "cbFormat", "Format:", {"25fps", "24fps", "30fps", "30df"}, "SFM:", 4);
    buildSetupList(cbSample, "cbSample", "Sample Rate:", {"32kHz", "44.1kHz", "48kHz", "64kHz", "88.2kHz", "96kHz"},
                   "SSR:", 5);
    buildSetupList(cbWidth, "cbWidth", "Sample Width:", {"16bit", "24bit"}, "SSW:", 6);
}

// Lays out a labelled list at the given row, 30 pixels per row from y 10, so row 6 sits at y 190.
// The list starts with no item chosen until a status sets it.
void TLX160Frm::buildSetupList(QComboBox*& combo, const char* name, const char* caption, const QStringList& items,
                               const char* word, int row)
{
    auto* label = NewPlainLabel(QLatin1String(caption), SetupPanel);
    label->setGeometry(20, 10 + row * 30, 140, 22);
    combo = new QComboBox(SetupPanel);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setGeometry(170, 10 + row * 30, 160, 22);
    // Only the user's choice goes to the unit; values set from the status do not.
    QComboBox* c = combo;
    const QString command = QLatin1String(word);
    // For example, choosing 48kHz (index 2) in the sample list queues SSR:2. activated fires even
    // when the user picks the item already shown, so the command is sent again.
    connect(c, &QComboBox::activated, this, [this, command](int index) {
        QueueCommand(command + QString::number(index));
    });
}

void TLX160Frm::buildMenu()
{
    Settings1 = MakeAction("Settings1", QStringLiteral("Settings"));
    ResettoDefaults1 = MakeAction("ResettoDefaults1", QStringLiteral("Reset to Defaults"));
    Controls1 = MakeAction("Controls1", QStringLiteral("Controls"));
    LockFrontPanel1->setText(QStringLiteral("Lock Front Panel"));
    UnlockFrontPanel1->setText(QStringLiteral("Unlock Front Panel"));
    // View 2 is the setup view and view 1 the main view, matching the numbers ShowView maps.
    connect(Settings1, &QAction::triggered, this, [this] { ShowView(2); });
    connect(Controls1, &QAction::triggered, this, [this] { ShowView(1); });
    connect(ResettoDefaults1, &QAction::triggered, this, &TLX160Frm::ResettoDefaults1Click);

    AddConnectionMenu();
    QMenu* mode = PopupMenu1->addMenu(QStringLiteral("Mode"));
    mode->addMenu(QStringLiteral("Advanced"))->addActions({UploadFirmware1, SetSerialNumber1});
    mode->addAction(Settings1);
    mode->addSeparator();
    mode->addActions({LockFrontPanel1, UnlockFrontPanel1});
    mode->addSeparator();
    mode->addAction(ResettoDefaults1);
    AddViewMenu({Controls1, DeviceInformation1});
}

void TLX160Frm::ShowView(int view)
{
    // The base switches its own view first. Then 1 shows the main view, 2 the setup view, and any
    // other number hides both and shows the information title. A shown view is moved back to (14,
    // 54) and raised.
    TSerialPanel::ShowView(view);
    QWidget* shown = view == 1 ? MainPanel : view == 2 ? SetupPanel : nullptr;
    m_infoTitle->setVisible(!shown);
    for (QWidget* w : {MainPanel, SetupPanel}) {
        if (w == shown) {
            w->move(14, 54);
            w->show();
            w->raise();
        } else {
            w->hide();
        }
    }
}

// Runs both for a user drag and for the SetValue in parseStatus. A value of 30 sets the readout
// and queues 30 under the SOG: head through QueueNewest.
void TLX160Frm::sbOutputGainChange()
{
    lblVolume->setText(OutputGainText(sbOutputGain->Value()));
    QueueNewest(kSog, QString::number(sbOutputGain->Value()));
}

void TLX160Frm::stepDelay(int channel, int step)
{
    const QLineEdit* edit = channel == 0 ? edtLeft : edtRight;
    bool ok = false;
    // The text is trimmed first, so " 1500 " still reads as 1500, and with step -100 the command
    // becomes DLY:0,1400. No bound is applied here: the unit's ACK shows the value and a NAK goes
    // to DropRefused.
    const qlonglong now = edit->text().trimmed().toLongLong(&ok);
    // An edit holding no number gives no delay to step from.
    if (!ok) return;
    QueueCommand(kDly + QString::number(channel) + QLatin1Char(',') + QString::number(now + step));
}

void TLX160Frm::sendDelayText(int channel, const QString& text)
{
    // Sends the edit's text unchecked, as typed, when Return or Enter is pressed; on ACK the delay
    // row shows the sent text back in the edit.
    QueueCommand(kDly + QString::number(channel) + QLatin1Char(',') + text);
}

void TLX160Frm::ResettoDefaults1Click() { AskResetToDefaults(QStringLiteral("LX-160")); }

void TLX160Frm::UploadChanges1Click() { QueueSerialNumberChange(); }

void TLX160Frm::FocusTimerTimer()
{
    // Stopped inside its own callback so it stays idle until the next focus-in or key press;
    // cbBypass only serves as somewhere to move focus away from the edits.
    m_focusTimer->stop();
    // The status may update the edit again once the user stopped typing.
    if (edtLeft->hasFocus() || edtRight->hasFocus()) cbBypass->setFocus();
}

bool TLX160Frm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtLeft || watched == edtRight) {
        // Both focus-in and every key press restart the timer, so focus leaves an edit a full
        // interval after the last key.
        if (event->type() == QEvent::FocusIn) {
            m_focusTimer->start();
        } else if (event->type() == QEvent::KeyPress) {
            m_focusTimer->start();
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                auto* edit = static_cast<QLineEdit*>(watched);
                sendDelayText(edit == edtLeft ? 0 : 1, edit->text());
                return true;   // swallowed: no beep, no default button
            }
        }
    }
    // Every other event, and every event of other watched objects, goes on to the base filter.
    return TSerialPanel::eventFilter(watched, event);
}

void TLX160Frm::updateChannelLayout()
{
    // Stereo (index 2) shows a single "Delay" column. Mono, Dual Mono, or no selection yet shows
    // both columns.
    const bool stereo = cbChannels->currentIndex() == 2;
    for (QWidget* w : {static_cast<QWidget*>(edtRight), static_cast<QWidget*>(lblRight),
                       static_cast<QWidget*>(lblRightUnits)})
        w->setVisible(!stereo);
    for (QToolButton* b : RightButtons) b->setVisible(!stereo);
    lblLeft->setText(stereo ? QStringLiteral("Delay") : QStringLiteral("Left Delay"));
}

Verdict TLX160Frm::parseStatus(const QString& line)
{
    // Strips the four-character head, STA: or SRQ:, leaving the fields that ReplyField numbers
    // from 1.
    const QString text = line.mid(4);
    int state = 0;
    // A state field that is not a number counts as 0, so the fields are still applied. State 80
    // calls ShowBootstrapMode, and the method then returns without applying them.
    if (!DecimalField(ReplyField(text, 1), state)) state = 0;
    if (state == 80) ShowBootstrapMode();
    // A status read while a change of the user's waits would undo it on screen.
    if (state != 0 || engine()->queue().size() != 1) return Verdict::Accept;

    auto field = [&text](int n) { return ReplyField(text, n); };
    int v = 0;
    // Field 1 is the unit state, 0 whenever the fields are applied: it says
    // nothing about bypass, so the box keeps what the user set.
    // An edit given its own text again would still repaint and put its
    // cursor at the end: only a new value is set.
    for (auto [edit, value] : {std::pair{edtLeft, field(2)}, std::pair{edtRight, field(3)}})
        if (!edit->hasFocus() && edit->text() != value) edit->setText(value);
    if (DecimalField(field(4), v)) ShowFrontPanelLock(v != 0);
    if (DecimalField(field(5), v)) cbAnaMute->SetChecked(v != 0);
    // The channels are set before the layout is redone, so the right column follows the new choice
    // within the same status.
    SetListFromField(cbChannels, field(6));
    updateChannelLayout();
    if (DecimalField(field(7), v)) cbDigMute->SetChecked(v != 0);
    SetListFromField(cbDelayUnits, field(8));
    // The units labels change only when the list holds a choice, so Frames gives "(Frames)"; with
    // no choice the labels keep their text.
    if (cbDelayUnits->currentIndex() >= 0) {
        const QString units = QLatin1Char('(') + cbDelayUnits->currentText() + QLatin1Char(')');
        lblLeftUnits->setText(units);
        lblRightUnits->setText(units);
    }
    SetListFromField(cbFormat, field(9));
    SetListFromField(cbPeak, field(10));
    // A new gain moves the fader, whose change sends it back once. A gain
    // outside the fader's range is refused and leaves the fader as it is.
    if (DecimalField(field(12), v)) {
        if (v < sbOutputGain->Min() || v > sbOutputGain->Max())
            engine()->LogDebug(QStringLiteral("Output gain out of range refused: ") + field(12),
                               DeviceEngine::LogEvent);
        else
            sbOutputGain->SetValue(v);
    }
    // Fields 14, 16 and 18 give source, sample rate and sample width; fields 11, 13, 15 and 17 are
    // not read here.
    SetListFromField(cbSource, field(14));
    SetListFromField(cbSample, field(16));
    SetListFromField(cbWidth, field(18));
    return Verdict::Accept;
}

void TLX160Frm::PaintFormImage(QImage& picture)
{
    // The base paints the form's picture first, so each view's crop shows the finished body
    // beneath it.
    TSerialPanel::PaintFormImage(picture);
    // The views' picture: the body they cover, with a holder for each group.
    const auto viewPicture = [&picture](QWidget* view, QLabel* image, const QList<QRect>& holders) {
        // The crop starts at (14, 54), where makeView places both views, and takes the view's
        // size. Holders are drawn in the crop's own coordinates, and the image label is lowered
        // beneath the view's controls.
        QImage img = picture.copy(QRect(QPoint(14, 54), view->size()));
        for (const QRect& r : holders) SkinArt::DrawPod(img, r);
        image->setPixmap(SkinArt::SharedPixmap(img));
        image->setGeometry(0, 0, img.width(), img.height());
        image->lower();
    };
    // The holders frame the gain column, the left and right delay columns and the row of boxes at
    // y 190; the setup view gets one holder around its lists.
    viewPicture(MainPanel, m_mainImage, {QRect(2, 2, 96, 220), QRect(104, 2, 196, 180), QRect(304, 2, 196, 180),
                                         QRect(104, 186, 420, 32)});
    viewPicture(SetupPanel, m_setupImage, {QRect(10, 4, 330, 214)});
    // Drawn after the crops, so the views' pictures do not hold it; it shows on the form when
    // neither view is up.
    SkinArt::DrawPod(picture, QRect(24, 50, 552, 180));
}
