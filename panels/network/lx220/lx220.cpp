/*
 * Builds the LX-220 encoder panel and answers the base panel's hooks. The constructor hands
 * Lx220Setup to the base class, lays out the six pages in order, registers the reply handlers,
 * then wires writes, builds the config parts and the program tabs, and turns write access off.
 * Containers that make sense only with write access are collected in m_writeParts as they are
 * built, and EnableWriteControls switches them together. PagePolls picks status reads from the
 * visible page and inner page, while FirmwareKnown shows the stored-config parts once the major
 * version is at least 2.
 */
#include "panels/network/lx220/lx220.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/network/lx220/lx220tables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include <climits>

using namespace AesParts;

namespace {

// Gives a freshly created widget its object name and hands back the same pointer, so creation,
// naming and assignment fit in one expression.
template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}
} // namespace

// Static, so that it can be passed to the TNetworkPanel constructor before any member exists.
// Typed text is not upper-cased, and the reply timeout is 4000.
TNetworkPanel::NetSetup TLX220Frm::Lx220Setup(EngineClock* clock)
{
    NetSetup s;
    s.modelId = QStringLiteral("LX-220");
    s.registryModel = QStringLiteral("LXE220");
    s.version = QStringLiteral("1.0");
    s.clock = clock;
    s.loginBuild = TLoginFrmBuild::EarlyRememberChecked();
    s.upperCaseTyped = false;
    s.replyTimeout = 4000;
    s.upload.filePrefix = QStringLiteral("LXE220");
    s.upload.pollBelowMajor = 2;
    // An unanswered command is logged and dropped, never sent again, and the
    // state line does not name it.
    s.resendWarnAfter = INT_MAX;
    s.tunePolicy = [](EnginePolicy& p) {
        p.OnTimeout = TimeoutRule::Drop;
        p.MaxResends = 0;
    };
    return s;
}

// Fixed order: the command-level reads with the edit and status programs, then SRQ pages 0 through
// 5. With editProgram 2 and statusProgram 0, the second and fourth lines are AMD:2 and AMS:0.
QStringList TLX220Frm::FirstLoadList(int editProgram, int statusProgram)
{
    return {QStringLiteral("CMD:"),  QStringLiteral("AMD:%1").arg(editProgram), QStringLiteral("CMS:"),
            QStringLiteral("AMS:%1").arg(statusProgram), QStringLiteral("SRQ:0"), QStringLiteral("SRQ:1"),
            QStringLiteral("SRQ:2"), QStringLiteral("SRQ:3"), QStringLiteral("SRQ:4"), QStringLiteral("SRQ:5")};
}

// The three metadata members are made as encoder variants. Pages are built before the reply rows
// are registered and before wireWrites, buildConfig and RebuildProgramTabs run;
// SetWriteAccess(false) comes last.
TLX220Frm::TLX220Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TNetworkPanel(owner, factory, Lx220Setup(clock)), ComMeta(DolbyVariant::Encoder),
      ConsumerMeta(DolbyVariant::Encoder), m_statusMeta(DolbyVariant::Encoder)
{
    PlaceWindow(QStringLiteral("LX220Frm"));
    setWindowTitle(QStringLiteral("Lumvex Dolby E Encoder & Embedder"));

    PageControl = NetForm::BuildPageControl(this, {{&SystemTabSheet, "SystemTabSheet", "System"},
                                                   {&EmbedTabSheet, "EmbedTabSheet", "Embed Control"},
                                                   {&EncoderTabSheet, "EncoderTabSheet", "Encoder"},
                                                   {&ExternalAudioTabSheet, "ExternalAudioTabSheet", "External Audio I/O"},
                                                   {&LevelControlTabSheet, "LevelControlTabSheet", "Level Control"},
                                                   {&RemotesTabSheet, "RemotesTabSheet", "Remotes"}});

    buildSystemPage();
    buildEmbedPage();
    buildEncoderPage();
    buildAudioPage();
    buildLevelPage();
    Remotes = BuildRemotes(this, RemotesTabSheet,
                           {QStringLiteral("None"), QStringLiteral("SDI Unlock"), QStringLiteral("Encoder Error"),
                            QStringLiteral("External/VANC Metadata"), QStringLiteral("Encoding Stopped")});
    // RemotesTabSheet joins the write-gated containers once BuildRemotes has filled it.
    m_writeParts << RemotesTabSheet;

    NetForm::PlaceStandardBottomBar(this);

    // Replies are routed by their head; WMN lines get their own row on the engine, matched by
    // beginning, with a lambda calling WmnReply.
    AddReplyRows<TLX220Frm>({{"SRQ:", &TLX220Frm::SrqReply},
                             {"AMS:", &TLX220Frm::AmsReply},
                             {"CMS:", &TLX220Frm::CmsReply},
                             {"CMD:", &TLX220Frm::CmdReply},
                             {"AMD:", &TLX220Frm::AmdReply},
                             {"RMN:", &TLX220Frm::RmnReply},
                             {"RMM:", &TLX220Frm::RmmReply}});
    engine()->addPanelRow(
        DispatchRow::beginsWith({QStringLiteral("WMN:")}, [this](const QString& l, const QString& head) { return WmnReply(l, head); }));

    // If the list already sits at 0, currentIndexChanged does not fire, so m_statusProgram is also
    // set directly to match.
    OutputMDProgramSelComboBox->setCurrentIndex(0);
    m_statusProgram = 0;
    // Starting PageControl and EncoderPageControl at 0 puts PagePolls on the System page at first.
    PageControl->setCurrentIndex(0);
    EncoderPageControl->setCurrentIndex(0);
    NetworkPageControl->setCurrentIndex(0);
    wireWrites();
    buildConfig();
    RebuildProgramTabs();
    SetWriteAccess(false);
}

TLX220Frm::~TLX220Frm() = default;

// ---- form

void TLX220Frm::buildSystemPage()
{
    QWidget* pg = SystemTabSheet;
    PlaceDeviceGroups(pg, QStringLiteral("DeviceInfoGroupBox"));

    SDIStatusGroupBox = NetForm::PlaceStatusGroup(this, pg, 222);
    QGroupBox* s = SDIStatusGroupBox;
    caption(s, QStringLiteral("Video Rate:"), 10, 22, 110);
    VideoRateLabel = value(s, QStringLiteral("VideoRateLabel"), QStringLiteral("N/A"), 124, 22, 60);
    caption(s, QStringLiteral("Video Standard:"), 10, 44, 110);
    VideoStdLabel = value(s, QStringLiteral("VideoStdLabel"), QStringLiteral("N/A"), 124, 44, 240);
    caption(s, QStringLiteral("Active Groups:"), 10, 66, 110);
    AddLampRow(s, QStringLiteral("ActiveGroup%1Label"), 124, 66, ActiveGroupLabel);
    caption(s, QStringLiteral("Encoding:"), 10, 90, 110);
    EncodeStatusLabel = value(s, QStringLiteral("EncodeStatusLabel"), QStringLiteral("N/A"), 124, 90, 80);
    EncodeStatusLabel->setAlignment(Qt::AlignCenter);
    caption(s, QStringLiteral("Ext. Metadata:"), 10, 114, 110);
    // The external and in-use metadata values are kept by object name only, not in members.
    value(s, QStringLiteral("Label136"), QStringLiteral("N/A"), 124, 114, 150);
    caption(s, QStringLiteral("Metadata In Use:"), 10, 136, 110);
    value(s, QStringLiteral("Label139"), QStringLiteral("N/A"), 124, 136, 150);
    // The front lock box sits inside the status group; EnableWriteControls switches both.
    FrontLockCheckBox = NetForm::PlaceFrontLock(this, s, 164);

    PlaceFactoryGroup(pg, QRect(392, 236, 376, 52));
}

void TLX220Frm::buildEmbedPage()
{
    QWidget* pg = EmbedTabSheet;
    // The tab bar is not in m_writeParts, so switching between the two outputs stays possible
    // without write access; each switch reruns showEmbedState.
    EmbedTabControl = named(new QTabBar(pg), QStringLiteral("EmbedTabControl"));
    EmbedTabControl->setGeometry(8, 6, 300, 24);
    EmbedTabControl->setExpanding(false);
    EmbedTabControl->addTab(QStringLiteral("SDI Output 1"));
    EmbedTabControl->addTab(QStringLiteral("SDI Output 2"));
    connect(EmbedTabControl, &QTabBar::currentChanged, this, [this] { showEmbedState(); });
    for (int g = 1; g <= 4; ++g) {
        // Groups sit two by two: group 3 lands at x 8, y 186, and group 4 at x 390, y 186.
        const int x = 8 + ((g - 1) % 2) * 382;
        const int y = 36 + ((g - 1) / 2) * 150;
        auto* box = group(pg, QStringLiteral("Group %1").arg(g), QStringLiteral("GroupBox%1").arg(g), QRect(x, y, 374, 142));
        for (int c = 1; c <= 4; ++c) {
            caption(box, QStringLiteral("Channel %1:").arg(c), 10, 22 + (c - 1) * 24, 80);
            // The last argument numbers the sixteen lists 0..15 across groups: group 2, channel 3
            // gives 6.
            combo(box, QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c), Lx220Tables::EmbedSourceNames(), 94, 20 + (c - 1) * 24,
                  200, (g - 1) * 4 + c - 1);
        }
        // Each group box joins the write-gated containers.
        m_writeParts << box;
        check(box, QStringLiteral("EmbedGroup%1EnableCheck").arg(g), 10, 118, g - 1);
        caption(box, QStringLiteral("Embed Enable"), 32, 118, 120);
    }
    auto* del = group(pg, QStringLiteral("Audio Group Delete"), QStringLiteral("AudioDeleteGroupBox"), QRect(8, 338, 374, 52));
    for (int g = 1; g <= 4; ++g) {
        // Delete boxes step 90 pixels apart and are numbered 0..3, like the enable boxes.
        check(del, QStringLiteral("AudGrp%1DelCheckBox").arg(g), 10 + (g - 1) * 90, 22, g - 1);
        caption(del, QStringLiteral("Group %1").arg(g), 32 + (g - 1) * 90, 22, 60);
    }
    auto* sd = group(pg, QStringLiteral("SD 24-Bit"), QStringLiteral("SD24GroupBox"), QRect(390, 338, 180, 52));
    m_writeParts << del << sd;
    // The SD 24-bit box gets no number argument.
    check(sd, QStringLiteral("SD24CheckBox"), 10, 22);
    caption(sd, QStringLiteral("Enable"), 32, 22, 80);
}

void TLX220Frm::buildEncoderPage()
{
    EncoderPageControl = NetForm::BuildInnerPages(EncoderTabSheet, QStringLiteral("EncoderPageControl"), QRect(4, 6, 770, 470), font(),
                                                  {{&EncoderControlTabSheet, "EncoderControlTabSheet", "Control"},
                                                   {&EncoderMetadataControlTabSheet, "EncoderMetadataControlTabSheet", "Internal Metadata"},
                                                   {&EncoderMetadataStatusTabSheet, "EncoderMetadataStatusTabSheet", "Metadata Status"},
                                                   {&MetaCfgTabSheet, "MetaCfgTabSheet", "Metadata Configs"}});
    // Shown once the firmware allows it.
    EncoderPageControl->setTabVisible(3, false);

    buildEncoderControl(EncoderControlTabSheet);
    buildMetadataControl(EncoderMetadataControlTabSheet);
    buildMetadataStatus(EncoderMetadataStatusTabSheet);
    buildMetadataConfigs(MetaCfgTabSheet);
}

void TLX220Frm::buildEncoderControl(QWidget* c)
{
    m_writeParts << c;
    auto* meta = group(c, QStringLiteral("Metadata Control"), QStringLiteral("MetaControlGroupBox"), QRect(6, 6, 370, 80));
    caption(meta, QStringLiteral("Metadata Source:"), 10, 22, 130);
    QStringList sources{QStringLiteral("External"), QStringLiteral("Internal"), QStringLiteral("VANC")};
    // Adds the eight pairs VANC CH1/2 through CH15/16, giving eleven sources with the three fixed
    // ones.
    for (int ch = 1; ch <= 15; ch += 2) sources << QStringLiteral("VANC CH%1/%2").arg(ch).arg(ch + 1);
    combo(meta, QStringLiteral("MetaSrcComboBox"), sources, 144, 20, 200);
    caption(meta, QStringLiteral("Metadata Reversion:"), 10, 48, 130);
    combo(meta, QStringLiteral("MetaRevComboBox"), {QStringLiteral("Last Used"), QStringLiteral("Internal"), QStringLiteral("Stop Encoding")},
          144, 46, 200);

    auto* sys = group(c, QStringLiteral("System Control"), QStringLiteral("SystemControlGroupBox"), QRect(382, 6, 378, 106));
    caption(sys, QStringLiteral("Encoding Mode:"), 10, 22, 120);
    // The encoding mode, latency and conversion lists take 0, 1 and 2 as their last argument; the
    // two metadata lists take none.
    combo(sys, QStringLiteral("EncModeComboBox"),
          {QStringLiteral("Dolby-E Encoding"), QStringLiteral("Pass-through"), QStringLiteral("Dolby-E Encoding Test Mode -18dBFS"),
           QStringLiteral("Pass-through Test Mode -18dBFS"), QStringLiteral("Dolby-E Encoding Test Mode -20dBFS"),
           QStringLiteral("Pass-through Test Mode -20dBFS"), QStringLiteral("Dolby-E Encoding Test Mode Silence"),
           QStringLiteral("Pass-through Test Mode Silence")},
          134, 20, 236, 0);
    caption(sys, QStringLiteral("Pass-through Latency:"), 10, 48, 150);
    combo(sys, QStringLiteral("PassLatComboBox"), {QStringLiteral("Normal"), QStringLiteral("Minimum")}, 164, 46, 120, 1);
    caption(sys, QStringLiteral("Sample Rate Conversion:"), 10, 74, 150);
    combo(sys, QStringLiteral("SRCComboBox"), {QStringLiteral("Enabled"), QStringLiteral("Disabled")}, 164, 72, 120, 2);

    auto* inputs = group(c, QStringLiteral("Encoder Inputs"), QStringLiteral("EncoderInputsGroupBox"), QRect(6, 118, 560, 290));
    for (int n = 1; n <= 8; ++n) {
        const int y = 22 + (n - 1) * 26;
        caption(inputs, QStringLiteral("Input %1:").arg(n), 10, y + 2, 60);
        // Each input's list and value label are kept in arrays by input, 0..7, and the list is
        // numbered the same.
        EncInComboBox[n - 1] = combo(inputs, QStringLiteral("EncIn%1ComboBox").arg(n), Lx220Tables::DeembedderSourceNames(), 74, y, 170, n - 1);
        EncoderChLabel[n - 1] = value(inputs, QStringLiteral("EncoderCh%1Label").arg(n), QString(), 252, y + 2, 110);
    }
    for (int p = 1; p <= 4; ++p) {
        // One box per pair of inputs, 52 pixels or two input rows apart: pair 2 sits at y 88 and
        // reads CH3/4.
        const int y = 22 + (p - 1) * 52 + 14;
        ExtCheckBox[p - 1] = check(inputs, QStringLiteral("Ext%1CheckBox").arg(p), 372, y, p - 1);
        caption(inputs, QStringLiteral("Ext. Input CH%1/%2").arg(2 * p - 1).arg(2 * p), 394, y, 150);
    }

    DelayControlGroupBox = group(c, QStringLiteral("Delay Control"), QStringLiteral("DelayControlGroupBox"), QRect(572, 118, 188, 100));
    caption(DelayControlGroupBox, QStringLiteral("Video Delay:"), 10, 22, 80);
    VideoDelayComboBox = combo(DelayControlGroupBox, QStringLiteral("VideoDelayComboBox"), {QStringLiteral("Auto"), QStringLiteral("Minimum")},
                               94, 20, 84);
    caption(DelayControlGroupBox, QStringLiteral("Adjust (ms):"), 10, 50, 80);
    VideoDlyAdjUpDown = named(new QSpinBox(DelayControlGroupBox), QStringLiteral("VideoDlyAdjUpDown"));
    // The adjustment runs from -10 to 10 and starts with Tag 0.
    VideoDlyAdjUpDown->setRange(-10, 10);
    VideoDlyAdjUpDown->setGeometry(94, 46, 84, 24);
    VideoDlyAdjUpDown->setProperty("Tag", 0);
    // Hidden until FirmwareKnown sees major version 2 or later.
    DelayControlGroupBox->hide();
}

void TLX220Frm::buildMetadataControl(QWidget* page)
{
    const CommonParts common = BuildCommonGroup(page, ComMeta);
    QGroupBox* pro = common.group;
    program_configComboBox = common.programConfig;

    const ConsumerGroup consumer = BuildConsumerGroup(page, ConsumerMeta, 24);
    MetaTabControl = consumer.programTabs;
    QWidget* p = consumer.panel;
    Consumer = consumer.parts;
    connect(MetaTabControl, &QTabBar::currentChanged, this, [this](int index) {
        // Ignored while RebuildProgramTabs runs and for index -1, which a tab bar reports once it
        // has no tabs; otherwise the chosen tab becomes the edit program and the program view is
        // marked for a text reload.
        if (m_buildingTabs || index < 0) return;
        m_editProgram = index;
        m_programView.reloadText = true;
    });
    program_textEdit = Consumer.programText;

    // Copies between the internal metadata and a stored configuration.
    MetaCfgActGroupBox = group(p, QStringLiteral("Configurations"), QStringLiteral("MetaCfgActGroupBox"), QRect(376, 266, 360, 56));
    caption(MetaCfgActGroupBox, QStringLiteral("Select a config to load"), 8, 16, 140);
    caption(MetaCfgActGroupBox, QStringLiteral("from, or save to."), 8, 32, 140);
    MetaCfgControlComboBox = combo(MetaCfgActGroupBox, QStringLiteral("MetaCfgControlComboBox"), {}, 150, 24, 110);
    MetaCfgLoadActBtn = MakeButton(MetaCfgActGroupBox, "MetaCfgLoadActBtn", QStringLiteral("Load"), QRect(266, 24, 42, 20),
                                   QStringLiteral("Load config to internal metadata"));
    MetaCfgSaveActBtn = MakeButton(MetaCfgActGroupBox, "MetaCfgSaveActBtn", QStringLiteral("Save"), QRect(312, 24, 42, 20),
                                   QStringLiteral("Save internal metadata to config"));
    // FirmwareKnown shows it for major version 2 or later.
    MetaCfgActGroupBox->hide();
    // The program tabs stay usable without write access.
    m_writeParts << pro << p;
}

void TLX220Frm::buildMetadataStatus(QWidget* ms)
{
    OutputMDProgramSelComboBox =
        NetForm::BuildMetaStatusPage(ms, {QStringLiteral("OutputMDProgramSelComboBox"), NetForm::kEncoderAc3StatusRows});
    connect(OutputMDProgramSelComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 comes from a cleared list and leaves the status program unchanged.
        if (i != -1) m_statusProgram = i;
    });
    const PrintParts print = AddPrintParts(ms, "zcDolbyEPrintBtn");
    zcDolbyEPrintBtn = print.button;
    MetaPrintForm = print.form;
    connect(zcDolbyEPrintBtn, &TzcFancyButton::clicked, this, &TLX220Frm::zcDolbyEPrintBtnClick);
}

void TLX220Frm::buildAudioPage()
{
    QWidget* pg = ExternalAudioTabSheet;
    m_writeParts << pg;
    auto* term = group(pg, QStringLiteral("External I/O Termination"), QStringLiteral("TerminationGroupBox"), QRect(8, 6, 300, 156));
    const char* names[] = {"CH1/2:", "CH3/4:", "CH5/6:", "CH7/8:", "Dolby Out:"};
    for (int i = 0; i < 5; ++i) {
        caption(term, QLatin1String(names[i]), 10, 22 + i * 25, 90);
        // The five terminations, four external pairs and the Dolby output, are numbered 0..4.
        combo(term, QStringLiteral("TermComboBox%1").arg(i + 1), {QStringLiteral("75 OHM"), QStringLiteral("110 OHM")}, 104, 20 + i * 25, 100, i);
    }
    auto* ext = group(pg, QStringLiteral("External Inputs"), QStringLiteral("ExternalInputsGroupBox"), QRect(320, 6, 300, 100));
    // The four external input boxes are placed from a table in two columns 140 pixels apart; they
    // get no number argument.
    const struct {
        const char* name;
        const char* caption;
        int x, y;
    } boxes[] = {{"SRC1CheckBox", "SRC Enabled", 10, 44}, {"SRC2CheckBox", "SRC Enabled", 150, 44},
                 {"Sync1CheckBox", "Synchronous", 10, 68}, {"Sync2CheckBox", "Synchronous", 150, 68}};
    caption(ext, QStringLiteral("Input 1"), 10, 22, 100);
    caption(ext, QStringLiteral("Input 2"), 150, 22, 100);
    for (const auto& b : boxes) {
        check(ext, QLatin1String(b.name), b.x, b.y);
        caption(ext, QLatin1String(b.caption), b.x + 22, b.y, 110);
    }
}

void TLX220Frm::buildLevelPage()
{
    QWidget* pg = LevelControlTabSheet;
    m_writeParts << pg;
    // The shared gain column, placed closer: 50 pixels apart in the external
    // block, 40 in a group, the sliders 120 high.
    auto addBar = [this](QWidget* box, int n, int x, const QString& title) {
        const GainColumn c = AddGainColumn(box, n, title);
        c.caption->setGeometry(x - 8, 18, 46, 16);
        c.bar->setGeometry(x + 4, 36, 22, 120);
        c.text->setGeometry(x - 4, 160, 38, 16);
        m_gainBars << c.bar;
        m_gainTexts << c.text;
        // Columns 9 and 10 are built and kept in the lists but hidden, so list positions still
        // match the column numbers.
        if (n == 9 || n == 10)
            for (QWidget* w : {static_cast<QWidget*>(c.caption), static_cast<QWidget*>(c.bar), static_cast<QWidget*>(c.text)}) w->hide();
    };
    auto* ext = group(pg, QStringLiteral("External I/O"), QStringLiteral("ExternalLevelsGroupBox"), QRect(8, 6, 760, 190));
    // Ten columns 50 pixels apart: CH1 to CH8, then two titled Dolby.
    for (int n = 1; n <= 10; ++n) addBar(ext, n, 16 + (n - 1) * 50, n <= 8 ? QStringLiteral("CH%1").arg(n) : QStringLiteral("Dolby"));
    check(ext, QStringLiteral("ExternalInputLevelLinkCheckBox"), 430, 90);
    caption(ext, QStringLiteral("Link"), 452, 90, 40);
    for (int g = 1; g <= 4; ++g) {
        const int x = 8 + (g - 1) * 190;
        auto* box = group(pg, QStringLiteral("De-embedder Group %1").arg(g), QStringLiteral("DeembedGroup%1LevelsGroupBox").arg(g),
                          QRect(x, 202, 184, 212));
        // Group columns continue the numbering: group 1 gives 11..14 and group 4 gives 23..26, so
        // all 26 columns fill m_gainBars in order.
        for (int c = 1; c <= 4; ++c) addBar(box, 10 + (g - 1) * 4 + c, 8 + (c - 1) * 40, QStringLiteral("C%1").arg(c));
        check(box, QStringLiteral("Group%1LevelLinkCheckBox").arg(g), 8, 184);
        caption(box, QStringLiteral("Link"), 30, 184, 40);
    }
}

// ---- polls and link hooks

QStringList TLX220Frm::FirstLoadPolls() const { return FirstLoadList(m_editProgram, m_statusProgram); }

// Picks the status reads for what is on screen. On the Encoder page the inner page decides:
// Internal Metadata with edit program 1 gives CMD: and AMD:1, while Metadata Configs gives
// nothing.
QStringList TLX220Frm::PagePolls() const
{
    QWidget* page = PageControl->currentWidget();
    if (page == SystemTabSheet) return {QStringLiteral("SRQ:0")};
    if (page == EmbedTabSheet) return {QStringLiteral("SRQ:1")};
    if (page == EncoderTabSheet) {
        QWidget* inner = EncoderPageControl->currentWidget();
        if (inner == EncoderControlTabSheet) return {QStringLiteral("SRQ:2"), QStringLiteral("CMS:")};
        if (inner == EncoderMetadataControlTabSheet) return {QStringLiteral("CMD:"), QStringLiteral("AMD:%1").arg(m_editProgram)};
        if (inner == EncoderMetadataStatusTabSheet) return {QStringLiteral("CMS:"), QStringLiteral("AMS:%1").arg(m_statusProgram)};
        return {};
    }
    if (page == ExternalAudioTabSheet) return {QStringLiteral("SRQ:3")};
    if (page == LevelControlTabSheet) return {QStringLiteral("SRQ:4")};
    if (page == RemotesTabSheet) return {QStringLiteral("SRQ:5")};
    return {};
}

// Besides the collected containers, the status group and front lock follow write access, and the
// change-login menu item is shown only with it; configBusyChanged runs last.
void TLX220Frm::EnableWriteControls(bool on)
{
    for (QWidget* w : m_writeParts) w->setEnabled(on);
    SDIStatusGroupBox->setEnabled(on);
    FrontLockCheckBox->setEnabled(on);
    MenuItemChangeLogin->setVisible(on);
    configBusyChanged();
}

void TLX220Frm::LinkUp()
{
    // The status group is shown on link up, and the factory group only in factory mode.
    SDIStatusGroupBox->show();
    FactoryGroupBox->setVisible(factoryMode());
}

// A dropped link clears the stored-config modified flag.
void TLX220Frm::LinkDown() { m_stored.modified = false; }

void TLX220Frm::FirmwareKnown()
{
    // Major version 2 or later shows the delay controls, the Metadata Configs tab and the load and
    // save group; below 2 they are hidden. The tab is found with indexOf rather than by its
    // position.
    const bool stored = fwMajor() >= 2;
    DelayControlGroupBox->setVisible(stored);
    EncoderPageControl->setTabVisible(EncoderPageControl->indexOf(MetaCfgTabSheet), stored);
    MetaCfgActGroupBox->setVisible(stored);
    // Queued before the login's write-access request.
    if (stored) QueueCommand(QStringLiteral("RMN:"));
}

// ---- program tabs

int TLX220Frm::BuildProgramTabs(QComboBox* list, QTabBar* tabs)
{
    // Blocking the bar's signals keeps the removal and addition of tabs from reaching the
    // currentChanged handler.
    const QSignalBlocker block(tabs);
    while (tabs->count() > 0) tabs->removeTab(0);
    // The tab names come from the config list's current text.
    for (const QString& t : AesParts::ProgramTabs(list->currentText())) tabs->addTab(t);
    tabs->setCurrentIndex(0);
    // Always 0, the first tab, which RebuildProgramTabs stores as the edit program.
    return 0;
}

void TLX220Frm::RebuildProgramTabs()
{
    // m_buildingTabs is a second guard around the rebuild for the currentChanged handler.
    m_buildingTabs = true;
    m_editProgram = BuildProgramTabs(program_configComboBox, MetaTabControl);
    m_buildingTabs = false;
}

// ---- metadata report

QStringList TLX220Frm::ReportLines() const
{
    // The report is built from the product and serial labels and the full set of report rows.
    return AesParts::ReportLines(this, lblProduct->text(), lblSerial->text(), FullReportRows());
}

void TLX220Frm::zcDolbyEPrintBtnClick() { PrintReport(this, MetaPrintForm, ReportLines()); }
