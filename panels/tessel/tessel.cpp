/*
 * Runs the monitor panel for one serially connected unit: it builds the tabbed pages, then walks
 * the unit through a chain of queries in which each reply handler queues the next one. The chain
 * runs UID, VER, EBF or SER, DDV and COM when a Dolby card is fitted, the OPT digits, DLY and then
 * G01 to G05. The fifth EQ band sets NormalCommunication, after which the poll supplier starts
 * sending SRQ: and LCK:. Status replies move the bank and source highlights, the Dolby state and
 * the toggle faces, while clicks on labels and keys queue MOD:, BSL: and SS1:/SS2: commands. Bank
 * and source names can be renamed and are kept in a names file chosen by serial number.
 * NormalCommunication, Uploading, BootstrapMode and the model flags are shared by the engine
 * callbacks, the reply rows and the click handlers, so each of them reads the others' results.
 */
#include "panels/tessel/tessel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/tdevice/vokmessages.h"
#include "link/linkchecks.h"
#include "platform/store/inidocument.h"
#include "platform/windows/msgdlg.h"
#include "panels/tessel/tesselmetapage.h"
#include "panels/tessel/tesselupload.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>

using tessel::CharAt;
using tessel::HexAt;

namespace {

const char* const kPanelVersion = "V2.031 14th Dec 2026";
// Prepended to the unit id in ParseUID so that the character positions read there count from the
// reply head.
const QString kUid = QStringLiteral("UID:");

// At most this many sends of one unanswered head while a transfer holds the
// link; then it times out as any other head does.
const int kUploadResends = 10;

// The engine's own identity chain, alternates, follow-ups and poll words are all emptied, because
// replyRows drives the query chain and wireTessel supplies the poll words.
EnginePolicy TesselPolicy()
{
    // Starts from the shared serial policy; the numeric arguments go unchanged to
    // TSerialPanel::StandardPolicy.
    EnginePolicy p = TSerialPanel::StandardPolicy(QStringLiteral("PV"), 100, 6000, 250);
    // Every "PV" unit is of the family; the identity reply then tells which
    // model (or boot loader) it is, and each reply queues the next query.
    p.ModelRule = ModelMatch::StartsWith;
    p.IdentChain.clear();
    p.IdentAlternates.clear();
    p.IdentFollowUps.clear();
    p.PollWords.clear();   // the panel's supplier polls, once the chain is through
    // SRQ: is still logged as a poll even though the supplier, not this list, sends it.
    p.PollLogWords = {QStringLiteral("SRQ:")};
    p.StatusPrefixes = {QStringLiteral("STA:"), QStringLiteral("SRQ:")};
    // A missed SRQ:, LCK: or MOD: reply counts toward MissLimit rather than failing on the first
    // miss.
    p.MissWords = {QStringLiteral("SRQ:"), QStringLiteral("LCK:")};
    p.MissPrefixes = {QStringLiteral("MOD:")};
    p.MissLimit = 2;   // the third miss closes the port
    p.RebootNotice = QStringLiteral("INIT");
    p.OnReboot = EnginePolicy::RebootKind::Reset;
    p.BuiltInSerialWrite = false;
    return p;
}

// Firmware transfer settings for the main firmware; TesselUploads::SkipsFirmwareLine decides which
// file lines are left out of the transfer.
UploadParams TesselUpload()
{
    UploadParams u{QStringLiteral("TESMAIN"), QStringLiteral("DWN"), 150, 150};
    u.AskUsbAdaptor = false;
    u.PrefixShown = QStringLiteral("TesMain");
    u.LogLines = true;
    u.SkipLine = &TesselUploads::SkipsFirmwareLine;
    return u;
}

TSerialPanel::Setup MakeSetup(EngineClock* clock)
{
    TSerialPanel::Setup s{TesselPolicy(), TesselUpload(), QStringLiteral("TESSEL"), QLatin1String(kPanelVersion), 0,
                          clock};
    s.identifiedView = -1;   // the Main page follows the end of the chain
    return s;
}

// Formats value as upper-case hex, zero-padded to width and cut to four characters: HexOf(3, 2)
// gives "03", HexOf(10, 2) gives "0A", and 0x12345 gives "1234".
QString HexOf(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper().left(4);
}

// ---------------------------------------------------------------- pictures

// The toggle buttons' faces: a dark key with a lamp that is out, lit green,
// or lit amber in the Dolby function.
QImage KeyFace(const QColor& lamp)
{
    // The size matches the 77 by 70 geometry given to each toggle button in buildMainPage.
    QImage img(77, 70, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient body(0, 0, 0, 70);
    body.setColorAt(0, QColor(0x4A, 0x50, 0x5E));
    body.setColorAt(1, QColor(0x1C, 0x20, 0x2A));
    p.setPen(QPen(QColor(0x0A, 0x0C, 0x12), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 1.5, 74, 67), 6, 6);
    const QRectF lampRect(18.5, 22.5, 40, 24);
    QRadialGradient glow(lampRect.center(), 26);
    // A default-constructed QColor is invalid, and that is how the "lamp out" face is asked for.
    if (lamp.isValid()) {
        glow.setColorAt(0, lamp.lighter(160));
        glow.setColorAt(0.6, lamp);
        glow.setColorAt(1, lamp.darker(200));
    } else {
        glow.setColorAt(0, QColor(0x3A, 0x3E, 0x46));
        glow.setColorAt(1, QColor(0x12, 0x14, 0x1A));
    }
    p.setBrush(glow);
    p.setPen(QPen(QColor(0x08, 0x09, 0x0C), 1));
    p.drawRoundedRect(lampRect, 4, 4);
    return img;
}

const QImage& ToggleGlyph(const char* name)
{
    // Each face is painted once, on the first call, and then shared by every button and every
    // panel; any name other than the two lit ones gets the dark face.
    static const QImage off = KeyFace(QColor());
    static const QImage on = KeyFace(QColor(0x30, 0xE0, 0x40));
    static const QImage dolby = KeyFace(QColor(0xF0, 0xA0, 0x20));
    if (qstrcmp(name, "imageOn") == 0) return on;
    if (qstrcmp(name, "imageOn_dolby") == 0) return dolby;
    return off;
}

// The input markers: a lock (locked), an open ring (unlocked) or a dot
// (signal present).
QPixmap MarkerPicture(const char* name)
{
    // A name other than imgLock or imgUnlock draws the yellow dot, which ParseLCK requests as
    // "imgSigPres".
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (qstrcmp(name, "imgLock") == 0) {
        p.setPen(QPen(QColor(0x40, 0xE0, 0x50), 1.6));
        p.drawArc(QRectF(3.5, 1.5, 7, 8), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x40, 0xE0, 0x50));
        p.drawRoundedRect(QRectF(2, 6, 10, 7), 1.5, 1.5);
    } else if (qstrcmp(name, "imgUnlock") == 0) {
        p.setPen(QPen(QColor(0xE0, 0x50, 0x40), 1.6));
        p.drawEllipse(QRectF(2.5, 2.5, 9, 9));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xC8, 0x30));
        p.drawEllipse(QRectF(3, 3, 8, 8));
    }
    return pm;
}

// Every label made here shares one colour scheme and a grey disabled look, which is what shows a
// rename target or a channel without audio as greyed.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setStyleSheet(QStringLiteral("QLabel { color: #E1E8F8; } QLabel:disabled { color: #707070; }"));
    return l;
}

// Index p in both tables lines up with BankLabels[p], Banks[p] and BankSourceCounts[p]; bank
// number p + 1 is what status replies and BSL: use.
const char* const kBankNames[6] = {"BankA", "BankB", "BankExA", "BankExB", "BankExC", "BankExD"};
const char* const kBankCaptions[6] = {"A", "B", "EX A", "EX B", "EX C", "EX D"};

} // namespace

// ---------------------------------------------------------------- creation

TTesselFrm::TTesselFrm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, MakeSetup(clock))
{
    // The fixed size and the hand-placed geometry below depend on each other, so moving one widget
    // usually means moving its neighbours.
    setObjectName(QStringLiteral("TesselFrm"));
    setFixedSize(760, 640);
    setFont(SkinFont(11));
    PlaceTitleParts(480, 520, 632, 708);
    // These base-panel labels have no place in this layout.
    for (QLabel* l : {lblStatus, lblUploadRate, lblBasecode, lblUpload}) l->hide();
    // Banks must hold names before ShowSourceLayout runs at the end of construction.
    tessel::DefaultNames(Banks);

    // Tab indices are fixed from here on: 0 Main, 1 User EQ, 2 System, 3 Dolby E, 4 Dolby Digital,
    // 5 Audio Delay; onTick and ParseSRQ refer to them by number.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setGeometry(8, 98, 744, 534);
    Main = new QWidget;
    Main->setObjectName(QStringLiteral("Main"));
    Misc = new QWidget;
    Misc->setObjectName(QStringLiteral("Misc"));
    auto page = [](const char* name) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        return w;
    };
    QWidget* eq = page("tsUserEQ");
    QWidget* dolbyE = page("tsDolbyE");
    QWidget* dolbyD = page("tsDolbyD");
    QWidget* delay = page("tsDelay");
    PageControl->addTab(Main, QStringLiteral(" Main "));
    PageControl->addTab(eq, QStringLiteral("User EQ"));
    PageControl->addTab(Misc, QStringLiteral("System"));
    PageControl->addTab(dolbyE, QStringLiteral("Dolby E Metadata"));
    PageControl->addTab(dolbyD, QStringLiteral("Dolby Digital Metadata"));
    PageControl->addTab(delay, QStringLiteral("Audio Delay"));
    for (int i = 0; i < PageControl->count(); ++i) PaintAsBody(PageControl->widget(i));
    // The Dolby metadata and delay tabs start hidden; ParseSRQ hides 3 and 4 again whenever the
    // Dolby input goes away.
    for (int i = 3; i <= 5; ++i) PageControl->setTabVisible(i, false);
    // Created before wireTessel, because the DDM:, DM2: and DDV: reply rows call into it.
    m_meta = new TesselMetaPages(this, dolbyE, dolbyD);
    // Main stays disabled until onTick sees an open port with no upload running.
    PageControl->setTabEnabled(0, false);
    PageControl->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: 1px solid #0c1020; top: -1px; }"
        "QTabBar::tab { background: #2a3040; color: #c8d0e0; padding: 4px 12px; border: 1px solid #0c1020;"
        " border-bottom: none; border-top-left-radius: 4px; border-top-right-radius: 4px; }"
        "QTabBar::tab:selected { background: #3c4558; color: white; }"
        "QTabBar::tab:disabled { color: #6a7080; }"
        "QLabel { color: #E1E8F8; } QLabel:disabled { color: #707070; }"));

    // The device information strip between the title and the pages.
    const struct {
        const char* caption;
        QLabel* value;
        int x;
    } infos[] = {{"Product", lblProduct, 14}, {"Serial No", lblSerial, 184}, {"Firmware", lblFirmware, 334},
                 {"RS-232", lblCom, 484}};
    // The value labels are white and bold, so they stand out from the plain captions above them.
    QPalette bright = palette();
    bright.setColor(QPalette::WindowText, Qt::white);
    for (const auto& info : infos) {
        auto* caption = NewPlainLabel(QLatin1String(info.caption), this);
        caption->setGeometry(info.x, 44, 150, 16);
        info.value->setGeometry(info.x, 62, 150, 18);
        info.value->setPalette(bright);
        info.value->setFont(SkinFont(12, true));
    }
    // The RS-232 value starts as N/A; this code never fills it in.
    lblCom->setText(QStringLiteral("N/A"));
    lblStatusDesc->setGeometry(634, 52, 110, 22);
    lblStatusDesc->setFont(SkinFont(11, true));
    lblDolbyFirmwareCaption = MakeLabel(this, "lblDolbyFirmwareCaption", QStringLiteral("Dolby Firmware"),
                                        QRect(14, 80, 100, 16));
    lblDolbyFirmware = MakeLabel(this, "lblDolbyFirmware", QStringLiteral("N/A"), QRect(114, 80, 200, 16));
    lblDolbyFirmwareCaption->hide();
    lblDolbyFirmware->hide();

    // The System page comes first because it creates C_DButton and CurrentStateLabel, which
    // wireTessel and ShowCommState use.
    buildSystemPage();
    buildMainPage();
    buildOptions();
    buildDelayPage();
    buildEqPage();

    // The panel menu: View (Debug, Launcher), then the bank and source options.
    PopupMenu1->clear();
    // The menu is rebuilt from scratch: View holds the base panel's Debug and Launcher actions,
    // and it stays disabled until ParseUID sees a unit that is not a boot loader.
    View1 = PopupMenu1->addMenu(QStringLiteral("View"))->menuAction();
    View1->setObjectName(QStringLiteral("View1"));
    View1->menu()->addAction(Debug1);
    View1->menu()->addAction(Launcher1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(UploadChanges1);
    // Upload Changes is kept but hidden, so selections are sent through Auto-Upload.
    UploadChanges1->setVisible(false);
    // Checked by default, so every bank or source click is queued to the unit straight away.
    AutoUpload1 = MakeAction("AutoUpload1", QStringLiteral("Auto-Upload"));
    AutoUpload1->setCheckable(true);
    AutoUpload1->setChecked(true);
    PopupMenu1->addAction(AutoUpload1);

    // Must exist before wireTessel, because replyRows appends m_uploads->rows().
    m_uploads = new TesselUploads(this);
    wireTessel();
    // Opens on System, because Main stays disabled until there is a link.
    PageControl->setCurrentWidget(Misc);
    ShowSourceLayout();
    // State 2, "Trying to Connect".
    ShowCommState(2);
}

TTesselFrm::~TTesselFrm()
{
    CloseEqPresets();   // also when the panel goes without being closed
    m_dolbyTimer.reset();
}

void TTesselFrm::buildSystemPage()
{
    // Builds the System page, whose connect and update buttons and version labels are later shown
    // or hidden by ParseEBF and onTick.
    QWidget* pg = Misc;
    auto* heading = MakeLabel(pg, "Label53", QStringLiteral("Device Information"), QRect(14, 10, 300, 20));
    heading->setFont(SkinFont(13, true));
    CurrentStateLabel =
        MakeLabel(pg, "CurrentStateLabel", QStringLiteral("Please wait while settings are being loaded."),
                  QRect(14, 38, 700, 18));
    CurrentStateLabel->setFont(SkinFont(12, true));
    auto button = [pg](const char* name, const QString& text, const QRect& place) {
        return MakeButton(pg, name, text, place);
    };
    C_DButton = button("C_DButton", QStringLiteral("Connect"), QRect(14, 70, 150, 26));
    UpdateFileButton = button("UpdateFileButton", QStringLiteral("Update Firmware"), QRect(14, 110, 180, 26));
    UpdateFpgaButton = button("UpdateFpgaButton", QStringLiteral("Update Expansion Card"), QRect(14, 146, 180, 26));
    UpdateDolbyButton = button("UpdateDolbyButton", QStringLiteral("Update Dolby Decoder"), QRect(14, 182, 180, 26));
    // These stay disabled until ParseUID or onTick finds a usable link.
    for (TzcFancyButton* b : {UpdateFileButton, UpdateFpgaButton, UpdateDolbyButton}) b->setEnabled(false);
    UpdateFpgaButton->hide();
    UpdateDolbyButton->hide();
    Label41 = MakeLabel(pg, "Label41", QStringLiteral("Current version:"), QRect(206, 114, 110, 18));
    Label42 = MakeLabel(pg, "Label42", QStringLiteral("N/A"), QRect(320, 114, 200, 18));
    Label39 = MakeLabel(pg, "Label39", QStringLiteral("Current version:"), QRect(206, 150, 110, 18));
    Label40 = MakeLabel(pg, "Label40", QStringLiteral("N/A"), QRect(320, 150, 200, 18));
    Label35 = MakeLabel(pg, "Label35", QStringLiteral("Current version:"), QRect(206, 186, 110, 18));
    Label36 = MakeLabel(pg, "Label36", QStringLiteral("N/A"), QRect(320, 186, 200, 18));
    // The expansion-card and Dolby version pairs appear only after ParseEBV or ParseEBF report
    // such a card.
    for (QLabel* l : {Label39, Label40, Label35, Label36}) l->hide();
}

void TTesselFrm::buildMainPage()
{
    QWidget* pg = Main;
    // Builds the Main page: two frames (one row or two), the bank row, the left and right source
    // rows with their markers, the toggle keys and the rename box.
    Bevel2 = new QFrame(pg);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setGeometry(8, 8, 720, 136);
    Bevel3 = new QFrame(pg);
    Bevel3->setObjectName(QStringLiteral("Bevel3"));
    // Bevel3 is taller so that it also encloses the right-hand source row used by the 430;
    // ParseUID shows exactly one of the two frames.
    Bevel3->setGeometry(8, 8, 720, 196);
    for (QFrame* f : {Bevel2, Bevel3}) {
        f->setFrameShape(QFrame::StyledPanel);
        f->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #0c1020; border-radius: 4px; background: #232a38; }"));
        // Moved behind the labels created afterwards, so the frames never cover them.
        f->lower();
    }
    // The "SOURCE - RIGHT" caption stays hidden until ShowSourceLayout reports a right-hand row.
    Bevel3->hide();

    Cap1 = MakeLabel(pg, "Cap1", QStringLiteral("BANK"), QRect(212, 14, 133, 16));
    Cap2 = MakeLabel(pg, "Cap2", QStringLiteral("SOURCE"), QRect(212, 62, 133, 16));
    Cap3 = MakeLabel(pg, "Cap3", QStringLiteral("SOURCE - RIGHT"), QRect(212, 146, 133, 16));
    for (QLabel* c : {Cap1, Cap2, Cap3}) {
        c->setAlignment(Qt::AlignCenter);
        c->setFont(SkinFont(11, true));
    }
    Cap3->hide();

    // Every clickable label reports its row (0 bank, 1 left source, 2 right source) and its
    // 0-based index to labelClicked.
    auto clickLabel = [this, pg](const QString& name, const QString& text, const QRect& place, int row, int index) {
        auto* l = new TPanelClickLabel(text, name.toLatin1().constData(), pg);
        l->setAlignment(Qt::AlignCenter);
        l->setGeometry(place);
        l->setFont(SkinFont(11, row == 0));
        connect(l, &TPanelClickLabel::clicked, this, [this, row, index] { labelClicked(row, index); });
        // The first highlight call always sets the style sheet, because the "highlighted" property
        // is still unset at that point.
        highlight(l, false);
        return l;
    };
    // Bank labels are spaced every 119 px, so the sixth one starts at x = 16 + 5 × 119 = 611.
    for (int p = 0; p < 6; ++p)
        BankLabels[p] = clickLabel(QLatin1String(kBankNames[p]), QLatin1String(kBankCaptions[p]),
                                   QRect(16 + p * 119, 34, 110, 22), 0, p);
    for (int k = 0; k < 10; ++k) {
        // Source labels are spaced every 71 px, and their markers sit 27 px in from each label's
        // left edge.
        SourceLabels[k] = clickLabel(QStringLiteral("Source%1").arg(k + 1), QString::number(k + 1),
                                     QRect(16 + k * 71, 82, 68, 22), 1, k);
        Markers[k] = MakeLabel(pg, QStringLiteral("Image%1").arg(k + 1).toLatin1().constData(), QString(),
                               QRect(43 + k * 71, 108, 14, 14));
        Markers[k]->setPixmap(MarkerPicture("imgLock"));
        Markers[k]->setProperty("picture", QStringLiteral("imgLock"));
        Markers[k]->hide();
        RightLabels[k] = clickLabel(QStringLiteral("SourceR%1").arg(k + 1), QString::number(k + 1),
                                    QRect(16 + k * 71, 166, 68, 22), 2, k);
        RightLabels[k]->hide();
    }
    // imgLeft and imgRight are the lock markers beside the source captions; ParseLCK and
    // ShowSourceLayout decide when they are visible.
    imgLeft = MakeLabel(pg, "imgLeft", QString(), QRect(360, 63, 14, 14));
    imgRight = MakeLabel(pg, "imgRight", QString(), QRect(360, 147, 14, 14));
    for (QLabel* i : {imgLeft, imgRight}) {
        i->setPixmap(MarkerPicture("imgUnlock"));
        i->setProperty("picture", QStringLiteral("imgUnlock"));
        i->hide();
    }

    lblDolbyInfo = MakeLabel(pg, "lblDolbyInfo", QString(), QRect(12, 214, 720, 18));
    lblDolbyInfo->setFont(SkinFont(12, true));

    // The table writes each button and caption back into members through pointers, so a single
    // loop builds all seven keys.
    struct Toggle {
        TzcFancyButton** button;
        const char* name;
        QLabel** caption;
        const char* captionName;
        const char* text;
    };
    QLabel* dimCaption = nullptr;
    QLabel* lCutCaption = nullptr;
    QLabel* rCutCaption = nullptr;
    QLabel* monoCaption = nullptr;
    QLabel* lockCaption = nullptr;
    const Toggle toggles[] = {
        {&zDim, "zDim", &dimCaption, "LblDim", "DIM"},
        {&zLCut, "zLCut", &lCutCaption, "Label24", "CUT "},
        {&zRCut, "zRCut", &rCutCaption, "Label25", "CUT "},
        {&zMono, "zMono", &monoCaption, "Label26", "MONO"},
        {&zPhase, "zPhase", &lblPhase, "lblPhase", "PHASE INVERT"},
        {&zMS, "zMS", &lblMidSide, "lblMidSide", "M+S"},
        {&zFPLock, "zFPLock", &lockCaption, "Label1", "Front Panel Lock"},
    };
    // The keys are 92 px apart; an extra gap after M+S sets Front Panel Lock apart from the
    // others.
    int x = 14;
    for (const Toggle& t : toggles) {
        auto* b = new TzcFancyButton(pg);
        b->setObjectName(QLatin1String(t.name));
        b->SetDefaultLook(TzcFancyButton::dlfNone);
        b->SetColor(Qt::transparent);   // the rounded key's corners show the page
        b->setFocusPolicy(Qt::NoFocus);
        b->setGeometry(x, 250, 77, 70);
        // The tag starts at 0 with the dark face, and ParseSRQ replaces both once status arrives.
        setToggle(b, 0, "imageOff");
        *t.caption = MakeLabel(pg, t.captionName, QLatin1String(t.text), QRect(x - 12, 324, 101, 30));
        (*t.caption)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        (*t.caption)->setWordWrap(true);
        (*t.caption)->setFont(SkinFont(11, true));
        // t.button still points at the member here, even though the member itself is only assigned
        // on the next line.
        x += t.button == &zMS ? 140 : 92;
        *t.button = b;
    }
    // These connections have to come after the loop, because the key members are null until the
    // loop fills them in.
    connect(zDim, &TzcFancyButton::clicked, this, &TTesselFrm::zDimClick);
    connect(zLCut, &TzcFancyButton::clicked, this, &TTesselFrm::zLCutClick);
    connect(zRCut, &TzcFancyButton::clicked, this, &TTesselFrm::zRCutClick);
    connect(zMono, &TzcFancyButton::clicked, this, &TTesselFrm::zMonoClick);
    connect(zPhase, &TzcFancyButton::clicked, this, &TTesselFrm::zPhaseClick);
    connect(zMS, &TzcFancyButton::clicked, this, &TTesselFrm::zMSClick);
    connect(zFPLock, &TzcFancyButton::clicked, this, &TTesselFrm::zFPLockClick);

    // Renaming banks and sources.
    auto* renameBox = new QFrame(pg);
    renameBox->setObjectName(QStringLiteral("RenameBox"));
    renameBox->setGeometry(14, 372, 166, 104);
    renameBox->setStyleSheet(QStringLiteral("QFrame#RenameBox { border: 1px solid #0c1020; border-radius: 4px; background: #232a38; }"));
    // The Edit and Cancel buttons share one slot; zSettingEditClick moves Cancel into it.
    auto smallButton = [renameBox](const char* name, const QString& hint, SkinArt::Glyph glyph) {
        auto* b = new TzcFancyButton(renameBox);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setGeometry(6, 8, 26, 22);
        SkinArt::Dress(b, glyph);
        return b;
    };
    zSettingEdit = smallButton("zSettingEdit", QStringLiteral("Press Edit, then choose Bank/Source to rename."),
                               SkinArt::Glyph::Ok);
    zSettingEdit->setProperty("glyph", QStringLiteral("ImageSaveAsUp"));
    LblSetEdit = MakeLabel(renameBox, "LblSetEdit", QStringLiteral("Edit"), QRect(36, 10, 120, 18));
    zSettingCancel = smallButton("zSettingCancel", QString(), SkinArt::Glyph::Cancel);
    zSettingCancel->setGeometry(86, 8, 26, 22);
    zSettingCancel->setProperty("glyph", QStringLiteral("ImageCancelUp"));
    LblSetCancel = MakeLabel(renameBox, "LblSetCancel", QStringLiteral("Cancel"), QRect(116, 10, 46, 18));
    zSettingCancel->hide();
    LblSetCancel->hide();
    BSNameLabel = MakeLabel(renameBox, "BSNameLabel", QStringLiteral("Bank Name"), QRect(8, 52, 150, 18));
    BSNameLabel->hide();
    BnkSrcRename = new QLineEdit(renameBox);
    BnkSrcRename->setObjectName(QStringLiteral("BnkSrcRename"));
    // Names are limited to 16 characters.
    BnkSrcRename->setMaxLength(16);
    BnkSrcRename->setGeometry(8, 74, 150, 22);
    BnkSrcRename->hide();
    connect(zSettingEdit, &TzcFancyButton::clicked, this, &TTesselFrm::zSettingEditClick);
    connect(zSettingCancel, &TzcFancyButton::clicked, this, &TTesselFrm::zSettingCancelClick);
    // Enter is passed on as key code 13, which is the only key BnkSrcRenameKeyPress acts on.
    connect(BnkSrcRename, &QLineEdit::returnPressed, this, [this] { BnkSrcRenameKeyPress(13); });
}

void TTesselFrm::PaintFormImage(QImage& picture)
{
    // No picture of its own: the base panel's image is used unchanged.
    TSerialPanel::PaintFormImage(picture);
}

void TTesselFrm::wireTessel()
{
    // Hooks the panel into the engine: identity checking, the poll supplier, the reply rows,
    // ticks, reboot handling and the Dolby blink timer.
    DeviceEngine* e = engine();
    // The engine passes the identity text to ParseUID, whose result says whether the unit id
    // matched a known model or a boot loader.
    e->setIdentityCheck([this](const QString& unitId) { return ParseUID(unitId); });
    e->setPollSupplier([this]() -> QStringList {
        // Nothing is polled while the query chain is still running, during a transfer, or while a
        // boot loader is answering.
        if (!NormalCommunication || Uploading || BootstrapMode) return {};
        return {QStringLiteral("SRQ:"), QStringLiteral("LCK:")};
    });
    // The rows are built once, here; their lambdas capture this and read the panel's flags each
    // time a reply comes in.
    e->setPanelRows(replyRows());
    connect(e, &DeviceEngine::ticked, this, &TTesselFrm::onTick);
    // After a reboot the chain has to run again, so NormalCommunication is cleared and the
    // serial-number button is hidden until SER: is answered again.
    connect(e, &DeviceEngine::rebooted, this, [this] {
        NormalCommunication = false;
        Opt.SetSNumButton->hide();
    });
    connect(C_DButton, &TzcFancyButton::clicked, this, &TTesselFrm::C_DButtonClick);
    // blinkDolby runs on the engine clock's timer, which is reset in the destructor and stopped in
    // closeEvent.
    m_dolbyTimer = e->clock()->createTimer(250, false, [this] { blinkDolby(); });
    m_dolbyTimer->start();
}

// ---------------------------------------------------------------- link

QString TTesselFrm::CommStateText(int state)
{
    // Indexed by the comm state: 0 loading, 1 no link, 2 connecting, 3 upload, 4 normal, 5 boot
    // loader, 6 and 7 card uploads, 8 upload done.
    static const char* const texts[] = {
        "Please wait while settings are being loaded.",
        "No Communication - press Connect button to Reconnect",
        "Trying to Connect",
        "Uploading Firmware",
        "Normal Communication",
        "BootStrap Mode - press Update Firmware button",
        "Uploading Expansion Firmware",
        "Uploading Dolby Firmware",
        "Upload complete. Please cycle power on unit before connecting",
    };
    // Any state outside 0 to 8 gives an empty text.
    return state >= 0 && state <= 8 ? QLatin1String(texts[state]) : QString();
}

void TTesselFrm::ShowCommState(int state)
{
    // The number is kept in m_commState as well as being shown.
    m_commState = state;
    CurrentStateLabel->setText(CommStateText(state));
}

void TTesselFrm::SetDeviceName(const QString& name) { Description = name; }

void TTesselFrm::SetAddressAndConnect(const QString& portText)
{
    // Network port texts are not served by this panel: nothing is opened.
    if (!portText.startsWith(QLatin1String("COM"))) {
        // Logged only; the base panel never sees the address.
        LogDebug(QStringLiteral("This unit cannot be reached at ") + portText, DeviceEngine::LogEvent);
        return;
    }
    // Only port texts beginning with "COM" reach the base connect.
    TSerialPanel::SetAddressAndConnect(portText);
    ShowCommState(2);
}

// Internal queuing goes straight to the engine, without the checks that QueueCommand applies to
// typed commands.
void TTesselFrm::Queue(const QString& command) { engine()->QueueCommand(command); }

void TTesselFrm::QueueCommand(const QString& command)
{
    // Any character below 0x20, or DEL, refuses the whole command.
    for (const QChar c : command) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            LogDebug(QStringLiteral("Command refused, it holds a control character"), DeviceEngine::LogEvent);
            return;
        }
    }
    // Serial-number writes and the transfer starts belong to the factory:
    // typed elsewhere they would hand the unit to a transfer nobody feeds.
    static const char* const factoryWords[] = {"WSN:", "DWN:", "UPX:", "UPD:"};
    // For example, "WSN:123456" typed outside factory mode is logged and dropped.
    for (const char* word : factoryWords) {
        if (command.startsWith(QLatin1String(word)) && !factoryMode()) {
            LogDebug(QStringLiteral("Command refused outside factory mode: ") + command, DeviceEngine::LogEvent);
            return;
        }
    }
    // Queued only once both checks have passed.
    Queue(command);
}

void TTesselFrm::setUploading(bool on)
{
    Uploading = on;
    // While on, an unanswered head is resent up to kUploadResends times instead of timing out at
    // once.
    engine()->setKeepUnanswered(on, kUploadResends);
}

void TTesselFrm::onTick(bool open)
{
    // On each tick before the unit is identified: the button offers Disconnect and the state line
    // follows the flags, so BootstrapMode wins over Uploading, which wins over
    // NormalCommunication.
    if (open) {
        if (!engine()->identified()) {
            DefaultSourceNames();
            C_DButton->SetCaption(QStringLiteral("Disconnect"));
            C_DButton->setEnabled(true);
            // For example, with no flags set this shows state 2, "Trying to Connect".
            ShowCommState(BootstrapMode ? 5 : Uploading ? 3 : NormalCommunication ? 4 : 2);
        }
    } else if (!engine()->identified()) {
        C_DButton->SetCaption(QStringLiteral("Connect"));
        C_DButton->setEnabled(true);
        // An "upload complete" message stays on screen while UploadDoneShown is set.
        if (!UploadDoneShown) ShowCommState(1);
        if (PageControl->currentWidget() != Misc) PageControl->setCurrentWidget(Misc);
        NormalCommunication = false;
        HideOptions();
        DefaultSourceNames();
    }
    // Firmware buttons and the Main and User EQ tabs are usable only on an open port with no
    // transfer running; each one is changed only when its state differs.
    const bool usable = open && !Uploading;
    for (TzcFancyButton* b : {UpdateFileButton, UpdateFpgaButton, UpdateDolbyButton})
        if (b->isEnabled() != usable) b->setEnabled(usable);
    if (PageControl->isTabEnabled(0) != usable) PageControl->setTabEnabled(0, usable);
    if (PageControl->isTabEnabled(1) != usable) PageControl->setTabEnabled(1, usable);
}

void TTesselFrm::C_DButtonClick()
{
    // An open port closes even while the unit has not answered: the button
    // says "Disconnect" then.
    if (engine()->identified() || engine()->isOpen()) engine()->Disconnect();
    else engine()->Connect();
}

// Puts all the version texts back to N/A, disables View and restores the default names, since the
// next unit may differ.
void TTesselFrm::ResetDeviceInfo()
{
    TSerialPanel::ResetDeviceInfo();
    Label42->setText(QStringLiteral("N/A"));
    lblDolbyFirmware->setText(QStringLiteral("N/A"));
    Label36->setText(QStringLiteral("N/A"));
    View1->setEnabled(false);
    DefaultSourceNames();
    // The page goes back to System because Main will be disabled again.
    PageControl->setCurrentWidget(Misc);
    // After an expansion-card upload its result stays until the unit is back.
    if (!UploadDoneShown) ShowCommState(1);
}

void TTesselFrm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    // View 0 also brings the System page forward; PageControl is checked because the base
    // constructor may call this before the tabs exist.
    if (view == 0 && PageControl) PageControl->setCurrentWidget(Misc);
}

void TTesselFrm::closeEvent(QCloseEvent* event)
{
    // Timers and port first: nothing may tick or arrive into a closing panel.
    if (!m_closingTessel) {
        // Set first, so a second close event skips the teardown and goes straight to the base
        // handler.
        m_closingTessel = true;
        engine()->stopStatusTimer();
        engine()->stopIndicatorTimer();
        engine()->stopReplyTimeout();
        if (m_dolbyTimer) m_dolbyTimer->stop();
        if (m_uploads) m_uploads->abort();
        engine()->Disconnect();
        if (Dly.IncDecTimer) Dly.IncDecTimer->stop();
        CloseEqPresets();
    }
    // The base close always runs, whether or not the teardown ran.
    TSerialPanel::closeEvent(event);
}

// Read back from the firmware label that ParseVER fills, so before VER: is answered every firmware
// threshold sees whatever that label holds.
int TTesselFrm::firmwareNumber() const { return tessel::FirmwareNumber(lblFirmware->text()); }

// ---------------------------------------------------------------- replies

QList<DispatchRow> TTesselFrm::replyRows()
{
    // Builds the dispatch table: each row names a head and a parser, and the parsers decide
    // Accept, Reject or Keep.
    const auto is = [](const char* head, DispatchRow::Parser p) {
        return DispatchRow::is({QLatin1String(head)}, std::move(p));
    };
    const auto startsWith = [](const QString& line, const char* word) { return line.startsWith(QLatin1String(word)); };
    // A reply that ends the query, with the next query of the chain when the
    // chain is still running.
    const auto chainStep = [this](const QString& next) {
        // Once NormalCommunication is set, a later answer to the same head no longer restarts the
        // chain.
        if (!NormalCommunication && !next.isEmpty()) Queue(next);
        return Verdict::Accept;
    };
    // For each head, the row's parser decides whether the reply belongs to it and what is queued
    // next.
    QList<DispatchRow> rows;
    rows << is("VER:", [this](const QString& l, const QString&) { return ParseVER(l); });
    rows << is("SRQ:", [this](const QString& l, const QString&) { return ParseSRQ(l); });
    // A DDM: reply that ParseDDM refuses is rejected without asking for the second set.
    rows << is("DDM:", [this](const QString& l, const QString&) {
        if (!m_meta->ParseDDM(l)) return Verdict::Reject;
        // The second set only follows a first one that was taken.
        if (firmwareNumber() > 200) Queue(QStringLiteral("DM2:"));
        return Verdict::Accept;
    });
    rows << is("DM2:", [this](const QString& l, const QString&) {
        return m_meta->ParseDM2(l) ? Verdict::Accept : Verdict::Reject;
    });
    // OPT: is matched as a beginning, so "OPT:0" through "OPT:9" all reach ParseOPT.
    rows << DispatchRow::beginsWith({QStringLiteral("OPT:")},
                                    [this](const QString& l, const QString& h) { return ParseOPT(l, h); });
    rows << is("EBV:", [this](const QString& l, const QString&) { return ParseEBV(l); });
    rows << is("EBF:", [this](const QString& l, const QString&) { return ParseEBF(l); });
    // DLY: comes from the OPT:6 step; an ERR: answer skips the delay display but still moves the
    // chain on to OPT:7.
    rows << is("DLY:", [this, chainStep, startsWith](const QString& l, const QString&) {
        // Both DLY: and ERR: are taken as answers to the delay query.
        if (!startsWith(l, "DLY:") && !startsWith(l, "ERR:")) return Verdict::Reject;
        if (startsWith(l, "DLY:")) ShowDelayReply(l);
        return chainStep(QStringLiteral("OPT:7"));
    });
    rows << is("SER:", [this](const QString& l, const QString&) { return ParseSER(l); });
    rows << is("LCK:", [this](const QString& l, const QString&) { return ParseLCK(l); });
    // One row per EQ band, G01: to G05:, matched by containment; each passes its band number to
    // EqBand.
    for (int band = 1; band <= 5; ++band)
        rows << DispatchRow::contains({QStringLiteral("G0%1:").arg(band)},
                                      [this, band](const QString& l, const QString&) { return EqBand(band, l); });
    // WSN: settles on ACK:, while NAK: means the unit already has a serial number and raises a
    // message.
    rows << DispatchRow::beginsWith({QStringLiteral("WSN:")}, [this, startsWith](const QString& l, const QString&) {
        if (startsWith(l, "ACK:")) return Verdict::Accept;
        if (!startsWith(l, "NAK:")) return Verdict::Reject;
        // Passing false leaves the upload flag alone.
        return Refusal(l, QStringLiteral("You have attempted to set the device serial number."),
                       QStringLiteral("The device serial number has already been set."), false);
    });
    // The three uploads' announcements and the unit's answers.
    rows << m_uploads->rows();
    // DDV: is only queued for a Dolby card; both its answer and ERR: lead on to COM:.
    rows << is("DDV:", [this, chainStep, startsWith](const QString& l, const QString&) {
        if (!m_meta->ParseDDV(l) && !startsWith(l, "ERR:")) return Verdict::Reject;
        // A DDV: reply that is neither parsed nor ERR: has already returned Reject above, so only
        // those two reach this step.
        return chainStep(QStringLiteral("COM:"));
    });
    // COM: leads on to SER:, which resumes the main chain.
    rows << is("COM:", [this, chainStep, startsWith](const QString& l, const QString&) {
        if (!startsWith(l, "COM:") && !startsWith(l, "ERR:")) return Verdict::Reject;
        if (startsWith(l, "COM:")) ShowComReply(l);
        return chainStep(QStringLiteral("SER:"));
    });
    return rows;
}

// Settles the head itself and then shows the message.
Verdict TTesselFrm::Refusal(const QString&, const QString& category, const QString& text, bool endsUpload)
{
    // Marks the head as answered here, which is why Keep is returned instead of Accept.
    engine()->acceptHead();
    if (endsUpload) setUploading(false);
    ShowRefusal(category, text);
    // Keep tells the dispatcher not to settle the head a second time.
    return Verdict::Keep;   // settled already
}

void TTesselFrm::ShowRefusal(const QString& category, const QString& text)
{
    // Shown through the shared message form.
    MessageForm->Execute(category, text, 20);
}

bool TTesselFrm::ParseUID(const QString& unitId)
{
    // For example, unit id "PV-3210..." gives "UID:PV-3210...", whose mid(7, 4) is "3210" and
    // mid(7, 3) is "321", so Model3210 is set and Model310 is not.
    const QString reply = kUid + unitId;
    UploadDoneShown = false;
    for (TzcFancyButton* b : {UpdateFileButton, UpdateFpgaButton, UpdateDolbyButton}) b->setEnabled(true);
    // The model flags are worked out again on every identification, so a different unit on the
    // same port replaces the old flags.
    Model430 = CharAt(reply, 8) == u'4';
    Model310 = reply.mid(7, 3) == QLatin1String("310");
    Model3210 = reply.mid(7, 4) == QLatin1String("3210");
    // Units "PV4/..." and "PV10/..." give "4/" at mid(6, 2) or "10/" at mid(6, 3) and are treated
    // as boot loaders.
    BootstrapMode = reply.mid(6, 2) == QLatin1String("4/") || reply.mid(6, 3) == QLatin1String("10/");
    if (!BootstrapMode) View1->setEnabled(true);
    // A boot loader waits for firmware: the state line says so.
    ShowCommState(BootstrapMode ? 5 : NormalCommunication ? 4 : 0);

    // A bank label is shown only when the unit reports at least one source for it.
    const auto showBanks = [this] {
        for (int p = 0; p < 6; ++p) BankLabels[p]->setVisible(BankSourceCounts[p] > 0);
    };
    // Becomes true for any of the three models or a boot loader; any other id returns false to the
    // engine.
    bool known = false;
    if (Model430) {
        Bevel3->show();
        Bevel2->hide();   // the taller frame holds both rows
        // The 430 reads six bank counts as hex digits from consecutive positions starting at 12,
        // and it shows the right-hand source row.
        for (int p = 0; p < 6; ++p) BankSourceCounts[p] = HexAt(reply, 12 + p);
        showBanks();
        for (QLabel* l : RightLabels) l->show();
        imgRight->show();
        Queue(QStringLiteral("VER:"));
        known = true;
    }
    if (Model310) {
        Bevel2->show();
        Bevel3->hide();
        // Bank B: no digit of its own; it keeps what it had.
        const int positions[6] = {12, 0, 14, 15, 16, 17};
        // A position of 0 means "skip", so BankSourceCounts[1] is not read for the 310.
        for (int p = 0; p < 6; ++p)
            if (positions[p]) BankSourceCounts[p] = HexAt(reply, positions[p]);
        showBanks();
        Queue(QStringLiteral("VER:"));
        known = true;
    }
    if (Model3210) {
        Bevel2->show();
        Bevel3->hide();
        // The 3210's bank counts start one position later than the 430's, at 13.
        for (int p = 0; p < 6; ++p) BankSourceCounts[p] = HexAt(reply, 13 + p);
        showBanks();
        // Unlike the other models, VER: is asked only while the chain is still running.
        if (!NormalCommunication) Queue(QStringLiteral("VER:"));
        known = true;
    }
    // With a boot loader, the chain query is not sent; the panel shows BOOTSTRAP and returns to
    // the System page unless an upload is running.
    if (BootstrapMode) {
        if (!Uploading) {
            lblStatusDesc->setText(QStringLiteral("BOOTSTRAP"));
            lblStatusDesc->setStyleSheet(QStringLiteral(
                "background-color: #008000; color: black; border: 1px solid #0c1020; border-radius: 3px;"));
            DefaultSourceNames();
            PageControl->setCurrentWidget(Misc);
        }
        known = true;
    }
    // Only true once one of the branches above has recognised the id.
    return known;
}

Verdict TTesselFrm::ParseVER(const QString& line)
{
    if (!line.startsWith(QLatin1String("VER:"))) return Verdict::Reject;
    // The firmware text is everything after "VER:"; firmwareNumber reads it back from this label.
    lblFirmware->setText(line.mid(4));
    Label42->setText(QStringLiteral("V") + line.mid(4));
    // The EBF: expansion-board query is sent only when bank EX A has sources; otherwise the chain
    // jumps to SER:.
    if (!NormalCommunication) Queue(BankSourceCounts[2] > 0 ? QStringLiteral("EBF:") : QStringLiteral("SER:"));
    return Verdict::Accept;
}

Verdict TTesselFrm::ParseSER(const QString& line)
{
    // Both SER: and ERR: advance the chain; only SER: updates the serial fields and reloads the
    // names file.
    const bool serial = line.startsWith(QLatin1String("SER:"));
    if (!serial && !line.startsWith(QLatin1String("ERR:"))) return Verdict::Reject;
    if (serial) {
        lblSerial->setText(line.mid(4));
        edtSerialNumber->setText(line.mid(4));
        // The set-serial button appears only in factory mode and only for the all-zero serial
        // "000000".
        Opt.SetSNumButton->setVisible(factoryMode() && line.mid(4) == QLatin1String("000000"));
        // The serial text is passed through SanitiseSerialNumber before it goes to
        // SendSerialNumber.
        SendSerialNumber(LauncherWnd, this, SanitiseSerialNumber(line.mid(4)));
        LoadSourceNames();
    }
    // Picks the first option query. Firmware below 118 skips options and goes straight to EQ; a
    // 310 or 3210 at 205 or higher starts at OPT:0; otherwise the 3210 starts at OPT:1 and others
    // at OPT:2, so a 430 at firmware 210 sends OPT:2.
    if (!NormalCommunication) {
        const int f = firmwareNumber();
        if (f < 118) {
            Queue(QStringLiteral("G01:"));
            ShowOldFirmwareOptions();
        }
        else if ((Model310 || Model3210) && f >= 205) Queue(QStringLiteral("OPT:0"));
        else Queue(Model3210 ? QStringLiteral("OPT:1") : QStringLiteral("OPT:2"));
    }
    return Verdict::Accept;
}

QString TTesselFrm::nextOption(int digit) const
{
    // Gives the query that follows the answer to one option digit, depending on firmware and
    // expansion card. For example, card 1 at firmware 314 with card version 410 goes OPT:3, OPT:6,
    // DLY:, OPT:7, OPT:8, OPT:9, G01:, while no card at 150 goes OPT:3, OPT:8, G01:.
    const int f = firmwareNumber();
    const int card = ExpansionCardType;
    switch (digit) {
    case 0: return Model3210 ? QStringLiteral("OPT:1") : QStringLiteral("OPT:2");
    case 1: return QStringLiteral("OPT:2");
    case 2: return QStringLiteral("OPT:3");
    // Cards 2 and 4 go to OPT:4; otherwise old firmware skips to OPT:8, and card 1 gets OPT:6.
    case 3:
        if (card == 2 || card == 4) return QStringLiteral("OPT:4");
        if (f < 202) return QStringLiteral("OPT:8");
        return card == 1 ? QStringLiteral("OPT:6") : QStringLiteral("OPT:7");
    case 4: return f < 202 ? QStringLiteral("G01:") : QStringLiteral("OPT:5");
    case 5: return QStringLiteral("OPT:7");
    case 6: return QStringLiteral("DLY:");
    case 7: return f < 205 ? QStringLiteral("G01:") : QStringLiteral("OPT:8");
    // OPT:9 needs firmware 314 or higher, card version 410 or higher and card 1 or 2; otherwise EQ
    // follows.
    case 8:
        return f >= 314 && ExpansionCardVersion >= 410 && (card == 1 || card == 2) ? QStringLiteral("OPT:9")
                                                                                     : QStringLiteral("G01:");
    case 9: return QStringLiteral("G01:");
    }
    // Only reached for a digit outside 0 to 9, and an empty result stops the chain.
    return QString();
}

Verdict TTesselFrm::ParseOPT(const QString& line, const QString&)
{
    // OPT: replies are shown whether or not the chain is running; the next query is queued only
    // during the chain.
    if (line.startsWith(QLatin1String("OPT:"))) {
        // The option boxes come with the System page's options; the chain
        // goes on by the digit the unit answered for.
        const QChar digit = CharAt(line, 5);
        // A non-digit in the digit position is accepted but neither shown nor used to continue the
        // chain.
        if (digit.isDigit()) ShowOptionReply(digit.digitValue(), line);
        if (digit.isDigit() && !NormalCommunication) {
            const QString next = nextOption(digit.digitValue());
            if (!next.isEmpty()) Queue(next);
        }
        return Verdict::Accept;
    }
    // ACK:, NAK: and ERR: settle the OPT: head without queuing anything, so an ERR: during the
    // chain ends it at that point.
    for (const char* word : {"ACK:", "NAK:", "ERR:"})
        if (line.startsWith(QLatin1String(word))) return Verdict::Accept;
    return Verdict::Reject;
}

Verdict TTesselFrm::ParseEBV(const QString& line)
{
    // A reply other than EBV: hides the expansion version pair and is rejected.
    if (!line.startsWith(QLatin1String("EBV:"))) {
        Label39->hide();
        Label40->hide();
        return Verdict::Reject;
    }
    Label39->show();
    Label40->show();
    const auto digit = [&](int pos) {
        const QChar c = CharAt(line, pos);
        return c.isDigit() ? c.digitValue() : 0;
    };
    // Three digit characters, two positions apart, form the version: digits 4, 1 and 0 give 410,
    // the threshold nextOption checks. A non-digit counts as 0.
    ExpansionCardVersion = 100 * digit(5) + 10 * digit(7) + digit(9);
    Label40->setText(QStringLiteral("V") + line.mid(4));
    return Verdict::Accept;
}

Verdict TTesselFrm::ParseEBF(const QString& line)
{
    if (line.startsWith(QLatin1String("EBF:"))) {
        // The card type is read as a single hex digit; it drives the option chain, the FPGA and
        // Dolby buttons, and whether DDV: is asked.
        ExpansionCardType = HexAt(line, 5);
        const int f = firmwareNumber();
        // The expansion-card update is offered for card types 1 and 2 from firmware 210; at 314
        // and above the card version is also asked, alongside the chain query below.
        if ((ExpansionCardType == 1 || ExpansionCardType == 2) && f >= 210) {
            UpdateFpgaButton->show();
            if (f >= 314) Queue(QStringLiteral("EBV:"));
        }
        // Types 2 and 4 carry the Dolby decoder, so its version and update widgets appear.
        if (ExpansionCardType == 2 || ExpansionCardType == 4) {
            for (QWidget* w : {static_cast<QWidget*>(UpdateDolbyButton), static_cast<QWidget*>(lblDolbyFirmwareCaption),
                               static_cast<QWidget*>(lblDolbyFirmware), static_cast<QWidget*>(Label35),
                               static_cast<QWidget*>(Label36)})
                w->show();
        }
    } else if (line.startsWith(QLatin1String("ERR:"))) {
        // No expansion card fitted.
        ExpansionCardType = 0;
        // ERR: means no card, so every card-related widget is hidden and the type is reset to 0.
        for (QWidget* w : {static_cast<QWidget*>(UpdateFpgaButton), static_cast<QWidget*>(UpdateDolbyButton),
                           static_cast<QWidget*>(Label35), static_cast<QWidget*>(Label36)})
            w->hide();
    } else {
        return Verdict::Reject;
    }
    // Dolby cards continue through DDV: and COM: before SER:; other cards go straight to SER:.
    if (!NormalCommunication)
        Queue(ExpansionCardType == 2 || ExpansionCardType == 4 ? QStringLiteral("DDV:") : QStringLiteral("SER:"));
    return Verdict::Accept;
}

Verdict TTesselFrm::EqBand(int band, const QString& line)
{
    // Everything after the four-character head is stored as the coefficient text for this band.
    DeviceEqCoeff[band - 1] = line.mid(4);
    // Bands 1 to 4 ask for the next band, so any G01: reply, in the chain or not, walks all five
    // bands again.
    if (band < 5) {
        Queue(QStringLiteral("G0%1:").arg(band + 1));
        return Verdict::Accept;
    }
    // Band 5 ends the chain: the preset is stored and the panel switches to normal communication,
    // which lets the poll supplier start.
    StoreRecalledPreset();
    NormalCommunication = true;
    ShowCommState(4);
    // The head is settled here, and Keep is returned so the dispatcher does not settle it again.
    engine()->acceptHead();
    // Main is brought forward only for an identified unit that is not a boot loader and is not
    // uploading.
    if (engine()->identified() && !BootstrapMode && !Uploading) PageControl->setCurrentWidget(Main);
    return Verdict::Keep;
}

// ---------------------------------------------------------------- status and lock

Verdict TTesselFrm::ParseSRQ(const QString& reply)
{
    // Handles status replies, updating highlights, Dolby state and toggle faces.
    if (!reply.startsWith(QLatin1String("SRQ:"))) return Verdict::Reject;
    // An identical status string skips all of the work, so repeated polls with no change cost
    // nothing.
    if (reply == LastStatus) return Verdict::Accept;
    LastStatus = reply;
    const int f = firmwareNumber();
    // Firmware 200 and above selects the newer status layout in ParseStatus.
    const tessel::StatusFields s = tessel::ParseStatus(reply, f >= 200);

    // s.bank and s.source are 1-based, so 0 leaves every label unlit.
    for (int p = 0; p < 6; ++p) {
        highlight(BankLabels[p], s.bank == p + 1);
        Banks[p].active = highlighted(BankLabels[p]);
    }
    for (int k = 0; k < 10; ++k) {
        highlight(SourceLabels[k], s.source == k + 1);
        highlight(RightLabels[k], s.rightSource == k + 1);
    }

    // On a Dolby input, the programme data is worked out again only when the input code changes or
    // the Dolby state is newly entered.
    if (s.dolby) {
        bool changed = false;
        // DolbyCode is set to 255 when Dolby input ends, so the first Dolby status after that
        // always counts as a change.
        if (s.inputCode != DolbyCode || !DolbyInput) {
            changed = true;
            DolbyInput = true;
            DolbyCode = s.inputCode;
            tessel::ShowDolbyPrograms(DolbyCode, DolbyPrograms);
            // Data type 7 keeps the plain phase and M+S meaning; other types turn the two keys
            // into PROGRAMS and CHANNELS, and PROGRAMS is enabled only if there are programmes.
            if (DolbyPrograms.DataType == 7) {
                lblPhase->setText(QStringLiteral("PHASE INVERT"));
                lblMidSide->setText(QStringLiteral("M+S"));
                zPhase->setEnabled(true);
                lblPhase->setEnabled(true);
            } else {
                lblPhase->setText(QStringLiteral("PROGRAMS"));
                lblMidSide->setText(QStringLiteral("CHANNELS"));
                zPhase->setEnabled(DolbyPrograms.ProgramCount > 0);
                lblPhase->setEnabled(DolbyPrograms.ProgramCount > 0);
            }
        }
        const QString info = QStringLiteral("Dolby Operation - ") + DolbyPrograms.FormatName + QStringLiteral(" - ")
                             + DolbyPrograms.ConfigName;
        const int t = DolbyPrograms.DataType;
        // Data types 4 to 6 carry selectable programmes; the label is rewritten only when the
        // programme number changes, for example "... : Prog2 Selected".
        if (t >= 4 && t <= 6) {
            if (s.programme != SelectedProgram) {
                changed = true;
                SelectedProgram = s.programme;
                QString text = info;
                if (DolbyPrograms.ProgramCount > 0 && s.programme > 0)
                    text += QStringLiteral(" : Prog%1 Selected").arg(s.programme);
                lblDolbyInfo->setText(text);
            }
        } else {
            // 255 means "no programme", so the next time a type 4 to 6 status arrives it always
            // rewrites the label.
            SelectedProgram = 255;
            lblDolbyInfo->setText(info);
        }
        if (s.hasProfiles) {
            m_meta->ShowCompr(s.rfProfile);
            m_meta->ShowDynrng(s.lineProfile);
        }
        // Any change asks for the metadata again, and the DDM: row may then ask for DM2:.
        if (changed) Queue(QStringLiteral("DDM:"));
    } else {
        // Leaving Dolby restores the plain key captions, resets the codes to 255 and hides the two
        // Dolby metadata tabs; if one of the higher tabs was showing, the view moves back to Main.
        if (DolbyInput) {
            DolbyInput = false;
            lblPhase->setText(QStringLiteral("PHASE INVERT"));
            lblMidSide->setText(QStringLiteral("M+S"));
            zPhase->setEnabled(true);
            lblPhase->setEnabled(true);
            DolbyCode = 255;
            SelectedProgram = 255;
            if (PageControl->currentIndex() >= 3) PageControl->setCurrentWidget(Main);
            PageControl->setTabVisible(3, false);
            PageControl->setTabVisible(4, false);
        }
        // Banks 3 to 6 are the EX banks, so s.bank 3 or more reports expansion board channels.
        lblDolbyInfo->setText(s.bank > 2 ? QStringLiteral("Normal Operation - Expansion Board Channels Selected")
                                         : QStringLiteral("Normal Operation - Rear Panel Channels Selected"));
    }

    // Mod bits: mod1 1 dim, 2 left cut, 4 right cut, 8 Dolby programmes; mod2 1 mono, 2 phase, 4
    // M+S, 8 Dolby channels.
    const int dt = DolbyPrograms.DataType;
    const bool dolbyE = DolbyInput && dt >= 4 && dt <= 6;
    // Dim always goes through setToggle; setToggle only changes the face when the glyph name
    // differs.
    setToggle(zDim, s.mod1 & 1, (s.mod1 & 1) ? "imageOn" : "imageOff");
    // The other keys are touched only when their tag disagrees with the status bit.
    const auto follow = [this](TzcFancyButton* b, bool on) {
        if (tagOf(b) != int(on)) setToggle(b, on, on ? "imageOn" : "imageOff");
    };
    follow(zLCut, s.mod1 & 2);
    follow(zRCut, s.mod1 & 4);
    follow(zMono, s.mod2 & 1);
    // Plain phase lights green outside Dolby or with data type 7; the Dolby programme function
    // lights amber only for types 4 to 6; otherwise the key is dark and blinks in those types.
    if ((s.mod2 & 2) && (!DolbyInput || dt == 7)) {
        setToggle(zPhase, 1, "imageOn");
        ProgramsBlink = false;
    } else if ((s.mod1 & 8) && dolbyE) {
        setToggle(zPhase, 1, "imageOn_dolby");
        ProgramsBlink = false;
    } else {
        // With programmes available but switched off, blinkDolby flashes the key.
        setToggle(zPhase, 0, "imageOff");
        ProgramsBlink = dolbyE;
    }
    // The programme view is active when the phase key is lit on a Dolby input whose data type is
    // not 7.
    ProgramsView = DolbyInput && dt != 7 && tagOf(zPhase) == 1;
    // M+S follows the same pattern as phase, using mod2 bit 4 for the plain function and bit 8 for
    // Dolby channels.
    if ((s.mod2 & 4) && (!DolbyInput || dt == 7)) {
        setToggle(zMS, 1, "imageOn");
        ChannelsBlink = false;
    } else if ((s.mod2 & 8) && DolbyInput && dt != 7) {
        setToggle(zMS, 1, "imageOn_dolby");
        ChannelsBlink = false;
    } else {
        setToggle(zMS, 0, "imageOff");
        ChannelsBlink = DolbyInput && dt != 7;
    }
    // ShowSourceLayout reads both view flags to decide what the source row holds.
    ChannelsView = DolbyInput && DolbyCode != 7 && tagOf(zMS) == 1;
    ShowSourceLayout();
    return Verdict::Accept;
}

void TTesselFrm::showLock(QLabel* image, bool locked, bool visible)
{
    // The "picture" property records which image is already set, so the pixmap is only drawn again
    // on a change.
    const char* picture = locked ? "imgLock" : "imgUnlock";
    if (image->property("picture").toString() != QLatin1String(picture)) {
        image->setPixmap(MarkerPicture(picture));
        image->setProperty("picture", QLatin1String(picture));
    }
    image->setVisible(visible);
}

Verdict TTesselFrm::ParseLCK(const QString& reply)
{
    // The lock reply is read according to the product text shown, and an unknown product rejects
    // every reply.
    const QString product = lblProduct->text();
    const bool lock = reply.startsWith(QLatin1String("LCK:"));
    const bool err = reply.startsWith(QLatin1String("ERR:"));
    bool accepted = false;
    // PV-310: a '0' hides both markers; anything else shows the left one locked, and the right one
    // only where it is already visible.
    if (product.startsWith(QLatin1String("PV-310"))) {
        if (lock) {
            // CharAt is the same position helper used by ParseUID and ParseOPT.
            if (CharAt(reply, 5) == u'0') {
                showLock(imgLeft, false, false);
                showLock(imgRight, false, false);
            } else {
                showLock(imgLeft, true, true);
                showLock(imgRight, true, imgRight->isVisibleTo(Main));
            }
        }
        accepted = lock || err;
    }
    // PV-3210: one character per source; a '1' shows that source's marker, as a lock in bank B and
    // as a signal dot elsewhere.
    if (product.startsWith(QLatin1String("PV-3210"))) {
        if (lock) {
            const bool bankB = highlighted(BankLabels[1]);
            for (int k = 1; k <= 10; ++k) {
                QLabel* marker = Markers[k - 1];
                if (CharAt(reply, 6 + k) == u'1') {
                    // Bank B is index 1 in BankLabels.
                    const char* picture = bankB ? "imgLock" : "imgSigPres";
                    if (marker->property("picture").toString() != QLatin1String(picture)) {
                        marker->setPixmap(MarkerPicture(picture));
                        marker->setProperty("picture", QLatin1String(picture));
                    }
                    marker->show();
                } else {
                    marker->hide();
                }
            }
        }
        accepted = lock || err;
    }
    // PV-430: separate left and right lock characters; bank B's label is always shown for this
    // product.
    if (product.startsWith(QLatin1String("PV-430"))) {
        BankLabels[1]->show();
        if (lock) {
            const bool left = CharAt(reply, 5) != u'0';
            showLock(imgLeft, left, left);
            const bool right = CharAt(reply, 6) != u'0';
            // The right marker also stays hidden while the Dolby programme list occupies the
            // source row.
            showLock(imgRight, right, right && Model430 && !(DolbyInput && ProgramsView));
        }
        accepted = lock || err;
    }
    // Both LCK: and ERR: are accepted for a known product.
    return accepted ? Verdict::Accept : Verdict::Reject;
}

// ---------------------------------------------------------------- banks and sources

bool TTesselFrm::highlighted(QLabel* label) const { return label->property("highlighted").toBool(); }

void TTesselFrm::highlight(QLabel* label, bool on)
{
    // The state lives in a dynamic property; an unset property counts as different, so the first
    // call always styles the label.
    const QVariant was = label->property("highlighted");
    if (was.isValid() && was.toBool() == on) return;
    label->setProperty("highlighted", on);
    // Lime behind a selected label (opaque), none behind the others.
    label->setStyleSheet(on ? QStringLiteral("QLabel { background: #00FF00; color: black; border-radius: 3px; }"
                                             "QLabel:disabled { color: #707070; }")
                            : QStringLiteral("QLabel { background: transparent; color: #D8DEEA; border: 1px solid #3a4254;"
                                             " border-radius: 3px; } QLabel:disabled { color: #707070; }"));
}

int TTesselFrm::highlightedIndex(const std::array<TPanelClickLabel*, 6>& row) const
{
    // Gives the 1-based position of the lit label, or 0 when none is lit; if several were lit it
    // would give the sum of their positions.
    int sum = 0;
    for (int i = 0; i < 6; ++i)
        if (highlighted(row[i])) sum += i + 1;
    return sum;
}

int TTesselFrm::highlightedIndex(const std::array<TPanelClickLabel*, 10>& row) const
{
    // Same as the six-label form, over the ten source labels.
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        if (highlighted(row[i])) sum += i + 1;
    return sum;
}

void TTesselFrm::ShowSourceLayout()
{
    // Gathers the panel state into the layout helper's input and applies the row it returns to the
    // labels.
    tessel::LayoutInput in;
    in.banks = &Banks;
    in.counts = BankSourceCounts;
    // The first lit bank is used; if none is lit, highlightedBank keeps its default value.
    for (int p = 0; p < 6; ++p) {
        if (highlighted(BankLabels[p])) {
            in.highlightedBank = p + 1;
            break;
        }
    }
    in.model430 = Model430;
    in.dolbyInput = DolbyInput;
    in.programsView = ProgramsView;
    in.channelsView = ChannelsView;
    in.dolby = &DolbyPrograms;
    // The layout decides the caption, how many labels show, their texts, which are enabled and
    // whether a right row exists.
    const tessel::SourceRow row = tessel::LayoutSources(in);

    // Texts are set only when they differ, since this runs on every status change.
    for (int p = 0; p < 6; ++p)
        if (BankLabels[p]->text() != Banks[p].name) BankLabels[p]->setText(Banks[p].name);
    if (Cap2->text() != row.caption) Cap2->setText(row.caption);
    Cap2->setGeometry(row.captionLeft, Cap2->y(), row.captionWidth, Cap2->height());
    Cap3->setVisible(row.rightRow);
    imgRight->setVisible(row.rightRow);
    for (int k = 0; k < 10; ++k) {
        QLabel* l = SourceLabels[k];
        QLabel* r = RightLabels[k];
        if (l->text() != row.texts[k]) l->setText(row.texts[k]);
        l->setVisible(row.count > k);
        l->setEnabled(row.enabled[k]);
        // A programme list uses only the left row, so every right label is hidden.
        if (row.kind == tessel::SourceRow::Programmes) {
            r->setVisible(false);
        } else {
            r->setVisible(row.rightVisible[k]);
            // Only the 430 mirrors the left texts onto its right row.
            if (Model430 && r->text() != row.texts[k]) r->setText(row.texts[k]);
            r->setEnabled(row.enabled[k]);
        }
    }
}

void TTesselFrm::DefaultSourceNames()
{
    tessel::BankRecords defaults;
    tessel::DefaultNames(defaults);
    // Nothing needs doing when no names file is in use and the names already equal the defaults.
    bool same = m_namesFile.isEmpty();
    for (int p = 0; p < 6 && same; ++p)
        same = Banks[p].name == defaults[p].name && Banks[p].sources == defaults[p].sources
               && Banks[p].rightSources == defaults[p].rightSources;
    if (same) return;   // every tick while connecting: nothing to redo
    // The defaults replace the records, but each bank's active flag, which mirrors the status, is
    // kept.
    for (int p = 0; p < 6; ++p) {
        const bool active = Banks[p].active;
        Banks[p] = defaults[p];
        Banks[p].active = active;
    }
    // With no names file, SaveSourceNames does nothing until LoadSourceNames picks a file again.
    m_namesFile.clear();
    ShowSourceLayout();
}

void TTesselFrm::LoadSourceNames()
{
    // The names file follows the serial number, so each unit keeps its own names; an empty path
    // keeps names in memory only.
    m_namesFile = tessel::NamesFilePath(lblSerial->text());
    if (m_namesFile.isEmpty()) {
        LogDebug(QStringLiteral("Bank and source names kept in memory: no names file for serial number ")
                     + lblSerial->text(),
                 DeviceEngine::LogEvent);
    } else {
        IniDocument doc;
        doc.load(m_namesFile);
        // Starts from the current records, so any entry ReadNames leaves untouched keeps its
        // present value.
        tessel::BankRecords read = Banks;
        tessel::ReadNames(doc, read);
        for (int p = 0; p < 6; ++p) {
            // Active flags come from the status and are never taken from the file.
            read[p].active = Banks[p].active;
            Banks[p] = read[p];
        }
    }
    ShowSourceLayout();
    enableAllLabels();
}

void TTesselFrm::SaveSourceNames()
{
    // Without a names file, renames last only until the next reset.
    if (m_namesFile.isEmpty()) return;
    IniDocument doc;
    QString error;
    // The file is loaded first and the names written into that document, so the save rewrites the
    // document as loaded.
    if (doc.load(m_namesFile, &error)) {
        tessel::WriteNames(doc, Banks);
        if (doc.save(m_namesFile, &error)) return;
    }
    // A failed load or save shows an error, with the message text appended when there is one.
    MessageDlg(QStringLiteral("Error writing ") + m_namesFile + (error.isEmpty() ? QString() : QStringLiteral(": ") + error),
               mtError, mbOK, this);
}

void TTesselFrm::enableAllLabels()
{
    // Unlike the bank labels, the source rows are not simply enabled: the layout sets their state.
    for (QLabel* l : BankLabels) l->setEnabled(true);
    // The source rows as the layout has them: a channel without audio stays grey.
    ShowSourceLayout();
}

void TTesselFrm::labelClicked(int row, int index)
{
    // Row numbers match the ones given in buildMainPage: 0 bank, 1 left source, 2 right source.
    if (row == 0) BankClick(index + 1);
    else if (row == 1) SourceClick(index + 1);
    else RightSourceClick(index + 1);
}

void TTesselFrm::BankClick(int bank)
{
    QLabel* label = BankLabels[bank - 1];
    // In rename mode a click only chooses the label to rename, and nothing is sent.
    if (RenameMode) {
        BnkSrcRename->setText(label->text());
        BnkSrcRename->show();
        BSNameLabel->setText(QStringLiteral("Bank Name"));
        BSNameLabel->show();
        BnkSrcRename->setFocus();
        MarkRenameTarget(label);
        return;
    }
    // The flag tells UploadChanges1Click to send BSL:, and it is cleared once the click has been
    // handled.
    BankClicked = true;
    SourceClicked = RightSourceClicked = false;
    for (int p = 0; p < 6; ++p) {
        highlight(BankLabels[p], p == bank - 1);
        Banks[p].active = p == bank - 1;
    }
    ShowSourceLayout();
    // For example, bank 3 queues "BSL:03".
    if (AutoUpload1->isChecked()) UploadChanges1Click();
    BankClicked = false;
}

void TTesselFrm::SourceClick(int source) { pickSource(SourceLabels, source, SourceClicked); }

void TTesselFrm::RightSourceClick(int source) { pickSource(RightLabels, source, RightSourceClicked); }

void TTesselFrm::pickSource(const std::array<TPanelClickLabel*, 10>& labels, int source, bool& clicked)
{
    // Rename is refused while the row shows Dolby programmes or channels instead of source names.
    if (RenameMode) {
        if (DolbyInput && (ProgramsView || ChannelsView)) return;
        QLabel* label = labels[source - 1];
        BnkSrcRename->setText(label->text());
        BnkSrcRename->show();
        BSNameLabel->setText(QStringLiteral("Source Name"));
        BSNameLabel->show();
        BnkSrcRename->setFocus();
        MarkRenameTarget(label);
        return;
    }
    // Only this click is the one Upload Changes reports.
    BankClicked = SourceClicked = RightSourceClicked = false;
    // clicked refers to SourceClicked or RightSourceClicked, chosen by the caller.
    clicked = true;
    for (int k = 0; k < 10; ++k) highlight(labels[k], k == source - 1);
    if (AutoUpload1->isChecked()) UploadChanges1Click();
    // Cleared again so that a later upload does not repeat this click.
    clicked = false;
}

void TTesselFrm::UploadChanges1Click()
{
    // Only one selection is sent: bank, then left source (source 10 gives "SS1:0A"), and only for
    // the 430 the right source.
    if (BankClicked) Queue(QStringLiteral("BSL:") + HexOf(highlightedIndex(BankLabels), 2));
    else if (SourceClicked) Queue(QStringLiteral("SS1:") + HexOf(highlightedIndex(SourceLabels), 2));
    else if (Model430) Queue(QStringLiteral("SS2:") + HexOf(highlightedIndex(RightLabels), 2));
    // The names are loaded again after every upload, which also re-enables the labels.
    LoadSourceNames();
}

void TTesselFrm::MarkRenameTarget(QLabel* label)
{
    // Every label except the target is disabled, which shows the user which one is being renamed.
    m_renameTarget = label;
    for (QLabel* l : BankLabels) l->setEnabled(l == label);
    for (QLabel* l : SourceLabels) l->setEnabled(l == label);
    for (QLabel* l : RightLabels) l->setEnabled(l == label);
}

void TTesselFrm::zSettingEditClick()
{
    // Enters rename mode: Edit is hidden and Cancel takes its place.
    zSettingEdit->setProperty("glyph", QStringLiteral("ImageSaveAsDown"));
    RenameMode = true;
    zSettingEdit->hide();
    LblSetEdit->hide();
    // Cancel moves into Edit's slot at the left of the box.
    zSettingCancel->move(6, zSettingCancel->y());
    LblSetCancel->move(36, LblSetCancel->y());
    LblSetCancel->show();
    zSettingCancel->show();
}

void TTesselFrm::ApplyRename()
{
    // The new name goes to the bank label, or into the bank record that CurrentBank picks.
    const QString name = BnkSrcRename->text();
    // A reference into Banks, so the source writes below update the stored record directly.
    tessel::BankRecord& bank = Banks[tessel::CurrentBank(Banks)];
    for (int p = 0; p < 6; ++p) {
        if (m_renameTarget != BankLabels[p]) continue;
        BankLabels[p]->setText(name);
        Banks[p].name = name;
    }
    for (int k = 0; k < 10; ++k) {
        if (m_renameTarget == SourceLabels[k]) {
            SourceLabels[k]->setText(name);
            bank.sources[k] = name;
            // On the 430, a left source name is copied to the matching right source, since both
            // rows show the same source.
            if (Model430) {
                bank.rightSources[k] = bank.sources[k];
                RightLabels[k]->setText(name);
            }
        } else if (m_renameTarget == RightLabels[k]) {
            // Both rows show source k: the pair is renamed together.
            RightLabels[k]->setText(name);
            bank.rightSources[k] = name;
            SourceLabels[k]->setText(name);
            bank.sources[k] = name;
        }
    }
    // With no target set, the loops change nothing, and the box is still cleared and hidden.
    m_renameTarget = nullptr;
    BnkSrcRename->clear();
    BnkSrcRename->hide();
    BSNameLabel->hide();
}

void TTesselFrm::BnkSrcRenameKeyPress(int key)
{
    // Only Enter (13) ends the rename.
    if (key != 13) return;
    ApplyRename();
    // Rename mode is left before saving, so a failed save still returns to normal mode.
    RenameMode = false;
    SaveSourceNames();
    for (QLabel* l : BankLabels) l->setEnabled(true);
    for (QLabel* l : SourceLabels) l->setEnabled(true);
    for (QLabel* l : RightLabels) l->setEnabled(true);
    // The layout restores the grey state of channels without audio after every label was enabled
    // above.
    ShowSourceLayout();
    zSettingEdit->setEnabled(true);
    zSettingEdit->setProperty("glyph", QStringLiteral("ImageSaveAsUp"));
    zSettingEdit->show();
    LblSetEdit->show();
    LblSetCancel->hide();
    zSettingCancel->hide();
}

void TTesselFrm::zSettingCancelClick()
{
    // Like Enter, but nothing is renamed or saved; the source rows get their enabled state back
    // from the layout.
    for (QLabel* l : BankLabels) l->setEnabled(true);
    ShowSourceLayout();
    BnkSrcRename->clear();
    BnkSrcRename->hide();
    BSNameLabel->hide();
    zSettingEdit->setEnabled(true);
    zSettingEdit->setProperty("glyph", QStringLiteral("ImageSaveAsUp"));
    RenameMode = false;
    zSettingCancel->setEnabled(true);
    zSettingEdit->show();
    LblSetEdit->show();
    LblSetCancel->hide();
    zSettingCancel->hide();
}

// ---------------------------------------------------------------- modifiers

int TTesselFrm::tagOf(const QWidget* button) { return button->property("Tag").toInt(); }

void TTesselFrm::setToggle(TzcFancyButton* button, int tag, const char* glyph)
{
    // The tag is always written, even when the face is already right.
    button->setProperty("Tag", tag);
    // The images are swapped only when the face name changes, which avoids redrawing on every
    // status reply.
    if (button->property("glyph").toString() == QLatin1String(glyph)) return;
    button->setProperty("glyph", QLatin1String(glyph));
    const QImage& face = ToggleGlyph(glyph);
    // All four states get the same face, so pressing or disabling does not change the look.
    button->SetGlyphUp(face);
    button->SetGlyphDown(face);
    button->SetGlyphFocused(face);
    button->SetGlyphDisabled(face);
}

void TTesselFrm::toggleClick(TzcFancyButton* button, const QString& command)
{
    // Flips the tag, shows the matching face and sends the new value: dim at 0 becomes 1 and
    // queues "MOD:0,1".
    const int tag = 1 - tagOf(button);
    setToggle(button, tag, tag ? "imageOn" : "imageOff");
    Queue(command + QString::number(tag));
}

// Each key has its own command prefix, to which toggleClick appends the new 0 or 1.
void TTesselFrm::zDimClick() { toggleClick(zDim, QStringLiteral("MOD:0,")); }
void TTesselFrm::zLCutClick() { toggleClick(zLCut, QStringLiteral("MOD:1,")); }
void TTesselFrm::zRCutClick() { toggleClick(zRCut, QStringLiteral("MOD:2,")); }
void TTesselFrm::zMonoClick() { toggleClick(zMono, QStringLiteral("MOD:5,")); }
void TTesselFrm::zFPLockClick() { toggleClick(zFPLock, QStringLiteral("FPL:")); }

void TTesselFrm::zPhaseClick()
{
    // Outside Dolby mode this is the plain phase key; in Dolby mode it sends MOD:8 with the amber
    // face.
    if (!dolbyMode()) return toggleClick(zPhase, QStringLiteral("MOD:6,"));
    const int tag = 1 - tagOf(zPhase);
    setToggle(zPhase, tag, tag ? "imageOn_dolby" : "imageOff");
    Queue(QStringLiteral("MOD:8,") + QString::number(tag));
    // Switching the Dolby function off starts the blinking, and switching it on stops it.
    ProgramsBlink = tag == 0;
}

void TTesselFrm::zMSClick()
{
    if (!dolbyMode()) return toggleClick(zMS, QStringLiteral("MOD:7,"));
    const int tag = 1 - tagOf(zMS);
    setToggle(zMS, tag, tag ? "imageOn_dolby" : "imageOff");
    Queue(QStringLiteral("MOD:9,") + QString::number(tag));
    ChannelsBlink = tag == 0;
}

void TTesselFrm::blinkDolby()
{
    // A Dolby-function button that is off blinks between its lit and off
    // faces; every panel of the plug-in blinks in the same phase, which
    // starts dark.
    static bool BlinkLit = false;
    // Only the face changes; the tag stays put, so status and clicks still see the real state.
    const char* face = BlinkLit ? "imageOn_dolby" : "imageOff";
    if (ProgramsBlink) setToggle(zPhase, tagOf(zPhase), face);
    if (ChannelsBlink) setToggle(zMS, tagOf(zMS), face);
    BlinkLit = !BlinkLit;
}
