/*
 * Builds the LX-210 decoder panel on the network panel shell, with six pages and a save/load
 * configuration menu. The constructor builds every page first, then registers handlers for the
 * SRQ, CMS, AMS, DMS and PMR replies, then binds the writes and configuration items, which need
 * those controls to exist. PagePolls adds SRQ:0 on all pages but Remotes, then the visible page's
 * poll, then the metadata polls chosen by Lx210Replies::MetadataPolls from m_state and the
 * selected status program. Controls are created with tags and object names, and the code refers to
 * them by those names. FirmwareKnown shows the delay controls only from firmware major 2.
 */
#include "panels/network/lx210/lx210.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/replyfields.h"
#include "panels/network/dolby/channellabels.h"
#include "panels/network/dolby/aesparts.h"
#include "panels/network/settingsfile.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/network/netform.h"
#include "panels/network/networkwords.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

namespace {
// One PMR request for the PCM Metadata values. ConfigRequests, FirstLoadList and PagePolls on the
// PCM Metadata tab all use this same line.
const QString kPcmQuery = QStringLiteral("PMR:3,2,26,23,6,B,C,D,1C,1D");
} // namespace

using namespace NetForm;

// A login dialog with "remember" checked, typed text upper-cased, upload files named with the
// LXD210 prefix, and firmware upload polling below major 2.
TNetworkPanel::NetSetup TLX210Frm::Lx210Setup(EngineClock* clock)
{
    NetSetup s;
    s.modelId = QStringLiteral("LX-210");
    s.registryModel = QStringLiteral("LXD210");
    s.version = QStringLiteral("1.0");
    s.clock = clock;
    s.loginBuild = TLoginFrmBuild::EarlyRememberChecked();
    s.upperCaseTyped = true;
    s.upload.filePrefix = QStringLiteral("LXD210");
    s.upload.pollBelowMajor = 2;
    return s;
}

// SRQ pages 1 to 5 plus the PCM query; page 0's status is left out.
QStringList TLX210Frm::ConfigRequests()
{
    return {"SRQ:1", "SRQ:2", kPcmQuery, "SRQ:3", "SRQ:4", "SRQ:5"};
}

// Eleven lines: all six SRQ pages, SDB, the PCM query, then DMS, CMS and the status for program 0.
QStringList TLX210Frm::FirstLoadList()
{
    return {"SRQ:0", "SRQ:1", "SDB:", "SRQ:2", "SRQ:3", "SRQ:4", "SRQ:5", kPcmQuery, "DMS:", "CMS:", "AMS:0"};
}

TLX210Frm::TLX210Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TNetworkPanel(owner, factory, Lx210Setup(clock)), ComMeta(DolbyVariant::Decoder),
      ConsumerMeta(DolbyVariant::Decoder)
{
    PlaceWindow(QStringLiteral("LX210Frm"));

    PageControl = BuildPageControl(this, {{&SystemTabSheet, "SystemTabSheet", "System"},
                                          {&EmbedTabSheet, "EmbedTabSheet", "Embed Control"},
                                          {&DecoderTabSheet, "DecoderTabSheet", "Decoder"},
                                          {&ExternalAudioTabSheet, "ExternalAudioTabSheet", "External Audio Outputs"},
                                          {&LevelControlTabSheet, "LevelControlTabSheet", "Level Control"},
                                          {&RemotesTabSheet, "RemotesTabSheet", "Remotes"}});

    buildSystemPage();
    buildEmbedPage();
    buildDecoderPage();
    buildExternalPage();
    buildLevelPage();
    buildRemotesPage();

    PlaceStandardBottomBar(this);

    // The remote-output Force column and the factory group are visible only on a panel built in
    // factory mode.
    RemOpForceLabel->setVisible(factory);
    for (TdxfCheckBox* b : RemOpForceCheckBox) b->setVisible(factory);
    FactoryGroupBox->setVisible(factory);

    AddReplyRows<TLX210Frm>({{"SRQ:", &TLX210Frm::ParseSRQ},
                             {"CMS:", &TLX210Frm::ParseCMS},
                             {"AMS:", &TLX210Frm::ParseAMS},
                             {"DMS:", &TLX210Frm::ParseDMS},
                             {"PMR:", &TLX210Frm::ParsePMR}});

    // AddConfigurationMenu creates Save1 and Load1, so they can only be connected after this call.
    AddConfigurationMenu(Save1, Load1);
    connect(Save1, &QAction::triggered, this, &TLX210Frm::SaveCfgButtonClick);
    connect(Load1, &QAction::triggered, this, &TLX210Frm::LoadCfgButtonClick);

    // bindWrites and buildConfigItems run after every page is built. EnableWriteControls then
    // applies whatever write access the shell already reports.
    bindWrites();
    buildConfigItems();
    EnableWriteControls(writeAccess());
    PageControl->setCurrentIndex(0);
    MetaPgmSelComboBox->setCurrentIndex(0);
}

TLX210Frm::~TLX210Frm() = default;

void TLX210Frm::buildSystemPage()
{
    QWidget* pg = SystemTabSheet;
    PlaceDeviceGroups(pg, QStringLiteral("DeviceInfoGroupBox"));

    SDIStatusGroupBox = PlaceStatusGroup(this, pg, 184);
    caption(SDIStatusGroupBox, QStringLiteral("Video Input"), 10, 20)->setFont(SkinFont(11, true));
    caption(SDIStatusGroupBox, QStringLiteral("SDI Rate:"), 10, 42, 100);
    VideoRateLabel = value(SDIStatusGroupBox, QStringLiteral("VideoRateLabel"), QStringLiteral("N/A"), 112, 42, 200);
    caption(SDIStatusGroupBox, QStringLiteral("Standard:"), 10, 62, 100);
    VideoStdLabel = value(SDIStatusGroupBox, QStringLiteral("VideoStdLabel"), QStringLiteral("N/A"), 112, 62, 200);
    caption(SDIStatusGroupBox, QStringLiteral("Active Groups:"), 10, 82, 100);
    // Four bordered group lamps, 28 pixels apart at x 112, 140, 168 and 196.
    for (int g = 0; g < 4; ++g) {
        auto* l = NewPlainLabel(QString::number(g + 1), SDIStatusGroupBox);
        l->setObjectName(QStringLiteral("ActiveGroup%1Label").arg(g + 1));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setGeometry(112 + g * 28, 82, 22, 18);
        l->setStyleSheet(QStringLiteral("background: white; color: black;"));
        ActiveGroupLabel[g] = l;
    }
    caption(SDIStatusGroupBox, QStringLiteral("Decoder"), 10, 110)->setFont(SkinFont(11, true));
    caption(SDIStatusGroupBox, QStringLiteral("Bitstream:"), 10, 132, 100);
    BitstreamLabel = value(SDIStatusGroupBox, QStringLiteral("BitstreamLabel"), QStringLiteral("N/A"), 112, 132, 250);
    FrontLockCheckBox = PlaceFrontLock(this, SDIStatusGroupBox, 156);

    PlaceFactoryGroup(pg, QRect(392, 198, 376, 52));
}

void TLX210Frm::buildEmbedPage()
{
    QWidget* pg = EmbedTabSheet;
    auto* outputs = new QTabBar(pg);
    outputs->setObjectName(QStringLiteral("EmbedTabControl"));
    outputs->addTab(QStringLiteral("SDI Output 1"));
    outputs->addTab(QStringLiteral("SDI Output 2"));
    outputs->setGeometry(8, 6, 260, 24);
    EmbedTabControl = outputs;
    // Two boxes per row, 380 apart across and 140 down. Group 1 sits at (8, 36), 2 at (388, 36), 3
    // at (8, 176) and 4 at (388, 176).
    for (int g = 1; g <= 4; ++g) {
        // Two by two, wide enough for the decoder channels' names.
        auto* box = group(pg, QStringLiteral("Audio Group %1").arg(g), QStringLiteral("GroupBox%1").arg(g),
                          QRect(8 + (g - 1) % 2 * 380, 36 + (g - 1) / 2 * 140, 372, 134));
        m_writeParts << box;
        for (int c = 1; c <= 4; ++c) {
            caption(box, QStringLiteral("Chan. %1:").arg(c), 8, 20 + (c - 1) * 23, 50);
            // The channel lists are created with no items and tagged 0 to 3 within each group.
            combo(box, QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c), {}, 60, 18 + (c - 1) * 23, 230, c - 1);
        }
        check(box, QStringLiteral("EmbedGroup%1EnableCheck").arg(g), 8, 110, g - 1);
        caption(box, QStringLiteral("Embed Enable"), 30, 110, 120);
    }
    auto* del = group(pg, QStringLiteral("Audio Group Delete"), QStringLiteral("AudioDeleteGroupBox"), QRect(8, 318, 372, 52));
    m_writeParts << del;
    for (int g = 1; g <= 4; ++g) {
        check(del, QStringLiteral("AudGrp%1DelCheckBox").arg(g), 10 + (g - 1) * 90, 22, g - 1);
        caption(del, QStringLiteral("Group %1").arg(g), 32 + (g - 1) * 90, 22, 60);
    }
    auto* sd = group(pg, QStringLiteral("SD 24-Bit"), QStringLiteral("SD24GroupBox"), QRect(388, 318, 180, 52));
    m_writeParts << sd;
    check(sd, QStringLiteral("SD24CheckBox"), 10, 22);
    caption(sd, QStringLiteral("Enable"), 32, 22, 80);
    auto* meta = group(pg, QStringLiteral("Metadata (SMPTE-2020)"), QStringLiteral("MetadataEmbedGroupBox"), QRect(8, 376, 372, 80));
    m_writeParts << meta;
    check(meta, QStringLiteral("EmbedMetaCheckBox"), 10, 22);
    caption(meta, QStringLiteral("Enable"), 32, 22, 80);
    caption(meta, QStringLiteral("Channel Assign:"), 10, 48, 100);
    QStringList pairs{QStringLiteral("No Association")};
    // No Association followed by the eight pairs 1/2 through 15/16, nine items in all.
    for (int p = 1; p <= 15; p += 2) pairs << QStringLiteral("Channel pair %1/%2").arg(p).arg(p + 1);
    combo(meta, QStringLiteral("EmbedMetaChassComboBox"), pairs, 112, 46, 160);
}

void TLX210Frm::buildDecoderPage()
{
    // BuildDecoderPages makes the three inner tabs and also sets BitstreamLabel2 through the
    // pointer.
    DecoderPageControl = AesParts::BuildDecoderPages(DecoderTabSheet, font(), &BitstreamLabel2,
        {&DecoderControlTabSheet, &DecoderPCMMetadataTabSheet, &DecoderMetadataStatusTabSheet});
    m_writeParts << DecoderControlTabSheet << DecoderPCMMetadataTabSheet;

    // Control.
    QWidget* c = DecoderControlTabSheet;
    auto* src = group(c, QStringLiteral("Decoder Source"), QStringLiteral("DecoderSourceGroupBox"), QRect(6, 6, 250, 52));
    QStringList sources;
    for (int g = 1; g <= 4; ++g)
        for (const char* pair : {"1/2", "3/4"}) sources << QStringLiteral("Group %1 - Channel %2").arg(g).arg(QLatin1String(pair));
    combo(src, QStringLiteral("DecSrcComboBox"), sources, 10, 22, 200, 0);
    auto* de = group(c, QStringLiteral("Dolby E"), QStringLiteral("DolbyEGroupBox"), QRect(6, 64, 250, 90));
    // Program Play and Pulldown Mode exist with their names and tags but are hidden. Dialogue
    // Normalisation takes the first row at y 22.
    caption(de, QStringLiteral("Program Play:"), 10, 20, 150)->hide();
    check(de, QStringLiteral("PgmPlayCheckBox"), 200, 20, 1)->hide();
    caption(de, QStringLiteral("Pulldown Mode:"), 10, 42, 150)->hide();
    check(de, QStringLiteral("PullDwnCheckBox"), 200, 42, 2)->hide();
    caption(de, QStringLiteral("Dialogue Normalisation:"), 10, 22, 170);
    check(de, QStringLiteral("DialNormCheckBox"), 200, 22, 12);
    AesParts::BuildDolbyDigitalGroup(c);
    auto* pcm = group(c, QStringLiteral("PCM"), QStringLiteral("PCMGroupBox"), QRect(6, 160, 250, 96));
    caption(pcm, QStringLiteral("Latency:"), 10, 22, 100);
    combo(pcm, QStringLiteral("LatencyComboBox"), {"Single Frame", "Minimum"}, 124, 20, 110, 14);
    caption(pcm, QStringLiteral("Pro-Logic Decode:"), 10, 46, 110);
    check(pcm, QStringLiteral("PCMProLogCheckBox"), 124, 46, 13);
    caption(pcm, QStringLiteral("Metadata Enable:"), 10, 70, 110);
    check(pcm, QStringLiteral("PCMMetaEnCheckBox"), 124, 70, 15);
    auto* aux = group(c, QStringLiteral("AUX"), QStringLiteral("AUXGroupBox"), QRect(518, 6, 240, 100));
    caption(aux, QStringLiteral("Output Mode:"), 10, 22, 110);
    combo(aux, QStringLiteral("OpModeComboBox"), {"Lt/Rt", "Lo/Ro", "Mono", "Mute"}, 124, 20, 100, 16);
    caption(aux, QStringLiteral("DRC:"), 10, 46, 110);
    combo(aux, QStringLiteral("AUXDRCComboBox"), {"Line", "RF"}, 124, 44, 100, 17);
    caption(aux, QStringLiteral("Dolby E Program:"), 10, 70, 110);
    combo(aux, QStringLiteral("AUXPgmSelComboBox"), numbered(QString(), 1, 8), 124, 68, 100, 18);
    DelayControlGroupBox = group(c, QStringLiteral("Delay Control"), QStringLiteral("DelayControlGroupBox"), QRect(518, 112, 240, 80));
    caption(DelayControlGroupBox, QStringLiteral("Video Delay Mode:"), 10, 22, 120);
    combo(DelayControlGroupBox, QStringLiteral("VideoDelayComboBox"), {"Auto", "Minimum"}, 134, 20, 96);
    caption(DelayControlGroupBox, QStringLiteral("Delay Adjustment (ms):"), 10, 48, 130);
    // Video delay adjustment from -10 to 10 ms under Tag 0. The spin box's inner line edit is
    // renamed so it can be looked up as VideoDlyAdjEdit.
    auto* updown = new QSpinBox(DelayControlGroupBox);
    updown->setObjectName(QStringLiteral("VideoDlyAdjUpDown"));
    updown->setRange(-10, 10);
    updown->setGeometry(170, 46, 60, 20);
    updown->setProperty("Tag", 0);
    if (auto* edit = updown->findChild<QLineEdit*>()) edit->setObjectName(QStringLiteral("VideoDlyAdjEdit"));

    // PCM Metadata.
    AesParts::BuildPcmMetaPage(DecoderPCMMetadataTabSheet, PcmMeta, QStringLiteral("Preffered Downmix:"));

    // Metadata Status: display only.
    QWidget* ms = DecoderMetadataStatusTabSheet;
    // A display-only status tab, with its program list positioned by the extra numbers.
    MetaPgmSelComboBox = BuildMetaStatusPage(ms, {QStringLiteral("MetaPgmSelComboBox"), kDecoderAc3StatusRows, 180, 160, 140});
    PrintBtn = MakeButton(ms, "PrintBtn", QStringLiteral("Print"), QRect(6, 352, 110, 22));
    connect(static_cast<TzcFancyButton*>(PrintBtn), &TzcFancyButton::clicked, this, &TLX210Frm::PrintBtnClick);
}

void TLX210Frm::buildExternalPage()
{
    QWidget* pg = ExternalAudioTabSheet;
    m_writeParts << pg;
    auto* term = group(pg, QStringLiteral("Audio Output Termination"), QStringLiteral("TerminationGroupBox"), QRect(8, 6, 300, 180));
    // Six termination lists tagged 0 to 5, each either 75 or 110 OHM.
    const char* outs[] = {"CH1/2:", "CH3/4:", "CH5/6:", "CH7/8:", "Dolby Out:", "AUX CH1/2:"};
    for (int i = 0; i < 6; ++i) {
        caption(term, QLatin1String(outs[i]), 10, 22 + i * 25, 90);
        combo(term, QStringLiteral("TermComboBox%1").arg(i + 1), {"75 OHM", "110 OHM"}, 104, 20 + i * 25, 100, i);
    }
    auto* sources = group(pg, QStringLiteral("Audio Output Sources"), QStringLiteral("SourcesGroupBox"), QRect(316, 6, 450, 280));
    QStringList items;
    // Sixteen source items, where Group g Channel c is index (g-1)*4 + c-1. Group 2 Channel 3 is
    // index 6.
    for (int g = 1; g <= 4; ++g)
        for (int ch = 1; ch <= 4; ++ch) items << QStringLiteral("Group %1 - Channel %2").arg(g).arg(ch);
    QStringList names = numbered(QStringLiteral("Chan. "), 1, 8);
    for (QString& n : names) n += QLatin1Char(':');
    names << QStringLiteral("AUX Chan. 1:") << QStringLiteral("AUX Chan. 2:");
    // Eight main and two AUX output lists, tagged 0 to 9, all offering the same sixteen sources.
    for (int i = 0; i < 10; ++i) {
        caption(sources, names[i], 10, 22 + i * 25, 100);
        combo(sources, QStringLiteral("DeembedComboBox%1").arg(i + 1), items, 114, 20 + i * 25, 200, i);
    }
}

void TLX210Frm::buildLevelPage()
{
    QWidget* pg = LevelControlTabSheet;
    m_writeParts << pg;
    // Builds a vertical slider from 0 to 96 with a "0.0" value label under it. Only the slider is
    // returned; the label is reached by its object name.
    auto fader = [](QWidget* parent, const QString& bar, const QString& text, int tag, int x, int y) {
        auto* s = new TzSlideBar(parent);
        s->setObjectName(bar);
        s->SetOrientation(TzSlideBar::orVertical);
        s->SetColor(SkinArt::BodyColor());
        s->SetMin(0);
        s->SetMax(96);
        s->setProperty("Tag", tag);
        s->setGeometry(x, y, 22, 150);
        auto* t = NewPlainLabel(QStringLiteral("0.0"), parent);
        t->setObjectName(text);
        t->setAlignment(Qt::AlignCenter);
        t->setGeometry(x - 8, y + 154, 38, 16);
        return s;
    };
    auto* deembed = group(pg, QStringLiteral("De-embedder Levels"), QStringLiteral("DeembedLevelsGroupBox"), QRect(8, 6, 760, 226));
    for (int g = 1; g <= 4; ++g) {
        auto* box = group(deembed, QStringLiteral("Group %1").arg(g), QStringLiteral("LevelGroup%1GroupBox").arg(g),
                          QRect(8 + (g - 1) * 186, 20, 178, 200));
        // De-embedder faders are numbered 11 to 26 and tagged one lower. Group 3 Channel 2 becomes
        // ChanGain20Bar with Tag 19.
        for (int c = 1; c <= 4; ++c)
            fader(box, QStringLiteral("ChanGain%1Bar").arg(10 + (g - 1) * 4 + c),
                  QStringLiteral("ChanGain%1Text").arg(10 + (g - 1) * 4 + c), 10 + (g - 1) * 4 + c - 1,
                  10 + (c - 1) * 34, 18);
        check(box, QStringLiteral("Group%1LevelLinkCheckBox").arg(g), 148, 80);
        caption(box, QStringLiteral("Link"), 146, 100, 30);
    }
    auto* decoder = group(pg, QStringLiteral("Decoder Levels"), QStringLiteral("DecoderLevelsGroupBox"), QRect(8, 238, 760, 238));
    const char* names[] = {"1 Left", "1 Right", "1 Center", "1 LFE", "1 Left Surr.", "1 Right Surr.", "2 Left", "2 Right",
                           "AUX Left", "AUX Right"};
    for (int n = 1; n <= 10; ++n) {
        // Decoder faders 1 to 10 are tagged 0 to 9 and spaced 66 apart, so fader 10 sits at x 610.
        const int x = 16 + (n - 1) * 66;
        auto* l = NewPlainLabel(QLatin1String(names[n - 1]), decoder);
        l->setObjectName(QStringLiteral("Decoder%1LvlLabel").arg(n));
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(x - 16, 18, 62, 16);
        fader(decoder, QStringLiteral("ChanGain%1Bar").arg(n), QStringLiteral("ChanGain%1Text").arg(n), n - 1, x + 4, 36);
    }
    check(decoder, QStringLiteral("DecoderLevelLinkCheckBox"), 690, 100);
    caption(decoder, QStringLiteral("Link"), 712, 100, 40);
}

void TLX210Frm::buildRemotesPage()
{
    QWidget* pg = RemotesTabSheet;
    m_writeParts << pg;
    auto* outs = group(pg, QStringLiteral("Remote Outputs"), QStringLiteral("RemoteOutputsGroupBox"), QRect(8, 6, 640, 270));
    caption(outs, QStringLiteral("Polarity"), 90, 18, 130);
    caption(outs, QStringLiteral("Action"), 240, 18, 100);
    caption(outs, QStringLiteral("Event"), 360, 18, 140);
    RemOpForceLabel = caption(outs, QStringLiteral("Force"), 540, 18, 50);
    RemOpForceLabel->setObjectName(QStringLiteral("RemOpForceLabel"));
    // Output 1 holds the lists' items; outputs 2 to 8 get copies of them.
    QComboBox* first[3] = {};
    // Output 1 must be built first, because first[] holds its lists for the copies made for
    // outputs 2 to 8.
    for (int o = 1; o <= 8; ++o) {
        const int y = 40 + (o - 1) * 27;
        caption(outs, QStringLiteral("Output %1:").arg(o), 10, y + 2, 70);
        QComboBox* pol = combo(outs, QStringLiteral("Rem%1OpPolComboBox").arg(o), {}, 90, y, 140, o - 1);
        QComboBox* act = combo(outs, QStringLiteral("Rem%1OpActionComboBox").arg(o), {}, 240, y, 110, o - 1);
        QComboBox* src = combo(outs, QStringLiteral("Rem%1OpSourceComboBox").arg(o), {}, 360, y, 160, o - 1);
        if (o == 1) {
            pol->addItems({"Normally Active", "Normally Inactive"});
            act->addItems({"Momentary", "Latched"});
            src->addItems({"None", "SDI Unlock", "Decoder Error", "Decoding Dolby E", "Decoding Dolby D", "Decoding PCM"});
            first[0] = pol;
            first[1] = act;
            first[2] = src;
        } else {
            QComboBox* mine[3] = {pol, act, src};
            for (int k = 0; k < 3; ++k)
                for (int i = 0; i < first[k]->count(); ++i) mine[k]->addItem(first[k]->itemText(i));
        }
        // The force checkboxes are tagged 0 to 7 and kept in RemOpForceCheckBox so the constructor
        // can show them only in factory mode.
        RemOpForceCheckBox[o - 1] = check(outs, QStringLiteral("RemOp%1ForceCheckBox").arg(o), 550, y + 2, o - 1);
    }
    // The Remote Inputs group is created but hidden.
    group(pg, QStringLiteral("Remote Inputs"), QStringLiteral("RemoteInputsGroupBox"), QRect(8, 284, 640, 80))->hide();
}

QStringList TLX210Frm::FirstLoadPolls() const { return FirstLoadList(); }

QStringList TLX210Frm::PagePolls() const
{
    QStringList polls;
    QWidget* page = PageControl->currentWidget();
    if (page != RemotesTabSheet) polls << QStringLiteral("SRQ:0");
    if (page == EmbedTabSheet) polls << QStringLiteral("SRQ:1");
    else if (page == DecoderTabSheet) {
        QWidget* inner = DecoderPageControl->currentWidget();
        if (inner == DecoderControlTabSheet) polls << QStringLiteral("SRQ:2");
        else if (inner == DecoderPCMMetadataTabSheet) polls << kPcmQuery;
    } else if (page == ExternalAudioTabSheet) polls << QStringLiteral("SRQ:3");
    else if (page == LevelControlTabSheet) polls << QStringLiteral("SRQ:4");
    else if (page == RemotesTabSheet) polls << QStringLiteral("SRQ:5");
    // No program is polled while its list is dropped down.
    const int program = MetaPgmSelComboBox->view()->isVisible() ? -1 : MetaPgmSelComboBox->currentIndex();
    return polls << Lx210Replies::MetadataPolls(m_state, program);
}

void TLX210Frm::EnableWriteControls(bool on)
{
    // The write parts follow access first; configBusyChanged and the front lock come after.
    for (QWidget* w : m_writeParts) w->setEnabled(on);
    configBusyChanged();
    FrontLockCheckBox->setEnabled(on);
}

void TLX210Frm::LinkUp()
{
    // The status group is shown once the link is up, and the factory group follows factory mode.
    SDIStatusGroupBox->show();
    FactoryGroupBox->setVisible(factoryMode());
}

void TLX210Frm::FirmwareKnown()
{
    // The delay control group appears only when the firmware major is 2 or above.
    DelayControlGroupBox->setVisible(fwMajor() >= 2);
}

