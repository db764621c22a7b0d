/*
 * Builds and runs the form parts that the Dolby network panels share: fixed-geometry widgets, a
 * gain bank, remote-output lists, lamp labels and the metadata report. Status-reply fields come in
 * as text. PairedField splits them into hex pairs, and GainBank::ShowField or ShowRemotesReply
 * then put the values on sliders and lists without sending anything. User changes go the other
 * way, as text commands through the panel's QueueWrite. To print, ReportLines walks a row list
 * from FullReportRows or DecoderReportRows and PrintReport takes the result. Each widget is
 * parented to the page or box passed in, so Qt owns it.
 */
#include "panels/network/dolby/aesparts.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/controls/skin/art/skinart.h"
#include "panels/network/networkpanel.h"
#include "panels/shell/reportprinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTextEdit>

namespace AesParts {

namespace {
// Colour of a lit lamp. The unlit colour is read from the application palette on each SetLamp
// call.
const QColor kLime(0x00, 0xFF, 0x00);
}

// Column n sits at x = 16 + (n - 1) * 66. So n = 1 puts the caption at 0 and the slider at 20, and
// n = 3 puts them at 132 and 152. The dB text reads "0.0" until a value is shown through
// GainBank::Show.
GainColumn AddGainColumn(QWidget* box, int n, const QString& caption)
{
    const int x = 16 + (n - 1) * 66;
    auto* l = NewPlainLabel(caption, box);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(x - 16, 18, 62, 16);
    auto* s = new TzSlideBar(box);
    s->setObjectName(QStringLiteral("ChanGain%1Bar").arg(n));
    s->SetOrientation(TzSlideBar::orVertical);
    s->SetColor(SkinArt::BodyColor());
    s->SetMin(0);
    s->SetMax(96);
    s->setProperty("Tag", n - 1);
    s->setGeometry(x + 4, 36, 22, 150);
    auto* t = NewPlainLabel(QStringLiteral("0.0"), box);
    t->setObjectName(QStringLiteral("ChanGain%1Text").arg(n));
    t->setAlignment(Qt::AlignCenter);
    t->setGeometry(x - 4, 190, 38, 16);
    return {l, s, t};
}

QString GainText(int value)
{
    // Each slider step is 0.5 dB and 48 is the zero point: 0 gives "-24.0", 47 gives "-0.5", 48
    // gives "0.0" and 96 gives "24.0".
    return QString::number(value * 0.5 - 24.0, 'f', 1);
}

std::optional<QList<int>> PairedField(const QString& field, int n)
{
    if (field.size() != 2 * n) return std::nullopt;
    QList<int> out;
    // With n = 2, "0A30" yields 10 and 48.
    for (int k = 0; k < n; ++k) {
        bool ok = false;
        const QStringView pair = QStringView(field).mid(2 * k, 2);
        // Every character must be a hex digit. A pair like "-1", which toInt would read as a
        // signed number, is therefore refused.
        for (QChar c : pair)
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return std::nullopt;
        const int v = pair.toInt(&ok, 16);
        if (!ok) return std::nullopt;
        out << v;
    }
    return out;
}

QStringList ProgramTabs(const QString& configName)
{
    QStringList tabs;
    int n = 0;
    QString rest = configName.trimmed();
    // Words are taken one at a time from the front of rest. Program numbering carries over in n,
    // so programs count up across words. "4x2 + 7.1 Screen" gives "Program 1 - Stereo" to "Program
    // 4 - Stereo", then drops the "+", then matches the rest whole and adds one unnumbered "7.1
    // Screen" tab.
    while (!rest.isEmpty()) {
        // "7.1 Screen" holds a blank, so it is matched whole before any split, and it ends the
        // loop.
        if (rest == QLatin1String("7.1 Screen")) {
            tabs << QStringLiteral("7.1 Screen");
            break;
        }
        const int blank = rest.indexOf(QLatin1Char(' '));
        const QString token = blank < 0 ? rest : rest.left(blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
        if (token.contains(QLatin1Char('+'))) continue;
        int count = 1;
        QString kind = token;
        // In a word of the form "NxK", the count is the first character's digit and the kind is
        // the third character: "8x1" gives eight Mono tabs. If the first character is not a digit,
        // digitValue returns -1, which is clamped to 0, so the word adds no tabs.
        if (token.contains(QLatin1Char('x'))) {
            count = token.at(0).digitValue();
            kind = token.mid(2, 1);
            if (count < 0) count = 0;
        }
        // Only kinds "1" and "2" are renamed. Any other kind, such as "5.1", becomes the tab name
        // as written.
        const QString name = kind == QLatin1String("1")   ? QStringLiteral("Mono")
                             : kind == QLatin1String("2") ? QStringLiteral("Stereo")
                                                          : kind;
        for (int i = 1; i <= count; ++i) tabs << QStringLiteral("Program %1 - %2").arg(n + i).arg(name);
        n += count;
    }
    return tabs;
}

void SetLamp(QLabel* lamp, bool lit)
{
    // The state is kept as a dynamic property so LampLit can read it back without parsing the
    // style sheet.
    lamp->setProperty("lit", lit);
    const QColor c = lit ? kLime : QApplication::palette().color(QPalette::Button);
    NetForm::SetSheet(lamp, QStringLiteral("background: %1; color: black;").arg(c.name()));
}

// A label never passed to SetLamp has no "lit" property, so it reads as false.
bool LampLit(const QLabel* lamp) { return lamp->property("lit").toBool(); }

void AddLampRow(QWidget* box, const QString& nameFormat, int x, int y, std::span<QLabel*> lamps)
{
    // The span's size decides how many lamps are made. Each slot is overwritten with a new label
    // that starts unlit.
    for (int i = 0; i < int(lamps.size()); ++i) {
        auto* l = NewPlainLabel(QString::number(i + 1), box);
        l->setObjectName(nameFormat.arg(i + 1));
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setGeometry(x + i * 28, y, 22, 18);
        SetLamp(l, false);
        lamps[i] = l;
    }
}

QTabWidget* BuildDecoderPages(QWidget* page, const QFont& tabFont, QLabel** bitstream, const std::array<QWidget**, 3>& pages)
{
    caption(page, QStringLiteral("Bitstream Format:"), 8, 6, 110);
    *bitstream = value(page, QStringLiteral("BitstreamLabel2"), QStringLiteral("N/A"), 120, 6, 300);
    // The tab area starts at y = 28, just under the bitstream row at y = 6.
    return NetForm::BuildInnerPages(page, QStringLiteral("DecoderPageControl"), QRect(4, 28, 770, 446), tabFont,
                                    {{pages[0], "DecoderControlTabSheet", "Control"},
                                     {pages[1], "DecoderPCMMetadataTabSheet", "PCM Metadata"},
                                     {pages[2], "DecoderMetadataStatusTabSheet", "Metadata Status"}});
}

// The sections are kept apart so FullReportRows and DecoderReportRows can join them in different
// sets. The trailing empty row belongs to the common section.
const QList<ReportRow> kReportCommonRows = {
    {"Dolby E Common Metadata", nullptr},
    {"Program Configuration:", "lblprogcfg"},
    {"Frame Rate:", "lblframerate"},
    {"Bit Depth:", "lblbitdepth"},
    {"", nullptr},
};
const QList<ReportRow> kReportAc3Rows = {
    {"Dialogue Normalization:", "lbldnorm"},
    {"Channel Mode:", "lblcmod"},
    {"LFE Channel:", "lbllfeon"},
    {"Bitstream Mode:", "lblbsmod"},
    {"Line Mode Profile:", "lbldynrng1"},
    {"RF Mode Profile:", "lblcompr1"},
    {"Center Downmix Level:", "lblcmix"},
    {"Surround Downmix Level:", "lblsmix"},
    {"Dolby Surround Mode:", "lbldsurmod"},
};
const QList<ReportRow> kReportFilterRows = {
    {"DC Filter:", "lblhpfon"},
    {"Lowpass Filter:", "lblbwlpfon"},
    {"LFE Filter:", "lbllfelpfon"},
    {"Surround Phase Shift:", "lblsur90on"},
    {"Surround 3dB Attenuation:", "lblsuratton"},
};
const QList<ReportRow> kReportTailRows = {
    {"", nullptr},
    {"Audio Production Information", nullptr},
    {"Mixing Level:", "lblmixlevel"},
    {"Room Type:", "lblroomtype"},
    {"", nullptr},
    {"Extended Bitstream Information", nullptr},
    {"Preferred Downmix:", "lbldmixmod"},
    {"Lt/Rt Center Downmix Level:", "lblltrtcmixlev"},
    {"Lt/Rt Surround Downmix Level:", "lblltrtsurmixlev"},
    {"Lo/Ro Center Downmix Level:", "lbllorocmixlev"},
    {"Lo/Ro Surround Downmix Level:", "lbllorosurmixlev"},
    {"Dolby Surround EX Mode:", "lbldsurexmod"},
};

const QList<ReportRow>& FullReportRows()
{
    // The list is built once, on the first call, and reused. Being a function-local static, it is
    // joined only after the four section lists exist.
    static const QList<ReportRow> rows = kReportCommonRows + kReportAc3Rows + kReportFilterRows + kReportTailRows;
    return rows;
}

QList<ReportRow> DecoderReportRows(int bitstreamType)
{
    // The Dolby Digital sheet swaps the common section for its own title and "Datarate:" row, and
    // leaves out the filters.
    static const QList<ReportRow> dolbyDigital =
        QList<ReportRow>{{"Dolby Digital AC-3 Metadata", nullptr}, {"Datarate:", "lblfscod"}} + kReportAc3Rows + kReportTailRows;
    // A row with an empty caption and the label "AC3MetaGroupPanel" makes ReportLines print that
    // group box's title as one line.
    static const QList<ReportRow> dolbyE = kReportCommonRows + QList<ReportRow>{{"", "AC3MetaGroupPanel"}} + kReportAc3Rows
                                           + kReportFilterRows + kReportTailRows;
    // The cast to unsigned turns a negative type into a huge value. So -1 fails both tests and
    // gets the empty list, like any type of 7 or more.
    const auto type = quint32(bitstreamType);
    if (type < 4) return dolbyDigital;
    if (type <= 6) return dolbyE;
    return {};
}

void PrintReport(QWidget* panel, QTextEdit* form, const QStringList& lines)
{
    // The text is stored before the length test, so form holds the last report even when nothing
    // prints.
    form->setPlainText(lines.join(QLatin1Char('\n')));
    // ReportLines always emits four header lines, so its output for an empty row list, such as the
    // PCM case, stops here.
    if (lines.size() < 5) return;
    ReportPrinter::Print(panel, lines, QString());
}

PrintParts AddPrintParts(QWidget* page, const char* buttonName)
{
    PrintParts p;
    p.button = TSerialPanel::MakeButton(page, buttonName, QStringLiteral("Print"), QRect(6, 356, 90, 22));
    // The form is never placed or shown; it only stores text.
    p.form = new QTextEdit(page);
    p.form->setObjectName(QStringLiteral("MetaPrintForm"));
    p.form->hide();
    return p;
}

QStringList ReportLines(const QWidget* root, const QString& product, const QString& serial, const QList<ReportRow>& rows)
{
    // A default QLocale follows the system locale; the date uses the short format and the time the
    // long one.
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QStringList lines{QStringLiteral("Quarvel ") + product, QStringLiteral("Serial Number: ") + serial,
                      locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ")
                          + locale.toString(now.time(), QLocale::LongFormat),
                      QString()};
    // A row with a null label is copied as a plain line. A row with an empty caption and a label
    // gives a group box title. Any other row gives a caption-and-value line.
    for (const ReportRow& r : rows) {
        const QString caption = QLatin1String(r.caption);
        if (!r.label) {
            lines << caption;
        } else if (caption.isEmpty()) {
            // findChild searches root's whole subtree by object name. A missing widget still adds
            // a line, so each row list gives a fixed line count.
            auto* g = root->findChild<QGroupBox*>(QLatin1String(r.label));
            lines << (g ? g->title() : QString());
        } else {
            auto* l = root->findChild<QLabel*>(QLatin1String(r.label));
            // A missing label leaves the value empty, but the caption is still printed.
            lines << ReportLine(caption, l ? l->text() : QString(), 31);
        }
    }
    return lines;
}

// ---- gains

GainBank::GainBank(TNetworkPanel* panel, const QList<TzSlideBar*>& bars, const QList<QLabel*>& texts, TdxfCheckBox* link)
    : QObject(panel), m_panel(panel), m_bars(bars), m_texts(texts), m_link(link)
{
    // Each lambda captures i by value. m_texts is indexed with the same i, so it must be at least
    // as long as m_bars.
    for (int i = 0; i < m_bars.size(); ++i) {
        TzSlideBar* bar = m_bars[i];
        // A press only sets the drag flag. No value is shown until the pointer moves or is
        // released.
        connect(bar, &TzSlideBar::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::LeftButton) m_dragging = true;
        });
        connect(bar, &TzSlideBar::OnMouseMove, this, [this, i](Qt::KeyboardModifiers, int, int) {
            // Moves read the live button state, so a move without the left button held changes
            // nothing. Values are shown while dragging but not sent.
            if (QApplication::mouseButtons() & Qt::LeftButton) SetChannelGain(i, m_bars[i]->Value(), false);
        });
        connect(bar, &TzSlideBar::OnMouseUpTwo, this, [this, i](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            // The final value is sent once, on release, and the hold on status replies ends there.
            if (button != Qt::LeftButton) return;
            m_dragging = false;
            SetChannelGain(i, m_bars[i]->Value(), true);
        });
        connect(bar, &TzSlideBar::OnKeyDown, this, [this, i](int key, Qt::KeyboardModifiers shift) {
            int step = 0;
            if (key == Qt::Key_Up || key == Qt::Key_Right) step = 1;
            else if (key == Qt::Key_Down || key == Qt::Key_Left) step = -1;
            else return;
            m_dragging = true;
            int v = m_bars[i]->Value();
            // Ctrl moves one step and Shift eleven. With neither modifier, the bar's current value
            // is shown unchanged. The clamp keeps the result in 0..96, so 90 plus a Shift step
            // gives 96.
            if (shift & Qt::ControlModifier) v += step;
            else if (shift & Qt::ShiftModifier) v += 11 * step;
            SetChannelGain(i, std::clamp(v, 0, 96), false);
        });
        connect(bar, &TzSlideBar::OnKeyUp, this, [this, i](int key, Qt::KeyboardModifiers) {
            // Only the four arrow keys end the hold and send the bar's current value.
            if (key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down && key != Qt::Key_Left) return;
            m_dragging = false;
            SetChannelGain(i, m_bars[i]->Value(), true);
        });
        // The dB texts are watched so a double click can reset their channel.
        m_texts[i]->installEventFilter(this);
    }
}

bool GainBank::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A watched object that is not one of the texts passes through to the base filter.
        const int i = int(m_texts.indexOf(static_cast<QLabel*>(watched)));
        if (i >= 0) {
            // 48 shows as "0.0"; returning true consumes the double click.
            SetChannelGain(i, 48, true);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GainBank::Show(int index, int value)
{
    // An out-of-range index is ignored. Show touches only the slider and text, so reply values
    // never turn into writes.
    if (index < 0 || index >= m_bars.size()) return;
    m_bars[index]->SetValue(value);
    m_texts[index]->setText(GainText(value));
}

bool GainBank::ShowField(const QString& field)
{
    // A skipped field still returns true, so the caller counts the reply as handled. Skipping
    // keeps a reply from overwriting a value the user is moving or one not yet acknowledged. Only
    // a field that cannot be read gives false.
    if (m_panel->PendingWrites() > 0 || m_dragging) return true;
    const auto values = PairedField(field, count());
    if (!values) return false;
    for (int j = 0; j < count(); ++j) Show(j, (*values)[j]);
    return true;
}

void GainBank::SetChannelGain(int index, int value, bool send)
{
    if (index < 0 || index >= m_bars.size()) return;
    // A null link box counts as unchecked. When checked, the index only passes the range test and
    // every slider gets the value.
    const bool linked = m_link && m_link->Checked();
    const int from = linked ? 0 : index;
    const int to = linked ? int(m_bars.size()) - 1 : index;
    for (int i = from; i <= to; ++i) {
        Show(i, value);
        // Each channel gets its own write. With m_first 8, index 2 unlinked and value 48, this
        // sends "WCG:A,30". Linked over four bars from 0, it sends "WCG:0,30" through "WCG:3,30".
        if (send)
            m_panel->QueueWrite(QStringLiteral("WCG:%1,%2").arg(QString::number(m_first + i, 16).toUpper(),
                                                              QString::number(value, 16).toUpper()),
                                true);
    }
}

// ---- decoder control

DolbyDigitalParts BuildDolbyDigitalGroup(QWidget* page)
{
    // Lists are appended in this order: AES channel, stream select, listening mode, then DRC.
    // Callers that index parts.lists see that order.
    DolbyDigitalParts parts;
    auto* dd = group(page, QStringLiteral("Dolby Digital"), QStringLiteral("DolbyDGroupBox"), QRect(262, 6, 250, 300));
    caption(dd, QStringLiteral("AES Channel:"), 10, 22, 110);
    parts.lists << combo(dd, QStringLiteral("AESChComboBox"), {"1", "2"}, 124, 20, 110, 3);
    caption(dd, QStringLiteral("Stream Select:"), 10, 46, 110);
    parts.lists << combo(dd, QStringLiteral("StrmSelComboBox"), QStringList{"Auto"} + numbered(QString(), 1, 7), 124, 44, 110, 4);
    caption(dd, QStringLiteral("Listening Mode:"), 10, 70, 110);
    parts.lists << combo(dd, QStringLiteral("ListModeComboBox"), {"Full", "EX", "3 Stereo", "Phantom", "Stereo", "Mono"}, 124, 68, 110, 5);
    caption(dd, QStringLiteral("Pro-Logic Decode:"), 10, 94, 110);
    parts.boxes << check(dd, QStringLiteral("DolbyDProLogCheckBox"), 124, 94, 13);
    auto* drc = group(dd, QStringLiteral("Dynamic Range Control"), QStringLiteral("DRCGroupBox"), QRect(6, 118, 238, 174));
    caption(drc, QStringLiteral("DRC:"), 10, 22, 60);
    parts.lists << combo(drc, QStringLiteral("DolbyDDRCComboBox"), {"Line", "RF", "Custom", "Bypass"}, 150, 20, 80, 6);
    const struct {
        const char* caption;
        const char* name;
        int tag;
    } edits[] = {{"Cust. Low-Level Boost:", "CustLoLvlBoostEdit", 7},
                 {"Cust. High-Level Cut:", "CustHiLvlCutEdit", 8},
                 {"Line Low-Level Boost:", "LineLoLvlBoostEdit", 9},
                 {"Line High-Level Cut:", "LineHiLvlCutEdit", 10}};
    // The edits sit 28 pixels apart, at y 48, 76, 104 and 132, each 2 pixels above its caption.
    // They are plain QLineEdits, so their tag is set as a property here.
    int y = 48;
    for (const auto& e : edits) {
        caption(drc, QLatin1String(e.caption), 10, y, 138);
        auto* edit = new QLineEdit(QStringLiteral("0.0"), drc);
        edit->setObjectName(QLatin1String(e.name));
        edit->setMaxLength(3);
        edit->setProperty("Tag", e.tag);
        edit->setGeometry(150, y - 2, 50, 20);
        parts.edits << edit;
        y += 28;
    }
    return parts;
}

// ---- PCM metadata

PcmMetaParts BuildPcmMetaPage(QWidget* page, const TDolbyPCMMetaList& meta, const QString& downmixCaption)
{
    PcmMetaParts parts;
    auto* box = group(page, QStringLiteral("PCM AC-3 Metadata"), QStringLiteral("PCMMetaGroupBox"), QRect(6, 6, 752, 400));
    const struct {
        const char* caption;
        const char* name;
        const TDolbyMeta* table;
        int id;
    } rows[] = {{"Channel Mode:", "PCMacmodComboBox", &meta.acmod, 3},
                {"Bitstream Mode:", "PCMbsmodComboBox", &meta.bsmod, 2},
                {"Line Mode Profile:", "PCMdynrng1ComboBox", &meta.dynrng1, 38},
                {"RF Mode Profile:", "PCMcompr1ComboBox", &meta.compr1, 35},
                {"Dolby Surround Mode:", "PCMdsurmodComboBox", &meta.dsurmod, 6}};
    // The five table rows run from y 22 to 126, leaving y at 152.
    int y = 22;
    for (const auto& r : rows) {
        caption(box, QLatin1String(r.caption), 10, y, 150);
        parts.lists << combo(box, QLatin1String(r.name), r.table->Names(), 164, y - 2, 170, r.id);
        y += 26;
    }
    const struct {
        const char* caption;
        const char* name;
        int id;
        bool shown;
    } boxes[] = {{"DC Filter:", "PCMhpfonCheckBox", 28, true},
                 {"Lowpass Filter:", "PCMbwlpfonCheckBox", 29, true},
                 {"LFE Filter:", "PCMlfelpfonCheckBox", 30, false},
                 {"Surround Phase Shift:", "PCMsur90onCheckBox", 31, false},
                 {"Surround 3dB Attenuation:", "PCMsurattonCheckBox", 32, false},
                 {"LFE Channel:", "PCMlfeonCheckBox", 7, false}};
    // Hidden boxes do not advance y. DC sits at 152 and Lowpass at 176, and the four hidden boxes
    // share 200. All are still made and appended, so parts.boxes always holds these six first,
    // then the audio production and extended bitstream boxes.
    for (const auto& k : boxes) {
        QLabel* l = caption(box, QLatin1String(k.caption), 10, y, 150);
        TdxfCheckBox* b = check(box, QLatin1String(k.name), 164, y, k.id);
        parts.boxes << b;
        l->setVisible(k.shown);
        b->setVisible(k.shown);
        if (k.shown) y += 24;
    }
    parts.boxes << check(box, QStringLiteral("PCMaudprodieCheckBox"), 380, 22, 11);
    caption(box, QStringLiteral("Audio Production Information"), 402, 22, 220);
    auto* api = group(box, QString(), QStringLiteral("PCMapiGroupBox"), QRect(376, 44, 360, 64));
    caption(api, QStringLiteral("Mixing Level:"), 10, 10, 110);
    // parts.lists ends up with the five table lists, mixing level, room type, then the six
    // extended lists.
    parts.lists << combo(api, QStringLiteral("PCMmixlevelComboBox"), meta.mixlevel.Names(), 150, 8, 120, 12);
    caption(api, QStringLiteral("Room Type:"), 10, 36, 110);
    parts.lists << combo(api, QStringLiteral("PCMroomtypComboBox"), meta.roomtyp.Names(), 150, 34, 120, 13);
    TdxfCheckBox* xbsie = check(box, QStringLiteral("PCMxbsieCheckBox"), 380, 118, 16);
    parts.boxes << xbsie;
    xbsie->hide();
    // The extended bitstream caption is hidden along with its box.
    caption(box, QStringLiteral("Extended Bitstream Information"), 402, 118, 220)->hide();
    auto* xbsi = group(box, QString(), QStringLiteral("PCMxbsiGroupBox"), QRect(376, 140, 360, 170));
    const struct {
        QString caption;
        const char* name;
        const TDolbyMeta* table;
        int id;
    } xrows[] = {{downmixCaption, "PCMdmixmodComboBox", &meta.dmixmod, 17},
                 {QStringLiteral("Lt/Rt Center Downmix Level:"), "PCMltrtcmixlevComboBox", &meta.ltrtcmixlev, 18},
                 {QStringLiteral("Lt/Rt Surround Downmix Level:"), "PCMltrtsurmixlevComboBox", &meta.ltrtsurmixlev, 19},
                 {QStringLiteral("Dolby Surround EX Mode:"), "PCMdsurexmodComboBox", &meta.dsurexmod, 23},
                 {QStringLiteral("Lo/Ro Center Downmix Level:"), "PCMlorocmixlevComboBox", &meta.lorocmixlev, 20},
                 {QStringLiteral("Lo/Ro Surround Downmix Level:"), "PCMlorosurmixlevComboBox", &meta.lorosurmixlev, 21}};
    y = 10;
    // The extended rows are laid out in array order, which is not the order of their ids.
    for (const auto& r : xrows) {
        caption(xbsi, r.caption, 10, y, 190);
        parts.lists << combo(xbsi, QLatin1String(r.name), r.table->Names(), 204, y - 2, 140, r.id);
        y += 26;
    }
    // The extended group is hidden, but its lists stay in parts.lists.
    xbsi->hide();
    return parts;
}

// ---- remote outputs

RemoteParts BuildRemotes(TNetworkPanel* panel, QWidget* page, const QStringList& events)
{
    RemoteParts r;
    auto* outs = group(page, QStringLiteral("Remote Outputs"), QStringLiteral("RemoteOutputsGroupBox"), QRect(8, 6, 640, 270));
    caption(outs, QStringLiteral("Polarity"), 90, 18, 130);
    caption(outs, QStringLiteral("Action"), 240, 18, 100);
    caption(outs, QStringLiteral("Event"), 360, 18, 140);
    r.forceLabel = caption(outs, QStringLiteral("Force"), 540, 18, 50);
    r.forceLabel->setObjectName(QStringLiteral("RemOpForceLabel"));
    // The factory mode is read once, at build time, for the force label and boxes.
    r.forceLabel->setVisible(panel->factoryMode());
    const QStringList pol{QStringLiteral("Normally Active"), QStringLiteral("Normally Inactive")};
    const QStringList act{QStringLiteral("Momentary"), QStringLiteral("Latched")};
    auto hex = [](int v) { return QString::number(v, 16).toUpper(); };
    for (int o = 1; o <= 8; ++o) {
        // Outputs 1 to 8 sit at y 40 to 229, 27 pixels apart. tag is the zero-based output number
        // used in every write.
        const int y = 40 + (o - 1) * 27;
        const int tag = o - 1;
        caption(outs, QStringLiteral("Output %1:").arg(o), 10, y + 2, 70);
        // Outputs 2 to 8 take output 1's items.
        r.polarity[tag] = combo(outs, QStringLiteral("Rem%1OpPolComboBox").arg(o), o == 1 ? pol : QStringList{}, 90, y, 140, tag);
        r.action[tag] = combo(outs, QStringLiteral("Rem%1OpActionComboBox").arg(o), o == 1 ? act : QStringList{}, 240, y, 110, tag);
        r.event[tag] = combo(outs, QStringLiteral("Rem%1OpSourceComboBox").arg(o), o == 1 ? events : QStringList{}, 360, y, 170, tag);
        if (o > 1) {
            // Reading back output 1's lists gives all eight outputs the same items in the same
            // order. An item index therefore means the same code on every output.
            for (int k = 0; k < r.polarity[0]->count(); ++k) r.polarity[tag]->addItem(r.polarity[0]->itemText(k));
            for (int k = 0; k < r.action[0]->count(); ++k) r.action[tag]->addItem(r.action[0]->itemText(k));
            for (int k = 0; k < r.event[0]->count(); ++k) r.event[tag]->addItem(r.event[0]->itemText(k));
        }
        const struct {
            QComboBox* list;
            const char* word;
        } lists[] = {{r.polarity[tag], "WRP"}, {r.action[tag], "WRA"}, {r.event[tag], "WRE"}};
        for (const auto& l : lists) {
            const QString word = QLatin1String(l.word);
            // QComboBox emits activated only on a user choice, not on a programmatic index change,
            // so reply updates do not write. Output 3 choosing item 1 of its action list sends
            // "WRA:2,1,1".
            QObject::connect(l.list, &QComboBox::activated, panel, [panel, word, tag, hex](int item) {
                if (item < 0) return;
                panel->QueueWrite(QStringLiteral("%1:%2,1,%3").arg(word, hex(tag), hex(item)), false);
            });
        }
        TdxfCheckBox* box = check(outs, QStringLiteral("RemOp%1ForceCheckBox").arg(o), 550, y + 2, tag);
        r.force[tag] = box;
        box->setVisible(panel->factoryMode());
        QObject::connect(box, &TdxfCheckBox::OnClick, panel, [panel, box, tag, hex] {
            // While the panel suppresses writes, clicks change only the box. Otherwise, checking
            // output 8's box sends "TST:0,7,1" and clearing it sends "TST:0,7,0".
            if (panel->suppressWrites()) return;
            panel->QueueWrite(QStringLiteral("TST:0,%1,%2").arg(hex(tag)).arg(box->Checked() ? 1 : 0), false);
        });
    }
    // The Remote Inputs group is made only to be hidden.
    group(page, QStringLiteral("Remote Inputs"), QStringLiteral("RemoteInputsGroupBox"), QRect(8, 284, 640, 80))->hide();
    return r;
}

bool ShowRemotesReply(TNetworkPanel* panel, const RemoteParts& parts, const QString& field)
{
    const auto values = PairedField(field, 8);
    if (!values) return false;
    for (int i = 0; i < 8; ++i) {
        // Each value packs three settings. 0x0D = 13 gives polarity item 1, action item 0 and
        // event item 13 >> 2 = 3.
        const int r = (*values)[i];
        panel->SetComboSilently(parts.polarity[i], r & 1);
        panel->SetComboSilently(parts.action[i], (r >> 1) & 1);
        panel->SetComboSilently(parts.event[i], r >> 2);
    }
    // A first load ends only after a field has been read. A field that fails leaves it open.
    if (panel->firstLoad()) panel->EndFirstLoad();
    return true;
}

} // namespace AesParts

Lx210Replies::Outcome AesParts::ShowStatusReply(TNetworkPanel* form, const QString& line, Lx210Replies::State& state,
                                                TDolbyDolbyEConsumerMetaList& meta)
{
    Lx210Replies::AmsView view;
    // Labels are shown only when ParseAMS accepts the line; the outcome is returned to the caller
    // as is.
    const auto outcome = Lx210Replies::ParseAMS(line, state, meta, view);
    if (outcome == Lx210Replies::Outcome::Accepted) ShowMetaLabels(form, view.labels);
    return outcome;
}

void AesParts::ShowMetaLabels(TNetworkPanel* form, const Lx210Replies::MetaLabels& labels)
{
    // Keys with no matching label on form are skipped. The caption is looked up separately, so it
    // is enabled or disabled even when the value label is missing.
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        if (auto* l = form->part<QLabel>(it.key())) {
            l->setText(it.value().text);
            l->setEnabled(it.value().enabled);
        }
        if (auto* c = form->part<QLabel>(it.key() + QStringLiteral("_caption"))) c->setEnabled(it.value().enabled);
    }
}
