/*
 * Runs the LX-120 decoder's network panel. The constructor builds five tab pages, and each user
 * edit becomes a queued write command (WDC, WPM, WDT or WOS) keyed by the control's Tag. PagePolls
 * picks status queries by the visible tab, and the replies come back through the handlers
 * registered with AddReplyRows. SRQ pages are read here directly. CMS, AMS, DMS and PMR replies go
 * through the Lx210Replies parsers into view-models, which are then applied to controls found by
 * object name. m_state is the shared memory between replies: a page 0 bitstream change calls
 * ShowBitstreamPages, and a metadata change of acmod, LFE or program configuration calls
 * RebuildSourceLists, which renames the de-embed items and level captions.
 */
#include "panels/network/lx120/lx120.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/replyfields.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextEdit>

#include <climits>
#include <cmath>

using namespace AesParts;
using namespace NetForm;

namespace {
const QChar kComma = QLatin1Char(',');
// Ten field codes follow "PMR:", and ParsePMR hands back the values in this same order (acmod
// first, bwlpfon last), which is why PmrReply reads view.value[0..9] by position; both the first
// load and the PCM metadata tab send it.
const QString kPcmQuery = QStringLiteral("PMR:3,2,26,23,6,B,C,D,1C,1D");

// Uppercase hex without padding, used for every tag and value in a write: 10 gives "A", 17 gives
// "11", 26 gives "1A".
QString hex(int v) { return QString::number(v, 16).toUpper(); }
} // namespace

// Static because its result is passed to the base-class constructor, before any member of this
// form exists.
TNetworkPanel::NetSetup TLX120Frm::Lx120Setup(EngineClock* clock)
{
    NetSetup s;
    s.modelId = QStringLiteral("LX-120");
    s.registryModel = QStringLiteral("LX120");
    s.version = QStringLiteral("1.0");
    s.clock = clock;
    s.loginBuild = TLoginFrmBuild::EarlyWithoutRemember();
    s.rememberLogin = false;
    s.upperCaseTyped = true;
    // Sent after the unit has identified itself.
    s.identFollowUps = {QStringLiteral("VER:"), QStringLiteral("SER:"), QStringLiteral("MAC:"), QStringLiteral("NOP:0")};
    s.replyTimeout = 10000;
    // No file-name prefix is known for this unit; the dialog's types are checked.
    s.upload.filePrefix.clear();
    s.upload.pollBelowMajor = INT_MAX;
    s.firmwareTypes = {QStringLiteral("HEX"), QStringLiteral("DWN"), QStringLiteral("LDR")};
    return s;
}

// All six SRQ pages, then the PCM, Dolby Digital and Dolby E metadata queries, with AMS asking for
// program 0 to match the status list's initial index.
QStringList TLX120Frm::FirstLoadList()
{
    return {"SRQ:0", "SRQ:1", "SRQ:2", "SRQ:3", "SRQ:4", "SRQ:5", kPcmQuery, "DMS:", "CMS:", "AMS:0"};
}

// Reply rows are registered only after every page exists, because the handlers look up widgets by
// name. The default state (type 0, acmod 0) then names the source lists before any reply arrives,
// and the panel starts with writes disabled.
TLX120Frm::TLX120Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TNetworkPanel(owner, factory, Lx120Setup(clock)), ComMeta(DolbyVariant::Decoder), ConsumerMeta(DolbyVariant::Decoder)
{
    PlaceWindow(QStringLiteral("LX120Frm"));
    setWindowTitle(QStringLiteral("Lumvex Dolby E & Dolby Digital Decoder"));

    // PagePolls compares the current widget against these sheet pointers, so each pointer must
    // stay bound to its own tab.
    PageControl = BuildPageControl(this, {{&SystemTabSheet, "SystemTabSheet", "System"},
                                          {&DecoderTabSheet, "DecoderTabSheet", "Decoder"},
                                          {&ExternalAudioTabSheet, "ExternalAudioTabSheet", "Audio I/O"},
                                          {&LevelControlTabSheet, "LevelControlTabSheet", "Level Control"},
                                          {&RemotesTabSheet, "RemotesTabSheet", "Remotes"}});

    buildSystemPage();
    buildDecoderPage();
    buildAudioPage();
    buildLevelPage();
    Remotes = BuildRemotes(this, RemotesTabSheet,
                           {QStringLiteral("None"), QStringLiteral("Decoder Error"), QStringLiteral("Decoding Dolby E"),
                            QStringLiteral("Decoding Dolby D"), QStringLiteral("Decoding PCM")});
    // Every widget in m_writeParts is enabled or disabled together by EnableWriteControls.
    m_writeParts << RemotesTabSheet;

    PlaceStandardBottomBar(this);

    AddReplyRows<TLX120Frm>({{"SRQ:", &TLX120Frm::SrqReply},
                             {"CMS:", &TLX120Frm::CmsReply},
                             {"AMS:", &TLX120Frm::AmsReply},
                             {"DMS:", &TLX120Frm::DmsReply},
                             {"PMR:", &TLX120Frm::PmrReply}});
    m_state.bitstreamType = 0;
    RebuildSourceLists();
    MetaPgmSelComboBox->setCurrentIndex(0);
    PageControl->setCurrentIndex(0);
    SetWriteAccess(false);
}

TLX120Frm::~TLX120Frm() = default;

// Pipe-separated filter whose extensions match the three firmwareTypes; the argument is not read.
QString TLX120Frm::FirmwareFilter(int) const
{
    return QStringLiteral("Firmware Files (*.hex *.dwn *.ldr)|*.hex;*.dwn;*.ldr|All Files (*.*)|*.*");
}

void TLX120Frm::buildSystemPage()
{
    QWidget* pg = SystemTabSheet;
    PlaceDeviceGroups(pg, QStringLiteral("GroupBox5"));

    SDIStatusGroupBox = PlaceStatusGroup(this, pg, 200);
    QGroupBox* s = SDIStatusGroupBox;
    caption(s, QStringLiteral("Bitstream:"), 10, 22, 110);
    BitstreamLabel = value(s, QStringLiteral("BitstreamLabel"), QStringLiteral("N/A"), 124, 22, 240);
    // Label1, Dec1Label, Dec2Label, Dec1_1Label and Dec2_2Label are found again by name in
    // ShowBitstreamPages and the metadata replies, so renaming any of them breaks those lookups.
    caption(s, QStringLiteral("Bit-depth:"), 10, 42, 110)->setObjectName(QStringLiteral("Label1"));
    BitDepthLabel = value(s, QStringLiteral("BitDepthLabel"), QStringLiteral("N/A"), 124, 42, 240);
    caption(s, QStringLiteral("Program config:"), 10, 62, 110)->setObjectName(QStringLiteral("Dec1Label"));
    value(s, QStringLiteral("Dec1_1Label"), QStringLiteral("N/A"), 124, 62, 240);
    caption(s, QStringLiteral("Frame rate:"), 10, 82, 110)->setObjectName(QStringLiteral("Dec2Label"));
    value(s, QStringLiteral("Dec2_2Label"), QStringLiteral("N/A"), 124, 82, 240);
    caption(s, QStringLiteral("Video Ref. Rate:"), 10, 106, 110);
    LabelSysVref = value(s, QStringLiteral("LabelSysVref"), QStringLiteral("N/A"), 124, 106, 150);
    caption(s, QStringLiteral("Active Outputs"), 10, 130, 110);
    // Fills ActiveOutputLabel; page 0 lights lamp n from bit n of its outputs field.
    AddLampRow(s, QStringLiteral("ActiveOutput%1Label"), 124, 130, ActiveOutputLabel);
    FrontLockCheckBox = PlaceFrontLock(this, s, 160);
    PlaceFactoryGroup(pg, QRect(392, 214, 376, 52));
}

void TLX120Frm::buildDecoderPage()
{
    DecoderPageControl = BuildDecoderPages(DecoderTabSheet, font(), &BitstreamLabel2,
        {&DecoderControlTabSheet, &DecoderPCMMetadataTabSheet, &DecoderMetadataStatusTabSheet});
    // The metadata status sheet stays out of m_writeParts because it only shows replies.
    m_writeParts << DecoderControlTabSheet << DecoderPCMMetadataTabSheet;

    QWidget* c = DecoderControlTabSheet;
    QList<TdxfCheckBox*> checks;
    QList<QComboBox*> lists;
    auto* de = group(c, QStringLiteral("Dolby E"), QStringLiteral("DolbyEGroupBox"), QRect(6, 6, 250, 92));
    caption(de, QStringLiteral("Program Play:"), 10, 22, 150);
    // A control's last argument is its Tag. The Tag is both the field number it writes in WDC and
    // its index in the page 2 reply (v[1] here, v[12] for dialogue normalisation), so tag and
    // reply index must move together.
    checks << check(de, QStringLiteral("PgmPlayCheckBox"), 200, 22, 1);
    caption(de, QStringLiteral("Pulldown Mode:"), 10, 44, 150);
    checks << check(de, QStringLiteral("PullDwnCheckBox"), 200, 44, 2);
    caption(de, QStringLiteral("Dialogue Normalisation:"), 10, 66, 170);
    checks << check(de, QStringLiteral("DialNormCheckBox"), 200, 66, 12);
    const DolbyDigitalParts dd = BuildDolbyDigitalGroup(c);
    lists << dd.lists;
    checks << dd.boxes;
    // Each DRC scale edit records its text on focus-in through eventFilter, and drcEntered
    // compares against that record when editing finishes.
    for (QLineEdit* edit : dd.edits) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { drcEntered(edit); });
    }
    auto* pcm = group(c, QStringLiteral("PCM"), QStringLiteral("PCMGroupBox"), QRect(6, 104, 250, 96));
    caption(pcm, QStringLiteral("Latency:"), 10, 22, 100);
    lists << combo(pcm, QStringLiteral("LatencyComboBox"), {"Single Frame", "Minimum"}, 124, 20, 110, 14);
    caption(pcm, QStringLiteral("Pro-Logic Decode:"), 10, 46, 110);
    checks << check(pcm, QStringLiteral("PCMProLogCheckBox"), 124, 46, 13);
    caption(pcm, QStringLiteral("Metadata Enable:"), 10, 70, 110);
    checks << check(pcm, QStringLiteral("PCMMetaEnCheckBox"), 124, 70, 15);
    auto* aux = group(c, QStringLiteral("AUX"), QStringLiteral("AUXGroupBox"), QRect(518, 6, 240, 100));
    caption(aux, QStringLiteral("Output Mode:"), 10, 22, 110);
    lists << combo(aux, QStringLiteral("OpModeComboBox"), {"Lt/Rt", "Lo/Ro", "Mono", "Mute"}, 124, 20, 100, 16);
    caption(aux, QStringLiteral("DRC:"), 10, 46, 110);
    lists << combo(aux, QStringLiteral("AUXDRCComboBox"), {"Line", "RF"}, 124, 44, 100, 17);
    caption(aux, QStringLiteral("Dolby E Program:"), 10, 70, 110);
    lists << combo(aux, QStringLiteral("AUXPgmSelComboBox"), numbered(QString(), 1, 8), 124, 68, 100, 18);
    // A click writes only while suppressWrites() is false. For example, ticking Pulldown Mode (tag
    // 2) sends "WDC:2,1", and unticking Dialogue Normalisation (tag 12) sends "WDC:C,0".
    for (TdxfCheckBox* b : checks)
        connect(b, &TdxfCheckBox::OnClick, this, [this, b] {
            if (!suppressWrites())
                QueueWrite(QStringLiteral("WDC:%1,%2").arg(hex(b->property("Tag").toInt())).arg(b->Checked() ? 1 : 0), true);
        });
    // QComboBox::activated fires only on a user's choice, so the silent settings made by replies
    // never write back. Choosing "RF" (item 1) in the AUX DRC list (tag 17) sends "WDC:11,1".
    for (QComboBox* l : lists)
        connect(l, &QComboBox::activated, this, [this, l](int item) {
            if (item >= 0) QueueWrite(QStringLiteral("WDC:%1,%2").arg(hex(l->property("Tag").toInt()), hex(item)), true);
        });

    buildPcmPage(DecoderPCMMetadataTabSheet);
    buildStatusPage(DecoderMetadataStatusTabSheet);
}

void TLX120Frm::buildPcmPage(QWidget* pm)
{
    const PcmMetaParts parts = BuildPcmMetaPage(pm, PcmMeta, QStringLiteral("Preferred Downmix:"));
    // The PCM metadata lists and boxes follow the same Tag pattern as the decoder controls, but
    // send WPM instead of WDC.
    for (QComboBox* l : parts.lists)
        connect(l, &QComboBox::activated, this, [this, l](int item) {
            if (item >= 0) QueueWrite(QStringLiteral("WPM:%1,%2").arg(hex(l->property("Tag").toInt()), hex(item)), true);
        });
    for (TdxfCheckBox* b : parts.boxes)
        connect(b, &TdxfCheckBox::OnClick, this, [this, b] {
            if (!suppressWrites())
                QueueWrite(QStringLiteral("WPM:%1,%2").arg(hex(b->property("Tag").toInt())).arg(b->Checked() ? 1 : 0), true);
        });
}

void TLX120Frm::buildStatusPage(QWidget* ms)
{
    // The index of this list is the program that PagePolls asks AMS for.
    MetaPgmSelComboBox = BuildMetaStatusPage(ms, {QStringLiteral("MetaPgmSelComboBox"), kDecoderAc3StatusRows});
    const PrintParts print = AddPrintParts(ms, "PrintBtn");
    PrintBtn = print.button;
    MetaPrintForm = print.form;
    connect(PrintBtn, &TzcFancyButton::clicked, this, &TLX120Frm::PrintBtnClick);
}

void TLX120Frm::buildAudioPage()
{
    QWidget* pg = ExternalAudioTabSheet;
    m_writeParts << pg;
    auto* term = group(pg, QStringLiteral("Audio Termination"), QStringLiteral("TerminationGroupBox"), QRect(8, 6, 300, 206));
    const char* names[] = {"Dolby In:", "CH1/2:", "CH3/4:", "CH5/6:", "CH7/8:", "Dolby Out:", "AUX CH1/2:"};
    // Termination list i uses i as both its Tag and its WDT field. CH3/4 (i = 2) set to "110 OHM"
    // sends "WDT:2,1", and page 3 shows bit 2 of its termination field in that list.
    for (int i = 0; i <= 6; ++i) {
        caption(term, QLatin1String(names[i]), 10, 22 + i * 25, 90);
        QComboBox* l = combo(term, QStringLiteral("TermComboBox%1").arg(i), {QStringLiteral("75 OHM"), QStringLiteral("110 OHM")},
                             104, 20 + i * 25, 100, i);
        connect(l, &QComboBox::activated, this, [this, i](int item) {
            if (item >= 0) QueueWrite(QStringLiteral("WDT:%1,%2").arg(hex(i), hex(item)), true);
        });
    }
    auto* sources = group(pg, QStringLiteral("Audio Output Sources"), QStringLiteral("SourcesGroupBox"), QRect(316, 6, 450, 280));
    QStringList outs = numbered(QStringLiteral("Chan. "), 1, 8);
    for (QString& n : outs) n += QLatin1Char(':');
    outs << QStringLiteral("AUX Chan. 1:") << QStringLiteral("AUX Chan. 2:");
    // The lists start empty until RebuildSourceLists fills them with eleven items, indices 0..10.
    // Choosing Silence (item 10) for AUX Chan. 2 (n = 10) sends "WOS:9,A".
    for (int n = 1; n <= 10; ++n) {
        caption(sources, outs[n - 1], 10, 22 + (n - 1) * 25, 100);
        QComboBox* l = combo(sources, QStringLiteral("DeembedComboBox%1").arg(n), {}, 114, 20 + (n - 1) * 25, 240, n - 1);
        // The output is the number at the end of the list's name.
        connect(l, &QComboBox::activated, this, [this, n](int item) {
            if (item >= 0) QueueWrite(QStringLiteral("WOS:%1,%2").arg(hex(n - 1), hex(item)), true);
        });
    }
}

void TLX120Frm::buildLevelPage()
{
    QWidget* pg = LevelControlTabSheet;
    m_writeParts << pg;
    auto* box = group(pg, QStringLiteral("Decoder Levels"), QStringLiteral("DecoderLevelsGroupBox"), QRect(8, 6, 760, 238));
    QList<TzSlideBar*> bars;
    QList<QLabel*> texts;
    // Columns 9 and 10 keep their AUX captions, while RebuildSourceLists renames columns 1..8
    // through the Decoder%1LvlLabel object names set below.
    for (int n = 1; n <= 10; ++n) {
        const GainColumn c = AddGainColumn(box, n, n == 9 ? QStringLiteral("AUX Left") : n == 10 ? QStringLiteral("AUX Right") : QString());
        c.caption->setObjectName(QStringLiteral("Decoder%1LvlLabel").arg(n));
        bars << c.bar;
        texts << c.text;
    }
    DecoderLevelLinkCheckBox = check(box, QStringLiteral("DecoderLevelLinkCheckBox"), 690, 100);
    caption(box, QStringLiteral("Link"), 712, 100, 40);
    // GainBank owns the ten bars, their texts and the link box, and it applies the page 4 gains
    // field.
    m_gains = new GainBank(this, bars, texts, DecoderLevelLinkCheckBox);
}

// ---- DRC scale edits

bool TLX120Frm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Only line edits carrying a Tag (the DRC scale edits) record their text; every event is
        // still passed on to the base class.
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && e->property("Tag").isValid()) e->setProperty("entered", e->text());
    }
    return TNetworkPanel::eventFilter(watched, event);
}

// An empty entry, or one unchanged since focus-in, sends nothing. A non-number puts back the
// recorded text. Any other entry is rounded to tenths, clamped to 0.0..1.0, shown, recorded and
// written as a count of tenths.
void TLX120Frm::drcEntered(QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty() || text == edit->property("entered").toString()) return;
    bool ok = false;
    const double entered = text.toDouble(&ok);
    if (!ok) {
        edit->setText(edit->property("entered").toString());
        return;
    }
    // Tenths, half up, 0 to 10.
    const int tenths = std::clamp(int(std::floor(entered * 10.0 + 0.5 + 1e-9)), 0, 10);
    edit->setText(QString::number(tenths / 10.0, 'f', 1));
    edit->setProperty("entered", edit->text());
    QueueWrite(QStringLiteral("WDC:%1,%2").arg(hex(edit->property("Tag").toInt()), hex(tenths)), true);
}

// ---- polls and link hooks

QStringList TLX120Frm::FirstLoadPolls() const { return FirstLoadList(); }

// Every tab except Remotes polls SRQ:0; then at most one page-specific poll is added, and the
// metadata polls for the current bitstream are added on every tab.
QStringList TLX120Frm::PagePolls() const
{
    QStringList polls;
    QWidget* page = PageControl->currentWidget();
    if (page != RemotesTabSheet) polls << QStringLiteral("SRQ:0");
    if (page == DecoderTabSheet) {
        QWidget* inner = DecoderPageControl->currentWidget();
        if (inner == DecoderControlTabSheet) polls << QStringLiteral("SRQ:2");
        else if (inner == DecoderPCMMetadataTabSheet) polls << kPcmQuery;
    } else if (page == ExternalAudioTabSheet) polls << QStringLiteral("SRQ:3");
    else if (page == LevelControlTabSheet) polls << QStringLiteral("SRQ:4");
    else if (page == RemotesTabSheet) polls << QStringLiteral("SRQ:5");
    // No program is polled while its list is dropped down.
    const int program = MetaPgmSelComboBox->view()->isVisible() ? -1 : MetaPgmSelComboBox->currentIndex();
    // MetadataPolls leaves out the AMS poll when program is -1.
    return polls << Lx210Replies::MetadataPolls(m_state, program);
}

void TLX120Frm::EnableWriteControls(bool on)
{
    for (QWidget* w : m_writeParts) w->setEnabled(on);
    FrontLockCheckBox->setEnabled(on);
    // The boot loader offers the firmware upload only.
    MenuItemChangeLogin->setVisible(on && !bootMode());
}

// The factory group is shown only in factory mode, each time the link comes up.
void TLX120Frm::LinkUp()
{
    SDIStatusGroupBox->show();
    FactoryGroupBox->setVisible(factoryMode());
}
void TLX120Frm::BootLoaderFound() { MenuItemChangeLogin->setVisible(false); }

// ---- bitstream

void TLX120Frm::RebuildSourceLists()
{
    // The type compares unsigned: any type above 6 (-1 included) is PCM. A
    // code without a row names the channels "None".
    Lx210Replies::State named = m_state;
    // Works on a copy, so m_state.bitstreamType keeps the unit's own code; -1 becomes 0xFFFFFFFF
    // and is named as PCM (7).
    if (quint32(named.bitstreamType) > 6) named.bitstreamType = 7;
    const QStringList labels = Lx210Replies::DecoderChannelNames(named);
    QStringList items;
    // A names list shorter than eight falls back to "None" for the missing channels.
    for (int ch = 1; ch <= 8; ++ch) items << QStringLiteral("Decoder C%1 - %2").arg(ch).arg(labels.value(ch - 1, QStringLiteral("None")));
    items << QStringLiteral("Decoder AUX Left") << QStringLiteral("Decoder AUX Right") << QStringLiteral("Silence");
    for (int n = 1; n <= 10; ++n) {
        QComboBox* l = list(QStringLiteral("DeembedComboBox%1").arg(n));
        // clear() drops the selection to -1, so the index is saved first.
        const int keep = l->currentIndex();
        l->clear();
        l->addItems(items);
        // Shown again until the next page 3 reply sets it.
        l->setCurrentIndex(keep);
    }
    // Only level captions 1..8 take decoder channel names; the AUX columns are left alone.
    for (int n = 1; n <= 8; ++n)
        part<QLabel>(QStringLiteral("Decoder%1LvlLabel").arg(n))->setText(labels.value(n - 1, QStringLiteral("None")));
}

// Type 2 sets "Channel mode:" and "Data rate:" and shows lblfscod. Type 5 sets "Program config:"
// and "Frame rate:" and shows the Dolby E panels. Type 7, or -1 compared unsigned, hides the
// captions and the metadata status tab.
void TLX120Frm::ShowBitstreamPages()
{
    RebuildSourceLists();
    const auto type = quint32(m_state.bitstreamType);
    auto* dec1 = part<QLabel>(QStringLiteral("Dec1Label"));
    auto* dec2 = part<QLabel>(QStringLiteral("Dec2Label"));
    auto show = [this](const char* name, bool on) {
        if (auto* w = part<QWidget>(QLatin1String(name))) w->setVisible(on);
    };
    const int statusTab = DecoderPageControl->indexOf(DecoderMetadataStatusTabSheet);
    if (type <= 6) {
        const bool dolbyE = type >= 4;
        dec1->setText(dolbyE ? QStringLiteral("Program config:") : QStringLiteral("Channel mode:"));
        dec2->setText(dolbyE ? QStringLiteral("Frame rate:") : QStringLiteral("Data rate:"));
        dec1->show();
        show("Label1", true);
        DecoderPageControl->setTabVisible(statusTab, true);
        show("MetaDEPanel", dolbyE);
        show("DolbyEComMetaGroupBox", dolbyE);
        show("lblfscod_caption", !dolbyE);
        show("lblfscod", !dolbyE);
    } else {
        dec1->hide();
        show("Label1", false);
        DecoderPageControl->setTabVisible(statusTab, false);
    }
    // isHidden reads only the explicit hide/show just made, so the result holds even before the
    // window is shown.
    const bool shown = !dec1->isHidden();
    dec2->setVisible(shown);
    show("Dec1_1Label", shown);
    show("Dec2_2Label", shown);
}

void TLX120Frm::applyLabels(const Lx210Replies::MetaLabels& labels)
{
    AesParts::ShowMetaLabels(this, labels);
}

// ---- replies

Verdict TLX120Frm::SrqReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("SRQ")) return Verdict::Reject;
    // The page is the low byte of the first hex field, so "102" (258) is read as page 2.
    const int page = f.TakeHexField(kComma) & 0xFF;
    switch (page) {
    case 0: {
        // The pages are reshaped only on a change of type or during first load, but the three type
        // labels are rewritten on every page 0 reply.
        const int type = f.TakeHexField(kComma);
        if (type != m_state.bitstreamType || firstLoad()) {
            m_state.bitstreamType = type;
            ShowBitstreamPages();
        }
        BitstreamLabel->setText(BstFormatOnly.NameOf(type));
        BitstreamLabel2->setText(BstFormat.NameOf(type));
        BitDepthLabel->setText(BitDepth.NameOf(type));
        // Two fields of page 0 are skipped.
        f.TakeField(kComma);
        f.TakeField(kComma);
        SetCheckSilently(FrontLockCheckBox, f.TakeHexField(kComma) != 0);
        const int locked = f.TakeHexField(kComma);
        const int rate = f.TakeHexField(kComma);
        // The rate arrives in hundredths. "176A" (5994) shows "59.94 fps" and "1770" (6000) shows
        // "60.00 fps"; a zero lock field shows "No lock" whatever the rate.
        LabelSysVref->setText(locked != 0 ? QString::number(rate / 100.0, 'f', 2) + QStringLiteral(" fps") : QStringLiteral("No lock"));
        const int outputs = f.TakeHexField(kComma);
        // Bit n lights lamp n + 1, so an outputs field of 5 lights outputs 1 and 3.
        for (int n = 0; n < 8; ++n) SetLamp(ActiveOutputLabel[n], (outputs >> n) & 1);
        break;
    }
    case 2: {
        // While writes are still queued the page is skipped, so values the unit sent before them
        // cannot throw back what was just chosen.
        if (PendingWrites() > 0) break;
        std::array<int, 19> v{};
        // All 19 fields are read in order, so v[k] holds the value for tag k.
        for (int& x : v) x = f.TakeHexField(kComma);
        auto box = [this](const char* name, int value) {
            SetCheckSilently(part<TdxfCheckBox>(QLatin1String(name)), value != 0);
        };
        box("PgmPlayCheckBox", v[1]);
        box("PullDwnCheckBox", v[2]);
        SetComboSilently(list(QStringLiteral("AESChComboBox")), v[3]);
        SetComboSilently(list(QStringLiteral("StrmSelComboBox")), v[4]);
        SetComboSilently(list(QStringLiteral("ListModeComboBox")), v[5]);
        SetComboSilently(list(QStringLiteral("DolbyDDRCComboBox")), v[6]);
        const char* edits[] = {"CustLoLvlBoostEdit", "CustHiLvlCutEdit", "LineLoLvlBoostEdit", "LineHiLvlCutEdit"};
        for (int i = 0; i < 4; ++i) {
            auto* e = part<QLineEdit>(QLatin1String(edits[i]));
            // An edit that has focus keeps what is being typed; the others show tenths, so 5
            // becomes "0.5".
            if (!e->hasFocus()) e->setText(QString::number(v[7 + i] * 0.1, 'f', 1));
        }
        box("DialNormCheckBox", v[12]);
        // Tag 13 drives two boxes: Dolby Digital and PCM Pro-Logic Decode share it.
        box("DolbyDProLogCheckBox", v[13]);
        box("PCMProLogCheckBox", v[13]);
        SetComboSilently(list(QStringLiteral("LatencyComboBox")), v[14]);
        box("PCMMetaEnCheckBox", v[15]);
        SetComboSilently(list(QStringLiteral("OpModeComboBox")), v[16]);
        SetComboSilently(list(QStringLiteral("AUXDRCComboBox")), v[17]);
        SetComboSilently(list(QStringLiteral("AUXPgmSelComboBox")), v[18]);
        break;
    }
    case 3: {
        const QString field = f.TakeField(kComma);
        const int bits = f.TakeHexField(kComma);
        const auto sources = PairedField(field, 10);
        // The sources are checked before any list is touched, so a bad field leaves all ten lists
        // and the terminations as they were.
        if (!sources) return refuse(line, QStringLiteral("output sources"));
        for (int k = 0; k < 10; ++k) SetComboSilently(list(QStringLiteral("DeembedComboBox%1").arg(k + 1)), (*sources)[k]);
        // Bit t of the second field selects 75 or 110 ohm for termination list t.
        for (int t = 0; t <= 6; ++t) SetComboSilently(list(QStringLiteral("TermComboBox%1").arg(t)), (bits >> t) & 1);
        break;
    }
    case 4:
        if (!m_gains->ShowField(f.TakeField(kComma))) return refuse(line, QStringLiteral("gains"));
        break;
    case 5:
        if (!ShowRemotesReply(this, Remotes, f.TakeField(kComma))) return refuse(line, QStringLiteral("remote outputs"));
        break;
    default:
        break;   // page 1 (no embedder) and any other page change nothing
    }
    return Verdict::Accept;
}

Verdict TLX120Frm::CmsReply(const QString& line)
{
    Lx210Replies::CmsView view;
    // Both NotMine and Rejected return Reject here, with no refuse log.
    if (Lx210Replies::ParseCMS(line, m_state, ComMeta, view) != Lx210Replies::Outcome::Accepted) return Verdict::Reject;
    applyLabels(view.labels);
    // QMap::value gives an empty MetaLabel for a missing name, so a reply without lblprogcfg or
    // lblframerate blanks the System page value.
    const QString progcfg = view.labels.value(QStringLiteral("lblprogcfg")).text;
    part<QLabel>(QStringLiteral("Dec1_1Label"))->setText(progcfg);
    part<QLabel>(QStringLiteral("Dec2_2Label"))->setText(view.labels.value(QStringLiteral("lblframerate")).text);
    if (view.rebuildSources) RebuildSourceLists();
    return Verdict::Accept;
}

Verdict TLX120Frm::DmsReply(const QString& line)
{
    Lx210Replies::DmsView view;
    const auto outcome = Lx210Replies::ParseDMS(line, m_state, ConsumerMeta, view);
    if (outcome == Lx210Replies::Outcome::NotMine) return Verdict::Reject;
    if (outcome == Lx210Replies::Outcome::Rejected) return refuse(line, QStringLiteral("xbsie"));
    // A reply with the gain words shows them in dB rather than the profile.
    if (view.comprWord) view.labels[QStringLiteral("lblcompr1")].text = Lx210Replies::GainByteToText(*view.comprWord);
    if (view.dynrngWord) view.labels[QStringLiteral("lbldynrng1")].text = Lx210Replies::GainByte5ToText(*view.dynrngWord);
    applyLabels(view.labels);
    part<QGroupBox>(QStringLiteral("AC3MetaGroupPanel"))->setTitle(view.groupCaption);
    // These copies must follow applyLabels so they pick up the reply's new lblfscod and lblcmod
    // texts.
    part<QLabel>(QStringLiteral("Dec2_2Label"))->setText(part<QLabel>(QStringLiteral("lblfscod"))->text());
    part<QLabel>(QStringLiteral("Dec1_1Label"))->setText(part<QLabel>(QStringLiteral("lblcmod"))->text());
    if (view.rebuildSources) RebuildSourceLists();
    return Verdict::Accept;
}

Verdict TLX120Frm::AmsReply(const QString& line)
{
    Lx210Replies::AmsView view;
    const auto outcome = Lx210Replies::ParseAMS(line, m_state, ConsumerMeta, view);
    if (outcome == Lx210Replies::Outcome::NotMine) return Verdict::Reject;
    // A NotMine reply is left for other handlers, while a malformed AMS reply is refused and
    // logged.
    if (outcome == Lx210Replies::Outcome::Rejected) return refuse(line, QStringLiteral("program or xbsie"));
    applyLabels(view.labels);
    part<QGroupBox>(QStringLiteral("AC3MetaGroupPanel"))->setTitle(view.groupCaption);
    return Verdict::Accept;
}

Verdict TLX120Frm::PmrReply(const QString& line)
{
    // Only pendingWrites is filled in; this form has no gain drag or firmware gate for PCM
    // metadata.
    Lx210Replies::Gates gates;
    gates.pendingWrites = PendingWrites();
    Lx210Replies::PmrView view;
    if (Lx210Replies::ParsePMR(line, m_state, gates, PcmMeta, view) != Lx210Replies::Outcome::Accepted) return Verdict::Reject;
    // A reply held back by pending writes is still accepted, but it changes nothing.
    if (view.ignored) return Verdict::Accept;
    // clear() would drop the selection, so the index is kept across the refill; the loop below
    // then selects value[1] silently.
    if (view.bsmodItems) {
        QComboBox* bsmod = list(QStringLiteral("PCMbsmodComboBox"));
        const int keep = bsmod->currentIndex();
        bsmod->clear();
        bsmod->addItems(*view.bsmodItems);
        bsmod->setCurrentIndex(keep);
    }
    // The five lists take value[0..4] in query order.
    const char* lists[] = {"PCMacmodComboBox", "PCMbsmodComboBox", "PCMdynrng1ComboBox", "PCMcompr1ComboBox", "PCMdsurmodComboBox"};
    for (int i = 0; i < 5; ++i) SetComboSilently(list(QLatin1String(lists[i])), view.value[i]);
    SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("PCMaudprodieCheckBox")), view.value[5] != 0);
    part<QWidget>(QStringLiteral("PCMapiGroupBox"))->setVisible(view.showApiGroup);
    SetComboSilently(list(QStringLiteral("PCMmixlevelComboBox")), view.value[6]);
    SetComboSilently(list(QStringLiteral("PCMroomtypComboBox")), view.value[7]);
    SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("PCMhpfonCheckBox")), view.value[8] != 0);
    SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("PCMbwlpfonCheckBox")), view.value[9] != 0);
    return Verdict::Accept;
}

// ---- report

QStringList TLX120Frm::ReportLines() const
{
    // The report rows depend on the last bitstream type from page 0.
    return AesParts::ReportLines(this, lblProduct->text(), lblSerial->text(), DecoderReportRows(m_state.bitstreamType));
}

// A PCM report has no metadata block and is not printed.
void TLX120Frm::PrintBtnClick() { PrintReport(this, MetaPrintForm, ReportLines()); }
