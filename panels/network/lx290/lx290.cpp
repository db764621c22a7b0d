/*
 * Builds and runs the LX-290 panel on top of the shared network panel. The link policy and setup
 * go to the base class, then six pages of widgets are laid out and the shell's own widgets are
 * moved into them. Every page but System stays hidden until the unit's firmware is known;
 * FirmwareKnown then shows the banks the unit has and, on the first load only, queues the reads
 * for them, holding those reads in m_afterLogin when a TCP login must come first. The link type
 * taken from the port text in SetAddressAndConnect steers the login, the DHCP box, the
 * network-change handling and the serial settings LinkDown restores. PagePolls picks the periodic
 * reads for the page on show, and the delay page converts and writes the video delay against the
 * range of the current standard row.
 */
#include "panels/network/lx290/lx290.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/linkcontrol.h"
#include "link/replyfields.h"
#include "panels/network/netform.h"
#include "panels/shell/panelparts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>

namespace {
using NetForm::caption;
using NetForm::group;

// A plain label 18 pixels high; its object name lets other code find it by name.
QLabel* value(QWidget* parent, const QString& name, const QString& text, int x, int y, int w = 120)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 18);
    return l;
}

// The Tag property carries the caller's bank, group or channel number along with the list.
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, const QRect& place, int tag)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setGeometry(place);
    c->setProperty("Tag", tag);
    return c;
}

// The default tag of -1 leaves the box without any Tag property.
TdxfCheckBox* check(QWidget* parent, const QString& name, const QString& text, int x, int y, int tag = -1)
{
    auto* b = new TdxfCheckBox(parent);
    b->setObjectName(name);
    b->SetColor(SkinArt::BodyColor());
    b->SetCaption(text);
    b->move(x, y);
    if (tag >= 0) b->setProperty("Tag", tag);
    return b;
}

QWidget* plainPanel(QWidget* parent, const QString& name, const QRect& place)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setGeometry(place);
    return w;
}

// Background of the status text while the link is down.
const QColor kDisconnectedBack(0x66, 0x66, 0xCC);
} // namespace

// ---- radio group

TLX290RadioGroup::TLX290RadioGroup(const QString& name, const QString& caption, const QStringList& items,
                                   QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this))
{
    setObjectName(name);
    m_group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // Each button is named after the group plus its item index, e.g.
        // "VideoDelayTypeGroupItem1".
        b->setObjectName(name + QStringLiteral("Item%1").arg(i));
        // The button's id is its item index, so checkedId and idClicked give item numbers
        // directly.
        m_group->addButton(b, i);
        m_buttons << b;
    }
    // Items side by side when the group is wider than tall.
    const int n = int(items.size());
    // Buttons sit 70 pixels apart from x = 8, so item 1 starts at x 78.
    for (int i = 0; i < n; ++i) m_buttons[i]->setGeometry(8 + i * 70, 18, 66, 18);
    // Only a user click emits this; SetItemIndex checks buttons through setChecked, which does not
    // emit clicked.
    connect(m_group, &QButtonGroup::idClicked, this, &TLX290RadioGroup::clicked);
}

// Gives -1 when no button is checked.
int TLX290RadioGroup::ItemIndex() const { return m_group->checkedId(); }

// Checks the button of the given item; any index out of range, -1 included, leaves no button
// checked.
void TLX290RadioGroup::SetItemIndex(int index)
{
    if (index < 0 || index >= m_buttons.size()) {
        // No item chosen: the exclusive group lets go of its button for a moment.
        m_group->setExclusive(false);
        for (QRadioButton* b : m_buttons) b->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    m_buttons[index]->setChecked(true);
}

// ---- panel

void TLX290EFrm::TunePolicy(EnginePolicy& p)
{
    // Two seconds for an answer, one re-send at once, then the command goes.
    p.ReplyTimeout = 2000;
    p.OnTimeout = TimeoutRule::Resend;
    p.MaxResends = 1;
    p.Resend = ResendWhen::AtOnce;
    // A reply's model field, up to its first comma, must equal one of the unit's model ids.
    p.ModelId = Lx290::ModelIds();
    p.ModelRule = ModelMatch::Equals;
    p.ModelFieldEnd = QLatin1Char(',');
    // Lines are judged upper-cased and logged as they came.
    p.UpperCaseReplies = true;
    // A NUL in the unit's text is dropped, the text around it kept.
    p.NulEndsChunk = false;
    // The three status polls are logged as polls and also serve as the status prefixes, each
    // matched anywhere in a line.
    p.PollLogWords = {QStringLiteral("SRQ:"), QStringLiteral("DRQ:"), QStringLiteral("ERQ:")};
    p.PollLogRule = WordMatch::Contains;
    p.StatusPrefixes = p.PollLogWords;
    p.StatusRule = WordMatch::Contains;
    // No reply is logged as an event.
    p.EventLogWords.clear();
}

// Runs before the panel exists, as the base constructor's argument, so it uses nothing but the
// clock passed in.
TNetworkPanel::NetSetup TLX290EFrm::Lx290Setup(EngineClock* clock)
{
    NetSetup s;
    s.modelId = QStringLiteral("LX-290");
    s.registryModel = QStringLiteral("LX290E");
    s.version = QStringLiteral("1.0");
    s.clock = clock;
    s.upperCaseTyped = false;   // the debug window's text goes as typed
    s.upload.filePrefix = kFilePrefix;
    s.tunePolicy = &TLX290EFrm::TunePolicy;
    // The time-out drops a command after its re-send: no warning of
    // endless re-sends.
    s.resendWarnAfter = 1 << 30;
    // The texts are indexed by comm state: ShowCommState(2) shows "Attempting to connect...",
    // ShowCommState(1) "No Communication - press Connect button to reconnect".
    s.commStateTexts = {QStringLiteral("Please wait while settings are being loaded"),
                        QStringLiteral("No Communication - press Connect button to reconnect"),
                        QStringLiteral("Attempting to connect..."),
                        QStringLiteral("Uploading firmware"),
                        QStringLiteral("Normal communication"),
                        QStringLiteral("BootStrap Mode - press Update Firmware button")};
    return s;
}

// Lays out every page, hides what the unit has not yet described, wires the controls and opens in
// the connecting state; the status and settings groups stay hidden until LinkUp.
TLX290EFrm::TLX290EFrm(QWidget* owner, bool factory, EngineClock* clock)
    : TNetworkPanel(owner, factory, Lx290Setup(clock))
{
    PlaceWindow(QStringLiteral("LX290EFrm"));

    // The order here is the tab order; indexOf on these pages is what later hides and shows their
    // tabs.
    PageControl = NetForm::BuildPageControl(this, {{&TabSheetSystem, "TabSheetSystem", "System"},
                                                   {&TabSheetDeembed, "TabSheetDeembed", "De-Embed"},
                                                   {&TabSheetEmbed, "TabSheetEmbed", "Embed"},
                                                   {&TabSheetAudioInputs, "TabSheetAudioInputs", "Audio Inputs"},
                                                   {&TabSheetAudioOutputs, "TabSheetAudioOutputs", "Audio Outputs"},
                                                   {&TabSheetDelay, "TabSheetDelay", "Delay"}});

    // The page builders must run before anything below, which hides, resizes or wires their
    // widgets.
    buildSystemPage();
    buildDeembedPage();
    buildEmbedPage();
    buildGainPages();
    buildDelayPage();

    // Bottom bar.
    NetForm::PlaceBottomBar(this, {{"Product", lblProduct, 10, 54, 80},
                                   {"Serial No.", lblSerial, 170, 64, 70},
                                   {"Firmware", lblFirmware, 330, 54, 200},
                                   {"Status", lblStatusDesc, 620, 54, 110}});
    // The firmware label is renamed once the bottom bar has placed it.
    lblFirmware->setObjectName(QStringLiteral("LabelVer"));
    // The address shows beside the link kind on the System page.
    LabelIPAddr->hide();
    // The menu holds the connection and the views only: the login is
    // changed on the General settings page, and the unit's defaults are
    // restored there too.
    PopupMenu1->removeAction(MenuItemFactoryReset);
    PopupMenu1->removeAction(MenuItemChangeLogin);

    // Only the System page until the unit says what it has.
    for (QWidget* p : {TabSheetDeembed, TabSheetEmbed, TabSheetAudioInputs, TabSheetAudioOutputs, TabSheetDelay})
        PageControl->setTabVisible(PageControl->indexOf(p), false);
    // Only System is visible at this point, and it is index 0.
    PageControl->setCurrentIndex(0);
    UpdateFileButton->hide();
    // The Factory settings tab appears only when the panel was opened in factory mode.
    PageControlSettings->setTabVisible(PageControlSettings->indexOf(TabSheetFactory), factory);
    PageControlSettings->setCurrentWidget(TabSheetGeneral);

    // These run once every page's widgets exist.
    addRows();
    wireWrites();
    wireUpload();
    for (QGroupBox* g : {GroupBoxStatus, GroupBoxSettings}) g->hide();
    // The panel opens without write access.
    SetWriteAccess(false);
    // The serial settings last saved for this unit family, where there are
    // any; a value that is missing keeps the port's default.
    serialLink()->loadSaved();
    // State 2 shows "Attempting to connect..." until the link reports otherwise.
    ShowCommState(2);
}

TLX290EFrm::~TLX290EFrm() = default;

// Lays out the System page: device information with the connect and update controls, the inner
// settings pages, and the status groups. Widgets the base panel owns are moved in here; Qt hides a
// widget whose parent changes, which is why the upload labels and progress bar are shown again
// after their move.
void TLX290EFrm::buildSystemPage()
{
    QWidget* pg = TabSheetSystem;
    auto* info = group(pg, QStringLiteral("Device Information"), QStringLiteral("GroupBoxDeviceInfo"), QRect(8, 6, 370, 158));
    // Starts as "RS-232:" and is rewritten when SetAddressAndConnect learns the link type.
    CommsLabel = value(info, QStringLiteral("CommsLabel"), QStringLiteral("RS-232:"), 10, 20, 60);
    LabelComPort = value(info, QStringLiteral("LabelComPort"), QString(), 72, 20, 280);
    ConnectBtn->setParent(info);
    ConnectBtn->setGeometry(10, 44, 110, 22);
    UpdateFileButton->setParent(info);
    UpdateFileButton->setObjectName(QStringLiteral("BtnUpdateFile"));
    UpdateFileButton->setGeometry(130, 44, 120, 22);
    // Holds the upload file name, text and progress; hidden here and again on LinkDown.
    PanelUpdate = plainPanel(info, QStringLiteral("PanelUpdate"), QRect(10, 72, 350, 80));
    FileLabel->setParent(PanelUpdate);
    FileLabel->setGeometry(0, 0, 30, 18);
    FileLabel->show();
    lblFile->setParent(PanelUpdate);
    lblFile->setObjectName(QStringLiteral("LabelUpdateFileName"));
    lblFile->setGeometry(32, 0, 318, 18);
    lblFile->show();
    lblUpload->setParent(PanelUpdate);
    lblUpload->setObjectName(QStringLiteral("LabelUploadFile"));
    lblUpload->setGeometry(0, 22, 350, 18);
    lblUpload->show();
    pbProgress->setParent(PanelUpdate);
    pbProgress->setObjectName(QStringLiteral("ProgressBarDwn"));
    pbProgress->setGeometry(0, 46, 350, 16);
    pbProgress->show();
    PanelUpdate->hide();

    GroupBoxSettings = group(pg, QStringLiteral("Settings"), QStringLiteral("GroupBoxSettings"), QRect(8, 170, 370, 304));
    PageControlSettings = NetForm::BuildInnerPages(GroupBoxSettings, QStringLiteral("PageControlSettings"),
                                                   QRect(6, 18, 358, 280), font(),
                                                   {{&TabSheetGeneral, "TabSheetGeneral", "General"},
                                                    {&TabSheetNetwork, "TabSheetNetwork", "Network"},
                                                    {&TabSheetFactory, "TabSheetFactory", "Factory"}});

    // General.
    QWidget* gen = TabSheetGeneral;
    BtnRestoreDefaults = MakeButton(gen, "BtnRestoreDefaults", QStringLiteral("Restore defaults..."), QRect(8, 8, 150, 22));
    BtnChangeLogin = MakeButton(gen, "BtnChangeLogin", QStringLiteral("Change login details..."), QRect(170, 8, 170, 22));
    // FirmwareKnown shows it for login-capable firmware only.
    BtnChangeLogin->hide();
    CheckBoxMode = check(gen, QStringLiteral("CheckBoxMode"), QStringLiteral("Channel Control"), 8, 40);
    auto* lockBox = group(gen, QStringLiteral("Front Panel Lock"), QStringLiteral("GroupBoxFPL"), QRect(6, 66, 340, 50));
    FrontPanelLockCheck = check(lockBox, QStringLiteral("FrontPanelLockCheck"), QStringLiteral("Enable"), 10, 22);
    FrontPanelLockPersistCheck =
        check(lockBox, QStringLiteral("FrontPanelLockPersistCheck"), QStringLiteral("Persistant"), 120, 22);
    // FirmwareKnown shows it from kPersistentLockFrom on.
    FrontPanelLockPersistCheck->hide();
    LabelLockPersist = nullptr;
    GroupBoxFPB = group(gen, QStringLiteral("Front Panel Brightness"), QStringLiteral("GroupBoxFPB"), QRect(6, 122, 340, 56));
    zSlideBarFPB = new TzSlideBar(GroupBoxFPB);
    zSlideBarFPB->setObjectName(QStringLiteral("zSlideBarFPB"));
    zSlideBarFPB->setGeometry(10, 20, 320, 28);
    // Brightness runs 0 to 15; the group stays hidden until firmware from kBrightnessFrom shows
    // it.
    zSlideBarFPB->SetMin(0);
    zSlideBarFPB->SetMax(15);
    GroupBoxFPB->hide();

    // Network: the shell's network group (hardware address, DHCP, current and static address).
    PlaceNetworkGroup(TabSheetNetwork, QRect(4, 4, 346, 244));
    PanelParts::StylePageTabs(NetworkPageControl, font());
    DHCPCheckBox->setObjectName(QStringLiteral("CheckBoxDHCP"));

    // Factory.
    PlaceFactoryGroup(TabSheetFactory, QRect(4, 4, 346, 52));
    auto* testBox = group(TabSheetFactory, QStringLiteral("Front Panel"), QStringLiteral("GroupBoxFPT"), QRect(4, 62, 346, 46));
    FrontPanelTestCheck = check(testBox, QStringLiteral("FrontPanelTestCheck"), QStringLiteral("Front panel test"), 10, 20);

    // Status.
    GroupBoxStatus = group(pg, QStringLiteral("Status"), QStringLiteral("GroupBoxStatus"), QRect(392, 6, 376, 468));
    GroupBoxVideoInput = group(GroupBoxStatus, QStringLiteral("Video Input"), QStringLiteral("GroupBoxVideoInput"),
                               QRect(8, 20, 360, 112));
    caption(GroupBoxVideoInput, QStringLiteral("SDI Rate:"), 10, 20, 90);
    VideoRateLabel = value(GroupBoxVideoInput, QStringLiteral("VideoRateLabel"), QString(), 104, 20, 240);
    caption(GroupBoxVideoInput, QStringLiteral("Standard:"), 10, 40, 90);
    VideoStdLabel = value(GroupBoxVideoInput, QStringLiteral("VideoStdLabel"), QString(), 104, 40, 240);
    for (int g = 0; g < 4; ++g) {
        // Two columns of two: g % 2 picks the column and g / 2 the row, so group 3 (g = 2) sits at
        // x 10, y 82.
        caption(GroupBoxVideoInput, QStringLiteral("Group %1:").arg(g + 1), 10 + (g % 2) * 170, 62 + (g / 2) * 20, 60);
        LabelAudioGrp[g] = value(GroupBoxVideoInput, QStringLiteral("LabelAudioGrp%1").arg(g + 1), QString(),
                                 74 + (g % 2) * 170, 62 + (g / 2) * 20, 90);
    }
    GroupBoxAdminConn = group(GroupBoxStatus, QStringLiteral("Admin. Connection"), QStringLiteral("GroupBoxAdminConn"),
                              QRect(8, 138, 360, 46));
    LabelAdminConn = value(GroupBoxAdminConn, QStringLiteral("LabelAdminConn"), QString(), 10, 20, 340);
    // FirmwareKnown shows it for login-capable firmware only.
    GroupBoxAdminConn->hide();
    for (int o = 0; o < 2; ++o) {
        GroupBoxVideoOut[o] = group(GroupBoxStatus, QStringLiteral("Video Output %1").arg(o + 1),
                                    QStringLiteral("GroupBoxVideoOut%1").arg(o + 1), QRect(8, 190 + o * 80, 360, 72));
        for (int g = 0; g < 4; ++g) {
            caption(GroupBoxVideoOut[o], QStringLiteral("Group %1:").arg(g + 1), 10 + (g % 2) * 170,
                    20 + (g / 2) * 24, 60);
            // Both outputs share one array of eight labels: output 2 group 3 is index 1*4+2 = 6.
            LabelOutGroup[o * 4 + g] = value(GroupBoxVideoOut[o], QStringLiteral("LabelOut%1Group%2").arg(o + 1).arg(g + 1),
                                             QString(), 74 + (g % 2) * 170, 20 + (g / 2) * 24, 90);
        }
    }
}

// Lays out four de-embed banks in a two-by-two grid, each with an enable box, a source group list
// and a panel of four channel boxes and lists. Every bank starts hidden; FirmwareKnown shows as
// many as the unit has.
void TLX290EFrm::buildDeembedPage()
{
    QWidget* pg = TabSheetDeembed;
    // Four group names and sixteen channel names, group-major, shared by every bank's lists.
    QStringList groups, channels;
    for (int g = 1; g <= 4; ++g) {
        groups << QStringLiteral("Group %1").arg(g);
        for (int c = 1; c <= 4; ++c) channels << QStringLiteral("Group %1 Channel %2").arg(g).arg(c);
    }
    for (int b = 0; b < 4; ++b) {
        // Banks sit 384 pixels apart across and 206 down: bank 3 (b = 2) is at x 8, y 212.
        const QRect place(8 + (b % 2) * 384, 6 + (b / 2) * 206, 376, 200);
        GroupBoxDeembed[b] = group(pg, QStringLiteral("De-Embed Bank %1").arg(b + 1),
                                   QStringLiteral("GroupBoxDeembed%1").arg(b + 1), place);
        QGroupBox* box = GroupBoxDeembed[b];
        DeembedBankEnableCheck[b] =
            check(box, QStringLiteral("DeembedBank%1EnableCheck").arg(b + 1), QStringLiteral("Enable"), 10, 24, b);
        caption(box, QStringLiteral("Source:"), 120, 22, 50);
        ComboBoxDeembedBank[b] = combo(box, QStringLiteral("ComboBoxDeembedBank%1").arg(b + 1), groups,
                                       QRect(174, 20, 150, 22), b);
        PanelDeembedBank[b] = plainPanel(box, QStringLiteral("PanelDeembedBank%1").arg(b + 1), QRect(4, 50, 368, 146));
        for (int c = 0; c < 4; ++c) {
            // Channel tags run across banks: bank 2 channel 3 is 1*4+2 = 6.
            const int tag = b * 4 + c;
            CheckBoxDeembedChan[tag] = check(PanelDeembedBank[b],
                                             QStringLiteral("CheckBoxDeembedBank%1Chan%2").arg(b + 1).arg(c + 1),
                                             QStringLiteral("Channel %1").arg(c + 1), 6, 6 + c * 34, tag);
            ComboBoxDeembedChan[tag] =
                combo(PanelDeembedBank[b], QStringLiteral("ComboBoxDeembedBank%1Chan%2").arg(b + 1).arg(c + 1),
                      channels, QRect(110, 4 + c * 34, 200, 22), tag);
        }
        PanelDeembedBank[b]->hide();
        box->hide();
    }
    GroupBoxDeembedSource = group(pg, QStringLiteral("De-Embed Source"), QStringLiteral("GroupBoxDeembedSource"),
                                  QRect(8, 418, 376, 50));
    // Both buttons share one parent and radio buttons are auto-exclusive by default, so no button
    // group is needed.
    RadioButtonDeembedPreDly = new QRadioButton(QStringLiteral("Pre-delay"), GroupBoxDeembedSource);
    RadioButtonDeembedPreDly->setObjectName(QStringLiteral("RadioButtonDeembedPreDly"));
    RadioButtonDeembedPreDly->setGeometry(10, 22, 120, 20);
    RadioButtonDeembedPostDly = new QRadioButton(QStringLiteral("Post-delay"), GroupBoxDeembedSource);
    RadioButtonDeembedPostDly->setObjectName(QStringLiteral("RadioButtonDeembedPostDly"));
    RadioButtonDeembedPostDly->setGeometry(140, 22, 120, 20);
    // FirmwareKnown shows it when the unit has de-embed banks and firmware from kOptionsFrom.
    GroupBoxDeembedSource->hide();
}

// Lays out one set of embed controls for both SDI outputs; the tab bar only picks which output
// they stand for, read through embedTab. The group and channel lists start empty and FirmwareKnown
// fills them with the unit's embed bank names.
void TLX290EFrm::buildEmbedPage()
{
    QWidget* pg = TabSheetEmbed;
    TabControlEmbed = new QTabBar(pg);
    TabControlEmbed->setObjectName(QStringLiteral("TabControlEmbed"));
    TabControlEmbed->addTab(QStringLiteral("SDI Output 1"));
    TabControlEmbed->addTab(QStringLiteral("SDI Output 2"));
    TabControlEmbed->setGeometry(8, 4, 260, 24);
    for (int g = 0; g < 4; ++g) {
        // Groups sit 384 pixels apart across and 196 down, below the 24-pixel tab bar.
        const QRect place(8 + (g % 2) * 384, 30 + (g / 2) * 196, 376, 190);
        GroupBoxGroup[g] = group(pg, QStringLiteral("Audio Group %1").arg(g + 1), QStringLiteral("GroupBoxGroup%1").arg(g + 1), place);
        QGroupBox* box = GroupBoxGroup[g];
        EmbedGroupEnableCheck[g] =
            check(box, QStringLiteral("EmbedGroup%1EnableCheck").arg(g + 1), QStringLiteral("Enable"), 10, 24, g);
        caption(box, QStringLiteral("Source:"), 120, 22, 50);
        ComboBoxEmbedGroup[g] = combo(box, QStringLiteral("ComboBoxEmbedGroup%1").arg(g + 1), {}, QRect(174, 20, 150, 22), g);
        PanelEmbedGroup[g] = plainPanel(box, QStringLiteral("PanelEmbedGroup%1").arg(g + 1), QRect(4, 48, 368, 138));
        for (int c = 0; c < 4; ++c) {
            // Channel tags run across groups: group 4 channel 1 is 3*4+0 = 12.
            const int tag = g * 4 + c;
            CheckBoxGroupChan[tag] = check(PanelEmbedGroup[g], QStringLiteral("CheckBoxGroup%1Chan%2").arg(g + 1).arg(c + 1),
                                           QStringLiteral("Channel %1").arg(c + 1), 6, 6 + c * 32, tag);
            ComboBoxEmbedChan[tag] = combo(PanelEmbedGroup[g],
                                           QStringLiteral("ComboBoxEmbedGroup%1Chan%2").arg(g + 1).arg(c + 1), {},
                                           QRect(110, 4 + c * 32, 220, 22), tag);
        }
        PanelEmbedGroup[g]->hide();
    }
    GroupBoxGroupDelete = group(pg, QStringLiteral("Delete Group"), QStringLiteral("GroupBoxGroupDelete"), QRect(8, 424, 300, 46));
    for (int g = 0; g < 4; ++g)
        CheckBoxDelGroup[g] = check(GroupBoxGroupDelete, QStringLiteral("CheckBoxDelGroup%1").arg(g + 1),
                                    QString::number(g + 1), 10 + g * 70, 20, g);
    GroupBoxSD24 = group(pg, QStringLiteral("SD 24-bit"), QStringLiteral("GroupBoxSD24"), QRect(316, 424, 150, 46));
    CheckBoxSD24Bit = check(GroupBoxSD24, QStringLiteral("CheckBoxSD24Bit"), QStringLiteral("Enable"), 10, 20);
    GroupBoxEmbedOpt = group(pg, QStringLiteral("Embed Insert Option"), QStringLiteral("GroupBoxEmbedOpt"), QRect(474, 424, 294, 46));
    CheckBoxEmbedOpt = check(GroupBoxEmbedOpt, QStringLiteral("CheckBoxEmbedOpt"), QStringLiteral("Keep channels not enabled"), 10, 20);
    CheckBoxEmbedOpt->setToolTip(QStringLiteral("Keeps the incoming channels of a group where a channel is not "
                                                "enabled; works in channel control only."));
    // FirmwareKnown shows it from kOptionsFrom when the unit has embed banks.
    GroupBoxEmbedOpt->hide();
}

// Builds the gain sliders of both gain pages: side 0 holds the four embed bank inputs, side 1 the
// four de-embed bank outputs. Each bank box carries four sliders with their texts, a link box and
// its termination groups; every box starts hidden and 241 pixels high, and FirmwareKnown shows and
// resizes the ones the unit has.
void TLX290EFrm::buildGainPages()
{
    for (int side = 0; side < 2; ++side) {
        QWidget* pg = side == 0 ? TabSheetAudioInputs : TabSheetAudioOutputs;
        for (int b = 0; b < 4; ++b) {
            const QString title = side == 0 ? QStringLiteral("Embed Bank %1 Inputs").arg(b + 1)
                                            : QStringLiteral("De-Embed Bank %1 Outputs").arg(b + 1);
            const QString name = side == 0 ? QStringLiteral("GroupBoxAudioInputsBank%1").arg(b + 1)
                                           : QStringLiteral("GroupBoxAudioOutputsBank%1").arg(b + 1);
            QGroupBox* box = group(pg, title, name, QRect(8 + b * 192, 6, 186, 241));
            (side == 0 ? GroupBoxAudioInputsBank : GroupBoxAudioOutputsBank)[b] = box;
            for (int c = 0; c < 4; ++c) {
                // One index spans both pages: side 1, bank 3, channel 4 is 16 + 8 + 3 = 27, named
                // SlideBarGain28.
                const int index = side * 16 + b * 4 + c;
                auto* s = new TzSlideBar(box);
                s->setObjectName(QStringLiteral("SlideBarGain%1").arg(index + 1));
                s->setGeometry(12 + c * 42, 22, 28, 160);
                s->SetMin(0);
                // Range 0 to 96, starting at the middle value 48 with its matching text.
                s->SetMax(96);
                s->SetValue(48);
                s->setProperty("Tag", index);
                SlideBarGain[index] = s;
                auto* t = NewPlainLabel(Lx290::GainText(48), box);
                t->setObjectName(QStringLiteral("StaticTextGain%1").arg(index + 1));
                t->setAlignment(Qt::AlignCenter);
                t->setGeometry(4 + c * 42, 186, 44, 18);
                t->setProperty("Tag", index);
                StaticTextGain[index] = t;
            }
            // Link boxes count the same way: side 1 bank 2 is link 5, named CheckBoxLinkGain6.
            const int link = side * 4 + b;
            CheckBoxLinkGain[link] = check(box, QStringLiteral("CheckBoxLinkGain%1").arg(link + 1), QStringLiteral("Link"), 12, 212);
            if (side == 0) {
                // The panel starts at y 238, below the box's first height of 241; FirmwareKnown
                // grows the box to 401 with digital I/O so the panel shows.
                PanelSRCDisable[b] = plainPanel(box, QStringLiteral("PanelSRCDisableBank%1").arg(b + 1), QRect(4, 238, 178, 158));
                for (int in = 0; in < 2; ++in) {
                    const int tag = 2 * b + in;
                    // Bank 1's two boxes have their own names; later tags are named CheckBox plus
                    // tag + 3, so tag 2 is CheckBox5.
                    const QString n = tag < 2 ? QStringLiteral("SRCDisableBank1Input%1CheckBox").arg(in + 1)
                                              : QStringLiteral("CheckBox%1").arg(tag + 3);
                    SRCDisableCheck[tag] = check(PanelSRCDisable[b], n, QStringLiteral("SRC off, input %1").arg(in + 1),
                                                 8, 4 + in * 22, tag);
                }
                for (int t = 0; t < 2; ++t) {
                    // Termination groups index 4*b+t: t 0 and 1 are the bank's inputs, placed
                    // here; t 2 and 3 its outputs, placed on the output page.
                    const int tag = 4 * b + t;
                    RadioGroupTerm[tag] = new TLX290RadioGroup(
                        QStringLiteral("RadioGroupAudioBank%1Term%2").arg(b + 1).arg(t + 1),
                        QStringLiteral("Input %1 termination").arg(t + 1), {QStringLiteral("75"), QStringLiteral("110")},
                        PanelSRCDisable[b]);
                    RadioGroupTerm[tag]->setGeometry(4, 50 + t * 50, 170, 44);
                    RadioGroupTerm[tag]->setProperty("Tag", tag);
                }
                PanelSRCDisable[b]->hide();
            } else {
                // FirmwareKnown shows these with digital I/O and grows the box to 337 pixels to
                // hold them.
                for (int t = 2; t < 4; ++t) {
                    const int tag = 4 * b + t;
                    RadioGroupTerm[tag] = new TLX290RadioGroup(
                        QStringLiteral("RadioGroupAudioBank%1Term%2").arg(b + 1).arg(t + 1),
                        QStringLiteral("Output %1 termination").arg(t - 1), {QStringLiteral("75"), QStringLiteral("110")}, box);
                    RadioGroupTerm[tag]->setGeometry(8, 238 + (t - 2) * 48, 170, 44);
                    RadioGroupTerm[tag]->setProperty("Tag", tag);
                    RadioGroupTerm[tag]->hide();
                }
            }
            box->hide();
        }
    }
}

// Lays out the delay type choice and the video delay slider with its current value, maximum and
// entry box. The slider's maximum stays 0 and the slider and box stay disabled until
// applyDelayRange finds a range for the standard row.
void TLX290EFrm::buildDelayPage()
{
    QWidget* pg = TabSheetDelay;
    // Item 0 is frames and item 1 lines; the item index is the mode number the delay writes send.
    VideoDelayTypeGroup = new TLX290RadioGroup(QStringLiteral("VideoDelayTypeGroup"), QStringLiteral("Delay Type"),
                                               {QStringLiteral("Frames"), QStringLiteral("Lines")}, pg);
    VideoDelayTypeGroup->setGeometry(8, 6, 200, 46);
    auto* box = group(pg, QStringLiteral("Video Delay"), QStringLiteral("GroupBoxDelay"), QRect(8, 60, 760, 150));
    caption(box, QStringLiteral("Current delay:"), 10, 22, 100);
    // Label138 shows the current delay and Label145 the maximum.
    Label138 = value(box, QStringLiteral("Label138"), QString(), 114, 22, 200);
    zSlideBarDelay = new TzSlideBar(box);
    zSlideBarDelay->setObjectName(QStringLiteral("zSlideBarDelay"));
    zSlideBarDelay->setGeometry(10, 46, 620, 30);
    zSlideBarDelay->SetMin(0);
    zSlideBarDelay->SetMax(0);
    caption(box, QStringLiteral("Maximum:"), 640, 50, 60);
    Label145 = value(box, QStringLiteral("Label145"), QStringLiteral("0"), 700, 50, 56);
    caption(box, QStringLiteral("Enter value:"), 10, 90, 90);
    EditDelayVal = new QLineEdit(box);
    EditDelayVal->setObjectName(QStringLiteral("EditDelayVal"));
    EditDelayVal->setGeometry(104, 88, 100, 22);
    zSlideBarDelay->setEnabled(false);
    EditDelayVal->setEnabled(false);
}

// ---- link

void TLX290EFrm::SetAddressAndConnect(const QString& portText)
{
    // The port text's prefix decides the link type: "COM" is serial, "LAN" TCP; any other text
    // returns before anything changes and no connection is attempted.
    if (portText.startsWith(QLatin1String("COM"))) {
        m_linkType = LinkType::Serial;
        CommsLabel->setText(QStringLiteral("RS-232:"));
        LabelComPort->setText(portText);
        // DHCP can be changed only over serial; over TCP the box stays disabled.
        DHCPCheckBox->setEnabled(true);
    } else if (portText.startsWith(QLatin1String("LAN"))) {
        m_linkType = LinkType::Tcp;
        CommsLabel->setText(QStringLiteral("TCP/IP"));
        // Over TCP the label shows the port text from its sixth character on.
        LabelComPort->setText(portText.mid(5));
        DHCPCheckBox->setEnabled(false);
    } else {
        return;
    }
    TNetworkPanel::SetAddressAndConnect(portText);
    // The serial settings in use after connecting are kept so LinkDown can put them back.
    if (m_linkType == LinkType::Serial) m_portSettings = serialLink()->settings();
    if (m_linkType == LinkType::Serial && linkState() == LinkState::Disconnected) {
        // The port would not open: the Connect path says why.
        ConnectBtnClick();
    }
    // A port that would not open is no attempt in progress.
    if (linkState() == LinkState::Disconnected) ShowCommState(1);
}

// The status text turns lime and the status and settings groups appear.
void TLX290EFrm::LinkUp()
{
    lblStatusDesc->setStyleSheet(QStringLiteral("background: lime; color: black;"));
    for (QGroupBox* g : {GroupBoxStatus, GroupBoxSettings}) g->show();
}

void TLX290EFrm::LinkDown()
{
    // Commands held back for the login are dropped so none carry over to the next connection.
    m_afterLogin.clear();
    lblStatusDesc->setStyleSheet(QStringLiteral("background: %1; color: white;").arg(kDisconnectedBack.name()));
    UpdateFileButton->hide();
    PanelUpdate->hide();
    for (QGroupBox* g : {GroupBoxStatus, GroupBoxSettings}) g->hide();
    // An upload may have left the port at another speed: the next Connect
    // opens at the port text's.
    if (m_linkType == LinkType::Serial && m_portSettings) serialLink()->apply(*m_portSettings);
    // The connection menu is usable again once the link is down.
    setConnectionMenuEnabled(true);
}

// The first load polls the same list as the page on show.
QStringList TLX290EFrm::FirstLoadPolls() const { return PagePolls(); }

// Builds the periodic reads: SRQ and FPL always, DRQ when the unit has de-embed banks and ERQ when
// it has embed banks, plus the bank, option and system reads only for the page that shows them.
// Example: on Audio Outputs with two de-embed banks and no embed banks the list is SRQ:, FPL:,
// DRQ:, OPG:0, OPG:1.
QStringList TLX290EFrm::PagePolls() const
{
    QStringList q{QStringLiteral("SRQ:"), QStringLiteral("FPL:")};
    QWidget* page = PageControl->currentWidget();
    const bool options = FwVersion() >= Lx290::kOptionsFrom;
    if (DeembedBanks() > 0) {
        q << QStringLiteral("DRQ:");
        if (page == TabSheetAudioOutputs)
            for (int k = 0; k < DeembedBanks(); ++k) q << QStringLiteral("OPG:%1").arg(k);
        else if (page == TabSheetDeembed && options)
            q << QStringLiteral("OPT:1");
    }
    if (EmbedBanks() > 0) {
        q << QStringLiteral("ERQ:");
        if (page == TabSheetAudioInputs) {
            for (int j = 0; j < EmbedBanks(); ++j) {
                q << QStringLiteral("IPG:%1").arg(j);
                // With digital I/O, options 0 and 1 of each embed bank are read as well.
                if (DigitalIO()) q << QStringLiteral("BOP:%1,0").arg(j) << QStringLiteral("BOP:%1,1").arg(j);
            }
        } else if (page == TabSheetEmbed) {
            q << QStringLiteral("SDB:%1").arg(embedTab());
            if (options) q << QStringLiteral("OPT:0");
        }
    }
    if (page == TabSheetSystem) {
        if (m_fw.minor >= 3) q << QStringLiteral("GAC:");
        if (DHCPCheckBox->Checked() && IPAddrLabel->text() == QLatin1String("0.0.0.0")) q << QStringLiteral("NET:1");
    }
    // The delay page reads the current delay.
    if (page == TabSheetDelay) q << QStringLiteral("WVD:");
    return q;
}

// An empty tab bar reports -1, which is taken as output 0.
int TLX290EFrm::embedTab() const { return std::max(0, TabControlEmbed->currentIndex()); }

// ---- identification

void TLX290EFrm::FirmwareKnown()
{
    const QStringList f = versionFields();
    m_fw = Lx290::ParseVersion(f.value(0));
    lblFirmware->setText(QStringLiteral("V") + f.value(0) + QStringLiteral(" \\ V") + f.value(1));
    for (QWidget* w : {static_cast<QWidget*>(GroupBoxVideoInput), static_cast<QWidget*>(GroupBoxVideoOut[0]),
                       static_cast<QWidget*>(GroupBoxVideoOut[1])})
        w->show();
    PageControlSettings->setTabVisible(PageControlSettings->indexOf(TabSheetGeneral), true);
    // Commands held back by an earlier call are dropped before new ones are collected.
    m_afterLogin.clear();
    // Only the first load queues reads and sets up the bank pages; later calls stop here.
    if (!firstLoad()) return;
    const quint32 version = FwVersion();
    // The login comes first: its "RWC:" goes out before anything asked here.
    const bool login = LoginAtFirstVersion();
    // With a login pending each command is held in m_afterLogin, in order; otherwise it goes
    // straight to the engine's queue.
    auto queue = [this, login](const QString& c) {
        if (login) m_afterLogin << c;
        else engine()->QueueCommand(c);
    };

    // 1. Login-capable firmware: the administrator's connection is shown.
    if (Lx290::LoginCapable(m_fw)) {
        GroupBoxAdminConn->show();
        BtnChangeLogin->show();
        queue(QStringLiteral("GAC:"));
    }
    // 2, 3. Brightness and the persistent lock.
    GroupBoxFPB->setVisible(version >= Lx290::kBrightnessFrom);
    if (version >= Lx290::kBrightnessFrom) queue(QStringLiteral("FPB:"));
    FrontPanelLockPersistCheck->setVisible(version >= Lx290::kPersistentLockFrom);
    // 4, 5. Embed banks.
    GroupBoxEmbedOpt->hide();
    const int embed = EmbedBanks();
    // Both SDI outputs' SD 24-bit state is read, and every group and channel list is refilled with
    // the unit's banks: two banks give two group items and eight channel items.
    if (embed > 0) {
        queue(QStringLiteral("SDB:0"));
        queue(QStringLiteral("SDB:1"));
        QStringList banks, chans;
        for (int n = 1; n <= embed; ++n) {
            banks << QStringLiteral("Embed Bank %1").arg(n);
            for (int c = 1; c <= 4; ++c) chans << QStringLiteral("Embed Bank %1 Channel %2").arg(n).arg(c);
        }
        for (QComboBox* c : ComboBoxEmbedGroup) {
            c->clear();
            c->addItems(banks);
        }
        for (QComboBox* c : ComboBoxEmbedChan) {
            c->clear();
            c->addItems(chans);
        }
        for (int i = 0; i < 4; ++i) {
            QGroupBox* box = GroupBoxAudioInputsBank[i];
            // Boxes beyond the unit's bank count are hidden and skipped.
            box->setVisible(i < embed);
            if (i >= embed) continue;
            // With digital I/O the box grows to 401 to show its SRC and termination panel, and
            // options 0 to 3 of the bank are read.
            box->resize(box->width(), DigitalIO() ? 401 : 241);
            PanelSRCDisable[i]->setVisible(DigitalIO());
            RadioGroupTerm[4 * i]->setEnabled(true);
            RadioGroupTerm[4 * i + 1]->setEnabled(true);
            if (DigitalIO())
                for (int item = 0; item < 4; ++item) queue(QStringLiteral("BOP:%1,%2").arg(i).arg(item));
            queue(QStringLiteral("IPG:%1").arg(i));
        }
        // The embed insert option is read and shown only from kOptionsFrom.
        if (version >= Lx290::kOptionsFrom) {
            queue(QStringLiteral("OPT:0"));
            GroupBoxEmbedOpt->show();
        }
    }
    // The Embed and Audio Inputs tabs show only with at least one embed bank.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetEmbed), embed > 0);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetAudioInputs), embed > 0);
    // 6. De-embed banks.
    GroupBoxDeembedSource->hide();
    const int deembed = DeembedBanks();
    for (int k = 0; k < 4; ++k) {
        GroupBoxDeembed[k]->setVisible(k < deembed);
        QGroupBox* out = GroupBoxAudioOutputsBank[k];
        out->setVisible(k < deembed);
        if (k >= deembed) continue;
        queue(QStringLiteral("OPG:%1").arg(k));
        // With digital I/O the output box grows to 337 and shows its two output termination
        // groups, and options 4 and 5 of the bank are read.
        out->resize(out->width(), DigitalIO() ? 337 : 241);
        for (int t = 2; t < 4; ++t) {
            RadioGroupTerm[4 * k + t]->setVisible(DigitalIO());
            RadioGroupTerm[4 * k + t]->setEnabled(true);
        }
        if (DigitalIO())
            for (int item = 4; item < 6; ++item) queue(QStringLiteral("BOP:%1,%2").arg(k).arg(item));
    }
    // The De-Embed and Audio Outputs tabs show only with at least one de-embed bank.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetDeembed), deembed > 0);
    PageControl->setTabVisible(PageControl->indexOf(TabSheetAudioOutputs), deembed > 0);
    if (deembed > 0 && version >= Lx290::kOptionsFrom) {
        queue(QStringLiteral("OPT:1"));
        GroupBoxDeembedSource->show();
    }
    // 7 - 9.
    ApplyChannelMode();
    showOutputStatus();
    PageControlSettings->setCurrentWidget(TabSheetGeneral);
    // FPL, CTM and SRQ are queued after every bank read, so their replies follow the bank
    // settings.
    queue(QStringLiteral("FPL:"));
    queue(QStringLiteral("CTM:"));
    queue(QStringLiteral("SRQ:"));
    // The Delay tab and its read exist only from firmware major 2.
    PageControl->setTabVisible(PageControl->indexOf(TabSheetDelay), m_fw.major >= 2);
    if (m_fw.major >= 2) queue(QStringLiteral("WVD:"));
}

// In boot mode the second version field gives the major number, with minor and patch 0. The update
// button is shown and the video, embed option and de-embed source groups are hidden, along with
// the General settings tab.
void TLX290EFrm::BootLoaderFound()
{
    const QStringList f = versionFields();
    m_fw = {Lx290::ParseBootMajor(f.value(1)), 0, 0};
    UpdateFileButton->show();
    for (QWidget* w : {static_cast<QWidget*>(GroupBoxVideoInput), static_cast<QWidget*>(GroupBoxVideoOut[0]),
                       static_cast<QWidget*>(GroupBoxVideoOut[1]), static_cast<QWidget*>(GroupBoxEmbedOpt),
                       static_cast<QWidget*>(GroupBoxDeembedSource)})
        w->hide();
    PageControlSettings->setTabVisible(PageControlSettings->indexOf(TabSheetGeneral), false);
}

bool TLX290EFrm::LoginAtFirstVersion() const
{
    // Over RS-232 the unit enforces its own access: no login is asked.
    return m_linkType == LinkType::Tcp && Lx290::LoginCapable(m_fw);
}

// The login is asked again whatever the reply text.
bool TLX290EFrm::AskLoginAgainOn(const QString&) const { return true; }

// Over serial the connection carries on. Over TCP the panel is marked WrongDevice and closed from
// the event loop, after this call has returned false.
bool TLX290EFrm::NetworkChangeAcknowledged()
{
    if (m_linkType == LinkType::Serial) return true;
    // Over TCP the unit is moving to its new address: this connection ends.
    WrongDevice = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

void TLX290EFrm::NetSaveAcknowledged()
{
    // A static address is in use at once: read back what the unit now has.
    if (!DHCPCheckBox->Checked()) engine()->QueueCommand(QStringLiteral("NET:1"));
}

// Asks before a static-address save over TCP, the only case that ends the connection; any answer
// other than 1 cancels the save. On confirming, the window is set to close when the link is lost.
bool TLX290EFrm::ConfirmStaticSave()
{
    if (m_linkType == LinkType::Serial || DHCPCheckBox->Checked()) return true;
    if (MessageForm->Execute(QStringLiteral("Changing Network Config"),
                             QStringLiteral("This will close the window and force a re-discover.\r"
                                            "Do you wish to continue?"),
                             50)
        != 1)
        return false;
    SetCloseOnLinkLoss(true);
    return true;
}

// Enables or disables the settings tabs and, on the de-embed and gain pages, every direct child
// but the de-embed source group. On the Embed page only the group boxes, the delete group and the
// SD 24-bit group follow, so the output tab bar stays usable.
void TLX290EFrm::EnableWriteControls(bool on)
{
    for (QWidget* w : {TabSheetGeneral, TabSheetNetwork, TabSheetFactory})
        PageControlSettings->setTabEnabled(PageControlSettings->indexOf(w), on);
    for (QWidget* w : {TabSheetDeembed, TabSheetAudioInputs, TabSheetAudioOutputs}) {
        // The page's content follows; the tab stays choosable for reading.
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != GroupBoxDeembedSource) child->setEnabled(on);
    }
    for (QGroupBox* g : GroupBoxGroup) g->setEnabled(on);
    GroupBoxGroupDelete->setEnabled(on);
    GroupBoxSD24->setEnabled(on);
}

// ---- delay page

int TLX290EFrm::DelayMaximum() const { return zSlideBarDelay->Max(); }

// Mode 1 shows Lines; 0, or no mode chosen, shows Frames.
void TLX290EFrm::showDelay(int value)
{
    const int mode = VideoDelayTypeGroup->ItemIndex();
    Label138->setText(QString::number(value) + (mode == 1 ? QStringLiteral(" Lines") : QStringLiteral(" Frames")));
}

// Sets the slider's maximum and the shown maximum from the delay range of the current standard row
// for the given mode. The slider moves a tenth of the maximum per tick, by integer division: a
// maximum of 25 gives 2, one under 10 gives 0.
void TLX290EFrm::applyDelayRange(int mode)
{
    const std::optional<Lx290::DelayRange> range = Lx290::DelayRangeAt(m_standardRow);
    // No standard known: no range, nothing to choose.
    zSlideBarDelay->setEnabled(range.has_value());
    EditDelayVal->setEnabled(range.has_value());
    // The slider's maximum and the shown maximum both drop to 0.
    if (!range) {
        zSlideBarDelay->SetMax(0);
        Label145->setText(QStringLiteral("0"));
        return;
    }
    const int maximum = range->of(mode);
    zSlideBarDelay->SetMax(maximum);
    zSlideBarDelay->SetStepPerTick(maximum / 10);
    Label145->setText(QString::number(maximum));
}

// On a new delay type the slider's value is converted into the new mode before the range changes,
// then the new mode's range is set. A failed conversion keeps the new range but shows and writes
// nothing; with m_suppressRadio set only the label changes, otherwise the slider moves and the
// value is sent as a counted write.
void TLX290EFrm::VideoDelayTypeGroupClick()
{
    const int mode = VideoDelayTypeGroup->ItemIndex();
    if (mode < 0) return;
    const std::optional<int> converted = Lx290::ConvertDelay(zSlideBarDelay->Value(), mode, m_standardRow);
    applyDelayRange(mode);
    if (!converted) return;
    showDelay(*converted);
    if (m_suppressRadio) return;
    zSlideBarDelay->SetValue(*converted);
    // The write sends the slider's value as read after SetValue, not the converted number itself.
    write(QStringLiteral("WVD:%1,%2").arg(Lx290::Hex(mode), Lx290::Hex(zSlideBarDelay->Value())), true);
}

// Writes the typed delay in the chosen mode as an uncounted write, without moving the slider. Text
// that does not read as a decimal number brings up a message with the current maximum; a value
// above the maximum, or any value while the slider is disabled, is dropped silently.
void TLX290EFrm::EditDelayValReturn()
{
    const std::optional<int> v = ReplyFields::Decimal(EditDelayVal->text().trimmed());
    if (!v) {
        MessageForm->Execute(QStringLiteral("Invalid Number"),
                             QStringLiteral("Please enter a valid value between 0 and %1.").arg(zSlideBarDelay->Max()), 24);
        return;
    }
    if (*v > zSlideBarDelay->Max() || !zSlideBarDelay->isEnabled()) return;
    // With no mode chosen, mode 0 (frames) is sent.
    write(QStringLiteral("WVD:%1,%2").arg(Lx290::Hex(std::max(0, VideoDelayTypeGroup->ItemIndex())), Lx290::Hex(*v)),
          false);
}
