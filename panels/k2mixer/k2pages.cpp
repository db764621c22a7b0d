// The mixer panel's pages: channel, GPIO, system and info & updates; their
// loads from the desk, the unsaved-changes question, the Save buttons, the
// GPIO table, configuration files and the two firmware boards.
#include "panels/k2mixer/k2mixer.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/xibutton/xibutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "framework/debug/debugfrm.h"
#include "link/datafolder.h"
#include "panels/k2mixer/controls/xitrackbar.h"
#include "platform/store/atomicfile.h"
#include "platform/store/registry.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

using namespace k2;

// ---------------------------------------------------------------- radio group

TK2RadioGroup::TK2RadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent,
                             int columns)
    : QGroupBox(caption, parent), m_columns(columns)
{
    // The object name is set before SetItems runs because each button's name is built from it plus
    // the button's index, such as "RemModeRadio0", "RemModeRadio1".
    setObjectName(name);
    // The grid has to exist before SetItems, which reaches it through layout() with a static_cast
    // to QGridLayout.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setSpacing(2);
    SetItems(items);
}

// Rebuilds the buttons only when the captions differ from the current ones. A list that is the
// same leaves the buttons and the checked one untouched, so ShowGpioOptions can call this for
// every option row each time it opens.
void TK2RadioGroup::SetItems(const QStringList& items)
{
    if (items == Items()) return;
    // The checked index is read before the old buttons are deleted. It is restored at the end when
    // it still fits the new list. For example, index 2 kept over a new list of two items becomes
    // -1, so nothing is checked.
    const int keep = ItemIndex();
    qDeleteAll(m_buttons);
    m_buttons.clear();
    auto* grid = static_cast<QGridLayout*>(layout());
    // The buttons fill column by column. Rows is the item count divided by the column count,
    // rounded up. Five items in two columns give (5+1)/2 = 3 rows: items 0 to 2 go in column 0 and
    // items 3 and 4 in column 1. Three items in three columns give one row.
    const int rows = (int(items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        b->setObjectName(objectName() + QString::number(i));
        // Exclusivity is kept by SetItemIndex instead of by Qt, so SetItemIndex(-1) can uncheck
        // every button. An auto-exclusive Qt button refuses to be unchecked while it is the
        // checked one.
        b->setAutoExclusive(false);
        grid->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        // A click on a non-exclusive button would toggle it off again. SetItemIndex(i) re-checks
        // it, so a click always leaves exactly that button checked. Only this user path emits
        // clicked(i). Programmatic SetItemIndex calls emit nothing, which is why loads from the
        // desk never set dirty marks.
        connect(b, &QRadioButton::clicked, this, [this, i] {
            SetItemIndex(i);
            emit clicked(i);
        });
        m_buttons << b;
    }
    SetItemIndex(keep < items.size() ? keep : -1);
}

QStringList TK2RadioGroup::Items() const
{
    QStringList out;
    for (QRadioButton* b : m_buttons) out << b->text();
    return out;
}

// Returns the first checked button, or -1 when none is checked: after SetItemIndex(-1), after an
// index out of range, or on an empty group.
int TK2RadioGroup::ItemIndex() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i)->isChecked()) return i;
    return -1;
}

void TK2RadioGroup::SetItemIndex(int index)
{
    // Any index outside 0..count-1, such as -1, unchecks every button. setChecked does not emit
    // QAbstractButton::clicked, so listeners on clicked stay quiet.
    for (int i = 0; i < m_buttons.size(); ++i) m_buttons.at(i)->setChecked(i == index);
}

// ---------------------------------------------------------------- building

TabGate::TabGate(QTabBar* bar, std::function<void(int)> picked) : QObject(bar), m_bar(bar), m_picked(std::move(picked)) {}

// Swallows left and right presses, double clicks, wheel turns and key presses on the tab bar, so
// QTabBar never switches tabs by itself. For a left press it reports the tab under the cursor to
// the callback. tabAt gives -1 when the press is outside any tab.
bool TabGate::eventFilter(QObject* watched, QEvent* event)
{
    // Events of any object other than the bar this gate was built for pass through unchanged.
    if (watched != m_bar) return false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton) m_picked(m_bar->tabAt(e->position().toPoint()));
        // The press is eaten even for a right or middle button; only the left button reaches the
        // callback.
        return true;
    }
    if (event->type() == QEvent::Wheel || event->type() == QEvent::KeyPress) return true;
    return false;
}

namespace {
// The panel places every widget at fixed pixel geometry. These helpers set the object name with it
// because later code looks some widgets up by name.
QGroupBox* group(const char* name, const QString& caption, QWidget* parent, const QRect& at)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(at);
    return g;
}

QCheckBox* check(const char* name, const QString& caption, QWidget* parent, int x, int y, int w = 200)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(x, y, w, 20);
    return c;
}

// Object names given here matter. SaveSysSetupParams finds several Save buttons with findChild by
// name, such as "AuxSaveBtn", and silently skips a name it cannot find.
TXiButton* button(const QString& name, const QString& caption, QWidget* parent, const QRect& at)
{
    auto* b = new TXiButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetColorScheme(TXiButton::csNeoSilver);
    b->setGeometry(at);
    return b;
}

QLabel* label(const char* name, const QString& text, QWidget* parent, const QRect& at)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

// Indexed as [channel - 1][input], with column 0 for Input 1 and column 1 for Input 2.
// RemoteInputComboChange reads it after clamping the channel to 1..kStrips.
const char* const kInputNames[10][2] = {
    {"Mono XLR Mic", "Mono XLR Line"}, {"Mono XLR Mic", "Mono XLR Line"}, {"Mono XLR Mic", "Mono XLR Line"},
    {"Mono XLR Mic", "Mono XLR Line"}, {"Mono XLR Mic", "Mono XLR Telco"}, {"Stereo XLR Mic", "Stereo XLR Cleanfeed"},
    {"Stereo XLR Line", "Stereo RCA Line"}, {"Stereo XLR Line", "Stereo RCA Line"},
    {"Stereo XLR Line", "Digital Stereo S/PDIF & Optical"}, {"Stereo XLR Line", "Digital Stereo S/PDIF & Optical"},
};

// Chooses the text by range. Anything up to 4, including 0 or negatives, gets the first text, and
// anything above 8 gets the last. Lines are joined with CRLF for the multi-line description label.
QString channelDescription(int channel)
{
    const QString br = QStringLiteral("\r\n");
    if (channel <= 4) return QStringLiteral("- Mono XLR Mic") + br + QStringLiteral("- Mono XLR Line");
    if (channel == 5) return QStringLiteral("- Mono XLR Mic") + br + QStringLiteral("- Mono XLR Telco");
    if (channel == 6) return QStringLiteral("- Stereo XLR Line") + br + QStringLiteral("- Stereo XLR Cleanfeed");
    if (channel == 7)
        return QStringLiteral("- Stereo XLR Line") + br + QStringLiteral("- Stereo RCA Line") + br
               + QStringLiteral("- Stereo Jack Insert");
    if (channel == 8) return QStringLiteral("- Stereo XLR Line") + br + QStringLiteral("- Stereo RCA Line");
    return QStringLiteral("- Stereo XLR Line") + br + QStringLiteral("- Digital Stereo S/PDIF") + br
           + QStringLiteral("- Digital Stereo Optical");
}

// Blocks every signal of the box while it is set from data, so loads reach no toggled or
// stateChanged listener. The dirty marks in this file hang on clicked, which setChecked never
// sends.
void setChecked(QCheckBox* c, bool on)
{
    const QSignalBlocker block(c);
    c->setChecked(on);
}
} // namespace

// The four tab widgets are pages 1 to 4 of ShowPage, one more than the tab index.
void TK2Frm::buildPages()
{
    buildChannelPage(PageControl->widget(0));
    buildGpioPage(PageControl->widget(1));
    buildSystemPage(PageControl->widget(2));
    buildInfoPage(PageControl->widget(3));
    // A change of tab asks about unsaved changes first; the tab bar itself
    // never switches, the page shown is the panel's choice.
    PageControl->tabBar()->installEventFilter(new TabGate(PageControl->tabBar(), [this](int index) {
        // A press outside any tab (-1) or on the tab already shown does nothing.
        if (index < 0 || index == PageControl->currentIndex()) return;
        // Declining keeps the current tab. Only the info page can refuse, while an upload runs or
        // in bootstrap mode.
        if (!ConfirmUnsavedChanges()) return;
        // A channel or pin of 0 means the last changes were discarded; channel 1 or pin 1 is
        // loaded instead. For example, after ConfirmUnsavedChanges sets ConfigChannelNumber to 0,
        // a click on the channel tab calls ShowPage(1, 1).
        const int page = index + 1;
        if (page == 1) ShowPage(1, ConfigChannelNumber == 0 ? 1 : ConfigChannelNumber);
        else if (page == 2) ShowPage(2, GpioPin == 0 ? 1 : GpioPin);
        else ShowPage(page, 0);
    }));
    // The bar takes no focus, since key presses on it are swallowed anyway.
    PageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    // The tabs are light: their captions in black.
    QPalette tabs = PageControl->tabBar()->palette();
    // Sets every caption role in all three colour groups. Disabled tabs get grey (96, 96, 96)
    // instead of black so that they still look different while a page is loading.
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            tabs.setColor(group, role, group == QPalette::Disabled ? QColor(96, 96, 96) : QColor(Qt::black));
    PageControl->tabBar()->setPalette(tabs);

    // The title and the return button show only with the pages; ShowPagesLayout and
    // LayoutMainScreen toggle them.
    FormTitle = NewPlainLabel(QStringLiteral("System Settings"), this);
    FormTitle->setObjectName(QStringLiteral("FormTitle"));
    FormTitle->setGeometry(320, 22, 200, 18);
    FormTitle->setFont(SkinFont(14, true));
    FormTitle->hide();
    // The return button goes through FaderInterlockEnable, which asks about unsaved changes before
    // leaving the pages.
    ChConfReturnBtn = button(QStringLiteral("ChConfReturnBtn"), QStringLiteral("Return to Main Screen"), this,
                             QRect(20, 748, 170, 24));
    connect(static_cast<TXiButton*>(ChConfReturnBtn), &TXiButton::clicked, this, &TK2Frm::FaderInterlockEnable);
    ChConfReturnBtn->hide();
}

void TK2Frm::buildChannelPage(QWidget* page)
{
    // Each control on this page writes its value into Config.Conf or leaves it in the widget, and
    // marks one ChannelDirtyMark slot. Each group's Save queues that group's command and clears
    // its slot; Save All sends every marked slot.
    auto* info = group("ChannelInfoGroup", QStringLiteral("Channel Information"), page, QRect(10, 10, 250, 130));
    ChannelConfCombo = new QComboBox(info);
    ChannelConfCombo->setObjectName(QStringLiteral("ChannelConfCombo"));
    for (int c = 1; c <= kStrips; ++c) ChannelConfCombo->addItem(QStringLiteral("Channel %1").arg(c));
    ChannelConfCombo->setGeometry(10, 24, 140, 24);
    ChannelDescCap = label("ChannelDescCap", QString(), info, QRect(10, 54, 230, 66));
    ChannelDescCap->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // activated fires only for user picks. The question's result is not checked, which is harmless
    // because on the channel page ConfirmUnsavedChanges always returns true. The combo row gives
    // the one-based channel number that LoadChannelPage queries.
    connect(ChannelConfCombo, &QComboBox::activated, this, [this](int index) {
        ConfirmUnsavedChanges();
        ConfigChannelNumber = index + 1;
        LoadChannelPage();
    });

    auto* rem = group("RemoteSetupGroup", QStringLiteral("Remotes Setup"), page, QRect(270, 10, 500, 300));
    // Index 0 or 1 selects Config.Conf.Input[0] or [1], the record every remote control below
    // edits.
    RemoteInputCombo = new QComboBox(rem);
    RemoteInputCombo->setObjectName(QStringLiteral("RemoteInputCombo"));
    RemoteInputCombo->addItems({QStringLiteral("Input 1"), QStringLiteral("Input 2")});
    RemoteInputCombo->setGeometry(10, 24, 100, 24);
    RemSetupInpName = label("RemSetupInpName", QString(), rem, QRect(120, 24, 370, 24));
    // The index of the checked item is stored as RemoteMode as it stands, 0 to 4, and
    // RemoteInputComboChange shows it back the same way.
    RemModeRadio = new TK2RadioGroup(QStringLiteral("RemModeRadio"), QStringLiteral("Rem Mode"),
                                     {QStringLiteral("Remotes Disabled"), QStringLiteral("Start from ON && Fader Up"),
                                      QStringLiteral("Telco Mode (Starts on ON press)"),
                                      QStringLiteral("Start from ON && Fader Up or CUE/PFL"),
                                      QStringLiteral("Telco Mode with CUE/PFL")},
                                     rem);
    RemModeRadio->setGeometry(10, 54, 290, 140);
    StartFuncRadio = new TK2RadioGroup(QStringLiteral("StartFuncRadio"), QStringLiteral("Start Function"),
                                       {QStringLiteral("Continuous"), QStringLiteral("Momentary")}, rem);
    StartFuncRadio->setGeometry(310, 54, 180, 66);
    StopFuncRadio = new TK2RadioGroup(QStringLiteral("StopFuncRadio"), QStringLiteral("Stop Function"),
                                      {QStringLiteral("Continuous"), QStringLiteral("Momentary")}, rem);
    StopFuncRadio->setGeometry(310, 126, 180, 66);
    RemOnBtnModeRadio = new TK2RadioGroup(QStringLiteral("RemOnBtnModeRadio"), QStringLiteral("On Button Modes"),
                                          {QStringLiteral("ON / OFF"), QStringLiteral("ON / REPEAT / OFF")}, rem);
    RemOnBtnModeRadio->setGeometry(10, 200, 180, 66);
    auto* tally = group("TallyBackGroup", QStringLiteral("Tally Back"), rem, QRect(196, 200, 156, 66));
    TelcoTallyCheck = check("TelcoTallyCheck", QStringLiteral("Telco Tally"), tally, 8, 20, 126);
    AutoTallyCheck = check("AutoTallyCheck", QStringLiteral("Automation Tally"), tally, 8, 42, 126);
    // The tallies the desk reports now for the input shown.
    const auto lamp = [tally](const char* name, int y) {
        auto* l = NewPlainLabel(tally);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(136, y + 3, 14, 14);
        l->setPixmap(LampPicture(0));
        return l;
    };
    TelcoTallyActiveDisp = lamp("TelcoTallyActiveDisp", 20);
    AutoTallyActiveDisp = lamp("AutoTallyActiveDisp", 42);
    auto* timers = group("TimerGroup", QStringLiteral("Timers"), rem, QRect(358, 200, 132, 66));
    Timer1Check = check("Timer1Check", QStringLiteral("Timer 1"), timers, 8, 20, 120);
    Timer2Check = check("Timer2Check", QStringLiteral("Timer 2"), timers, 8, 42, 120);
    auto* remSave = button(QStringLiteral("RemoteConfigSaveBtn"), QStringLiteral("Save"), rem, QRect(420, 270, 70, 22));

    // Returns the record of the input shown, or nullptr while the combo has no selection. The
    // handlers below then change nothing.
    const auto remote = [this]() -> RemoteInput* {
        const int i = RemoteInputCombo->currentIndex();
        return i == 0 || i == 1 ? &Config.Conf.Input[i] : nullptr;
    };
    // Maps the input shown to its own dirty slot, so Input 1 and Input 2 can be saved apart.
    const auto markRemote = [this] {
        const int i = RemoteInputCombo->currentIndex();
        if (i == 0) markChannel(cdRemote1);
        if (i == 1) markChannel(cdRemote2);
    };
    connect(RemoteInputCombo, &QComboBox::activated, this, [this] { RemoteInputComboChange(); });
    // The comma makes the assignment and the mark one statement, so both run only when a record
    // exists.
    connect(RemModeRadio, &TK2RadioGroup::clicked, this, [=, this](int i) {
        if (RemoteInput* r = remote()) r->RemoteMode = i, markRemote();
    });
    connect(StartFuncRadio, &TK2RadioGroup::clicked, this, [=, this](int i) {
        RemoteInput* r = remote();
        if (!r) return;
        // Momentary (index 1) sets StartFunction. Only then can the On button mode be chosen. With
        // Continuous, the radio is disabled and shown at ON / OFF, the same rule
        // RemoteInputComboChange applies on a fill.
        r->StartFunction = i == 1;
        markRemote();
        RemOnBtnModeRadio->setEnabled(i == 1);
        if (i != 1) RemOnBtnModeRadio->SetItemIndex(0);
    });
    connect(StopFuncRadio, &TK2RadioGroup::clicked, this, [=, this](int i) {
        if (RemoteInput* r = remote()) r->StopFunction = i == 1, markRemote();
    });
    connect(RemOnBtnModeRadio, &TK2RadioGroup::clicked, this, [=, this](int i) {
        if (RemoteInput* r = remote()) r->OnButtonMode = i == 1, markRemote();
    });
    // Connects a checkbox to one byte of the shown input through a pointer to member. Each of the
    // four boxes below writes its own field of whichever input is current at click time.
    const auto flag = [=, this](QCheckBox* c, quint8 RemoteInput::*field) {
        connect(c, &QCheckBox::clicked, this, [=, this](bool on) {
            if (RemoteInput* r = remote()) r->*field = on, markRemote();
        });
    };
    flag(TelcoTallyCheck, &RemoteInput::TelcoTally);
    flag(AutoTallyCheck, &RemoteInput::AutoTally);
    flag(Timer1Check, &RemoteInput::Timer1);
    flag(Timer2Check, &RemoteInput::Timer2);
    // Saves only the input currently shown; the other input keeps its dirty mark for Save All.
    connect(remSave, &TXiButton::clicked, this, [this] { SaveRemoteParams(RemoteInputCombo->currentIndex()); });

    // ButtonLockGroup and ChannelSelectSetupGroup share one rectangle and only one is visible.
    // ChSelLockSetupBtn and the OK button swap them.
    ButtonLockGroup = group("ButtonLockGroup", QStringLiteral("Button Lock"), page, QRect(10, 150, 250, 160));
    ChSelLockCheck = check("ChSelLockCheck", QStringLiteral("Channel Select Locked"), ButtonLockGroup, 10, 24, 230);
    PFLLockCheck = check("PFLLockCheck", QStringLiteral("PFL Button Locked"), ButtonLockGroup, 10, 48, 230);
    OnLockCheck = check("OnLockCheck", QStringLiteral("On Button Locked"), ButtonLockGroup, 10, 72, 230);
    // This button sits where ChSelLockCheck is. FillChannelPage shows one or the other depending
    // on the channel.
    ChSelLockSetupBtn = button(QStringLiteral("ChSelLockSetupBtn"), QStringLiteral("Channel Select Button"),
                               ButtonLockGroup, QRect(10, 24, 170, 22));
    auto* lockSave = button(QStringLiteral("ButtonLockSave"), QStringLiteral("Save"), ButtonLockGroup, QRect(170, 130, 70, 22));
    connect(ChSelLockCheck, &QCheckBox::clicked, this, [this](bool on) {
        // The checkbox stores 1 or 0. The four-way chooser for the other channels stores 0 to 3 in
        // the same field, so any non-zero value shows as checked.
        Config.Conf.ChannelSelectLock = on ? 1 : 0;
        markChannel(cdLocks);
    });
    connect(PFLLockCheck, &QCheckBox::clicked, this, [this](bool on) {
        Config.Conf.PflButtonLock = on;
        markChannel(cdLocks);
    });
    connect(OnLockCheck, &QCheckBox::clicked, this, [this](bool on) {
        Config.Conf.OnButtonLock = on;
        markChannel(cdLocks);
    });
    connect(lockSave, &TXiButton::clicked, this, &TK2Frm::SaveButtonLockParams);

    ChannelSelectSetupGroup = group("ChannelSelectSetupGroup", QStringLiteral("Channel Select"), page, QRect(10, 150, 250, 160));
    ChannelSelectSetupGroupRadio = new TK2RadioGroup(
        QStringLiteral("ChannelSelectSetupGroupRadio"), QString(),
        {QStringLiteral("All Selectable"), QStringLiteral("Lock Button"), QStringLiteral("Mic && Stereo Only"),
         QStringLiteral("Mic && Mono Only")},
        ChannelSelectSetupGroup);
    ChannelSelectSetupGroupRadio->setGeometry(10, 20, 230, 104);
    auto* selOk = button(QStringLiteral("ChSelSetupOKBtn"), QStringLiteral("OK"), ChannelSelectSetupGroup, QRect(170, 130, 70, 22));
    ChannelSelectSetupGroup->hide();
    connect(ChSelLockSetupBtn, &TXiButton::clicked, this, [this] {
        // The chooser opens on the stored value, used as the radio index.
        ChannelSelectSetupGroupRadio->SetItemIndex(Config.Conf.ChannelSelectLock);
        ButtonLockGroup->hide();
        ChannelSelectSetupGroup->show();
    });
    connect(selOk, &TXiButton::clicked, this, [this] {
        const int i = ChannelSelectSetupGroupRadio->ItemIndex();
        // With nothing chosen (-1) the stored value stays as it was, yet the lock slot is still
        // marked.
        if (i >= 0) Config.Conf.ChannelSelectLock = i;
        markChannel(cdLocks);
        ChannelSelectSetupGroup->hide();
        ButtonLockGroup->show();
    });

    auto* mute = group("MonMuteGroup", QStringLiteral("Monitor Mute"), page, QRect(10, 320, 180, 100));
    MonMuteInp1Check = check("MonMuteInp1Check", QStringLiteral("Input 1"), mute, 10, 22, 160);
    MonMuteInp2Check = check("MonMuteInp2Check", QStringLiteral("Input 2"), mute, 10, 44, 160);
    auto* muteSave = button(QStringLiteral("MonitorMuteSaveBtn"), QStringLiteral("Save"), mute, QRect(100, 70, 70, 22));
    auto* pfl = group("PFLBtnGroup", QStringLiteral("PFL Button"), page, QRect(200, 320, 190, 100));
    PFLBtnCancelCheck = check("PFLBtnCancelCheck", QStringLiteral("Cancel PFL on Fader"), pfl, 10, 22, 170);
    PFLBtnTBCheck = check("PFLBtnTBCheck", QStringLiteral("T/B Enabled"), pfl, 10, 44, 170);
    auto* pflSave = button(QStringLiteral("PFLSaveBtn"), QStringLiteral("Save"), pfl, QRect(110, 70, 70, 22));
    auto* gtb = group("GTBGroup", QStringLiteral("Global Talkback"), page, QRect(400, 320, 180, 100));
    GTBInp1Check = check("GTBInp1Check", QStringLiteral("Input 1 Enable"), gtb, 10, 22, 160);
    GTBInp2Check = check("GTBInp2Check", QStringLiteral("Input 2 Enable"), gtb, 10, 44, 160);
    auto* gtbSave = button(QStringLiteral("GTBSaveBtn"), QStringLiteral("Save"), gtb, QRect(100, 70, 70, 22));
    FOLGroupBox = group("FOLGroupBox", QStringLiteral("Fader Interlock"), page, QRect(590, 320, 180, 100));
    FaderOnLockInp1Check = check("FaderOnLockInp1Check", QStringLiteral("Input 1 Interlock"), FOLGroupBox, 10, 22, 160);
    FaderOnLockInp2Check = check("FaderOnLockInp2Check", QStringLiteral("Input 2 Interlock"), FOLGroupBox, 10, 44, 160);
    auto* folSave = button(QStringLiteral("XiButton1"), QStringLiteral("Save"), FOLGroupBox, QRect(100, 70, 70, 22));
    // These boxes only set marks. Their values are read from the boxes at save time, not kept in
    // Config.Conf.
    for (QCheckBox* c : {MonMuteInp1Check, MonMuteInp2Check})
        connect(c, &QCheckBox::clicked, this, [this] { markChannel(cdMonMute); });
    for (QCheckBox* c : {PFLBtnCancelCheck, PFLBtnTBCheck}) connect(c, &QCheckBox::clicked, this, [this] { markChannel(cdPFL); });
    for (QCheckBox* c : {GTBInp1Check, GTBInp2Check}) connect(c, &QCheckBox::clicked, this, [this] { markChannel(cdGTB); });
    for (QCheckBox* c : {FaderOnLockInp1Check, FaderOnLockInp2Check})
        connect(c, &QCheckBox::clicked, this, [this] { markChannel(cdFOL); });
    // Reads the channel id at click time; it is set later by QueryChannelSettings, not when the
    // page is built.
    const auto ch = [this] { return Config.ConfigChannel; };
    connect(muteSave, &TXiButton::clicked, this, [=, this] {
        QueueCommand(SaveMonitorMuteCommand(ch(), MonMuteInp1Check->isChecked(), MonMuteInp2Check->isChecked()));
        ChannelDirtyMark[cdMonMute] = false;
    });
    connect(pflSave, &TXiButton::clicked, this, [=, this] {
        QueueCommand(SavePflCommand(ch(), PFLBtnCancelCheck->isChecked(), PFLBtnTBCheck->isChecked()));
        ChannelDirtyMark[cdPFL] = false;
    });
    connect(gtbSave, &TXiButton::clicked, this, [=, this] {
        QueueCommand(SaveGtbCommand(ch(), GTBInp1Check->isChecked(), GTBInp2Check->isChecked()));
        ChannelDirtyMark[cdGTB] = false;
    });
    connect(folSave, &TXiButton::clicked, this, [=, this] {
        // This Save sends only when the interlock was changed, unlike the three Saves above, which
        // always send.
        if (!ChannelDirtyMark[cdFOL]) return;
        QueueCommand(SaveFolCommand(ch(), FaderOnLockInp1Check->isChecked(), FaderOnLockInp2Check->isChecked()));
        ChannelDirtyMark[cdFOL] = false;
    });

    auto* alias = group("ChannelOperationGroup", QStringLiteral("Vok Alias"), page, QRect(10, 430, 250, 110));
    AliasEdit = new QPlainTextEdit(alias);
    AliasEdit->setObjectName(QStringLiteral("AliasEdit"));
    AliasEdit->setGeometry(10, 22, 140, 50);
    AliasEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    AliasEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AliasEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* aliasSave = button(QStringLiteral("ChannelModeSaveBtn"), QStringLiteral("Save"), alias, QRect(170, 78, 70, 22));
    // Programmatic loads set m_filling and are ignored here. Text that fails aliasFits is replaced
    // by the last accepted text, kept in the dynamic "accepted" property, with signals blocked so
    // the replacement does not re-enter this handler. Whoever fills the edit must seed that
    // property as well.
    connect(AliasEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling) return;
        const QString text = AliasEdit->toPlainText();
        if (!aliasFits(text)) {
            const QSignalBlocker block(AliasEdit);
            AliasEdit->setPlainText(AliasEdit->property("accepted").toString());
            AliasEdit->moveCursor(QTextCursor::End);
            return;
        }
        AliasEdit->setProperty("accepted", text);
        markChannel(cdAlias);
    });
    connect(aliasSave, &TXiButton::clicked, this, [this] {
        // The alias goes to the device ini, not to the desk, and only when it was changed.
        if (ChannelDirtyMark[cdAlias]) SaveChannelAliasParams();
    });

    auto* all = button(QStringLiteral("ChannelConfSaveAllBtn"), QStringLiteral("Save All"), page, QRect(660, 600, 110, 26));
    connect(all, &TXiButton::clicked, this, &TK2Frm::SaveChannelConfigParams);
}

void TK2Frm::buildSystemPage(QWidget* page)
{
    // Each group on this page marks one SysDirtyMark slot, and its Save queues the desk command
    // and records the saved values. Save All presses the marked Saves through SaveSysSetupParams.
    auto* save = group("SaveSetupGroup", QStringLiteral("Save Setup"), page, QRect(10, 10, 270, 90));
    AutoSaveDeskCheck = check("AutoSaveDeskCheck", QStringLiteral("Auto Save Desk State to Memory"), save, 10, 22, 250);
    SaveConfUpdatesCheck = check("SaveConfUpdatesCheck", QStringLiteral("Save Config. Updates to Memory"), save, 10, 44, 250);
    // Hidden, yet still filled and wired. It can mark the save slot, but its Save sends only the
    // auto save setting.
    SaveConfUpdatesCheck->hide();
    auto* saveBtn = button(QStringLiteral("SaveSetupSaveBtn"), QStringLiteral("Save"), save, QRect(190, 60, 70, 22));
    for (QCheckBox* c : {AutoSaveDeskCheck, SaveConfUpdatesCheck}) connect(c, &QCheckBox::clicked, this, [this] { markSys(sdSaveSetup); });
    // SystemStatus is updated when saving, not on the click, so it reflects what was sent.
    connect(saveBtn, &TXiButton::clicked, this, [this] {
        QueueCommand(SaveSetupCommand(AutoSaveDeskCheck->isChecked()));
        SystemStatus.AutoSaveDesk = AutoSaveDeskCheck->isChecked();
        SysDirtyMark[sdSaveSetup] = false;
    });

    auto* locks = group("SysSetupButtonLockGroup", QStringLiteral("Button Lock"), page, QRect(10, 110, 270, 200));
    // The captions follow the SysLock order, index 0 upwards. Six go in each column: column i / 6,
    // row i % 6. For example, i = 8 lands at x = 10 + 122 = 132 and y = 22 + 2 × 24 = 70, with the
    // wider 136 pixel width of column 1.
    const char* const captions[slCount] = {"AUX1 Pre/Post", "AUX2 Pre/Post", "PGM/MFM", "Mon. PGM", "Mon. AUX1",
                                           "Mon. AUX2", "Mon. EXT 1", "Mon. EXT 2", "Guest Auto PFL",
                                           "Monitor Auto PFL", "Pres. Auto PFL", "Pres. Split PFL"};
    for (int i = 0; i < slCount; ++i) {
        SysLockCheck[i] = check(SysLockCheckName(SysLock(i)), QLatin1String(captions[i]), locks, 10 + (i / 6) * 122,
                                22 + (i % 6) * 24, i / 6 ? 136 : 118);
        connect(SysLockCheck[i], &QCheckBox::clicked, this, [this, i](bool on) {
            // Config.Sys.Locks follows each click, but SaveSysLockState builds its command from
            // the checkboxes themselves.
            Config.Sys.Locks[i] = on;
            markSys(sdLocks);
        });
    }
    auto* lockSave = button(QStringLiteral("SysSetupButtonLock"), QStringLiteral("Save"), locks, QRect(190, 170, 70, 22));
    connect(lockSave, &TXiButton::clicked, this, &TK2Frm::SaveSysLockState);

    auto* dig = group("DigOutGroupBox", QStringLiteral("Digital Outputs"), page, QRect(10, 320, 270, 160));
    SyncModeRadio = new TK2RadioGroup(QStringLiteral("SyncModeRadio"), QStringLiteral("Sync Mode"),
                                      {QStringLiteral("Master"), QStringLiteral("Slave"), QStringLiteral("Auto")}, dig);
    SyncModeRadio->setGeometry(6, 20, 90, 96);
    MasterSampleRadio = new TK2RadioGroup(QStringLiteral("MasterSampleRadio"), QStringLiteral("Master Sample Rate"),
                                          {QStringLiteral("32kHz"), QStringLiteral("44.1kHz"), QStringLiteral("48kHz"),
                                           QStringLiteral("88.2kHz"), QStringLiteral("96kHz")},
                                          dig, 2);
    MasterSampleRadio->setGeometry(98, 20, 168, 96);
    auto* digSave = button(QStringLiteral("DigitalOutputSaveBtn"), QStringLiteral("Save"), dig, QRect(190, 126, 70, 22));
    // The sample rate can only be chosen when Sync Mode is Master (index 0). A click on either
    // radio re-applies that rule and marks the section.
    for (TK2RadioGroup* r : {SyncModeRadio, MasterSampleRadio})
        connect(r, &TK2RadioGroup::clicked, this, [this] {
            MasterSampleRadio->setEnabled(SyncModeRadio->ItemIndex() == 0);
            markSys(sdDigitalOutputs);
        });
    // The command list can be empty. The sync mode is recorded and the mark cleared only when at
    // least one line was queued, and the sample rate only when more than one line was queued, so
    // an empty list leaves the section dirty.
    connect(digSave, &TXiButton::clicked, this, [this] {
        const QStringList c = SaveDigitalOutputCommands(SyncModeRadio->ItemIndex(), MasterSampleRadio->ItemIndex());
        for (const QString& line : c) QueueCommand(line);
        if (!c.isEmpty()) {
            SystemStatus.SyncMode = SyncModeRadio->ItemIndex();
            SysDirtyMark[sdDigitalOutputs] = false;
        }
        if (c.size() > 1) SystemStatus.MasterSampleRate = MasterSampleRadio->ItemIndex();
    });

    auto* aux = group("AuxButtonGroup", QStringLiteral("AUX Buttons"), page, QRect(10, 490, 270, 96));
    Aux1LockPostFader = check("Aux1LockPostFader", QStringLiteral("AUX1 Lock on POST && Fader Up"), aux, 10, 20, 250);
    Aux2LockPostFader = check("Aux2LockPostFader", QStringLiteral("AUX2 Lock on POST && Fader Up"), aux, 10, 42, 250);
    auto* auxSave = button(QStringLiteral("AuxSaveBtn"), QStringLiteral("Save"), aux, QRect(190, 66, 70, 22));
    // Unlike the other groups, both AUX flags go into SystemStatus on every click, before any
    // Save.
    for (QCheckBox* c : {Aux1LockPostFader, Aux2LockPostFader})
        connect(c, &QCheckBox::clicked, this, [this] {
            SystemStatus.AuxLockPostFader[0] = Aux1LockPostFader->isChecked();
            SystemStatus.AuxLockPostFader[1] = Aux2LockPostFader->isChecked();
            markSys(sdAux);
        });
    connect(auxSave, &TXiButton::clicked, this, [this] {
        for (const QString& c : SaveAuxCommands(Aux1LockPostFader->isChecked(), Aux2LockPostFader->isChecked())) QueueCommand(c);
        SysDirtyMark[sdAux] = false;
    });

    auto* mon = group("MonitorSetupGroup", QStringLiteral("Monitor Setup"), page, QRect(290, 10, 280, 330));
    MonMuteRadio = new TK2RadioGroup(QStringLiteral("MonMuteRadio"), QStringLiteral("Monitor Mute"),
                                     {QStringLiteral("Mute"), QStringLiteral("Dim")}, mon);
    MonMuteRadio->setGeometry(10, 20, 130, 66);
    auto* muteSave = button(QStringLiteral("MonMuteSaveBtn"), QStringLiteral("Save"), mon, QRect(10, 90, 70, 22));
    MeterModeRadio = new TK2RadioGroup(QStringLiteral("MeterModeRadio"), QStringLiteral("Metering"),
                                       {QStringLiteral("VU"), QStringLiteral("PPM")}, mon);
    MeterModeRadio->setGeometry(160, 20, 130, 66);
    auto* modeSave = button(QStringLiteral("MeterModeSaveBtn"), QStringLiteral("Save"), mon, QRect(160, 90, 70, 22));
    auto* chans = group("MonitorChannelGroup", QStringLiteral("Monitor Channels"), mon, QRect(10, 120, 260, 200));
    MonitorSelectCombo = new QComboBox(chans);
    MonitorSelectCombo->setObjectName(QStringLiteral("MonitorSelectCombo"));
    MonitorSelectCombo->addItems({QStringLiteral("PGM"), QStringLiteral("AUX 1"), QStringLiteral("AUX 2"),
                                  QStringLiteral("EXT 1"), QStringLiteral("EXT 2")});
    MonitorSelectCombo->setGeometry(10, 22, 100, 24);
    MixModeRadio = new TK2RadioGroup(QStringLiteral("MixModeRadio"), QStringLiteral("Mix Mode"),
                                     {QStringLiteral("Mix"), QStringLiteral("Interlock")}, chans);
    MixModeRadio->setGeometry(10, 54, 120, 66);
    MonitorAliasGroup = group("MonitorAliasGroup", QStringLiteral("Alias"), chans, QRect(134, 54, 120, 80));
    MonAliasEdit = new QPlainTextEdit(MonitorAliasGroup);
    MonAliasEdit->setObjectName(QStringLiteral("MonAliasEdit"));
    MonAliasEdit->setGeometry(8, 20, 104, 50);
    MonAliasEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    MonAliasEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MonAliasEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* monSave = button(QStringLiteral("MonitorSetupSaveBtn"), QStringLiteral("Save"), chans, QRect(180, 166, 70, 22));
    connect(MonMuteRadio, &TK2RadioGroup::clicked, this, [this] { markSys(sdMonMute); });
    connect(MeterModeRadio, &TK2RadioGroup::clicked, this, [this] { markSys(sdMeterMode); });
    // The mute or dim choice is recorded and the mark cleared even when no command was built.
    connect(muteSave, &TXiButton::clicked, this, [this] {
        const QString c = SaveMonMuteCommand(MonMuteRadio->ItemIndex());
        if (!c.isEmpty()) QueueCommand(c);
        SystemStatus.MonitorDim = MonMuteRadio->ItemIndex() > 0;
        SysDirtyMark[sdMonMute] = false;
    });
    // An empty command returns early, leaving the meter mode unrecorded and still marked.
    connect(modeSave, &TXiButton::clicked, this, [this] {
        const QString c = SaveMeterModeCommand(MeterModeRadio->ItemIndex());
        if (c.isEmpty()) return;
        QueueCommand(c);
        SystemStatus.MeterPPM = MeterModeRadio->ItemIndex() == 1;
        SysDirtyMark[sdMeterMode] = false;
    });
    // currentIndexChanged also fires for programmatic changes. PGM (index 0) has no alias, and AUX
    // 1 to EXT 2 (1 to 4) use MonitorAlias[0..3]. m_filling keeps the load from counting as an
    // edit, and the "accepted" property is seeded with the loaded text.
    connect(MonitorSelectCombo, &QComboBox::currentIndexChanged, this, [this](int i) {
        MonitorAliasGroup->setVisible(i >= 1 && i <= 4);
        MonAliasEdit->setEnabled(i >= 1 && i <= 4);
        MixModeRadio->SetItemIndex(i >= 0 && i < 5 ? (SystemStatus.MixModeInterlock[i] ? 1 : 0) : -1);
        m_filling = true;
        MonAliasEdit->setPlainText(i >= 1 && i <= 4 ? MonitorAlias[i - 1] : QString());
        MonAliasEdit->setProperty("accepted", MonAliasEdit->toPlainText());
        m_filling = false;
    });
    // The slot marked is sdMonPGM plus the combo index. The five monitor slots must therefore
    // follow each other in the combo's order: PGM, AUX 1, AUX 2, EXT 1, EXT 2.
    connect(MixModeRadio, &TK2RadioGroup::clicked, this, [this](int i) {
        const int s = MonitorSelectCombo->currentIndex();
        if (s < 0 || s > 4) return;
        SystemStatus.MixModeInterlock[s] = i != 0;
        markSys(SysDirty(sdMonPGM + s));
    });
    // Uses the same fit check and revert as the channel alias. It sets no mark; the alias is kept
    // in MonitorAlias and goes out only with the Monitor Channels Save.
    connect(MonAliasEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_filling) return;
        const QString text = MonAliasEdit->toPlainText();
        if (!aliasFits(text)) {
            const QSignalBlocker block(MonAliasEdit);
            MonAliasEdit->setPlainText(MonAliasEdit->property("accepted").toString());
            MonAliasEdit->moveCursor(QTextCursor::End);
            return;
        }
        MonAliasEdit->setProperty("accepted", text);
        const int s = MonitorSelectCombo->currentIndex();
        if (s >= 1 && s <= 4) MonitorAlias[s - 1] = text;
    });
    connect(monSave, &TXiButton::clicked, this, [this] { SaveMonitorSetupParams(MonitorSelectCombo->currentIndex()); });

    auto* disp = group("DisplayIntensityGroup", QStringLiteral("Display Intensity"), page, QRect(580, 10, 190, 200));
    auto* meter = group("MeterDisplayGroup", QStringLiteral("Meter"), disp, QRect(8, 20, 84, 170));
    auto* buttons = group("ButtonDisplayGroup", QStringLiteral("Buttons"), disp, QRect(98, 20, 84, 170));
    // The bars run from a negative minimum up to 0 at the top. Saves store the negated position: a
    // meter bar at -3 gives MeterIntensity 3, and FillSystemPage sets it back as -3.
    const auto track = [](const char* name, QWidget* parent, int min) {
        auto* t = new TXiTrackBar(parent);
        t->setObjectName(QLatin1String(name));
        t->SetOrientation(TXiTrackBar::trVertical);
        t->SetMin(min);
        t->SetMax(0);
        t->SetColorScheme(TXiTrackBar::csSilver);
        t->setGeometry(8, 34, 33, 100);
        return t;
    };
    MeterTrackBar = track("MeterTrackBar", meter, -7);
    ButtonTrackBar = track("ButtonTrackBar", buttons, -4);
    label("MeterMaxCap", QStringLiteral("Max"), meter, QRect(44, 30, 36, 16));
    label("MeterOffCap", QStringLiteral("Off"), meter, QRect(44, 120, 36, 16));
    label("ButtonMaxCap", QStringLiteral("Max"), buttons, QRect(44, 30, 36, 16));
    label("ButtonMinCap", QStringLiteral("Min"), buttons, QRect(44, 120, 36, 16));
    auto* meterSave = button(QStringLiteral("MeterIntensitySaveBtn"), QStringLiteral("Save"), meter, QRect(8, 142, 68, 22));
    auto* buttonSave = button(QStringLiteral("ButtonIntensitySaveBtn"), QStringLiteral("Save"), buttons, QRect(8, 142, 68, 22));
    // FillSystemPage sets the meter bar under m_filling, so only a user move marks it.
    connect(MeterTrackBar, &TXiTrackBar::changed, this, [this] {
        if (!m_filling) markSys(sdMeterIntensity);
    });
    connect(ButtonTrackBar, &TXiTrackBar::changed, this, [this] {
        if (!m_filling) markSys(sdButtonIntensity);
    });
    connect(meterSave, &TXiButton::clicked, this, [this] {
        QueueCommand(SaveMeterIntensityCommand(MeterTrackBar->Position()));
        // The meter level is recorded in SystemStatus, but the button level in Config.Sys.
        SystemStatus.MeterIntensity = -MeterTrackBar->Position();
        SysDirtyMark[sdMeterIntensity] = false;
    });
    connect(buttonSave, &TXiButton::clicked, this, [this] {
        const QString c = SaveButtonIntensityCommand(ButtonTrackBar->Position());
        if (!c.isEmpty()) QueueCommand(c);
        Config.Sys.ButtonIntensity = -ButtonTrackBar->Position();
        SysDirtyMark[sdButtonIntensity] = false;
    });

    auto* tb = group("TalkbackGroup", QStringLiteral("Talkback Setup"), page, QRect(290, 350, 280, 170));
    TBSourceRadio = new TK2RadioGroup(QStringLiteral("TBSourceRadio"), QStringLiteral("Source"),
                                      {QStringLiteral("Mic"), QStringLiteral("Line")}, tb);
    TBSourceRadio->setGeometry(10, 20, 90, 66);
    TBRouteRadio = new TK2RadioGroup(QStringLiteral("TBRouteRadio"), QStringLiteral("Route Talkback"),
                                     {QStringLiteral("On T/B press"), QStringLiteral("Always")}, tb);
    TBRouteRadio->setGeometry(106, 20, 130, 66);
    TBGuestHPRadio = new TK2RadioGroup(QStringLiteral("TBGuestHPRadio"), QStringLiteral("Guest Headphones"),
                                       {QStringLiteral("Cut"), QStringLiteral("Mix")}, tb);
    TBGuestHPRadio->setGeometry(10, 92, 140, 66);
    auto* tbSave = button(QStringLiteral("TalkbackSaveBtn"), QStringLiteral("Save"), tb, QRect(200, 136, 70, 22));
    for (TK2RadioGroup* r : {TBSourceRadio, TBRouteRadio, TBGuestHPRadio})
        connect(r, &TK2RadioGroup::clicked, this, [this] { markSys(sdTalkback); });
    // The command takes guest headphones, source and route in that order. Each is recorded as true
    // for its second item.
    connect(tbSave, &TXiButton::clicked, this, [this] {
        QueueCommand(SaveTalkbackCommand(TBGuestHPRadio->ItemIndex(), TBSourceRadio->ItemIndex(), TBRouteRadio->ItemIndex()));
        SystemStatus.GuestHeadphonesMix = TBGuestHPRadio->ItemIndex() > 0;
        SystemStatus.TalkbackLine = TBSourceRadio->ItemIndex() > 0;
        SystemStatus.TalkbackAlways = TBRouteRadio->ItemIndex() > 0;
        SysDirtyMark[sdTalkback] = false;
    });

    auto* all = button(QStringLiteral("SysSetupSaveAllBtn"), QStringLiteral("Save All"), page, QRect(660, 600, 110, 26));
    connect(all, &TXiButton::clicked, this, &TK2Frm::SaveSysSetupParams);
}

void TK2Frm::buildGpioPage(QWidget* page)
{
    // The pin combo picks one of five pins; its row plus one is the pin number in GpioPin and in
    // the GPI query.
    auto* setup = group("GPIOSetupGroup", QStringLiteral("GPIO Setup"), page, QRect(10, 10, 760, 96));
    label("GPIOPinCap", QStringLiteral("GPIO #"), setup, QRect(10, 24, 50, 22));
    GPIOPinCombo = new QComboBox(setup);
    GPIOPinCombo->setObjectName(QStringLiteral("GPIOPinCombo"));
    GPIOPinCombo->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    GPIOPinCombo->setGeometry(60, 24, 60, 24);
    GPIOSelectRadio = new TK2RadioGroup(QStringLiteral("GPIOSelectRadio"), QStringLiteral("Type"),
                                        {QStringLiteral("GPO"), QStringLiteral("GPI")}, setup);
    GPIOSelectRadio->setGeometry(140, 18, 110, 68);
    GPIOActiveRadio = new TK2RadioGroup(QStringLiteral("GPIOActiveRadio"), QStringLiteral("Active"),
                                        {QStringLiteral("Active High"), QStringLiteral("Active Low")}, setup);
    GPIOActiveRadio->setGeometry(260, 18, 140, 68);
    GPIOModeRadio = new TK2RadioGroup(QStringLiteral("GPIOModeRadio"), QStringLiteral("Mode"),
                                      {QStringLiteral("Continuous"), QStringLiteral("Pulsed")}, setup);
    GPIOModeRadio->setGeometry(410, 18, 140, 68);
    GPIOFunctionRadio = new TK2RadioGroup(QStringLiteral("GPIOFunctionRadio"), QStringLiteral("Function"),
                                          {QStringLiteral("AND"), QStringLiteral("OR")}, setup);
    GPIOFunctionRadio->setGeometry(560, 18, 110, 68);
    connect(GPIOPinCombo, &QComboBox::activated, this, [this](int index) {
        // When the question refuses, the combo returns to the pin already shown, GpioPin - 1.
        if (!ConfirmUnsavedChanges()) {
            GPIOPinCombo->setCurrentIndex(GpioPin - 1);
            return;
        }
        // The question has just saved or discarded the changes. The page stays disabled behind the
        // loading panel until ParseGPI handles the reply, and the watchdog is started for that
        // wait.
        GpioDirty = false;
        GpioPin = index + 1;
        PageLoadWatchdog.start();
        PageControl->setEnabled(false);
        LoadingPanel->move(234, 253);
        LoadingPanel->show();
        LoadingPanel->raise();
        QueryGpioSettings();
    });
    // A change of type reloads the category lists and blanks every row on screen. GpioRows keeps
    // its records until rows are chosen again.
    connect(GPIOSelectRadio, &TK2RadioGroup::clicked, this, [this] {
        GPIOLoadOptions();
        GpioDirty = true;
    });
    for (TK2RadioGroup* r : {GPIOActiveRadio, GPIOModeRadio, GPIOFunctionRadio})
        connect(r, &TK2RadioGroup::clicked, this, [this] { GpioDirty = true; });

    GPIOSelectGroup = group("GPIOSelectGroup", QStringLiteral("GPIO Selection"), page, QRect(10, 116, 760, 400));
    label("GPIOTypeCap", QStringLiteral("Type :"), GPIOSelectGroup, QRect(40, 20, 180, 18));
    label("GPIOSelectionCap", QStringLiteral("Selection :"), GPIOSelectGroup, QRect(230, 20, 220, 18));
    // Rows are numbered from 1 in names and in the handlers, which subtract 1 to index the arrays.
    for (int k = 0; k < kGpioRows; ++k) {
        const int n = k + 1;
        const int y = 40 + k * 32;
        // The temporary byte array lives until label returns, and label copies the name into a
        // QString.
        label(QStringLiteral("GPIOCaption%1").arg(n).toLatin1().constData(), QStringLiteral("%1:").arg(n), GPIOSelectGroup,
              QRect(10, y + 2, 28, 20));
        GPIOComboBox[k] = new QComboBox(GPIOSelectGroup);
        GPIOComboBox[k]->setObjectName(QStringLiteral("GPIOComboBox%1").arg(n));
        GPIOComboBox[k]->setGeometry(40, y, 180, 24);
        GPIOTableSelect[k] = new QComboBox(GPIOSelectGroup);
        GPIOTableSelect[k]->setObjectName(QStringLiteral("GPIOTableSelect%1").arg(n));
        GPIOTableSelect[k]->setGeometry(230, y, 220, 24);
        GPIOOptionsBtn[k] = button(QStringLiteral("GPIOOptionsBtn%1").arg(n), QStringLiteral("Options"), GPIOSelectGroup,
                                   QRect(460, y, 80, 24));
        GPIOOptionDeleteBtn[k] = button(QStringLiteral("GPIOOption%1DeleteBtn").arg(n), QStringLiteral("Delete"),
                                        GPIOSelectGroup, QRect(550, y, 80, 24));
        GPIOOptionDeleteBtn[k]->setToolTip(QStringLiteral("Delete Option %1").arg(n));
        // activated fires only for user picks, so these pass byUser = true and change the row's
        // record.
        connect(GPIOComboBox[k], &QComboBox::activated, this, [this, n] { gpioComboChange(n, true); });
        connect(GPIOTableSelect[k], &QComboBox::activated, this, [this, n] { gpioTableChange(n, true); });
        connect(GPIOOptionsBtn[k], &TXiButton::clicked, this, [this, n] { ShowGpioOptions(n); });
        connect(GPIOOptionDeleteBtn[k], &TXiButton::clicked, this, [this, n] { DeleteGpioRows({n}); });
    }
    auto* delAll = button(QStringLiteral("GPIOSelectDeleteBtn"), QStringLiteral("Delete All"), GPIOSelectGroup,
                          QRect(650, 328, 96, 24));
    auto* send = button(QStringLiteral("GPIOSelectSaveBtn"), QStringLiteral("Save"), GPIOSelectGroup, QRect(650, 360, 96, 24));
    // Numbers past kGpioRows are dropped by the range check in DeleteGpioRows.
    connect(delAll, &TXiButton::clicked, this, [this] { DeleteGpioRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}); });
    connect(send, &TXiButton::clicked, this, &TK2Frm::SendGpioSelection);

    // The options panel covers the same rectangle as the selection table and replaces it while
    // open.
    GPIOOptionGroup = group("GPIOOptionGroup", QString(), page, QRect(10, 116, 760, 400));
    GPIOOptionsTitle = label("GPIOOptionsTitle", QString(), GPIOOptionGroup, QRect(10, 14, 740, 20));
    GPIOOptionsTitle->setFont(SkinFont(13, true));
    for (int k = 0; k < 8; ++k) {
        const int y = 42 + k * 40;
        GPIOOptionCap[k] = label(QStringLiteral("GPIOOptionCap%1").arg(k + 1).toLatin1().constData(), QString(),
                                 GPIOOptionGroup, QRect(10, y + 10, 180, 20));
        // Three columns put the three choices on one line. ShowGpioOptions replaces the items with
        // the option's own two or three choices.
        GPIOOptionRadio[k] = new TK2RadioGroup(QStringLiteral("GPIOOptionRadio%1").arg(k + 1), QString(),
                                               {QStringLiteral("Input B"), QStringLiteral("Input A"), QStringLiteral("No Change")},
                                               GPIOOptionGroup, 3);
        GPIOOptionRadio[k]->setGeometry(200, y, 440, 36);
    }
    auto* optSave = button(QStringLiteral("GPIOOptionSaveBtn"), QStringLiteral("Save"), GPIOOptionGroup, QRect(650, 328, 96, 24));
    auto* optCancel = button(QStringLiteral("GPIOOptionsCancelBtn"), QStringLiteral("Cancel"), GPIOOptionGroup,
                             QRect(650, 360, 96, 24));
    // Saving options stores the row's option bytes and at once sends the whole pin to the desk.
    connect(optSave, &TXiButton::clicked, this, [this] {
        SaveGPIOOptions();
        SendGpioSelection();
    });
    // Cancel leaves GpioRows as it was; the radio choices are simply dropped.
    connect(optCancel, &TXiButton::clicked, this, [this] {
        GPIOOptionGroup->hide();
        GPIOSelectGroup->show();
    });
    GPIOOptionGroup->hide();
}

void TK2Frm::buildInfoPage(QWidget* page)
{
    // The info labels the identification fills stay where they were.
    auto* sys = group("SystemInfoGroup", QStringLiteral("System Information"), page, QRect(10, 10, 370, 150));
    FirmwareCap->setParent(sys);
    SerialNumberCap->setParent(sys);
    UIDCap = label("UIDCap", QStringLiteral("ID: "), sys, QRect(10, 22, 350, 20));
    SerialNumberCap->setGeometry(10, 46, 350, 20);
    BaseVersionCap = label("BaseVersionCap", QStringLiteral("Boot Version: "), sys, QRect(10, 70, 350, 20));
    FirmwareCap->setGeometry(10, 94, 350, 20);
    GPI_IniVerCap = label("GPI_IniVerCap", QString(), sys, QRect(10, 118, 350, 20));

    auto* fw = group("UpdateFirmwareGroup", QStringLiteral("Update Firmware"), page, QRect(390, 10, 380, 150));
    UpdateOutputFirmwareButton = button(QStringLiteral("UpdateOutputFirmwareButton"), QStringLiteral("Update Output Board"),
                                        fw, QRect(10, 24, 170, 26));
    UpdateStereoFirmwareButton = button(QStringLiteral("UpdateStereoFirmwareButton"), QStringLiteral("Update Stereo Board"),
                                        fw, QRect(196, 24, 170, 26));
    UploadFileLabel = label("UploadFileLabel", QStringLiteral("File:"), fw, QRect(10, 60, 40, 20));
    lblUploadFileName = label("lblUploadFileName", QString(), fw, QRect(50, 60, 320, 20));
    pbFileProgress = new TzGauge(fw);
    pbFileProgress->setObjectName(QStringLiteral("pbFileProgress"));
    pbFileProgress->setGeometry(10, 86, 356, 20);
    lblUploadFile = label("lblUploadFile", QString(), fw, QRect(10, 114, 356, 20));
    // The braced list names its element type because the widgets are of different types (QLabel
    // and TzGauge). These stay hidden until an upload shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{UploadFileLabel, lblUploadFileName, pbFileProgress, lblUploadFile}) w->hide();
    // The board number tells UploadFirmware which board to update: 1 for the output board, 2 for
    // the stereo board.
    connect(UpdateOutputFirmwareButton, &TXiButton::clicked, this, [this] { UploadFirmware(1); });
    connect(UpdateStereoFirmwareButton, &TXiButton::clicked, this, [this] { UploadFirmware(2); });

    auto* conf = group("ConfigControlGroup", QStringLiteral("Configuration Control"), page, QRect(10, 170, 370, 110));
    SaveConfigBtn = button(QStringLiteral("SaveConfigBtn"), QStringLiteral("Save Configuration"), conf, QRect(10, 26, 170, 26));
    LoadConfigBtn = button(QStringLiteral("LoadConfigBtn"), QStringLiteral("Load Configuration"), conf, QRect(190, 26, 170, 26));
    FactorySettingsButton = button(QStringLiteral("FactorySettingsButton"), QStringLiteral("Restore Defaults"), conf,
                                   QRect(10, 66, 170, 26));
    connect(SaveConfigBtn, &TXiButton::clicked, this, &TK2Frm::SaveConfigBtnClick);
    connect(LoadConfigBtn, &TXiButton::clicked, this, &TK2Frm::LoadConfigBtnClick);
    connect(FactorySettingsButton, &TXiButton::clicked, this, &TK2Frm::FactorySettingsButtonClick);

    SerialNumberGroupBox = group("SerialNumberGroupBox", QStringLiteral("Serial Number"), page, QRect(390, 170, 380, 110));
    label("QV_Label", QStringLiteral("QV"), SerialNumberGroupBox, QRect(10, 30, 24, 22));
    // The shell's own edit for other panels' serial numbers is not this one.
    TSerialPanel::edtSerialNumber->setObjectName(QStringLiteral("ShellSerialNumberEdit"));
    edtSerialNumberK2 = new QLineEdit(SerialNumberGroupBox);
    edtSerialNumberK2->setObjectName(QStringLiteral("edtSerialNumber"));
    // At most seven digits, as the validator's pattern also allows. "QV" is a fixed label in front
    // of the edit.
    edtSerialNumberK2->setMaxLength(7);
    edtSerialNumberK2->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), edtSerialNumberK2));
    edtSerialNumberK2->setGeometry(36, 30, 100, 24);
    SetSerialNumberBtn = button(QStringLiteral("SetSerialNumberBtn"), QStringLiteral("Set Serial Number"), SerialNumberGroupBox,
                                QRect(150, 28, 170, 26));
    connect(SetSerialNumberBtn, &TXiButton::clicked, this, &TK2Frm::SetSerialNumberBtnClick);
    // Pressing Return in the edit does what the button does.
    connect(edtSerialNumberK2, &QLineEdit::returnPressed, this, &TK2Frm::SetSerialNumberBtnClick);
    SerialNumberGroupBox->hide();
}

// ---------------------------------------------------------------- views

void TK2Frm::ShowPagesLayout()
{
    // Switches from the main screen to the pages and ends any loading state.
    FormTitle->show();
    PageControl->show();
    PageControl->setEnabled(true);
    ChConfReturnBtn->show();
    MainFormPanel->hide();
    LoadingPanel->hide();
}

void TK2Frm::LayoutMainScreen()
{
    FormTitle->hide();
    PageControl->hide();
    ChConfReturnBtn->hide();
    MainFormPanel->show();
    // The main screen accepts input only once the engine has identified the desk.
    MainFormPanel->setEnabled(engine()->identified());
}

void TK2Frm::ShowPage(int page, int item)
{
    // page is 1 to 4; item is the channel (page 1) or the pin (page 2). The watchdog covers any
    // load started below. When called from the main screen (surface), the popup is closed first.
    PageLoadWatchdog.start();
    const bool surface = SurfaceShown();
    if (surface) HidePopup();
    bool load = false;
    switch (page) {
    case 1:
        PageControl->setCurrentIndex(0);
        // The same channel is already loaded, so the lock boxes are refreshed from Config.Conf
        // without a query. Any other channel, including 0 after a discard, is loaded from the
        // desk.
        if (item == ConfigChannelNumber && ChannelConfCombo->currentIndex() == item - 1) {
            setChecked(ChSelLockCheck, Config.Conf.ChannelSelectLock != 0);
            setChecked(PFLLockCheck, Config.Conf.PflButtonLock);
            setChecked(OnLockCheck, Config.Conf.OnButtonLock);
            ShowPagesLayout();
        } else {
            ConfigChannelNumber = item;
            ChannelConfCombo->setCurrentIndex(item - 1);
            LoadChannelPage();
            load = true;
        }
        // Marks are cleared in both branches, since the page now shows desk data or a fresh load.
        std::fill(std::begin(ChannelDirtyMark), std::end(ChannelDirtyMark), false);
        break;
    case 2:
        PageControl->setCurrentIndex(1);
        if (item == GpioPin) {
            // The same pin with nothing pending only needs showing. A pending load, or a combo out
            // of step, is queried again.
            if (GPIOPinCombo->currentIndex() == item - 1 && (surface || !GpioLoadPending)) {
                if (surface) ShowPagesLayout();
            } else {
                GPIOPinCombo->setCurrentIndex(item - 1);
                QueryGpioSettings();
                load = true;
            }
        } else if (GpioPin != 0) {
            GpioPin = item;
            GPIOPinCombo->setCurrentIndex(item - 1);
            QueryGpioSettings();
        } else {
            // Pin 0 means no pin was loaded yet or the last changes were discarded. The GPI ini is
            // opened before the first query.
            GpioPin = item;
            GPIOPinCombo->setCurrentIndex(item - 1);
            OpenGpiIni();
            QueryGpioSettings();
            load = true;
        }
        break;
    case 3:
        PageControl->setCurrentIndex(2);
        // The system page is queried only once until a discard clears SystemPageLoaded.
        if (SystemPageLoaded) {
            if (surface) ShowPagesLayout();
        } else {
            QuerySystemSettings();
            load = true;
        }
        // Set even when no query runs. FillSystemPage clears it when a fill completes.
        Batch.SystemPageLoading = true;
        std::fill(std::begin(SysDirtyMark), std::end(SysDirtyMark), false);
        break;
    case 4:
        PageControl->setCurrentIndex(3);
        // The info page needs the GPI ini for its version line. In bootstrap mode it shows without
        // querying the desk.
        OpenGpiIni();
        GPI_IniVerCap->setText(GpiIni->VersionLine());
        if (BootstrapMode || SystemPageLoaded) {
            if (surface) ShowPagesLayout();
        } else {
            QuerySystemSettings();
            load = true;
        }
        break;
    default:
        return;
    }
    if (!load) return;
    // The loading panel covers whichever view started the load: (328, 342) over the main screen,
    // or (234, 253) over the pages.
    if (surface) {
        MainFormPanel->setEnabled(false);
        LoadingPanel->move(328, 342);
    } else {
        PageControl->setEnabled(false);
        LoadingPanel->move(234, 253);
    }
    LoadingPanel->show();
    LoadingPanel->raise();
}

void TK2Frm::QueryChannelSettings()
{
    // An out-of-range channel, including 0, falls back to channel 1.
    if (ConfigChannelNumber < 1 || ConfigChannelNumber > kStrips) ConfigChannelNumber = 1;
    Config.ConfigChannel = StripId(ConfigChannelNumber);
    // Every Received flag is cleared first, so the replies of this query are counted from zero.
    std::fill(std::begin(Config.Conf.Received), std::end(Config.Conf.Received), false);
    QStringList q;
    // The entry holds several commands separated by CR; empty pieces are dropped before the batch
    // is queued.
    for (const QString& line : ChannelQueryEntry(Config.ConfigChannel).split(QLatin1Char('\r'), Qt::SkipEmptyParts)) q << line;
    engine()->QueueBatch(q, true);
    PageLoadWatchdog.restartRound();
    // Stays set until FillChannelPage clears it.
    Batch.ChannelPageLoading = true;
}

void TK2Frm::QuerySystemSettings()
{
    // Index 1 of the marks is the only one kept across system queries.
    for (int m = 0; m < kSystemMarks; ++m)
        if (m != 1) Config.Sys.Marks[m] = false;
    Batch.SystemPageLoading = true;
    // Queued on its own ahead of the system batch.
    QueueCommand(QStringLiteral("SRQ:2?"));
    engine()->QueueBatch(SystemBatch().split(QLatin1Char('\r')));
}

void TK2Frm::LoadChannelPage()
{
    if (ConfigChannelNumber < 1 || ConfigChannelNumber > kStrips) ConfigChannelNumber = 1;
    // The channel is clamped before its description and its main screen alias label are read.
    ChannelDescCap->setText(channelDescription(ConfigChannelNumber));
    Config.Conf.Alias = ChAlias[ConfigChannelNumber - 1]->text();
    // Under m_filling the alias load does not mark the page, and "accepted" starts as the loaded
    // alias for the fit check.
    m_filling = true;
    AliasEdit->setPlainText(Config.Conf.Alias);
    AliasEdit->setProperty("accepted", Config.Conf.Alias);
    m_filling = false;
    QueryChannelSettings();
}

bool TK2Frm::ConfirmUnsavedChanges()
{
    // A result of 1 from the dialog means save.
    const auto ask = [this] {
        return MessageForm->Execute(QStringLiteral("System Setup"),
                                    QStringLiteral("There are unsaved changes. Do you wish to save them?"), 50)
               == 1;
    };
    switch (PageControl->currentIndex()) {
    case 0:
        // Yes saves every marked section. No clears the marks and sets the channel to 0, which no
        // channel equals, so the next ShowPage(1, …) reloads from the desk.
        if (std::any_of(std::begin(ChannelDirtyMark), std::end(ChannelDirtyMark), [](bool b) { return b; })) {
            if (ask()) SaveChannelConfigParams();
            else {
                std::fill(std::begin(ChannelDirtyMark), std::end(ChannelDirtyMark), false);
                ConfigChannelNumber = 0;
            }
        }
        return true;
    case 1:
        if (GpioDirty) {
            if (ask()) {
                // Open option choices are first stored in the current row so that the send
                // includes them.
                if (GPIOOptionGroup->isVisible()) SaveGPIOOptions();
                SendGpioSelection();
            } else {
                if (GPIOOptionGroup->isVisible()) {
                    GPIOOptionGroup->hide();
                    GPIOSelectGroup->show();
                }
                // Pin 0 makes the next ShowPage(2, …) open the ini and query again.
                GpioPin = 0;
            }
            GpioDirty = false;
        }
        return true;
    case 2:
        if (std::any_of(std::begin(SysDirtyMark), std::end(SysDirtyMark), [](bool b) { return b; })) {
            if (ask()) SaveSysSetupParams();
            else {
                std::fill(std::begin(SysDirtyMark), std::end(SysDirtyMark), false);
                // Clearing SystemPageLoaded makes the next visit query the desk instead of showing
                // the discarded edits.
                SystemPageLoaded = false;
            }
        }
        return true;
    case 3:
        // The info page can only be left when no upload is running and the panel is not in
        // bootstrap mode.
        return UploadState == 0 && !BootstrapMode;
    }
    return true;
}

void TK2Frm::FaderInterlockEnable()
{
    // From the main screen, or in bootstrap mode, the button closes the panel.
    if (SurfaceShown() || BootstrapMode) {
        close();
        return;
    }
    if (ConfirmUnsavedChanges()) {
        LayoutMainScreen();
        // The request is queued only when nothing else waits in the engine's queue.
        if (engine()->queue().isEmpty()) QueueCommand(QStringLiteral("SRQ:1?"));
    }
    LoadingPanel->hide();
}

// ---------------------------------------------------------------- fills

void TK2Frm::RemoteInputComboChange()
{
    const int input = RemoteInputCombo->currentIndex();
    // The channel is clamped to 1..kStrips before indexing kInputNames; no input selected (-1)
    // uses the Input 1 name.
    const int channel = qBound(1, ConfigChannelNumber, kStrips);
    RemSetupInpName->setText(QString::fromUtf8(kInputNames[channel - 1][input == 1 ? 1 : 0]));
    // Stop Function is shown for channels 6 and up, or for Input 2. For example, channel 3 with
    // Input 1 hides it.
    StopFuncRadio->setVisible(channel >= 6 || input == 1);
    // With no valid input, only the name and visibility are set.
    if (input != 0 && input != 1) return;
    const RemoteInput& r = Config.Conf.Input[input];
    RemModeRadio->SetItemIndex(r.RemoteMode);
    StartFuncRadio->SetItemIndex(r.StartFunction);
    StopFuncRadio->SetItemIndex(r.StopFunction);
    setChecked(TelcoTallyCheck, r.TelcoTally);
    setChecked(AutoTallyCheck, r.AutoTally);
    RemOnBtnModeRadio->SetItemIndex(r.OnButtonMode);
    setChecked(Timer1Check, r.Timer1);
    setChecked(Timer2Check, r.Timer2);
    // Applies the same rule as the Start Function handler: the On button mode counts only for
    // Momentary, otherwise it shows ON / OFF disabled.
    if (StartFuncRadio->ItemIndex() == 1) {
        RemOnBtnModeRadio->setEnabled(true);
    } else {
        RemOnBtnModeRadio->SetItemIndex(0);
        RemOnBtnModeRadio->setEnabled(false);
    }
    RemOnBtnModeRadio->show();
    ShowTallies();
}

void TK2Frm::ShowTallies()
{
    const int input = RemoteInputCombo->currentIndex();
    if (input != 0 && input != 1) return;
    // The tallies come from the live surface state of this channel's strip, not from the saved
    // configuration.
    const int strip = ChannelRecordOf(Config.ConfigChannel);
    const bool telco = Surface.TelcoTally(strip, input);
    const bool automation = Surface.AutoTally(strip, input);
    for (auto [lampLabel, lit] : {std::pair{TelcoTallyActiveDisp, telco}, std::pair{AutoTallyActiveDisp, automation}}) {
        // The "lit" property keeps the last state drawn, so the pixmap is only replaced on a
        // change. On the first call the property is invalid and the lamp is always drawn.
        if (lampLabel->property("lit").isValid() && lampLabel->property("lit").toBool() == lit) continue;
        lampLabel->setProperty("lit", lit);
        lampLabel->setPixmap(LampPicture(lit ? 2 : 0));
    }
}

void TK2Frm::FillChannelPage()
{
    const CChannelConf& c = Config.Conf;
    const QString& ch = Config.ConfigChannel;
    setChecked(GTBInp1Check, c.GlobalTalkback[0]);
    setChecked(GTBInp2Check, c.GlobalTalkback[1]);
    setChecked(PFLBtnCancelCheck, c.PflCancelOnFader);
    setChecked(PFLBtnTBCheck, c.PflTalkback);
    setChecked(MonMuteInp1Check, c.MonitorMute[0]);
    setChecked(MonMuteInp2Check, c.MonitorMute[1]);
    // Channel ids are compared as strings. Only "5" and "6" allow PFL talkback.
    PFLBtnTBCheck->setEnabled(ch == QLatin1String("5") || ch == QLatin1String("6"));
    // Channels "3" and "4" use the four-way Channel Select chooser in place of the single lock
    // checkbox.
    const bool three = ch == QLatin1String("3") || ch == QLatin1String("4");
    // The page always reopens on the lock group, not on the chooser.
    ChannelSelectSetupGroup->hide();
    ButtonLockGroup->show();
    ChSelLockCheck->setVisible(!three);
    ChSelLockSetupBtn->setVisible(three);
    setChecked(ChSelLockCheck, c.ChannelSelectLock != 0);
    setChecked(PFLLockCheck, c.PflButtonLock);
    setChecked(OnLockCheck, c.OnButtonLock);
    setChecked(FaderOnLockInp1Check, c.FaderInterlock[0]);
    setChecked(FaderOnLockInp2Check, c.FaderInterlock[1]);
    // The interlock group shows only when fader interlock is in use.
    FOLGroupBox->setVisible(FaderInterlock);
    // The remote setup always reopens on Input 1.
    RemoteInputCombo->setCurrentIndex(0);
    RemoteInputComboChange();
    ChannelDirtyMark[cdAlias] = false;
    Batch.ChannelPageLoading = false;
    LoadingPanel->hide();
    // The query batch, if it is still at the head; never another command.
    if (!engine()->queue().isEmpty() && engine()->queue().first() == ChannelQueryEntry(ch)) engine()->acceptHead();
    if (SurfaceShown()) ShowPagesLayout();
    else PageControl->setEnabled(true);
}

void TK2Frm::FillSystemPage()
{
    // The identification captions are refreshed on every system fill.
    UIDCap->setText(QStringLiteral("ID: ") + ModelText);
    SerialNumberCap->setText(QStringLiteral("Serial: QV") + SerialNumber);
    BaseVersionCap->setText(QStringLiteral("Boot Version: ") + BootVersion);
    FirmwareCap->setText(QStringLiteral("Firmware: ") + FirmwareVersion);
    const K2SystemStatus& s = SystemStatus;
    setChecked(SaveConfUpdatesCheck, s.SaveConfigUpdates);
    setChecked(AutoSaveDeskCheck, s.AutoSaveDesk);
    // Under m_filling the bar's change signal sets no mark; the mark is also cleared after it.
    m_filling = true;
    MeterTrackBar->SetPosition(-s.MeterIntensity);
    m_filling = false;
    SysDirtyMark[sdMeterIntensity] = false;
    SyncModeRadio->SetItemIndex(s.SyncMode);
    MasterSampleRadio->SetItemIndex(s.MasterSampleRate);
    // The sample rate radio follows the same Master-only rule as the click handler.
    MasterSampleRadio->setEnabled(s.SyncMode == 0);
    TBRouteRadio->SetItemIndex(s.TalkbackAlways ? 1 : 0);
    TBSourceRadio->SetItemIndex(s.TalkbackLine ? 1 : 0);
    TBGuestHPRadio->SetItemIndex(s.GuestHeadphonesMix ? 1 : 0);
    MeterModeRadio->SetItemIndex(s.MeterPPM ? 1 : 0);
    MonMuteRadio->SetItemIndex(s.MonitorDim ? 1 : 0);
    setChecked(Aux1LockPostFader, s.AuxLockPostFader[0]);
    setChecked(Aux2LockPostFader, s.AuxLockPostFader[1]);
    // The monitor aliases are taken from the main screen's alias labels, in the combo's order
    // after PGM.
    const QLabel* labels[4] = {AUX1Alias, AUX2Alias, EXT1Alias, EXT2Alias};
    for (int i = 0; i < 4; ++i) MonitorAlias[i] = labels[i]->text();
    // An empty combo selects PGM. The signal is then emitted by hand because setCurrentIndex emits
    // nothing when the index is unchanged, and the Mix Mode radio and alias edit must still be
    // refreshed from the new data.
    if (MonitorSelectCombo->currentIndex() < 0) MonitorSelectCombo->setCurrentIndex(0);
    emit MonitorSelectCombo->currentIndexChanged(MonitorSelectCombo->currentIndex());
    Batch.SystemPageLoading = false;
    if (SurfaceShown()) ShowPagesLayout();
    else PageControl->setEnabled(true);
    LoadingPanel->hide();
    // Further visits to the system or info page skip the query until a discard clears this flag.
    SystemPageLoaded = true;
}

bool TK2Frm::aliasFits(const QString& text) const
{
    // Line breaks are checked first, and text failing that check is refused before it is measured.
    if (!AliasLineBreaksOk(text)) return false;
    // Measured as the surface label shows it: the alias font, the label's
    // 52 by 27 pixels, with a pixel of tolerance for font metrics that differ
    // from the desk's own font.
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setPixelSize(8);
    const QFontMetrics fm(f);
    // Without a wrap flag, lines break only at the text's own line breaks. For example, a box of
    // 53 by 28 pixels still fits, while 54 wide or 29 high does not.
    const QRect r = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignLeft | Qt::AlignTop, text);
    return r.width() <= 52 + 1 && r.height() <= 27 + 1;
}

// ---------------------------------------------------------------- saves

void TK2Frm::SaveRemoteParams(int input)
{
    if (input != 0 && input != 1) return;
    for (const QString& c : k2::SaveRemoteCommands(Config.ConfigChannel, input, Config.Conf.Input[input])) QueueCommand(c);
    // Only the saved input's mark is cleared; the other input keeps its own.
    ChannelDirtyMark[input == 0 ? cdRemote1 : cdRemote2] = false;
}

void TK2Frm::SaveButtonLockParams()
{
    for (const QString& c : k2::SaveButtonLockCommands(Config.ConfigChannel, Config.Conf.ChannelSelectLock,
                                                       Config.Conf.PflButtonLock, Config.Conf.OnButtonLock))
        QueueCommand(c);
    ChannelDirtyMark[cdLocks] = false;
}

void TK2Frm::SaveChannelAliasParams()
{
    // The mark is cleared even when no device ini is open, in which case nothing is written.
    ChannelDirtyMark[cdAlias] = false;
    if (!DeviceIni) return;
    DeviceIni->WriteString(QStringLiteral("ChannelAlias"), AliasKey(Config.ConfigChannel),
                           HandleAliasReturn(AliasEdit->toPlainText()));
    // The device ini is reloaded after writing.
    LoadDeviceIni();
}

void TK2Frm::SaveChannelConfigParams()
{
    const QString& ch = Config.ConfigChannel;
    // Each section is sent only when marked, in this order, using the values now in the widgets or
    // in Config.Conf.
    if (ChannelDirtyMark[cdGTB]) QueueCommand(SaveGtbCommand(ch, GTBInp1Check->isChecked(), GTBInp2Check->isChecked()));
    if (ChannelDirtyMark[cdPFL]) QueueCommand(SavePflCommand(ch, PFLBtnCancelCheck->isChecked(), PFLBtnTBCheck->isChecked()));
    if (ChannelDirtyMark[cdMonMute])
        QueueCommand(SaveMonitorMuteCommand(ch, MonMuteInp1Check->isChecked(), MonMuteInp2Check->isChecked()));
    if (ChannelDirtyMark[cdLocks]) SaveButtonLockParams();
    if (ChannelDirtyMark[cdAlias]) SaveChannelAliasParams();
    if (ChannelDirtyMark[cdRemote1]) SaveRemoteParams(0);
    if (ChannelDirtyMark[cdRemote2]) SaveRemoteParams(1);
    if (ChannelDirtyMark[cdFOL])
        QueueCommand(SaveFolCommand(ch, FaderOnLockInp1Check->isChecked(), FaderOnLockInp2Check->isChecked()));
    // Afterwards every mark is cleared, including any slot that no branch above sends.
    std::fill(std::begin(ChannelDirtyMark), std::end(ChannelDirtyMark), false);
}

void TK2Frm::SaveMonitorSetupParams(int source)
{
    // Only sources 0 to 4 read their interlock flag; others pass false. An empty command ends the
    // save with the mark left set.
    const QString c = SaveMonitorSetupCommand(source, source >= 0 && source < 5 && SystemStatus.MixModeInterlock[source]);
    if (c.isEmpty()) return;
    QueueCommand(c);
    // PGM (0) has no alias. Sources 1 to 4 write key "M1" to "M4" and update the matching main
    // screen label.
    if (source >= 1 && DeviceIni) {
        DeviceIni->WriteString(QStringLiteral("MonitorAlias"), QStringLiteral("M%1").arg(source),
                               HandleAliasReturn(MonitorAlias[source - 1]));
        QLabel* labels[4] = {AUX1Alias, AUX2Alias, EXT1Alias, EXT2Alias};
        labels[source - 1]->setText(MonitorAlias[source - 1]);
    }
    SysDirtyMark[sdMonPGM + source] = false;
}

void TK2Frm::SaveSysLockState()
{
    // Nothing is sent unless the locks were changed.
    if (!SysDirtyMark[sdLocks]) return;
    bool locks[slCount];
    // The command is built from the checkboxes, one flag per lock.
    for (int i = 0; i < slCount; ++i) locks[i] = SysLockCheck[i]->isChecked();
    engine()->QueueBatch(SysLockEntry(locks).split(QLatin1Char('\r')));
    SysDirtyMark[sdLocks] = false;
}

void TK2Frm::SaveSysSetupParams()
{
    const auto press = [this](const char* name) {
        // Each marked Save button is pressed by name so that its own handler runs, and the dirty
        // rules stay in one place. A name not found is skipped.
        if (auto* b = findChild<TXiButton*>(QLatin1String(name))) emit b->clicked();
    };
    if (SysDirtyMark[sdAux]) press("AuxSaveBtn");
    if (SysDirtyMark[sdMeterIntensity]) press("MeterIntensitySaveBtn");
    if (SysDirtyMark[sdButtonIntensity]) press("ButtonIntensitySaveBtn");
    if (SysDirtyMark[sdDigitalOutputs]) press("DigitalOutputSaveBtn");
    if (SysDirtyMark[sdTalkback]) press("TalkbackSaveBtn");
    if (SysDirtyMark[sdSaveSetup]) press("SaveSetupSaveBtn");
    if (SysDirtyMark[sdMeterMode]) press("MeterModeSaveBtn");
    if (SysDirtyMark[sdMonMute]) press("MonMuteSaveBtn");
    // The five monitor sources use consecutive slots from sdMonPGM, each saved on its own.
    for (int s = 0; s < 5; ++s)
        if (SysDirtyMark[sdMonPGM + s]) SaveMonitorSetupParams(s);
    SaveSysLockState();
}

void TK2Frm::FactorySettingsButtonClick()
{
    // Only a result of 1 from the dialog sends the reset.
    if (MessageForm->Execute(QStringLiteral("Set To Factory Default"),
                             QStringLiteral("This will erase any settings in the K2 Mixing Console.\r\n"
                                            "Are you sure you wish to continue?"),
                             50)
        != 1)
        return;
    QueueCommand(QStringLiteral("SFD:"));
}

// ---------------------------------------------------------------- GPIO

QString TK2Frm::GpiIniPath()
{
    // A copy in the user's data folder wins over the installed one.
    const QString user = DataFilePath(QStringLiteral("K2_GPI.ini"));
    // An empty path or a missing file falls back to the ini folder beside the executable.
    if (!user.isEmpty() && QFileInfo(user).isFile()) return user;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ini/K2_GPI.ini");
}

void TK2Frm::OpenGpiIni()
{
    // Opened once. Later calls keep the file chosen at the first open.
    if (!GpiIni) GpiIni = std::make_unique<GpiData>(GpiIniPath());
}

void TK2Frm::QueryGpioSettings()
{
    // The screen is blanked before the query, so values of the previous pin never stay on show
    // while the reply is awaited.
    GPIOOptionGroup->hide();
    GPIOSelectGroup->show();
    for (TK2RadioGroup* r : {GPIOSelectRadio, GPIOActiveRadio, GPIOModeRadio, GPIOFunctionRadio}) r->SetItemIndex(-1);
    for (int k = 0; k < kGpioRows; ++k) {
        GPIOComboBox[k]->setCurrentIndex(-1);
        GPIOTableSelect[k]->setCurrentIndex(-1);
        GPIOOptionsBtn[k]->setEnabled(false);
        GPIOOptionDeleteBtn[k]->setEnabled(false);
    }
    // With no pin selected, nothing is queried and no load is pending.
    if (GPIOPinCombo->currentIndex() < 0) return;
    GpioLoadPending = true;
    // The pin number is the combo row plus one, 1 to 5.
    QueueCommand(QStringLiteral("GPI:%1?").arg(GPIOPinCombo->currentIndex() + 1));
}

void TK2Frm::GPIOLoadOptions()
{
    OpenGpiIni();
    GPIOActiveRadio->setEnabled(true);
    GPIOModeRadio->setEnabled(true);
    // The function choice (AND or OR) applies only to GPO, type 0.
    GPIOFunctionRadio->setEnabled(GPIOSelectRadio->ItemIndex() == 0);
    const int type = GPIOSelectRadio->ItemIndex();
    // GPI (type 1) and GPO get their own category lists; with no type chosen, every list is empty.
    const QStringList categories = type < 0 ? QStringList() : GpiIni->Categories(type == 1);
    for (int k = 0; k < kGpioRows; ++k) {
        GPIOComboBox[k]->clear();
        GPIOComboBox[k]->addItems(categories);
        GPIOComboBox[k]->setCurrentIndex(-1);
        // Only the first row is open. Each following row is opened when the row above gets a
        // category, in gpioComboChange.
        GPIOComboBox[k]->setEnabled(k == 0);
        GPIOTableSelect[k]->setEnabled(false);
        GPIOTableSelect[k]->setCurrentIndex(-1);
        GPIOOptionsBtn[k]->setEnabled(false);
        GPIOOptionDeleteBtn[k]->setEnabled(false);
    }
}

void TK2Frm::gpioComboChange(int row, bool byUser)
{
    const int k = row - 1;
    QComboBox* cat = GPIOComboBox[k];
    QComboBox* fn = GPIOTableSelect[k];
    // A row without a category is emptied and locked, but its record in GpioRows is left alone.
    if (cat->currentIndex() < 0) {
        fn->clear();
        fn->setEnabled(false);
        GPIOOptionsBtn[k]->setEnabled(false);
        GPIOOptionDeleteBtn[k]->setEnabled(false);
        return;
    }
    const QStringList functions = GpiIni->Functions(cat->currentText());
    // A chosen category opens the next row for input.
    if (k + 1 < kGpioRows) GPIOComboBox[k + 1]->setEnabled(true);
    fn->clear();
    fn->addItems(functions);
    fn->setEnabled(true);
    GPIOOptionsBtn[k]->setEnabled(true);
    GPIOOptionDeleteBtn[k]->setEnabled(true);
    // Fills from a desk reply pass byUser = false and stop here, keeping the record and the dirty
    // flag untouched.
    if (!byUser) return;
    // Every row takes the first function of a newly chosen category at once,
    // with its option bytes cleared.
    fn->setCurrentIndex(functions.isEmpty() ? -1 : 0);
    GpioRows[k] = CGPIOString();
    if (!functions.isEmpty()) GpioRows[k].Code = GpiIni->FunctionCode(cat->currentText(), functions.first());
    CurrentGpioRow = row;
    GpioDirty = true;
}

void TK2Frm::gpioTableChange(int row, bool byUser)
{
    const int k = row - 1;
    if (GPIOTableSelect[k]->currentIndex() < 0) return;
    if (k + 1 < kGpioRows) GPIOComboBox[k + 1]->setEnabled(true);
    GPIOOptionsBtn[k]->setEnabled(true);
    GPIOOptionDeleteBtn[k]->setEnabled(true);
    if (!byUser) return;
    // The record is reset with the new function's code, dropping the option bytes of the old one.
    GpioRows[k] = CGPIOString();
    GpioRows[k].Code = GpiIni->FunctionCode(GPIOComboBox[k]->currentText(), GPIOTableSelect[k]->currentText());
    CurrentGpioRow = row;
    GpioDirty = true;
}

void TK2Frm::fillGpioRows(const GpioReply& reply)
{
    OpenGpiIni();
    for (int k = 0; k < kGpioRows; ++k) GpioRows[k] = reply.Rows[k];
    // Flag bits are read as follows: 32 is GPI, 16 is OR, 8 is pulsed, 4 is active low. For
    // example, Flags 44 = 32 + 8 + 4 shows GPI, pulsed, active low, and the function radio
    // disabled.
    const bool input = reply.Flags & 32;
    GPIOSelectRadio->SetItemIndex(input ? 1 : 0);
    // The records are copied before GPIOLoadOptions blanks the combos. The rows are then matched
    // back from those records.
    GPIOLoadOptions();
    GPIOFunctionRadio->setEnabled(!input);
    GPIOFunctionRadio->SetItemIndex(reply.Flags & 16 ? 1 : 0);
    GPIOModeRadio->SetItemIndex(reply.Flags & 8 ? 1 : 0);
    GPIOActiveRadio->SetItemIndex(reply.Flags & 4 ? 1 : 0);
    for (int k = 0; k < kGpioRows; ++k) {
        // A code with no match in the ini leaves its row blank on screen, though its record is
        // kept.
        const auto match = GpiIni->Match(input, GpioRows[k].Code);
        if (!match) continue;
        GPIOComboBox[k]->setCurrentIndex(GPIOComboBox[k]->findText(match->first));
        // The function list is filled for the category before findText looks up the function in
        // it.
        gpioComboChange(k + 1, false);
        GPIOTableSelect[k]->setCurrentIndex(GPIOTableSelect[k]->findText(match->second));
        gpioTableChange(k + 1, false);
    }
}

Verdict TK2Frm::ParseGPI(const QString& line)
{
    const ParseEffect fx = Config.Parse(cwGPI, line, Batch);
    if (!fx.accepted) return Verdict::Reject;
    // Acks, and replies that arrive while the configuration is being saved, are accepted without
    // refilling the page.
    if (fx.ack || Config.ConfigSaving) return Verdict::Accept;
    fillGpioRows(ParseGpioReply(line));
    // Ends a load started by the pin combo or by ShowPage. The pages are shown when the panel was
    // still on the main screen.
    if (GpioLoadPending) {
        if (PageControl->isVisible()) PageControl->setEnabled(true);
        else ShowPagesLayout();
        LoadingPanel->hide();
        GpioLoadPending = false;
    }
    // The screen now matches the desk.
    GpioDirty = false;
    return Verdict::Accept;
}

void TK2Frm::ShowGpioOptions(int row)
{
    const int k = row - 1;
    CurrentGpioRow = row;
    OpenGpiIni();
    const QString category = GPIOComboBox[k]->currentText();
    const QString function = GPIOTableSelect[k]->currentText();
    // The row's code is taken again from the category and function shown, so it follows the
    // current choice.
    GpioRows[k].Code = GpiIni->FunctionCode(category, function);
    bool ok = false;
    // The option bytes are read as hex. A failed parse yields 0 through the multiplication by ok:
    // "1F" gives 31, while an empty string gives 0.
    const int a = GpioRows[k].A.toInt(&ok, 16) * int(ok);
    const int b = GpioRows[k].B.toInt(&ok, 16) * int(ok);
    GpioOptions = GpiIni->Options(category, function);
    GPIOOptionsTitle->setText(QStringLiteral("Options for ") + category + QLatin1Char('[') + function + QLatin1Char(']'));
    // Up to eight options are shown; the unused rows are hidden.
    for (int i = 0; i < 8; ++i) {
        const bool shown = i < GpioOptions.size();
        GPIOOptionCap[i]->setVisible(shown);
        GPIOOptionRadio[i]->setVisible(shown);
        if (!shown) continue;
        const GpioOption& o = GpioOptions.at(i);
        GPIOOptionCap[i]->setText(o.Caption);
        QStringList items{o.Choice[0], o.Choice[1]};
        if (o.threeChoices()) items << o.Choice[2];
        GPIOOptionRadio[i]->SetItems(items);
        // The choice shown is derived from the row's two bytes, read one way for GPO and another
        // for GPI.
        GPIOOptionRadio[i]->SetItemIndex(GpioOptionChoice(o, GPIOSelectRadio->ItemIndex() == 0, a, b));
    }
    GPIOOptionGroup->show();
    GPIOSelectGroup->hide();
}

void TK2Frm::SaveGPIOOptions()
{
    QList<int> chosen;
    // Only the rows shown count. An unanswered option passes -1.
    for (int i = 0; i < GpioOptions.size() && i < 8; ++i) chosen << GPIOOptionRadio[i]->ItemIndex();
    const auto [a, b] = GpioOptionBytes(GpioOptions, chosen);
    // The bytes are stored only for a valid row, yet the panel closes and the pin is marked either
    // way.
    if (CurrentGpioRow >= 1 && CurrentGpioRow <= kGpioRows) {
        GpioRows[CurrentGpioRow - 1].A = a;
        GpioRows[CurrentGpioRow - 1].B = b;
    }
    GPIOOptionGroup->hide();
    GPIOSelectGroup->show();
    GpioDirty = true;
}

void TK2Frm::SendGpioSelection()
{
    // Without a pin from 1 to 5 nothing is sent, and the dirty flag stays set.
    if (GpioPin < 1 || GpioPin > 5) return;
    const int flags = GpioFlags(GPIOSelectRadio->ItemIndex(), GPIOActiveRadio->ItemIndex(), GPIOModeRadio->ItemIndex(),
                                GPIOFunctionRadio->ItemIndex());
    // The whole pin, its flags and every row, goes out in one command.
    GpioDirty = false;
    QueueCommand(GpioWriteCommand(GpioPin, flags, GpioRows));
}

void TK2Frm::DeleteGpioRows(const QList<int>& rows)
{
    // The rows move up with their choices; emptied rows go back to "0000".
    bool empty[kGpioRows] = {};
    for (int r : rows)
        if (r >= 1 && r <= kGpioRows) empty[r - 1] = true;
    // A row whose category is blank and whose record is a default record also counts as empty, so
    // gaps collapse along with the deleted rows.
    for (int k = 0; k < kGpioRows; ++k)
        if (GPIOComboBox[k]->currentIndex() < 0 && GpioRows[k] == CGPIOString()) empty[k] = true;
    QList<std::pair<QString, QString>> kept;
    for (int k = 0; k < kGpioRows; ++k)
        if (!empty[k]) kept.append({GPIOComboBox[k]->currentText(), GPIOTableSelect[k]->currentText()});
    CompactGpioRows(GpioRows, empty);
    // For example, with rows 1 to 4 filled and row 2 deleted, the kept rows are 1, 3 and 4. They
    // show as rows 1 to 3, and rows 4 onwards are blank.
    for (int k = 0; k < kGpioRows; ++k) {
        // Every row holds the same category list, so a category found in one row is found in any
        // other.
        GPIOComboBox[k]->setCurrentIndex(k < kept.size() ? GPIOComboBox[k]->findText(kept.at(k).first) : -1);
        // A row is open only when the row above has a category, the same rule gpioComboChange
        // applies.
        GPIOComboBox[k]->setEnabled(k == 0 || GPIOComboBox[k - 1]->currentIndex() >= 0);
        // byUser = false refills the function list for the new category without resetting the
        // compacted record.
        gpioComboChange(k + 1, false);
        GPIOTableSelect[k]->setCurrentIndex(k < kept.size() ? GPIOTableSelect[k]->findText(kept.at(k).second) : -1);
        gpioTableChange(k + 1, false);
    }
    GpioDirty = true;
}
