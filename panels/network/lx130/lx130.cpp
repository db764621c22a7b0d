/*
 * Builds the LX-130 encoder panel on the network panel shell and runs its exchange with the unit.
 * The constructor builds five pages and registers one reply handler each for the SRQ, AMS, CMS,
 * CMD and AMD prefixes. User choices in lists, checkboxes and the program text go out as short hex
 * write lines through QueueWrite. Polls come from the visible outer and inner page, and replies
 * parse hex fields back into the same controls. m_editProgram picks the program that AMD polls and
 * WAM/WPT writes address, and m_statusProgram picks the one AMS polls address. BuildProgramTabs
 * must run again whenever the program configuration changes, and m_buildingTabs stops the
 * tab-change handler from acting while the tabs are rebuilt.
 */
#include "panels/network/lx130/lx130.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/replyfields.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <climits>

using namespace AesParts;
using namespace NetForm;

namespace {
// Separator between the fields of every reply that the handlers below parse.
const QChar kComma = QLatin1Char(',');

// Upper-case base-16 text with no padding, as used in every write line: 10 gives "A", 26 gives
// "1A", 0 gives "0".
QString hex(int v) { return QString::number(v, 16).toUpper(); }

// The consumer-metadata lists of the Metadata Control page: name, "WAM:" tag.
struct ConsumerList {
    const char* caption;
    const char* name;
    int tag;
};
} // namespace

// The shell's settings for this model: a login dialog without remembering, typed text left in its
// own case, four follow-up lines after identification, and a reply timeout of 4000 in the shell's
// units.
TNetworkPanel::NetSetup TLX130Frm::Lx130Setup(EngineClock* clock)
{
    NetSetup s;
    s.modelId = QStringLiteral("LX-130");
    s.registryModel = QStringLiteral("LX130");
    s.version = QStringLiteral("1.0");
    s.clock = clock;
    s.loginBuild = TLoginFrmBuild::EarlyWithoutRemember();
    s.rememberLogin = false;
    s.upperCaseTyped = false;
    s.identFollowUps = {QStringLiteral("VER:"), QStringLiteral("SER:"), QStringLiteral("MAC:"), QStringLiteral("NOP:0")};
    s.replyTimeout = 4000;
    // The chosen file is sent as it is: no question about its name or type.
    s.upload.filePrefix.clear();
    s.askAboutFirmwareFile = false;
    s.upload.pollBelowMajor = INT_MAX;   // the unit is always followed through its programming
    return s;
}

// Nine poll lines in a fixed order: the common and per-program metadata for the edited program,
// the common and per-program status for the polled program, then SRQ pages 0, 2, 3, 4 and 5. For
// example, editProgram 2 and statusProgram 0 give "AMD:2" and "AMS:0". The numbers are formatted
// in decimal, not through hex().
QStringList TLX130Frm::FirstLoadList(int editProgram, int statusProgram)
{
    return {QStringLiteral("CMD:"),  QStringLiteral("AMD:%1").arg(editProgram), QStringLiteral("CMS:"),
            QStringLiteral("AMS:%1").arg(statusProgram), QStringLiteral("SRQ:0"), QStringLiteral("SRQ:2"),
            QStringLiteral("SRQ:3"), QStringLiteral("SRQ:4"), QStringLiteral("SRQ:5")};
}

// The three metadata lists are built in their encoder variant. Every page must exist before the
// reply rows and BuildProgramTabs run, because those look widgets up or use the page fields
// directly.
TLX130Frm::TLX130Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TNetworkPanel(owner, factory, Lx130Setup(clock)), ComMeta(DolbyVariant::Encoder),
      ConsumerMeta(DolbyVariant::Encoder), m_statusMeta(DolbyVariant::Encoder)
{
    PlaceWindow(QStringLiteral("LX130Frm"));
    setWindowTitle(QStringLiteral("Lumvex Dolby E Encoder"));

    PageControl = BuildPageControl(this, {{&SystemTabSheet, "SystemTabSheet", "System"},
                                          {&EncoderTabSheet, "EncoderTabSheet", "Encoder"},
                                          {&ExternalAudioTabSheet, "ExternalAudioTabSheet", "Audio I/O"},
                                          {&LevelControlTabSheet, "LevelControlTabSheet", "Level Control"},
                                          {&RemotesTabSheet, "RemotesTabSheet", "Remotes"}});

    buildSystemPage();
    buildEncoderPage();
    buildAudioPage();
    buildLevelPage();
    Remotes = BuildRemotes(this, RemotesTabSheet,
                           {QStringLiteral("None"), QStringLiteral("Encoder Error"), QStringLiteral("External/VANC Metadata"),
                            QStringLiteral("Encoding Stopped")});
    // Being in m_writeParts is what lets EnableWriteControls enable or disable the Remotes page
    // with the rest.
    m_writeParts << RemotesTabSheet;

    PlaceStandardBottomBar(this);

    // Each reply line is handed to the handler whose prefix it starts with; SrqReply covers all
    // the SRQ status pages.
    AddReplyRows<TLX130Frm>({{"SRQ:", &TLX130Frm::SrqReply},
                             {"AMS:", &TLX130Frm::AmsReply},
                             {"CMS:", &TLX130Frm::CmsReply},
                             {"CMD:", &TLX130Frm::CmdReply},
                             {"AMD:", &TLX130Frm::AmdReply}});

    // setCurrentIndex(0) emits currentIndexChanged only if the index actually changes, so
    // m_statusProgram is also set directly below to keep the two in step.
    OutputMDProgramSelComboBox->setCurrentIndex(0);
    m_statusProgram = 0;
    PageControl->setCurrentIndex(0);
    EncoderPageControl->setCurrentIndex(0);
    // Fills the program tabs from the program configuration list as it stands now; this needs
    // MetaTabControl and program_configComboBox from buildMetadataControl.
    BuildProgramTabs();
    // The panel starts without write access.
    SetWriteAccess(false);
}

TLX130Frm::~TLX130Frm() = default;

// The major version is ignored. The filter is pairs of description and pattern separated by "|".
QString TLX130Frm::FirmwareFilter(int) const
{
    return QStringLiteral("Firmware Files (*.dwn)|*.dwn|All Files (*.*)|*.*");
}

// Lays out the System page: device groups, the status group with the encoder state, format, video
// reference, metadata and input lamps, and the factory group whose visibility LinkUp sets.
void TLX130Frm::buildSystemPage()
{
    QWidget* pg = SystemTabSheet;
    PlaceDeviceGroups(pg, QStringLiteral("DeviceInfoGroupBox"));

    SDIStatusGroupBox = PlaceStatusGroup(this, pg, 252);
    QGroupBox* s = SDIStatusGroupBox;
    caption(s, QStringLiteral("Encoding:"), 10, 22, 110);
    EncodeStatusLabel = value(s, QStringLiteral("EncodeStatusLabel"), QStringLiteral("N/A"), 124, 22, 80);
    EncodeStatusLabel->setAlignment(Qt::AlignCenter);
    const struct {
        const char* caption;
        const char* name;
    } rows[] = {{"Bit-depth:", "LabelSysBitDepth"}, {"Program config:", "LabelSysPgmCfg"}, {"Frame rate:", "LabelSysFrameRate"}};
    // The three rows sit at y 44, 64 and 84, leaving y at 104. The Video Reference heading then
    // lands at 108 and Rate at 128. After y += 48 (152), the metadata rows sit at 152 and 172.
    // After y += 44 (196), the input lamps sit at 196 and the front lock at 222.
    int y = 44;
    for (const auto& r : rows) {
        caption(s, QLatin1String(r.caption), 10, y, 110);
        value(s, QLatin1String(r.name), QStringLiteral("N/A"), 124, y, 240);
        y += 20;
    }
    caption(s, QStringLiteral("Video Reference"), 10, y + 4, 150)->setFont(SkinFont(11, true));
    caption(s, QStringLiteral("Rate:"), 10, y + 24, 110);
    LabelSysVref = value(s, QStringLiteral("LabelSysVref"), QStringLiteral("N/A"), 124, y + 24, 150);
    y += 48;
    caption(s, QStringLiteral("Ext. Metadata:"), 10, y, 110);
    // SrqReply finds Label136 and Label139 by these object names, so the names must stay as they
    // are.
    value(s, QStringLiteral("Label136"), QStringLiteral("N/A"), 124, y, 150);
    caption(s, QStringLiteral("Metadata In Use:"), 10, y + 20, 110);
    value(s, QStringLiteral("Label139"), QStringLiteral("N/A"), 124, y + 20, 150);
    y += 44;
    caption(s, QStringLiteral("Active Inputs"), 10, y, 110);
    // AddLampRow stores the lamps in ActiveInputLabel, and SrqReply page 0 lights the eight of
    // them from one bit field.
    AddLampRow(s, QStringLiteral("ActiveInput%1Label"), 124, y, ActiveInputLabel);
    FrontLockCheckBox = PlaceFrontLock(this, s, y + 26);

    PlaceFactoryGroup(pg, QRect(392, 266, 376, 52));
}

void TLX130Frm::buildEncoderPage()
{
    // Control, Metadata Control and Metadata Status become inner tabs. PagePolls checks which one
    // is current to choose its polls.
    EncoderPageControl = BuildInnerPages(EncoderTabSheet, QStringLiteral("EncoderPageControl"), QRect(4, 6, 770, 470), font(),
        {{&EncoderControlTabSheet, "EncoderControlTabSheet", "Control"},
         {&EncoderMetadataControlTabSheet, "EncoderMetadataControlTabSheet", "Metadata Control"},
         {&EncoderMetadataStatusTabSheet, "EncoderMetadataStatusTabSheet", "Metadata Status"}});
    // Only the Control tab is added here. The Metadata Control groups are added in
    // buildMetadataControl, and the status tab is never write-controlled.
    m_writeParts << EncoderControlTabSheet;

    QWidget* c = EncoderControlTabSheet;
    auto* meta = group(c, QStringLiteral("Metadata Control"), QStringLiteral("MetaControlGroupBox"), QRect(6, 6, 360, 80));
    caption(meta, QStringLiteral("Metadata Source:"), 10, 22, 130);
    QStringList sources{QStringLiteral("External"), QStringLiteral("Internal"), QStringLiteral("VANC")};
    // Adds eight pair entries, VANC CH1/2 through VANC CH15/16, after the first three, for 11
    // items in all. Index 3 is therefore VANC CH1/2 and index 10 is VANC CH15/16.
    for (int ch = 1; ch <= 15; ch += 2) sources << QStringLiteral("VANC CH%1/%2").arg(ch).arg(ch + 1);
    QComboBox* src = combo(meta, QStringLiteral("MetaSrcComboBox"), sources, 144, 20, 200);
    caption(meta, QStringLiteral("Metadata Reversion:"), 10, 48, 130);
    QComboBox* rev = combo(meta, QStringLiteral("MetaRevComboBox"),
                           {QStringLiteral("Last Used"), QStringLiteral("Internal"), QStringLiteral("Stop Encoding")}, 144, 46, 200);
    auto* sys = group(c, QStringLiteral("System Control"), QStringLiteral("SystemControlGroupBox"), QRect(6, 92, 520, 130));
    caption(sys, QStringLiteral("Encoding Mode:"), 10, 22, 150);
    QComboBox* mode = combo(sys, QStringLiteral("EncModeComboBox"),
                            {QStringLiteral("Dolby-E Encoding"), QStringLiteral("Pass-through"),
                             QStringLiteral("Dolby-E Encoding Test Mode -18dBFS"), QStringLiteral("Pass-through Test Mode -18dBFS"),
                             QStringLiteral("Dolby-E Encoding Test Mode -20dBFS"), QStringLiteral("Pass-through Test Mode -20dBFS"),
                             QStringLiteral("Dolby-E Encoding Test Mode Silence"), QStringLiteral("Pass-through Test Mode Silence")},
                            164, 20, 300, 0);
    caption(sys, QStringLiteral("Pass-through Latency:"), 10, 48, 150);
    QComboBox* lat = combo(sys, QStringLiteral("PassLatComboBox"), {QStringLiteral("Normal"), QStringLiteral("Minimum")}, 164, 46, 120, 1);
    caption(sys, QStringLiteral("Sample Rate Conversion:"), 10, 74, 150);
    QComboBox* srcConv = combo(sys, QStringLiteral("SRCComboBox"), {QStringLiteral("Enabled"), QStringLiteral("Disabled")}, 164, 72, 120, 2);
    caption(sys, QStringLiteral("Output Clock Source:"), 10, 100, 150);
    QComboBox* clk = combo(sys, QStringLiteral("EncOpClkSrcComboBox"),
                           {QStringLiteral("Video Ref"), QStringLiteral("Internal Clock"), QStringLiteral("Input CH12")}, 164, 98, 120);
    // QComboBox::activated fires only on a user choice, not on setCurrentIndex. Lists that replies
    // set therefore do not echo a write back.
    for (QComboBox* l : {mode, lat, srcConv})
        connect(l, &QComboBox::activated, this, [this, l](int item) {
            // The list's Tag property and the chosen index are sent in hex. If PassLatComboBox
            // carries Tag 1, choosing Minimum (index 1) sends "WSC:1,1".
            if (item >= 0) writeCounted(QStringLiteral("WSC:%1,%2").arg(hex(l->property("Tag").toInt()), hex(item)));
        });
    const struct {
        QComboBox* list;
        const char* word;
    } single[] = {{clk, "WCS"}, {src, "WMS"}, {rev, "WRM"}};
    for (const auto& s : single) {
        const QString word = QLatin1String(s.word);
        connect(s.list, &QComboBox::activated, this, [this, word](int item) {
            if (item >= 0) writeCounted(QStringLiteral("%1:%2").arg(word, hex(item)));
        });
    }

    buildMetadataControl(EncoderMetadataControlTabSheet);
    buildMetadataStatus(EncoderMetadataStatusTabSheet);
}

void TLX130Frm::buildMetadataControl(QWidget* page)
{
    // The common Dolby E group: program configuration, frame rate and bit depth, with values taken
    // from ComMeta.
    const CommonParts common = BuildCommonGroup(page, ComMeta);
    ProMetadataGroupBox = common.group;
    program_configComboBox = common.programConfig;
    QComboBox* rate = common.frameRate;
    // Program configuration and bit depth share the WCM command, keyed by their Tag.
    for (QComboBox* l : {program_configComboBox, common.bitDepth})
        connect(l, &QComboBox::activated, this, [this, l](int item) {
            if (item < 0) return;
            const int tag = l->property("Tag").toInt();
            writeCounted(QStringLiteral("WCM:%1,%2").arg(hex(tag), hex(item)));
            // A new tag-0 choice rebuilds the program tabs at once rather than waiting for the
            // next CMD reply.
            if (tag == 0) BuildProgramTabs();
        });
    connect(rate, &QComboBox::activated, this, [this](int item) {
        // The frame-rate list goes out under key 1 with its index plus one. Index 0 is sent as 1,
        // and index 9 as "A".
        if (item >= 0) writeCounted(QStringLiteral("WCM:1,%1").arg(hex(item + 1)));
    });
    m_writeParts << ProMetadataGroupBox;

    const ConsumerGroup consumer = BuildConsumerGroup(page, ConsumerMeta, 26);
    MetaTabControl = consumer.programTabs;
    ConMetadataPanel = consumer.panel;
    Consumer = consumer.parts;
    // While BuildProgramTabs removes and adds tabs, currentChanged fires, and an empty bar reports
    // -1. Both cases are ignored so m_editProgram survives the rebuild. A real switch flags
    // m_programView to reload the program text, and ShowProgramReply receives that view.
    connect(MetaTabControl, &QTabBar::currentChanged, this, [this](int index) {
        if (m_buildingTabs || index < 0) return;
        m_editProgram = index;
        m_programView.reloadText = true;
    });
    m_writeParts << ConMetadataPanel;
    program_textEdit = Consumer.programText;
    // Tags 0 to 23 each map to a list or a checkbox in Consumer; a tag with neither gets no
    // connection. send reads m_editProgram when it fires, not when it is connected. Program 1 with
    // tag 12 set to 1 sends "WAM:1,C,1".
    for (int tag = 0; tag < 24; ++tag) {
        auto send = [this, tag](int value) {
            writeCounted(QStringLiteral("WAM:%1,%2,%3").arg(hex(m_editProgram), hex(tag), hex(value)));
        };
        if (QComboBox* l = Consumer.lists[tag]) {
            connect(l, &QComboBox::activated, this, [send](int item) {
                if (item >= 0) send(item);
            });
        } else if (TdxfCheckBox* b = Consumer.boxes[tag]) {
            // Clicks are dropped while suppressWrites() is true. A ticked box sends 1 and a
            // cleared one sends 0.
            connect(b, &TdxfCheckBox::OnClick, this, [this, b, send] {
                if (!suppressWrites()) send(b->Checked() ? 1 : 0);
            });
        }
    }
    connect(program_textEdit, &QLineEdit::returnPressed, this, [this] {
        // The program text goes after the hex program number exactly as typed. Unlike the other
        // writes it is queued with false instead of through writeCounted.
        QueueWrite(QStringLiteral("WPT:%1,%2").arg(hex(m_editProgram), program_textEdit->text()), false);
    });
}

void TLX130Frm::buildMetadataStatus(QWidget* ms)
{
    OutputMDProgramSelComboBox =
        BuildMetaStatusPage(ms, {QStringLiteral("OutputMDProgramSelComboBox"), kEncoderAc3StatusRows});
    // Only records the choice; PagePolls and FirstLoadPolls put it into the AMS poll. A cleared
    // list reports -1, and PagePolls then leaves AMS out.
    connect(OutputMDProgramSelComboBox, &QComboBox::currentIndexChanged, this, [this](int i) { m_statusProgram = i; });
    // The print button's click builds ReportLines and prints them through MetaPrintForm.
    const PrintParts print = AddPrintParts(ms, "zcDolbyEPrintBtn");
    zcDolbyEPrintBtn = print.button;
    MetaPrintForm = print.form;
    connect(zcDolbyEPrintBtn, &TzcFancyButton::clicked, this, &TLX130Frm::zcDolbyEPrintBtnClick);
}

void TLX130Frm::buildAudioPage()
{
    QWidget* pg = ExternalAudioTabSheet;
    m_writeParts << pg;
    auto* term = group(pg, QStringLiteral("External I/O Termination"), QStringLiteral("TerminationGroupBox"), QRect(8, 6, 300, 180));
    const char* names[] = {"CH1/2:", "CH3/4:", "CH5/6:", "CH7/8:", "Dolby Out 1:", "Dolby Out 2:"};
    // Six termination lists with tags 0 to 5. SrqReply page 3 reads them back from one bit field,
    // bit k-1 for TermComboBox k.
    for (int i = 0; i < 6; ++i) {
        caption(term, QLatin1String(names[i]), 10, 22 + i * 25, 90);
        QComboBox* l = combo(term, QStringLiteral("TermComboBox%1").arg(i + 1), {QStringLiteral("75 OHM"), QStringLiteral("110 OHM")},
                             104, 20 + i * 25, 100, i);
        connect(l, &QComboBox::activated, this, [this, i](int item) {
            // Choosing 110 OHM (index 1) for Dolby Out 2 (i = 5) sends "WDT:5,1".
            if (item >= 0) writeCounted(QStringLiteral("WDT:%1,%2").arg(hex(i), hex(item)));
        });
    }
}

void TLX130Frm::buildLevelPage()
{
    QWidget* pg = LevelControlTabSheet;
    m_writeParts << pg;
    auto* box = group(pg, QStringLiteral("External Input Levels"), QStringLiteral("InputLevelsGroupBox"), QRect(8, 6, 760, 238));
    QList<TzSlideBar*> bars;
    QList<QLabel*> texts;
    // Ten gain columns are built, but only CH1 to CH8 go to GainBank. Columns 9 and 10 are created
    // and then hidden.
    for (int n = 1; n <= 10; ++n) {
        const GainColumn c =
            AddGainColumn(box, n, n <= 8 ? QStringLiteral("CH%1").arg(n) : QLatin1String(n == 9 ? "Dolby Left" : "Dolby Right"));
        if (n <= 8) {
            bars << c.bar;
            texts << c.text;
        } else {
            // The form's two Dolby gains are never shown on this unit.
            for (QWidget* w : {static_cast<QWidget*>(c.caption), static_cast<QWidget*>(c.bar), static_cast<QWidget*>(c.text)}) w->hide();
        }
    }
    ExternalInputLevelLinkCheckBox = check(box, QStringLiteral("ExternalInputLevelLinkCheckBox"), 560, 100);
    caption(box, QStringLiteral("Link"), 582, 100, 40);
    // GainBank gets the eight bars, their value labels and the link checkbox, and SrqReply page 4
    // hands it the gain field.
    m_gains = new GainBank(this, bars, texts, ExternalInputLevelLinkCheckBox);
}

// ---- polls and link hooks

QStringList TLX130Frm::FirstLoadPolls() const { return FirstLoadList(m_editProgram, m_statusProgram); }

// Picks polls from the visible outer page and then, on the Encoder page, from its inner tab. Any
// inner tab other than Control and Metadata Control gets the status polls. An unknown page gets
// none.
QStringList TLX130Frm::PagePolls() const
{
    QWidget* page = PageControl->currentWidget();
    if (page == SystemTabSheet) return {QStringLiteral("SRQ:0"), QStringLiteral("CMS:")};
    if (page == EncoderTabSheet) {
        QWidget* inner = EncoderPageControl->currentWidget();
        if (inner == EncoderControlTabSheet) return {QStringLiteral("SRQ:2"), QStringLiteral("CMS:")};
        if (inner == EncoderMetadataControlTabSheet) return {QStringLiteral("CMD:"), QStringLiteral("AMD:%1").arg(m_editProgram)};
        QStringList polls{QStringLiteral("CMS:")};
        // -1 appears only when the status program list has no selection; AMS is then not polled.
        if (m_statusProgram != -1) polls << QStringLiteral("AMS:%1").arg(m_statusProgram);
        return polls;
    }
    if (page == ExternalAudioTabSheet) return {QStringLiteral("SRQ:3")};
    if (page == LevelControlTabSheet) return {QStringLiteral("SRQ:4")};
    if (page == RemotesTabSheet) return {QStringLiteral("SRQ:5")};
    return {};
}

// Besides the write parts, the status group, the front lock and the change-login menu item follow
// write access; the menu item is hidden rather than disabled.
void TLX130Frm::EnableWriteControls(bool on)
{
    for (QWidget* w : m_writeParts) w->setEnabled(on);
    SDIStatusGroupBox->setEnabled(on);
    FrontLockCheckBox->setEnabled(on);
    MenuItemChangeLogin->setVisible(on);
}

// The factory group is shown only in factory mode, checked each time the link comes up.
void TLX130Frm::LinkUp() { FactoryGroupBox->setVisible(factoryMode()); }

// ---- replies

Verdict TLX130Frm::SrqReply(const QString& line)
{
    // A line whose prefix is not SRQ is rejected. The first field is the page number, kept to its
    // low byte; unknown pages, including 1, are accepted without effect.
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("SRQ")) return Verdict::Reject;
    const int page = f.TakeHexField(kComma) & 0xFF;
    switch (page) {
    case 0: {
        const auto metadata = ReplyFields::Hex(f.TakeField(kComma));
        if (!metadata) return refuse(line, QStringLiteral("metadata state"));
        // Low nibble 2 or more means external metadata is valid, and any bit in the high nibble
        // means it is in use. For example, 0x12 shows Valid and External.
        part<QLabel>(QStringLiteral("Label136"))->setText((*metadata & 0xF) >= 2 ? QStringLiteral("Valid") : QStringLiteral("Not Present"));
        part<QLabel>(QStringLiteral("Label139"))->setText((*metadata & 0xF0) ? QStringLiteral("External") : QStringLiteral("Internal"));
        const auto encoder = ReplyFields::Hex(f.TakeField(kComma));
        if (!encoder) return refuse(line, QStringLiteral("encoder state"));
        const int state = *encoder & 0xF;
        // State 0 is ACTIVE and 1 is STOPPED, shown on red; every other value is BYPASS. ACTIVE
        // and BYPASS share the green background.
        EncodeStatusLabel->setText(state == 0 ? QStringLiteral("ACTIVE") : state == 1 ? QStringLiteral("STOPPED") : QStringLiteral("BYPASS"));
        EncodeStatusLabel->setStyleSheet(state == 1 ? QStringLiteral("background: #FF0000; color: black;")
                                                    : QStringLiteral("background: #00FF00; color: black;"));
        EncodeStatusLabel->setProperty("state", state);
        SetCheckSilently(FrontLockCheckBox, f.TakeHexField(kComma) != 0);
        const int reference = f.TakeHexField(kComma);
        const int rate = f.TakeHexField(kComma);
        // The rate is in hundredths: 0x1770 (6000) shows "60.00". A zero reference field shows "No
        // lock" whatever the rate.
        LabelSysVref->setText(reference != 0 ? QString::number(rate / 100.0, 'f', 2) : QStringLiteral("No lock"));
        const int inputs = f.TakeHexField(kComma);
        // Bit k lights lamp k, so 0x05 lights inputs 1 and 3.
        for (int k = 0; k < 8; ++k) SetLamp(ActiveInputLabel[k], (inputs >> k) & 1);
        break;
    }
    case 2: {
        // While counted writes are outstanding, the reply is accepted but not shown, so a list
        // does not jump back before the unit has taken the new choice.
        if (PendingWrites() > 0) break;
        const char* lists[] = {"EncModeComboBox", "PassLatComboBox", "SRCComboBox", "EncOpClkSrcComboBox", "MetaSrcComboBox", "MetaRevComboBox"};
        // Six fields in the order the lists are named here; SetComboSilently sets them without
        // going through activated.
        for (const char* name : lists) SetComboSilently(list(QLatin1String(name)), f.TakeHexField(kComma));
        break;
    }
    case 3: {
        if (PendingWrites() > 0) break;
        const auto bits = ReplyFields::Hex(f.TakeField(kComma));
        if (!bits) return refuse(line, QStringLiteral("termination"));
        // 0x21 sets TermComboBox1 and TermComboBox6 to 110 OHM and the others to 75 OHM.
        for (int k = 1; k <= 6; ++k) SetComboSilently(list(QStringLiteral("TermComboBox%1").arg(k)), (*bits >> (k - 1)) & 1);
        break;
    }
    case 4:
        if (!m_gains->ShowField(f.TakeField(kComma))) return refuse(line, QStringLiteral("gains"));
        break;
    case 5:
        if (!ShowRemotesReply(this, Remotes, f.TakeField(kComma))) return refuse(line, QStringLiteral("remote outputs"));
        break;
    default:
        break;
    }
    return Verdict::Accept;
}

Verdict TLX130Frm::CmsReply(const QString& line)
{
    // Three hex indices in the order program configuration, frame rate, bit depth. Each becomes a
    // name from ComMeta's tables and is written both to the status tab label and to the System
    // page label.
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("CMS")) return Verdict::Reject;
    const QString progcfg = ComMeta.progcfg.NameOf(f.TakeHexField(kComma));
    const QString rate = ComMeta.framerate.NameOf(f.TakeHexField(kComma));
    const QString depth = ComMeta.bitdepth.NameOf(f.TakeHexField(kComma));
    const struct {
        const char* status;
        const char* system;
        const QString& text;
    } rows[] = {{"lblprogcfg", "LabelSysPgmCfg", progcfg}, {"lblframerate", "LabelSysFrameRate", rate}, {"lblbitdepth", "LabelSysBitDepth", depth}};
    for (const auto& r : rows) {
        part<QLabel>(QLatin1String(r.status))->setText(r.text);
        part<QLabel>(QLatin1String(r.system))->setText(r.text);
    }
    return Verdict::Accept;
}

Verdict TLX130Frm::AmsReply(const QString& line)
{
    // The shared status parser updates m_statusState and m_statusMeta. Rejected is refused with a
    // reason, Accepted becomes Accept, and any other outcome becomes Reject.
    const auto outcome = AesParts::ShowStatusReply(this, line, m_statusState, m_statusMeta);
    if (outcome == Lx210Replies::Outcome::Rejected) return refuse(line, QStringLiteral("program or xbsie"));
    return outcome == Lx210Replies::Outcome::Accepted ? Verdict::Accept : Verdict::Reject;
}

Verdict TLX130Frm::CmdReply(const QString& line)
{
    // Not a CMD line, or unreadable, gives Reject. A readable one is still accepted, without
    // display, while writes are pending.
    const auto v = ReadCommonReply(line, QStringLiteral("CMD"));
    if (!v) return Verdict::Reject;
    if (PendingWrites() > 0) return Verdict::Accept;
    if (ShowCommonValues(this, program_configComboBox, list(QStringLiteral("frame_rate_codeComboBox")),
                         list(QStringLiteral("bit_depthComboBox")), *v))
        BuildProgramTabs();
    return Verdict::Accept;
}

Verdict TLX130Frm::AmdReply(const QString& line)
{
    const auto r = ReadProgramReply(line);
    if (!r) return Verdict::Reject;
    // A reply for a program other than the one being edited is accepted but not shown, so a late
    // reply after a tab switch cannot overwrite the new program's controls.
    if (PendingWrites() > 0 || r->program != m_editProgram) return Verdict::Accept;
    ShowProgramReply(this, Consumer, ConsumerMeta.bsmod, m_programView, *r);
    return Verdict::Accept;
}

// ---- program tabs and report

void TLX130Frm::BuildProgramTabs()
{
    // The flag makes the currentChanged handler ignore the signals that removing and adding tabs
    // emit.
    m_buildingTabs = true;
    while (MetaTabControl->count() > 0) MetaTabControl->removeTab(0);
    const QStringList tabs = AesParts::ProgramTabs(program_configComboBox->currentText());
    for (const QString& t : tabs) MetaTabControl->addTab(t);
    // A program that still exists stays selected; any other gives program 1.
    if (m_editProgram >= tabs.size()) m_editProgram = 0;
    // Tab index and program number are the same value, so program 1 is index 0.
    MetaTabControl->setCurrentIndex(m_editProgram);
    m_buildingTabs = false;
}

QStringList TLX130Frm::ReportLines() const
{
    // Product and serial are read from the device labels at the moment of the call.
    return AesParts::ReportLines(this, lblProduct->text(), lblSerial->text(), FullReportRows());
}

void TLX130Frm::zcDolbyEPrintBtnClick() { PrintReport(this, MetaPrintForm, ReportLines()); }
