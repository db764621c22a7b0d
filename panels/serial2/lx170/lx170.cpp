/*
 * Runs the LX-170 panel. It builds an Indication page of lamps and source and sync labels, a setup
 * page of lists, edits and check boxes, and special-mode rows on the Misc sheet, then installs
 * dispatch rows that send status lines to DecodeStatus and "FPS:" settings lines to
 * DecodeSettings. DecodeSettings reads a line into m_store, and ShowSettings copies only the
 * changed fields onto the controls, setting lists silently so that nothing is sent back. The
 * user's own changes (list activations, box clicks, edits left or ended with Enter) queue short
 * commands. Most enabling decisions depend on the serial mode lamp's lit state, together with
 * m_switchMode, m_sourcesLocked and m_modeFlags, which several methods share.
 */
#include "panels/serial2/lx170/lx170.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/common/lxfamily.h"
#include "panels/serial2/controls/tzsegment.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTabWidget>

using Lx170::Field;

namespace {

const char* const kPanelVersion = "V1.004 10th Jan 2012";

// Every status reply restates every lamp: only a change repaints.
void setLit(TzLed* lamp, bool lit)
{
    // A lamp's lit state is its Enabled flag, the same flag LampLit reads.
    if (lamp->Enabled() != lit) lamp->SetEnabled(lit);
}

void setBlinking(TzLed* lamp, bool on)
{
    // The same only-on-change rule, applied to the blink state.
    if (lamp->Blink() != on) lamp->SetBlink(on);
}

void setChecked(TdxfCheckBox* box, bool on)
{
    // An unchanged box is left alone, so a repeated reply repaints nothing.
    if (box->Checked() != on) box->SetChecked(on);
}

} // namespace

// The policy comes from the family helper, keyed by the model name.
EnginePolicy TLX170Frm::Policy() { return LxFamily::Policy(QStringLiteral("LX-170")); }

// The upload code matches the fifth identity string the constructor hands to the family base.
UploadParams TLX170Frm::Upload() { return LxFamily::Upload(QStringLiteral("X170")); }

TLX170Frm::TLX170Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TLxFamilyFrm(owner, factory,
                   {QStringLiteral("LX-170"), QStringLiteral("LX170"), QLatin1String(kPanelVersion),
                    QStringLiteral("LX170Frm"), QStringLiteral("X170"), QStringLiteral("Indication")},
                   clock)
{
    // The widgets must exist before the menu is filled and the rows are installed, because the row
    // handlers touch these widgets as soon as replies arrive.
    buildForm();
    buildMenu();
    installRows();

    // The port comes from the launcher's port text; saved settings are not read.
    selectSilently(MainIsCombo, 0);
    // Both lists start at their first item. Only activated queues a command from them, so setting
    // them here sends nothing.
    selectSilently(ManualCombo, 0);
    // Remote stop starts greyed out, with its caption; only a checked "Remote start is momentary"
    // enables it later.
    RemoteStopCheck->setEnabled(false);
    Label25->setEnabled(false);
    RestoreBtn->setProperty("Tag", 0);
    ShowCommState(2);
    showMiscOnly();
}

TLX170Frm::~TLX170Frm() = default;

// ---------------------------------------------------------------- form

void TLX170Frm::buildForm()
{
    buildIndicationPage();
    buildSetupPage();
    buildSpecialModeRows();
    finishPages();
}

void TLX170Frm::buildIndicationPage()
{
    QWidget* pg = IndicationSheet;
    auto group = [pg](const QString& title, const QRect& place) {
        auto* g = new QGroupBox(title, pg);
        g->setGeometry(place);
        return g;
    };
    auto caption = [](QWidget* parent, const QString& text, int x, int y, int w) {
        auto* l = NewPlainLabel(text, parent);
        l->setGeometry(x, y, w, 16);
        return l;
    };
    // Lamps are 13 pixels square and red unless a colour is given; the programme lamps pass green.
    auto lamp = [](QWidget* parent, const char* name, int x, int y, TzLed::LedColorType colour = TzLed::lctRed) {
        auto* l = new TzLed(parent);
        l->setObjectName(QLatin1String(name));
        l->SetLedStyle(TzLed::lstSimpleRound);
        l->SetLEDColor(colour);
        l->setGeometry(x, y, 13, 13);
        return l;
    };
    // Value labels get white text, so that what the unit reports stands apart from the fixed
    // captions.
    auto value = [](QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
        auto* l = NewPlainLabel(text, parent);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 16);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        return l;
    };

    // One input's panel: programme and level lamps under L and R, the
    // locked, output and alarm lamps, the input number and its source.
    struct InputLamps {
        // These are pointers to the member fields, so that one loop can create and store the
        // widgets for both inputs.
        TzLed **progL, **progR, **alarmL, **alarmR, **locked, **output, **alarm;
        TzSegment** segment;
        QLabel** source;
        // The object names follow the field order above: three lamps each for L and R, locked,
        // output, alarm, then the segment and the source label.
        const char* names[9];
        // This is the input number the segment shows first; showInputNumbers swaps the two when
        // main is input 2.
        char digit;
    };
    const InputLamps inputs[2] = {
        {&stledProgram1L, &stledProgram1R, &stledAlarm1L, &stledAlarm1R, &stLedMainLocked, &stLedMainOutput,
         &stLedMainAlarm, &MainSegment, &stlblMainSource,
         {"stledProgram1L", "stledProgram1R", "stledAlarm1L", "stledAlarm1R", "stLedMainLocked", "stLedMainOutput",
          "stLedMainAlarm", "MainSegment", "stlblMainSource"},
         '1'},
        {&stledProgram2L, &stledProgram2R, &stledAlarm2L, &stledAlarm2R, &stLedAuxLocked, &stLedAuxOutput,
         &stLedAuxAlarm, &AuxSegment, &stlblAuxSource,
         {"stledProgram2L", "stledProgram2R", "stledAlarm2L", "stledAlarm2R", "stLedAuxLocked", "stLedAuxOutput",
          "stLedAuxAlarm", "AuxSegment", "stlblAuxSource"},
         '2'},
    };
    // Input 1 fills the Main group at x 8, and input 2 fills the Aux group 272 pixels to the
    // right, at x 280.
    for (int i = 0; i < 2; ++i) {
        const InputLamps& in = inputs[i];
        QGroupBox* g = group(i == 0 ? QStringLiteral("Main Indicator Panel") : QStringLiteral("Aux Indicator Panel"),
                             QRect(8 + i * 272, 6, 264, 150));
        caption(g, QStringLiteral("L"), 92, 22, 14);
        caption(g, QStringLiteral("R"), 118, 22, 14);
        caption(g, QStringLiteral("Programme"), 10, 40, 76);
        *in.progL = lamp(g, in.names[0], 90, 41, TzLed::lctGreen);
        *in.progR = lamp(g, in.names[1], 116, 41, TzLed::lctGreen);
        caption(g, QStringLiteral("Level"), 10, 62, 76);
        *in.alarmL = lamp(g, in.names[2], 90, 63);
        *in.alarmR = lamp(g, in.names[3], 116, 63);
        *in.locked = lamp(g, in.names[4], 160, 25);
        caption(g, QStringLiteral("Locked"), 180, 24, 76);
        *in.output = lamp(g, in.names[5], 160, 47);
        caption(g, QStringLiteral("Output"), 180, 46, 76);
        *in.alarm = lamp(g, in.names[6], 160, 69);
        caption(g, QStringLiteral("Alarm"), 180, 68, 76);
        caption(g, QStringLiteral("INPUT"), 10, 104, 40);
        *in.segment = new TzSegment(g);
        (*in.segment)->setObjectName(QLatin1String(in.names[7]));
        (*in.segment)->move(54, 96);
        (*in.segment)->SetChar(TzSegment::zChar(in.digit));
        caption(g, QStringLiteral("Source:"), 110, 104, 50);
        *in.source = value(g, in.names[8], QStringLiteral("AES"), 164, 104, 90);
    }

    QGroupBox* remote = group(QStringLiteral("Remote Indicator Panel"), QRect(8, 164, 264, 54));
    stLedRemoteStart = lamp(remote, "stLedRemoteStart", 10, 27);
    caption(remote, QStringLiteral("Remote Start"), 30, 26, 96);
    stLedRemoteStop = lamp(remote, "stLedRemoteStop", 136, 27);
    caption(remote, QStringLiteral("Remote Stop"), 156, 26, 96);

    QGroupBox* sync = group(QStringLiteral("Sync Indicator Panel"), QRect(280, 164, 264, 108));
    caption(sync, QStringLiteral("Mode:"), 10, 24, 80);
    stlblSyncMode = value(sync, "stlblSyncMode", QStringLiteral("Master"), 96, 24, 160);
    // The sync source caption is kept in a member and named so that it can be greyed out together
    // with its value; both start disabled.
    Label57 = caption(sync, QStringLiteral("Source:"), 10, 44, 80);
    Label57->setObjectName(QStringLiteral("Label57"));
    stlblSyncSource = value(sync, "stlblSyncSource", QStringLiteral("Input 1"), 96, 44, 160);
    Label57->setEnabled(false);
    stlblSyncSource->setEnabled(false);
    caption(sync, QStringLiteral("Sample Rate:"), 10, 64, 80);
    stlblFreq = value(sync, "stlblFreq", QStringLiteral("32K"), 96, 64, 160);
    stLedSyncSource = lamp(sync, "stLedSyncSource", 10, 86);
    caption(sync, QStringLiteral("Sync Source Locked"), 30, 85, 200);

    stledSerialMode = lamp(pg, "stledSerialMode", 16, 234);
    caption(pg, QStringLiteral("SERIAL MODE"), 36, 233, 120);
    stledRestore = lamp(pg, "stledRestore", 16, 262);
    caption(pg, QStringLiteral("RESTORE"), 36, 261, 70);
    // Clicking Restore queues "REM:01".
    RestoreBtn = new TzcFancyButton(pg);
    RestoreBtn->setObjectName(QStringLiteral("RestoreBtn"));
    RestoreBtn->setFont(SkinFont(11, true));
    RestoreBtn->setGeometry(110, 256, 90, 24);
    SkinArt::Dress(RestoreBtn);
    RestoreBtn->SetCaption(QStringLiteral("Restore"));
    RestoreBtn->setToolTip(QStringLiteral("Return to main"));
    connect(RestoreBtn, &TzcFancyButton::clicked, this, &TLX170Frm::RestoreBtnClick);
}

void TLX170Frm::buildSetupPage()
{
    QWidget* pg = ControlsSheet;
    auto group = [pg](const QString& title, const QRect& place) {
        auto* g = new QGroupBox(title, pg);
        g->setGeometry(place);
        return g;
    };
    auto caption = [](QWidget* parent, const QString& text, int x, int y, int w, const char* name = nullptr) {
        auto* l = NewPlainLabel(text, parent);
        if (name) l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, w, 20);
        return l;
    };
    auto list = [this](QWidget* parent, const char* name, std::initializer_list<const char*> items, const QRect& place) {
        auto* c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        for (const char* item : items) c->addItem(QLatin1String(item));
        c->setGeometry(place);
        return c;
    };
    // Each edit is digits-only. Its "typedDigits" property is the typing limit that eventFilter
    // enforces. Enter and leaving the edit both go through SilenceEditExit.
    auto edit = [this](QWidget* parent, const char* name, const QString& text, int digits, const QRect& place) {
        auto* e = new QLineEdit(text, parent);
        e->setObjectName(QLatin1String(name));
        // Digits only, typed or pasted: the command carries the number alone.
        // How many may be typed is the key filter's (the unit's own values,
        // such as a trigger level of 138, may be longer).
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
        e->setProperty("typedDigits", digits);
        e->setGeometry(place);
        e->installEventFilter(this);
        connect(e, &QLineEdit::returnPressed, this, [this, e] { SilenceEditExit(e); });
        return e;
    };
    // A click on any of these boxes goes to StereoCheckClick, which picks the command by the box.
    auto check = [this](QWidget* parent, const char* name, const QString& text, int x, int y) {
        auto* b = new TdxfCheckBox(parent);
        b->setObjectName(QLatin1String(name));
        b->SetCaption(text);
        b->SetColor(SkinArt::BodyColor());
        b->move(x, y);
        connect(b, &TdxfCheckBox::OnClick, this, [this, b] { StereoCheckClick(b); });
        return b;
    };

    QGroupBox* g1 = group(QStringLiteral("1. Select Input Sources"), QRect(8, 6, 264, 84));
    Label52 = caption(g1, QStringLiteral("Main is"), 10, 24, 56, "Label52");
    // The item order is the unit's numbering: ShowSettings selects each list by the decimal value
    // of its field, so reordering items would misreport the unit's settings.
    SourceMainCombo = list(g1, "SourceMainCombo", {"AES", "SPDIF", "TOS"}, QRect(70, 24, 110, 22));
    Label53 = caption(g1, QStringLiteral("Aux is"), 10, 52, 56, "Label53");
    SourceAuxCombo = list(g1, "SourceAuxCombo", {"AES", "SPDIF", "TOS"}, QRect(70, 52, 110, 22));

    QGroupBox* g2 = group(QStringLiteral("2. Select Synchronisation Options"), QRect(280, 6, 264, 112));
    caption(g2, QStringLiteral("Sync mode is"), 10, 24, 120);
    // Index 0 is MASTER. DecodeStatus treats index 0 as master, and ShowSettings shows the sample
    // rate only for the first two items.
    SyncModeCombo = list(g2, "SyncModeCombo", {"MASTER", "AUTO SYNC", "AUTO LOCK", "SLAVE"}, QRect(136, 24, 118, 22));
    Label2 = caption(g2, QStringLiteral("from"), 10, 52, 120, "Label2");
    SyncSourceCombo = list(g2, "SyncSourceCombo", {"INPUT 1", "INPUT 2", "AES SYNC", "WORD CLOCK", "VIDEO SUB"},
                           QRect(136, 52, 118, 22));
    Label3 = caption(g2, QStringLiteral("where sample rate is"), 10, 80, 120, "Label3");
    SampleRateCombo = list(g2, "SampleRateCombo", {"32K", "44.1K", "48K", "88.2K", "96K", "176.4K", "192K"},
                           QRect(136, 80, 118, 22));
    // A master takes no sync source.
    Label2->hide();
    SyncSourceCombo->hide();

    QGroupBox* g3 = group(QStringLiteral("3. Select Trigger and Switch Time Options"), QRect(8, 124, 536, 104));
    caption(g3, QStringLiteral("Trigger level is minus"), 10, 24, 140);
    // The trigger edit allows two typed digits and the time edits allow three, although a reply
    // may write longer values.
    SilenceEdit = edit(g3, "SilenceEdit", QStringLiteral("39"), 2, QRect(150, 24, 40, 20));
    caption(g3, QStringLiteral("dBFS"), 196, 24, 40);
    caption(g3, QStringLiteral("Switch time is "), 10, 50, 140);
    DelayEdit = edit(g3, "DelayEdit", QStringLiteral("2"), 3, QRect(150, 50, 40, 20));
    caption(g3, QStringLiteral("Seconds"), 196, 50, 60);
    caption(g3, QStringLiteral("Recovery time is "), 10, 76, 140);
    RecoveryMainEdit = edit(g3, "RecoveryMainEdit", QStringLiteral("2"), 3, QRect(150, 76, 40, 20));
    caption(g3, QStringLiteral("Seconds for main"), 196, 76, 110);
    caption(g3, QStringLiteral("and"), 308, 76, 28);
    RecoveryAuxEdit = edit(g3, "RecoveryAuxEdit", QStringLiteral("2"), 3, QRect(338, 76, 40, 20));
    caption(g3, QStringLiteral("Seconds for aux"), 384, 76, 110);
    // The caption is a separate label, so that DecodeStatus can hide the box and its text together
    // in switch mode.
    SwitchCheck = check(g3, "SwitchCheck", QString(), 300, 26);
    Label26 = caption(g3, QStringLiteral("Turn off switching"), 320, 24, 200, "Label26");
    FailImmedCheck = check(g3, "FailImmedCheck", QStringLiteral("Fail (2 seconds) on loss of lock"), 300, 52);

    QGroupBox* g4 = group(QStringLiteral("4. Select Operational Modes"), QRect(8, 234, 536, 118));
    StereoCheck = check(g4, "StereoCheck", QStringLiteral("Stereo switching required"), 10, 24);
    // As with switching, the caption is a separate label (Label22), which StereoCheckClick greys
    // out with the box while stereo is on.
    DualMonoCheck = check(g4, "DualMonoCheck", QString(), 10, 46);
    Label22 = caption(g4, QStringLiteral("Dual mono on loss of one channel"), 30, 44, 220, "Label22");
    RemoteStartCheck = check(g4, "RemoteStartCheck", QStringLiteral("Remote start is momentary"), 10, 68);
    RemoteStopCheck = check(g4, "RemoteStopCheck", QString(), 10, 90);
    Label25 = caption(g4, QStringLiteral("Remote stop required"), 30, 88, 200, "Label25");
    // This caption is moved and retitled by setMainIsTexts. Right alignment keeps its end against
    // the list.
    lblMainIs = caption(g4, QStringLiteral("Main is"), 352, 24, 44, "lblMainIs");
    lblMainIs->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Switch mode and Detection Disabled Mode rewrite these two item texts, and the index keeps
    // the meaning MIS sends.
    MainIsCombo = list(g4, "MainIsCombo", {"INPUT 1", "INPUT 2"}, QRect(400, 24, 126, 22));
    caption(g4, QStringLiteral("The unit will return"), 270, 52, 126)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ManualCombo = list(g4, "ManualCombo", {"MANUALLY", "AUTOMATICALLY"}, QRect(400, 52, 126, 22));

    // The user's choices only: lists set from the unit's replies send nothing.
    for (QComboBox* box : {SourceMainCombo, SourceAuxCombo, SyncModeCombo, SampleRateCombo, SyncSourceCombo})
        connect(box, &QComboBox::activated, this, [this, box] { SourceMainComboChange(box); });
    connect(MainIsCombo, &QComboBox::activated, this, &TLX170Frm::MainIsComboChange);
    connect(ManualCombo, &QComboBox::activated, this, &TLX170Frm::ManualComboChange);
}

void TLX170Frm::buildSpecialModeRows()
{
    QWidget* pg = MiscSheet;
    lblSpecialModes = NewPlainLabel(QStringLiteral("Special Modes"), pg);
    lblSpecialModes->setObjectName(QStringLiteral("lblSpecialModes"));
    lblSpecialModes->setFont(SkinFont(11, true));
    lblSpecialModes->setGeometry(10, 240, 200, 18);
    // The row order SDM, FMM, EPO, DDM is the special-mode index used by specialModeBoxes, the
    // "SPM:" command and ShowModeTexts' table.
    const struct { TdxfCheckBox** box; QLabel** label; const char* boxName; const char* labelName; const char* text; }
        modes[] = {
            {&SDMCheckBox, &lblSDM, "SDMCheckBox", "lblSDM", "Signal Detection Mode"},
            {&FMMCheckBox, &lblFMM, "FMMCheckBox", "lblFMM", "Force Main Mode"},
            {&EPOCheckBox, &lblEPO, "EPOCheckBox", "lblEPO", "Emergency Program Override"},
            {&DDMCheckBox, &lblDDM, "DDMCheckBox", "lblDDM", "Detection Disabled Mode"},
        };
    // Rows are 22 pixels apart: 264, 286, 308 and 330.
    int y = 264;
    for (const auto& m : modes) {
        auto* b = new TdxfCheckBox(pg);
        b->setObjectName(QLatin1String(m.boxName));
        b->SetColor(SkinArt::BodyColor());
        b->move(14, y + 2);
        // Special-mode clicks share the setup boxes' handler, which recognises them by their index
        // in specialModeBoxes.
        connect(b, &TdxfCheckBox::OnClick, this, [this, b] { StereoCheckClick(b); });
        *m.box = b;
        auto* l = NewPlainLabel(QLatin1String(m.text), pg);
        l->setObjectName(QLatin1String(m.labelName));
        l->setGeometry(34, y, 260, 18);
        *m.label = l;
        y += 22;
    }
}

void TLX170Frm::buildMenu()
{
    // The lock state is never read back on this unit: no check marks.
    LockFrontPanel1->setCheckable(false);
    UnlockFrontPanel1->setCheckable(false);
    AddConnectionMenu();
    QMenu* mode = PopupMenu1->addMenu(QStringLiteral("Mode"));
    mode->addMenu(QStringLiteral("Front Panel"))->addActions({LockFrontPanel1, UnlockFrontPanel1});
    PopupMenu1->addMenu(QStringLiteral("View"))->addActions({Debug1, Launcher1});
}

QList<TdxfCheckBox*> TLX170Frm::specialModeBoxes() const
{
    // The order here is the mode number: the index the status reports, the digit after "SPM:", and
    // the row of ShowModeTexts' table.
    return {SDMCheckBox, FMMCheckBox, EPOCheckBox, DDMCheckBox};
}

// The serial mode lamp's lit state serves as the panel's record of whether the unit is in serial
// control.
bool TLX170Frm::LampLit(const TzLed* lamp) { return lamp->Enabled(); }

// ---------------------------------------------------------------- link

void TLX170Frm::installRows()
{
    const auto begins = [](const QString& line, const char* prefix) { return line.startsWith(QLatin1String(prefix)); };
    // This panel's rows come first, followed by the family's rows.
    engine()->setPanelRows(QList<DispatchRow>{
        statusRow([this](const QString& line) { DecodeStatus(line); }),
        // A settings reply with a field that is no number is not taken: the
        // poll runs into its time-out, and the next one asks again.
        DispatchRow::is({QStringLiteral("FPS:")}, [this, begins](const QString& line, const QString&) {
            // The row is registered for the "FPS:" prefix, and the handler checks the prefix again
            // before decoding.
            if (!begins(line, "FPS:")) return Verdict::Reject;
            // A bare "FPS:" of 4 characters is accepted without decoding. Any longer line is
            // accepted only if DecodeSettings takes it.
            return line.size() < 5 || DecodeSettings(line) ? Verdict::Accept : Verdict::Reject;
        }),
    } + familyRows());
}

void TLX170Frm::setSpecialRowsVisible(bool on)
{
    lblSpecialModes->setVisible(on);
    // The heading, the four labels and the four boxes are always shown or hidden together.
    for (QLabel* l : {lblSDM, lblFMM, lblEPO, lblDDM}) l->setVisible(on);
    for (TdxfCheckBox* b : specialModeBoxes()) b->setVisible(on);
}

void TLX170Frm::showMiscRows(MiscRows when)
{
    switch (when) {
    // Hide always hides the rows. Identified shows them unless the unit is in switch mode, and a
    // stopped upload shows them only in serial mode and outside switch mode.
    case MiscRows::Hide: setSpecialRowsVisible(false); break;
    case MiscRows::Identified:
        if (!m_switchMode) setSpecialRowsVisible(true);
        break;
    case MiscRows::UploadStopped:
        if (LampLit(stledSerialMode) && !m_switchMode) setSpecialRowsVisible(true);
        break;
    }
}

// The SDM box stands for all the rows, since setSpecialRowsVisible toggles them together.
bool TLX170Frm::miscRowsShown() const { return !SDMCheckBox->isHidden(); }

// ---------------------------------------------------------------- replies

void TLX170Frm::DecodeStatus(const QString& line)
{
    const Lx170::Status s = Lx170::DecodeStatus(line);
    // A lock field of 0 means locked, so the lamp is lit for 0.
    setLit(stLedMainLocked, s.mainLock == 0);
    setLit(stLedAuxLocked, s.auxLock == 0);
    // The restore lamp follows the pending return only while return is MANUALLY; with automatic
    // return, applyModeFlag keeps it lit steadily.
    if (ManualCombo->currentIndex() == 0) {
        setBlinking(stledRestore, s.returnPending != 0);
        if (s.returnPending == 0) setLit(stledRestore, false);
    }
    setLit(stLedSyncSource, s.syncLock == 0);
    // When not master, the sample rate can be chosen only while sync is unlocked, and only in
    // serial mode. A master in serial mode always allows it.
    if (SyncModeCombo->currentIndex() != 0) enableInSerialMode(SampleRateCombo, s.syncLock != 0);
    else if (LampLit(stledSerialMode)) SampleRateCombo->setEnabled(true);
    // A nonzero output source lights the main output lamp, and zero lights the aux output lamp, so
    // exactly one of the two is lit.
    setLit(stLedMainOutput, s.outputSource != 0);
    setLit(stLedAuxOutput, s.outputSource == 0);
    // Bit n of the programme byte drives entry n: bits 0-3 the programme lamps (1L, 1R, 2L, 2R),
    // bits 4-7 the level lamps in the same order.
    TzLed* const programme[8] = {stledProgram1L, stledProgram1R, stledProgram2L, stledProgram2R,
                                 stledAlarm1L,   stledAlarm1R,   stledAlarm2L,   stledAlarm2R};
    for (int bit = 0; bit < 8; ++bit) setLit(programme[bit], s.programme & (1 << bit));
    // The alarm bits light their lamps when clear: 0x01 drives main alarm, and 0x02 drives remote
    // stop when remote stop is required, otherwise aux alarm.
    setLit(stLedMainAlarm, !(s.alarms & 0x01));
    setLit(RemoteStopCheck->Checked() ? stLedRemoteStop : stLedAuxAlarm, !(s.alarms & 0x02));
    // Remote start, unlike the alarms, is lit while its bit 0x08 is set.
    setLit(stLedRemoteStart, s.alarms & 0x08);

    // Changes act only on entering or leaving switch mode, as tracked by m_switchMode. The main-is
    // list is relabelled and takes the return list's index, and "Turn off switching" is hidden
    // while switch mode lasts.
    if (s.switchMode() && !m_switchMode) {
        m_switchMode = true;
        const int remembered = ManualCombo->currentIndex();
        setMainIsTexts("The unit will switch", 288, "AUTOMATICALLY", "MANUALLY");
        selectSilently(MainIsCombo, remembered);
        selectSilently(ManualCombo, 0);
        Label26->hide();
        SwitchCheck->hide();
    } else if (!s.switchMode() && m_switchMode) {
        m_switchMode = false;
        const int remembered = ManualCombo->currentIndex();
        setMainIsTexts("Main is", 352, "INPUT 1", "INPUT 2");
        selectSilently(MainIsCombo, remembered);
        Label26->show();
        SwitchCheck->show();
    }
    // Locked sources grey out both source lists and their captions.
    if (s.sourcesLocked() && !m_sourcesLocked) {
        for (QWidget* w : {static_cast<QWidget*>(Label52), static_cast<QWidget*>(Label53),
                           static_cast<QWidget*>(SourceMainCombo), static_cast<QWidget*>(SourceAuxCombo)})
            w->setEnabled(false);
        m_sourcesLocked = true;
    } else if (!s.sourcesLocked() && m_sourcesLocked) {
        Label52->setEnabled(true);
        Label53->setEnabled(true);
        // Outside serial mode only the captions come back, and m_sourcesLocked stays set, so a
        // later status line in serial mode re-enables the lists.
        if (LampLit(stledSerialMode)) {
            SourceMainCombo->setEnabled(true);
            SourceAuxCombo->setEnabled(true);
            m_sourcesLocked = false;
        }
    }
    // A negative special mode means none. A reported mode is checked and its texts applied once; a
    // mode that ends is not unchecked here.
    const int special = s.specialMode();
    if (special >= 0) {
        TdxfCheckBox* box = specialModeBoxes().at(special);
        if (!box->Checked()) {
            box->SetChecked(true);
            ShowModeTexts(box, true);
        }
    }
}

bool TLX170Frm::DecodeSettings(const QString& line)
{
    // Read also receives whether the main-is list is at its first item or the unit is in switch
    // mode.
    const auto read = m_store.Read(line, MainIsCombo->currentIndex() == 0 || m_switchMode);
    // A failed read returns false, which makes the dispatch row reject the line.
    if (!read) {
        LogDebug(QStringLiteral("Settings reply not taken, a field is no number: ") + line, DeviceEngine::LogEvent);
        return false;
    }
    // Outside serial mode the fixed switch time can be edited only while
    // the unit does not time the switch itself; this follows every reply.
    if (!LampLit(stledSerialMode)) DelayEdit->setEnabled(!read->switchTimeFromB);
    // The store now holds the new values, and ShowSettings copies across only those it reports as
    // changed.
    ShowSettings();
    return true;
}

void TLX170Frm::ShowSettings()
{
    Lx170::SettingsStore& st = m_store;
    // A field that is not decimal digits gives -1.
    const auto value = [&st](Field f) { return Lx170::DecimalDigits(st.current(f)).value_or(-1); };
    const auto dark = [this] { return !LampLit(stledSerialMode); };

    // Checking or clearing DDM since the last pass forces the guarded fields below to be shown
    // again.
    const int ddm = DDMCheckBox->Checked() ? 1 : 0;
    if (m_ddmMemory != ddm) m_forceRefresh = true;

    // Serial mode goes first because it sets the lamp that dark() reads for every later field, and
    // any change to it forces a refresh. Values other than 0 and 1 leave the lamp and controls as
    // they are.
    if (st.changed(Field::SerialMode)) {
        st.apply(Field::SerialMode);
        const int v = value(Field::SerialMode);
        if (v == 0) {
            setLit(stledSerialMode, false);
            DisableSetupControls();
        } else if (v == 1) {
            setLit(stledSerialMode, true);
            EnableSetupControls();
        }
        m_forceRefresh = true;
    }
    // The force flag is taken after the serial mode step, so that a serial mode change counts
    // toward it.
    const bool force = m_forceRefresh;
    if (st.changed(Field::SyncMode)) {
        st.apply(Field::SyncMode);
        selectSilently(SyncModeCombo, value(Field::SyncMode));
        // Only MASTER and AUTO SYNC, indices 0 and 1, take a sample rate.
        const bool rate = SyncModeCombo->currentIndex() < 2;
        Label3->setVisible(rate);
        SampleRateCombo->setVisible(rate);
        TextChange(SyncModeCombo);
    }
    if (st.changed(Field::MainSource)) {
        st.apply(Field::MainSource);
        selectSilently(SourceMainCombo, value(Field::MainSource));
        TextChange(SourceMainCombo);
    }
    if (st.changed(Field::AuxSource)) {
        st.apply(Field::AuxSource);
        selectSilently(SourceAuxCombo, value(Field::AuxSource));
        TextChange(SourceAuxCombo);
    }
    // Sample rate, stereo, sync source and the mode flags follow the unit only outside serial mode
    // or on a forced refresh. Otherwise the field stays unapplied, keeps reporting changed, and is
    // shown on the next forced pass.
    if (st.changed(Field::SampleRate) && (dark() || force)) {
        st.apply(Field::SampleRate);
        selectSilently(SampleRateCombo, value(Field::SampleRate));
        TextChange(SampleRateCombo);
    }
    if (st.changed(Field::Stereo) && (dark() || force)) {
        st.apply(Field::Stereo);
        const int v = value(Field::Stereo);
        if (v == 0 || v == 1) setChecked(StereoCheck, v == 1);
    }
    if (st.changed(Field::SyncSource) && (dark() || force)) {
        st.apply(Field::SyncSource);
        selectSilently(SyncSourceCombo, value(Field::SyncSource));
        TextChange(SyncSourceCombo);
    }
    // The mode flags are the field's leading hex value, low byte only.
    const int flags = Lx170::LeadingHex(st.current(Field::ModeFlags)) & 0xFF;
    // Only bits that differ from m_modeFlags are applied, in kModeFlagOrder, and each is recorded
    // as it is applied. A forced pass with no differing bit changes no control.
    if ((flags != m_modeFlags || force) && (dark() || force)) {
        for (const int bit : Lx170::kModeFlagOrder) {
            if (!((flags ^ m_modeFlags) & bit)) continue;
            applyModeFlag(bit, flags & bit);
            m_modeFlags = quint16((m_modeFlags & ~bit) | (flags & bit));
        }
        st.apply(Field::ModeFlags);
    }
    if (st.changed(Field::Level)) {
        st.apply(Field::Level);
        // The level field is converted by LevelDb before being shown, unlike the time edits.
        SilenceEdit->setText(QString::number(Lx170::LevelDb(st.current(Field::Level))));
    }
    if (st.changed(Field::SwitchTime)) {
        st.apply(Field::SwitchTime);
        // The switch time is shown as the text received.
        DelayEdit->setText(st.current(Field::SwitchTime));
    }
    if (st.changed(Field::RecoveryMain)) {
        st.apply(Field::RecoveryMain);
        RecoveryMainEdit->setText(QString::number(value(Field::RecoveryMain)));
    }
    if (st.changed(Field::RecoveryAux)) {
        st.apply(Field::RecoveryAux);
        RecoveryAuxEdit->setText(QString::number(value(Field::RecoveryAux)));
    }
    if (st.changed(Field::ExtraFlags)) {
        st.apply(Field::ExtraFlags);
        // With DDM checked the main-is list means detection, and flag 0x80 greys it out.
        if (DDMCheckBox->Checked())
            enableInSerialMode(MainIsCombo, !(Lx170::LeadingHex(st.current(Field::ExtraFlags)) & 0x80));
    }
    // The force flag is cleared and the DDM state remembered, so that the next pass forces a
    // refresh only if DDM changes again.
    m_forceRefresh = false;
    m_ddmMemory = DDMCheckBox->Checked() ? 1 : 0;
}

void TLX170Frm::applyModeFlag(int bit, bool set)
{
    switch (bit) {
    case Lx170::ReturnsAutomatically:
        // Automatic return sets the return list to AUTOMATICALLY and lights the restore lamp
        // steadily. Manual return leaves the lamp to DecodeStatus.
        if (set) {
            selectSilently(ManualCombo, 1);
            setBlinking(stledRestore, false);
            setLit(stledRestore, true);
        } else {
            selectSilently(ManualCombo, 0);
        }
        break;
    case Lx170::DualMono: setChecked(DualMonoCheck, set); break;
    case Lx170::FailOnLossOfLock: setChecked(FailImmedCheck, set); break;
    case Lx170::SwitchingOff: setChecked(SwitchCheck, set); break;
    case Lx170::RemoteStopRequired: setChecked(RemoteStopCheck, set); break;
    case Lx170::RemoteStartMomentary:
        setChecked(RemoteStartCheck, set);
        // Remote stop becomes usable with momentary remote start, but only in serial mode.
        if (LampLit(stledSerialMode)) {
            RemoteStopCheck->setEnabled(set);
            Label25->setEnabled(set);
        }
        break;
    case Lx170::MainIsInput2:
        // The input numbers swap only when the main-is list means inputs, that is outside DDM and
        // switch mode.
        if (!DDMCheckBox->Checked() && !m_switchMode) showInputNumbers(set);
        if (set) {
            // In switch mode, item 1 of the main-is list is MANUALLY, and that choice greys out
            // the return list.
            if (m_switchMode && LampLit(stledSerialMode)) ManualCombo->setEnabled(false);
            selectSilently(MainIsCombo, 1);
        } else {
            selectSilently(MainIsCombo, 0);
            if (m_switchMode) enableInSerialMode(ManualCombo, true);
        }
        break;
    default: break;
    }
}

void TLX170Frm::EnableSetupControls()
{
    // Source lists stay disabled while the unit reports them locked.
    if (!m_sourcesLocked) {
        SourceMainCombo->setEnabled(true);
        SourceAuxCombo->setEnabled(true);
    }
    for (QWidget* w : {SyncModeCombo, SampleRateCombo, SyncSourceCombo}) w->setEnabled(true);
    const bool sdm = SDMCheckBox->Checked(), fmm = FMMCheckBox->Checked(), epo = EPOCheckBox->Checked();
    // The main-is list needs none of SDM, FMM and EPO. The return list needs neither SDM nor FMM,
    // and no switch mode.
    MainIsCombo->setEnabled(!fmm && !sdm && !epo);
    ManualCombo->setEnabled(!fmm && !sdm && !m_switchMode);
    for (QWidget* w : {static_cast<QWidget*>(SilenceEdit), static_cast<QWidget*>(DelayEdit),
                       static_cast<QWidget*>(RecoveryMainEdit), static_cast<QWidget*>(RecoveryAuxEdit),
                       static_cast<QWidget*>(SwitchCheck), static_cast<QWidget*>(StereoCheck),
                       static_cast<QWidget*>(FailImmedCheck), static_cast<QWidget*>(DualMonoCheck),
                       static_cast<QWidget*>(RemoteStartCheck)})
        w->setEnabled(true);
    if (!m_switchMode) setSpecialRowsVisible(true);
    // Remote stop and its caption are usable only with momentary remote start.
    RemoteStopCheck->setEnabled(RemoteStartCheck->Checked());
    Label25->setEnabled(RemoteStartCheck->Checked());
}

void TLX170Frm::DisableSetupControls()
{
    // DelayEdit is not in this list; outside serial mode, DecodeSettings enables it by the
    // switch-time flag.
    for (QWidget* w : {static_cast<QWidget*>(SourceMainCombo), static_cast<QWidget*>(SourceAuxCombo),
                       static_cast<QWidget*>(SyncModeCombo), static_cast<QWidget*>(SampleRateCombo),
                       static_cast<QWidget*>(SyncSourceCombo), static_cast<QWidget*>(MainIsCombo),
                       static_cast<QWidget*>(ManualCombo), static_cast<QWidget*>(SilenceEdit),
                       static_cast<QWidget*>(RecoveryMainEdit), static_cast<QWidget*>(RecoveryAuxEdit),
                       static_cast<QWidget*>(SwitchCheck), static_cast<QWidget*>(StereoCheck),
                       static_cast<QWidget*>(FailImmedCheck), static_cast<QWidget*>(DualMonoCheck),
                       static_cast<QWidget*>(RemoteStartCheck), static_cast<QWidget*>(RemoteStopCheck)})
        w->setEnabled(false);
    setSpecialRowsVisible(false);
}

void TLX170Frm::ShowModeTexts(TdxfCheckBox* box, bool checked)
{
    const QList<TdxfCheckBox*> boxes = specialModeBoxes();
    // A box that is not a special mode changes nothing.
    const int mode = int(boxes.indexOf(box));
    if (mode < 0) return;
    const auto enable = [this](QWidget* w, bool on) { enableInSerialMode(w, on); };
    const bool isDdm = box == DDMCheckBox;
    if (checked) {
        // The special modes are exclusive: checking one clears the others.
        for (TdxfCheckBox* other : boxes)
            if (other != box) setChecked(other, false);
        // SDM, FMM, EPO, DDM: main-is list, return list, recovery edits.
        static const bool kEnabled[4][3] = {
            {false, false, false}, {false, false, true}, {false, true, true}, {true, true, true}};
        // For example, FMM (row 1) disables the main-is and return lists but keeps the recovery
        // edits usable.
        enable(MainIsCombo, kEnabled[mode][0]);
        enable(ManualCombo, kEnabled[mode][1]);
        enable(RecoveryMainEdit, kEnabled[mode][2]);
        enable(RecoveryAuxEdit, kEnabled[mode][2]);
    } else {
        // Unchecking re-enables the lists. Only SDM disables the recovery edits, so only clearing
        // SDM gives them back.
        enable(MainIsCombo, true);
        enable(ManualCombo, true);
        if (box == SDMCheckBox) {
            enable(RecoveryMainEdit, true);
            enable(RecoveryAuxEdit, true);
        }
    }
    if (checked && isDdm) {
        // Under DDM the main-is list becomes detection enabled or disabled, at index 0. It is
        // greyed out when the stored extra flags read "80", and the segments show their default
        // numbers.
        setMainIsTexts("Detection is", 328, "ENABLED", "DISABLED");
        selectSilently(MainIsCombo, 0);
        if (m_store.current(Field::ExtraFlags) == QLatin1String("80")) MainIsCombo->setEnabled(false);
        showInputNumbers(false);
    } else if (checked || isDdm) {
        setMainIsTexts("Main is", 352, "INPUT 1", "INPUT 2");
        // Another mode checked, or DDM cleared, restores the input captions and selects input 2
        // when the stored MainIsInput2 flag is set.
        selectSilently(MainIsCombo, (m_modeFlags & Lx170::MainIsInput2) ? 1 : 0);
    }
}

void TLX170Frm::enableInSerialMode(QWidget* control, bool on)
{
    // Outside serial mode the setup controls only show the unit's settings:
    // nothing the unit reports enables one there.
    control->setEnabled(on && LampLit(stledSerialMode));
}

void TLX170Frm::setMainIsTexts(const char* caption, int left, const char* item0, const char* item1)
{
    lblMainIs->setText(QLatin1String(caption));
    // The caption ends where the list begins.
    lblMainIs->setGeometry(left, lblMainIs->y(), MainIsCombo->x() - 4 - left, lblMainIs->height());
    MainIsCombo->setItemText(0, QLatin1String(item0));
    MainIsCombo->setItemText(1, QLatin1String(item1));
}

void TLX170Frm::showInputNumbers(bool mainIsInput2)
{
    // The main segment shows the main input's number, and the aux segment shows the other.
    MainSegment->SetChar(mainIsInput2 ? '2' : '1');
    AuxSegment->SetChar(mainIsInput2 ? '1' : '2');
}

// ---------------------------------------------------------------- the user's changes

void TLX170Frm::MainIsComboChange()
{
    const int n = MainIsCombo->currentIndex();
    if (n < 0) return;
    if (n != 0) {
        // In switch mode, item 1 is MANUALLY, which resets the return list to its first item and
        // greys it out; outside switch mode, item 1 puts input 2 on the main segment.
        if (m_switchMode) {
            ManualCombo->setEnabled(false);
            selectSilently(ManualCombo, 0);
        } else {
            showInputNumbers(true);
        }
    } else {
        if (m_switchMode) ManualCombo->setEnabled(true);
        else showInputNumbers(false);
    }
    // The command carries the list index in TwoDigits form, whatever the list's current captions
    // say.
    QueueCommand(QStringLiteral("MIS:") + TwoDigits(n));
}

void TLX170Frm::ManualComboChange()
{
    const int n = ManualCombo->currentIndex();
    // The return list sends its index under "AOM:".
    if (n >= 0) QueueCommand(QStringLiteral("AOM:") + TwoDigits(n));
}

void TLX170Frm::StereoCheckClick(TdxfCheckBox* box)
{
    const bool on = box->Checked();
    const QString bit = on ? QStringLiteral("1") : QStringLiteral("0");
    // Each box adds a 0 or 1 to its command word. Stereo on also greys out dual mono, because the
    // two are mutually exclusive in the panel.
    if (box == StereoCheck) {
        QueueCommand(QStringLiteral("MOS:0") + bit);
        Label22->setEnabled(!on);
        DualMonoCheck->setEnabled(!on);
    } else if (box == DualMonoCheck) {
        QueueCommand(QStringLiteral("OCL:0") + bit);
    } else if (box == RemoteStartCheck) {
        // Remote start and remote stop share "REM:", with 1 and 2 before the bit. Restore sends
        // "REM:01".
        QueueCommand(QStringLiteral("REM:1") + bit);
        RemoteStopCheck->setEnabled(on);
        Label25->setEnabled(on);
    } else if (box == RemoteStopCheck) {
        QueueCommand(QStringLiteral("REM:2") + bit);
    } else if (box == FailImmedCheck) {
        QueueCommand(QStringLiteral("IOD:0") + bit);
    } else if (box == SwitchCheck) {
        QueueCommand(QStringLiteral("NOS:0") + bit);
    } else if (const int mode = int(specialModeBoxes().indexOf(box)); mode >= 0) {
        // The mode index and the bit follow "SPM:", so checking EPO (index 2) queues "SPM:21".
        QueueCommand(QStringLiteral("SPM:%1").arg(mode) + bit);
        ShowModeTexts(box, on);
    }
}

void TLX170Frm::RestoreBtnClick() { QueueCommand(QStringLiteral("REM:01")); }

void TLX170Frm::SilenceEditExit(QLineEdit* edit)
{
    const bool trigger = edit == SilenceEdit;
    // The trigger and the times each have their own limits, and the value is clamped into them.
    const std::optional<int> v = Lx170::ClampedEditValue(edit->text(), trigger ? Lx170::kTriggerMin : Lx170::kSecondsMin,
                                                          trigger ? Lx170::kTriggerMax : Lx170::kSecondsMax);
    if (!v) return;   // the validator lets only digits in; nothing else is sent
    const QString text = QString::number(*v);
    // The edit is rewritten to the clamped value, so it shows what is sent.
    if (edit->text() != text) edit->setText(text);
    QString word;
    if (edit == SilenceEdit) word = QStringLiteral("LEV:");
    else if (edit == DelayEdit) word = LampLit(stledSerialMode) ? QStringLiteral("DEL:") : QStringLiteral("DFD:");
    else if (edit == RecoveryMainEdit) word = QStringLiteral("RT1:");
    else if (edit == RecoveryAuxEdit) word = QStringLiteral("RT2:");
    else return;
    QueueCommand(word + text);
}

bool TLX170Frm::eventFilter(QObject* watched, QEvent* event)
{
    // A digit typed into a full edit is dropped, unless it replaces a selection.
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // With the trigger edit at "39" (limit 2), a typed digit is dropped unless text is
        // selected. Non-digit keys pass on to the validator.
        if (edit && typed.size() == 1 && typed.at(0).isDigit() && !edit->hasSelectedText()
            && edit->text().size() >= edit->property("typedDigits").toInt())
            return true;
    }
    // Leaving an edit sends its value, as Enter does; the window losing the
    // focus to another window or a menu is no leaving.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // An edit that loses focus within the window sends its value; losing focus to another
        // window or a popup sends nothing.
        if (edit && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) SilenceEditExit(edit);
    }
    // Every event not dropped above, focus-outs included, still reaches the base filter.
    return TSerialPanel::eventFilter(watched, event);
}
