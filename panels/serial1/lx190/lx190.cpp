#include "panels/serial1/lx190/lx190.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "link/replyfields.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace {

const char* const kPanelVersion = "V1.001 14th Aug 2007";

// Every status and settings field is two characters; one that is not two
// digits of its kind (upper-case hexadecimal or decimal) is no number.
bool decimalField(const QString& field, int& value)
{
    const std::optional<int> v = field.size() == 2 ? ReplyFields::Decimal(field) : std::nullopt;
    if (v) value = *v;
    return v.has_value();
}

bool hexField(const QString& field, int& value)
{
    const std::optional<int> v =
        field.size() == 2 ? ReplyFields::Hex(field, ReplyFields::Letters::Upper) : std::nullopt;
    if (v) value = *v;
    return v.has_value();
}

// Where the controls view sits in the form, and its rows.
const QPoint kMainPanelAt(14, 54);
constexpr int kRowTop = 28;
constexpr int kRowPitch = 26;
constexpr int kRowHeight = 20;

// A lit lamp or selected option glows in its colour (lime or red), with a
// lighter top; the border width stays the same lit or not, so the text does
// not jump.
QString litStyle(const char* colour)
{
    const bool red = qstrcmp(colour, "red") == 0;
    return QStringLiteral("QLabel { background-color: %1;"
                          " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:0.5 %1, stop:1 %3);"
                          " color: %4; border: 1px solid %5; border-radius: 3px; }")
        .arg(QLatin1String(colour), red ? QStringLiteral("#ff9a9a") : QStringLiteral("#c4ffc4"),
             red ? QStringLiteral("#b80000") : QStringLiteral("#00b800"),
             red ? QStringLiteral("white") : QStringLiteral("black"),
             red ? QStringLiteral("#3c0606") : QStringLiteral("#063c06"));
}

// Unlit: a status lamp shows as a dark lamp glass with dim text; a group
// title that is a lamp reads as a plain title.
QString unlitStyle(bool title)
{
    return title ? QStringLiteral("QLabel { background: transparent; color: #e1e8f8;"
                                  " border: 1px solid transparent; border-radius: 3px; }")
                 : QStringLiteral("QLabel { background: #1c2338; color: #76819f;"
                                  " border: 1px solid #0c1020; border-radius: 3px; }");
}

QLabel* makeLamp(QWidget* parent, const char* name, const QString& text, bool title = false)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    l->setProperty("titleLamp", title);
    if (title) l->setFont(TSerialPanel::SkinFont(11, true));
    // Unlit, and not yet told a state: the first status reply styles it
    // again once the panel is shown, which settles the font it is drawn in.
    l->setStyleSheet(unlitStyle(title));
    return l;
}

// The rectangle of a group's holder: its labels with a little room around.
template <class List> QRect holderOf(const List& labels, int room = 4)
{
    QRect r;
    for (const QWidget* l : labels) r = r.united(l->geometry());
    return r.adjusted(-room, -room, room, room);
}

} // namespace

TSelectLabel::TSelectLabel(const QString& text, const char* name, int weight, QWidget* parent)
    : QLabel(text, parent), m_weight(weight)
{
    MakePlainLabel(this);
    setObjectName(QLatin1String(name));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    SetSelected(false);
}

void TSelectLabel::SetSelected(bool on)
{
    m_selected = on;
    setStyleSheet(on ? litStyle("lime")
                     : QStringLiteral("QLabel { background: transparent; color: #8e9abb;"
                                      " border: 1px solid transparent; border-radius: 3px; }"));
}

void TSelectLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) emit clicked(this);
}

EnginePolicy TLX190Frm::Policy()
{
    EnginePolicy p = StandardPolicy(QStringLiteral("LX-190"));
    // The chain also reads the front panel; the settings are polled with the status.
    p.IdentChain.append(QStringLiteral("FPL:"));
    p.PollWords.append(QStringLiteral("FPS:"));
    p.PollLogWords.append(QStringLiteral("FPS:"));
    p.StatusPrefixes.append(QStringLiteral("FPS:"));
    return p;
}

UploadParams TLX190Frm::Upload()
{
    UploadParams u{QStringLiteral("X19"), QStringLiteral("DWN"), 100, 0};
    u.PrefixShown = QStringLiteral("x19");
    return u;
}

TLX190Frm::TLX190Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TSerialPanel(owner, factory, {Policy(), Upload(), QStringLiteral("LX190"), QLatin1String(kPanelVersion), 362, clock})
{
    setObjectName(QStringLiteral("LX190Frm"));
    buildForm();
    buildMenu();

    const auto accepted = [](const QString& line, const char* prefix) { return line.startsWith(QLatin1String(prefix)); };
    // "LOC:", "UNL:" and a "MFQ:" with a value change the front panel: the
    // acknowledgement reads it back.
    const DispatchRow::Parser rereadLock = [this](const QString& line, const QString&) {
        if (line.startsWith(QLatin1String("ACK:"))) {
            engine()->stopReplyTimeout();
            QueueCommand(QStringLiteral("FPL:"));
            return Verdict::Accept;
        }
        return line.startsWith(QLatin1String("NAK:")) ? Verdict::Accept : Verdict::Reject;
    };
    engine()->setPanelRows({
        DispatchRow::is({QStringLiteral("SRQ:")}, [this, accepted](const QString& line, const QString&) {
            return accepted(line, "STA:") || accepted(line, "SRQ:") ? parseStatus(line) : Verdict::Reject;
        }),
        DispatchRow::is({QStringLiteral("FPS:")}, [this, accepted](const QString& line, const QString&) {
            return accepted(line, "FPS:") ? parseSettings(line) : Verdict::Reject;
        }),
        DispatchRow::is({QStringLiteral("MFQ:")}, [accepted](const QString& line, const QString&) {
            return accepted(line, "ACK:") ? Verdict::Accept : Verdict::Reject;
        }),
        DispatchRow::is({QStringLiteral("LOC:"), QStringLiteral("UNL:")}, rereadLock),
        DispatchRow::beginsWith({QStringLiteral("MFQ:")}, rereadLock),
        upload()->dispatchRow(),
    });
    ShowView(0);
}

void TLX190Frm::buildForm()
{
    setFixedSize(600, 290);
    setWindowTitle(QStringLiteral("LX-190"));
    setFont(SkinFont(11));

    // Title: the shell's places; device information in bright values.
    PlaceDeviceInfoRows(62, 24, 44, 100, 150, 240, true);
    lblStatusDesc->setGeometry(420, 158, 130, 20);
    edtSerialNumber->setGeometry(150, 134, 80, 20);
    pbProgress->setGeometry(44, 240, 400, 14);
    lblUpload->setGeometry(44, 260, 200, 18);
    lblUploadRate->setGeometry(250, 260, 190, 18);

    // The controls view, drawn over the device information. Its picture is
    // made with the form's; until then it shows the plain body colour.
    MainPanel = new QWidget(this);
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setGeometry(QRect(kMainPanelAt, QSize(572, 224)));
    MainPanel->setAutoFillBackground(true);
    QPalette mp = MainPanel->palette();
    mp.setColor(QPalette::Window, SkinArt::BodyColor());
    MainPanel->setPalette(mp);
    MainPanelImage = NewPlainLabel(MainPanel);
    MainPanelImage->setObjectName(QStringLiteral("MainPanelImage"));
    MainPanelImage->setGeometry(0, 0, MainPanel->width(), MainPanel->height());

    auto title = [this](const QString& text, int x, int w) {
        auto* l = NewPlainLabel(text, MainPanel);
        l->setGeometry(x, 4, w, 18);
        l->setAlignment(Qt::AlignCenter);
        l->setFont(SkinFont(11, true));
        return l;
    };
    auto column = [this](QList<TSelectLabel*>& group, std::initializer_list<std::pair<const char*, const char*>> items,
                         std::initializer_list<int> weights, int x, int w) {
        int row = 0;
        auto weight = weights.begin();
        for (const auto& [text, name] : items) {
            auto* l = new TSelectLabel(QLatin1String(text), name, *weight++, MainPanel);
            l->setGeometry(x, kRowTop + row * kRowPitch, w, kRowHeight);
            group.append(l);
            ++row;
        }
    };
    lblAASync = makeLamp(MainPanel, "lblAASync", QStringLiteral("SYNC"), true);
    lblAASync->setGeometry(0, 4, 192, 18);
    column(SyncModes, {{"MASTER", "SyncMaster"}, {"AUTO", "SyncAuto"}, {"AUTO LOCK", "SyncLock"}, {"SLAVE", "SyncSlave"}},
           {0, 8, 16, 32}, 4, 90);
    column(SyncSources, {{"AES SYNC", "SyncAES"}, {"WORDCLOCK", "SyncWord"}, {"X-CLOCK", "SyncInput"}, {"VIDEO", "SyncVideo"}},
           {1, 2, 3, 4}, 98, 90);
    title(QStringLiteral("MODE"), 200, 114);
    column(OutputModes, {{"CONSUMER", "ModeTypeCon"}, {"FOLLOW SYNC", "ModeTypeFollow"}, {"PROFESSIONAL", "ModeTypePro"}},
           {0, 1, 2}, 204, 106);
    lblInput1 = makeLamp(MainPanel, "lblInput1", QStringLiteral("INPUT 1"), true);
    lblInput1->setGeometry(322, 4, 80, 18);
    column(Input1Types, {{"AES/EBU", "Input1AES"}, {"S/PDIF", "Input1SPDIF"}, {"OPTICAL", "Input1Optical"}},
           {0, 1, 2}, 326, 72);
    lblInput2 = makeLamp(MainPanel, "lblInput2", QStringLiteral("INPUT 2"), true);
    lblInput2->setGeometry(410, 4, 80, 18);
    column(Input2Types, {{"AES/EBU", "Input2AES"}, {"S/PDIF", "Input2SPDIF"}, {"OPTICAL", "Input2Optical"}},
           {0, 1, 2}, 414, 72);
    title(QStringLiteral("FREQUENCY"), 494, 78);
    column(Frequencies, {{"32kHz", "Freq32"}, {"44.1kHz", "Freq44"}, {"48kHz", "Freq48"}, {"88.2kHz", "Freq88"},
                         {"96kHz", "Freq96"}, {"176.4kHz", "Freq176"}, {"192kHz", "Freq192"}},
           {0, 1, 2, 3, 4, 5, 6}, 502, 66);

    title(QStringLiteral("UNIT STATUS"), 0, 490)->move(0, 158);
    StatLock = makeLamp(MainPanel, "StatLock", QStringLiteral("SYNC LOCK"));
    StatALock = makeLamp(MainPanel, "StatALock", QStringLiteral("AUTO LOCK"));
    StatFreq = makeLamp(MainPanel, "StatFreq", QStringLiteral("SYNC FREQ"));
    SDIFitted = makeLamp(MainPanel, "SDIFitted", QStringLiteral("SDI FITTED"));
    AVFitted = makeLamp(MainPanel, "AVFitted", QStringLiteral("AV FITTED"));
    int x = 4;
    for (QLabel* l : {StatLock, StatALock, StatFreq, SDIFitted, AVFitted}) {
        l->setGeometry(x, 184, 90, kRowHeight);
        x += 98;
    }

    for (auto* l : SyncModes) connect(l, &TSelectLabel::clicked, this, &TLX190Frm::SyncMasterClick);
    for (auto* l : SyncSources) connect(l, &TSelectLabel::clicked, this, &TLX190Frm::SyncAESClick);
    for (auto* l : OutputModes) connect(l, &TSelectLabel::clicked, this, &TLX190Frm::ModeTypeConClick);
    for (auto* l : Input1Types) connect(l, &TSelectLabel::clicked, this, &TLX190Frm::Input1AESClick);
    for (auto* l : Input2Types) connect(l, &TSelectLabel::clicked, this, &TLX190Frm::Input2AESClick);
    for (auto* l : Frequencies) connect(l, &TSelectLabel::clicked, this, &TLX190Frm::Freq32Click);
}

void TLX190Frm::PaintFormImage(QImage& picture)
{
    TSerialPanel::PaintFormImage(picture);

    // The controls view's picture: the bare body it covers, with a holder
    // for each group (the two sync columns share one) and the status lamps.
    QImage view = picture.copy(QRect(kMainPanelAt, MainPanel->size()));
    QList<QWidget*> sync;
    for (auto* l : SyncModes) sync.append(l);
    for (auto* l : SyncSources) sync.append(l);
    for (const QRect& r : {holderOf(sync), holderOf(OutputModes), holderOf(Input1Types), holderOf(Input2Types),
                           holderOf(Frequencies),
                           holderOf(QList<QLabel*>{StatLock, StatALock, StatFreq, SDIFitted, AVFitted})})
        SkinArt::DrawPod(view, r);
    MainPanelImage->setPixmap(SkinArt::SharedPixmap(view));
    MainPanelImage->setGeometry(0, 0, view.width(), view.height());
    MainPanelImage->lower();

    // Device information: one holder for the rows and the link label.
    // It starts at the controls view's top, so that view covers it whole.
    SkinArt::DrawPod(picture, QRect(24, kMainPanelAt.y(), 552, 178));
}

void TLX190Frm::buildMenu()
{
    NoLimits1 = MakeAction("NoLimits1", QStringLiteral("No Limits"));
    N48kHzLimit1 = MakeAction("N48kHzLimit1", QStringLiteral("48kHz Limit"));
    N96kHzLimit1 = MakeAction("N96kHzLimit1", QStringLiteral("96kHz Limit"));
    for (QAction* a : {NoLimits1, N48kHzLimit1, N96kHzLimit1}) a->setCheckable(true);
    Controls1 = MakeAction("Controls1", QStringLiteral("Controls"));
    // The check marks show what the unit reports, not what was clicked.
    const auto limitItem = [this](QAction* item, const QString& command) {
        connect(item, &QAction::triggered, this, [this, item, command](bool checked) {
            item->setChecked(!checked);
            QueueCommand(command);
        });
    };
    limitItem(NoLimits1, QStringLiteral("MFQ:0"));
    limitItem(N48kHzLimit1, QStringLiteral("MFQ:1"));
    limitItem(N96kHzLimit1, QStringLiteral("MFQ:2"));
    connect(Controls1, &QAction::triggered, this, [this] { ShowView(1); });

    AddConnectionMenu();
    QMenu* mode = PopupMenu1->addMenu(QStringLiteral("Mode"));
    mode->addMenu(QStringLiteral("Advanced"))->addActions({UploadFirmware1, SetSerialNumber1});
    mode->addMenu(QStringLiteral("Front Panel"))->addActions({LockFrontPanel1, UnlockFrontPanel1});
    mode->addMenu(QStringLiteral("Frequency Selection"))->addActions({NoLimits1, N48kHzLimit1, N96kHzLimit1});
    AddViewMenu({Controls1, DeviceInformation1});
}

bool TLX190Frm::LampLit(const QLabel* lamp) { return lamp->property("lit").toBool(); }

void TLX190Frm::selectOnly(const QList<TSelectLabel*>& group, TSelectLabel* which)
{
    for (TSelectLabel* l : group) l->SetSelected(l == which);
}

int TLX190Frm::groupValue(const QList<TSelectLabel*>& group)
{
    int sum = 0;
    for (const TSelectLabel* l : group)
        if (l->Selected()) sum += l->Weight();
    return sum;
}

void TLX190Frm::SyncMasterClick(TSelectLabel* label)
{
    selectOnly(SyncModes, label);
    if (label == SyncModes.at(0)) {
        // A master makes its own clock: no sync source.
        for (TSelectLabel* s : SyncSources) s->SetSelected(false);
    } else if (groupValue(SyncSources) == 0) {
        SyncSources.at(0)->SetSelected(true);
    }
}

void TLX190Frm::SyncAESClick(TSelectLabel* label)
{
    if (SyncModes.at(0)->Selected()) return;
    selectOnly(SyncSources, label);
}

void TLX190Frm::ModeTypeConClick(TSelectLabel* label) { selectOnly(OutputModes, label); }
void TLX190Frm::Input1AESClick(TSelectLabel* label) { selectOnly(Input1Types, label); }
void TLX190Frm::Input2AESClick(TSelectLabel* label) { selectOnly(Input2Types, label); }
void TLX190Frm::Freq32Click(TSelectLabel* label) { selectOnly(Frequencies, label); }

void TLX190Frm::setLamp(QLabel* lamp, bool lit, const char* colour)
{
    // Every status reply sets every lamp: once the first reply has styled a
    // lamp, only a lamp that changes is styled again (a new style sheet
    // polishes, lays out and repaints the label). What each lamp shows is
    // kept here as well as in its "lit" property: looking a property up by
    // its name on every reply costs more than all the rest of the reply.
    const auto shown = m_lampsLit.constFind(lamp);
    if (shown != m_lampsLit.cend() && *shown == lit) return;
    m_lampsLit.insert(lamp, lit);
    lamp->setProperty("lit", lit);
    lamp->setStyleSheet(lit ? litStyle(colour) : unlitStyle(lamp->property("titleLamp").toBool()));
}

Verdict TLX190Frm::parseStatus(const QString& line)
{
    const ReplyFields status(line);
    lblStatus->setText(status.Column(5, 8));
    int b1 = 0, b2 = 0, b3 = 0;
    // A garbled status leaves the lamps as they are; polling goes on.
    if (hexField(status.Column(5, 2), b1) && hexField(status.Column(8, 2), b2) && hexField(status.Column(11, 2), b3)) {
        setLamp(lblInput1, b1 & 0x20, "red");
        setLamp(lblInput2, b2 & 0x20, "red");
        setLamp(StatALock, b3 & 0x02, "lime");
        setLamp(StatFreq, b3 & 0x04, "lime");
        setLamp(lblAASync, b3 & 0x08, "red");
        setLamp(SDIFitted, b3 & 0x10, "lime");
        setLamp(AVFitted, b3 & 0x20, "lime");
        setLamp(StatLock, false, "lime");
    }
    return Verdict::Accept;
}

Verdict TLX190Frm::parseSettings(const QString& line)
{
    const ReplyFields settings(line);
    for (int i = 0; i < 6; ++i) m_fields[i] = settings.Column(5 + 3 * i, 2);
    for (int i = 0; i < 6; ++i)
        if (m_fields[i] != m_applied[i]) applyField(i, m_fields[i]);
    return Verdict::Accept;
}

void TLX190Frm::applyField(int index, const QString& field)
{
    int v = 0;
    // A field that is no number changes nothing and is not remembered, so the
    // next good value is applied. A number outside what its group can show
    // is refused and logged: the selection stays as it was, and the field is
    // remembered, so a unit that keeps sending it is logged once.
    const auto refuse = [this, index, &field] {
        engine()->LogDebug(QStringLiteral("Settings field %1 out of range refused: ").arg(index + 1) + field,
                           DeviceEngine::LogEvent);
        m_applied[index] = field;
    };
    switch (index) {
    case 0: {
        if (!hexField(field, v)) return;
        // One sync mode bit (or none) and a sync source from 0 to 4.
        const int mode = (v & 0x20) ? 0x20 : (v & 0x10) ? 0x10 : (v & 0x08) ? 0x08 : 0;
        if (v - mode > 4) return refuse();
        if (v & 0x20) {
            SyncMasterClick(SyncModes.at(3));
            v -= 32;
        } else if (v & 0x10) {
            SyncMasterClick(SyncModes.at(2));
            v -= 16;
        } else if (v & 0x08) {
            SyncMasterClick(SyncModes.at(1));
            v -= 8;
        } else if (v == 0) {
            SyncMasterClick(SyncModes.at(0));
        }
        if (v >= 1 && v <= 4) SyncAESClick(SyncSources.at(v - 1));
        break;
    }
    case 1:
        if (!decimalField(field, v)) return;
        if (v < 0 || v > 6) return refuse();
        Freq32Click(Frequencies.at(v));
        break;
    case 2:
        break;   // not used
    case 3:
        if (!decimalField(field, v)) return;
        if (v < 0 || v > 2) return refuse();
        ModeTypeConClick(OutputModes.at(v));
        break;
    case 4:
        if (!decimalField(field, v)) return;
        if (v < 0 || v > 2) return refuse();
        Input1AESClick(Input1Types.at(v));
        break;
    case 5:
        if (!decimalField(field, v)) return;
        if (v < 0 || v > 2) return refuse();
        Input2AESClick(Input2Types.at(v));
        break;
    }
    m_applied[index] = field;
}

void TLX190Frm::FrontPanelReply(const QString& line)
{
    TSerialPanel::FrontPanelReply(line);
    // A reply too short for the limit digit leaves the check marks alone;
    // so does a limit other than 0, 1 or 2, which is logged.
    if (line.size() < 7) return;
    const QChar limit = line.at(6);
    if (limit < QLatin1Char('0') || limit > QLatin1Char('2')) {
        engine()->LogDebug(QStringLiteral("Frequency limit out of range refused: ") + limit, DeviceEngine::LogEvent);
        return;
    }
    NoLimits1->setChecked(limit == QLatin1Char('0'));
    N48kHzLimit1->setChecked(limit == QLatin1Char('1'));
    N96kHzLimit1->setChecked(limit == QLatin1Char('2'));
}

void TLX190Frm::UploadChanges1Click()
{
    QueueCommand(QStringLiteral("CSD:") + HexOf(groupValue(OutputModes), 2));
    QueueCommand(QStringLiteral("FRQ:") + HexOf(groupValue(Frequencies), 2));
    QueueCommand(QStringLiteral("SS1:") + HexOf(groupValue(Input1Types), 2));
    QueueCommand(QStringLiteral("SS2:") + HexOf(groupValue(Input2Types), 2));
    QueueCommand(QStringLiteral("MOD:") + HexOf(groupValue(SyncModes) + groupValue(SyncSources), 2));
    QueueSerialNumberChange();
}

void TLX190Frm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    if (view == 1) {
        MainPanel->move(14, 54);
        MainPanel->show();
        MainPanel->raise();
    } else {
        MainPanel->hide();
    }
}
