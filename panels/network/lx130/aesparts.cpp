/*
 * Builds the form parts shared by the two AES Dolby panels: gain columns, the dB text of a slider
 * value, the strict hex-pair parser, program tabs, lamps, the metadata report and the
 * remote-output page. GainBank joins sliders to the panel's write queue. A status reply goes
 * through Show, which only redraws. Mouse and arrow-key handling shows values while the user moves
 * a slider and queues "WCG" writes on release. The remote lists and force boxes queue their own
 * writes through the same panel. The report reads its values back from labels found by object name
 * under a root widget, so those names must match the row tables.
 */
#include "panels/network/lx130/aesparts.h"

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
#include <QLocale>

namespace AesParts {

namespace {
const QColor kLime(0x00, 0xFF, 0x00);
}

GainColumn AddGainColumn(QWidget* box, int n, const QString& caption)
{
    // Columns are 66 px apart, so n=1 puts x at 16 and n=3 at 148. Caption, slider and text are
    // placed around x so each column centres near x+15.
    const int x = 16 + (n - 1) * 66;
    auto* l = new QLabel(caption, box);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(x - 16, 18, 62, 16);
    auto* s = new TzSlideBar(box);
    s->setObjectName(QStringLiteral("ChanGain%1Bar").arg(n));
    s->SetOrientation(TzSlideBar::orVertical);
    s->SetColor(SkinArt::BodyColor());
    s->SetMin(0);
    s->SetMax(96);
    // The "Tag" property holds the zero-based channel index n-1.
    s->setProperty("Tag", n - 1);
    s->setGeometry(x + 4, 36, 22, 150);
    auto* t = new QLabel(QStringLiteral("0.0"), box);
    t->setObjectName(QStringLiteral("ChanGain%1Text").arg(n));
    t->setAlignment(Qt::AlignCenter);
    t->setGeometry(x - 4, 190, 38, 16);
    return {l, s, t};
}

QString GainText(int value)
{
    // Each step is half a dB around a midpoint of 48. So 0 gives "-24.0", 48 gives "0.0" and 96
    // gives "24.0".
    return QString::number(value * 0.5 - 24.0, 'f', 1);
}

std::optional<QList<int>> PairedField(const QString& field, int n)
{
    // The length is checked first, so for n=3 "0A1F20" gives 10, 31, 32, and "0A1F2" gives
    // nothing.
    if (field.size() != 2 * n) return std::nullopt;
    QList<int> out;
    for (int k = 0; k < n; ++k) {
        bool ok = false;
        const QStringView pair = QStringView(field).mid(2 * k, 2);
        // Each character is tested on its own, so a pair is kept only when both characters are hex
        // digits, not merely when toInt accepts the pair.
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
    // Trace of "5.1 + 2": the token "5.1" becomes "Program 1 - 5.1", "+" is skipped and "2"
    // becomes "Program 2 - Stereo". Trace of "8x1": the count is 8 and the kind is "1", giving
    // eight Mono tabs.
    QString rest = configName.trimmed();
    while (!rest.isEmpty()) {
        // "7.1 Screen" contains a blank, so it is matched against the whole remaining text before
        // splitting. It adds one unnumbered tab and ends the loop.
        if (rest == QLatin1String("7.1 Screen")) {
            tabs << QStringLiteral("7.1 Screen");
            break;
        }
        const int blank = rest.indexOf(QLatin1Char(' '));
        const QString token = blank < 0 ? rest : rest.left(blank);
        rest = blank < 0 ? QString() : rest.mid(blank + 1).trimmed();
        // Any token holding '+' is dropped whole, so a joined "5.1+2" adds no tab at all.
        if (token.contains(QLatin1Char('+'))) continue;
        int count = 1;
        QString kind = token;
        if (token.contains(QLatin1Char('x'))) {
            // Only the first character is the count and only the character at index 2 is the kind.
            // A non-digit first character gives -1, which is clamped to zero tabs.
            count = token.at(0).digitValue();
            kind = token.mid(2, 1);
            if (count < 0) count = 0;
        }
        const QString name = kind == QLatin1String("1")   ? QStringLiteral("Mono")
                             : kind == QLatin1String("2") ? QStringLiteral("Stereo")
                                                          : kind;
        for (int i = 1; i <= count; ++i) tabs << QStringLiteral("Program %1 - %2").arg(n + i).arg(name);
        // n counts programs across tokens, so numbering continues after a multi-program token.
        n += count;
    }
    return tabs;
}

void SetLamp(QLabel* lamp, bool lit)
{
    // LampLit reads this property back; the style sheet colour is never queried.
    lamp->setProperty("lit", lit);
    // An unlit lamp takes the application palette's button colour as it is at call time.
    const QColor c = lit ? kLime : QApplication::palette().color(QPalette::Button);
    lamp->setStyleSheet(QStringLiteral("background: %1; color: black;").arg(c.name()));
}

bool LampLit(const QLabel* lamp) { return lamp->property("lit").toBool(); }

// A row with a null label is printed as its caption alone, which is how the titles and blank lines
// are made.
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

QStringList ReportLines(const QWidget* root, const QString& product, const QString& serial, const QList<ReportRow>& rows)
{
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    // The header is four lines: product, serial, local date and time, then an empty line.
    QStringList lines{QStringLiteral("Quarvel ") + product, QStringLiteral("Serial Number: ") + serial,
                      locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(" - ")
                          + locale.toString(now.time(), QLocale::LongFormat),
                      QString()};
    for (const ReportRow& r : rows) {
        const QString caption = QLatin1String(r.caption);
        // Three cases follow. A null label prints the caption as-is. An empty caption with a label
        // prints that group box's title, or an empty line if none is found. Otherwise the caption
        // is padded to 31 with the label's text, which is empty when the label is missing.
        if (!r.label) {
            lines << caption;
        } else if (caption.isEmpty()) {
            auto* g = root->findChild<QGroupBox*>(QLatin1String(r.label));
            lines << (g ? g->title() : QString());
        } else {
            auto* l = root->findChild<QLabel*>(QLatin1String(r.label));
            lines << ReportLine(caption, l ? l->text() : QString(), 31);
        }
    }
    return lines;
}

// ---- gains

GainBank::GainBank(TNetworkPanel* panel, const QList<TzSlideBar*>& bars, const QList<QLabel*>& texts, TdxfCheckBox* link)
    : QObject(panel), m_panel(panel), m_bars(bars), m_texts(texts), m_link(link)
{
    // Bar i is paired with m_texts[i], so texts must hold at least as many entries as bars.
    for (int i = 0; i < m_bars.size(); ++i) {
        TzSlideBar* bar = m_bars[i];
        // A left press raises the flag that dragging() reports until release or key up.
        connect(bar, &TzSlideBar::OnMouseDown, this, [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button == Qt::LeftButton) m_dragging = true;
        });
        connect(bar, &TzSlideBar::OnMouseMove, this, [this, i](Qt::KeyboardModifiers, int, int) {
            // Moving only redraws (send false); nothing is queued until release.
            if (QApplication::mouseButtons() & Qt::LeftButton) SetChannelGain(i, m_bars[i]->Value(), false);
        });
        connect(bar, &TzSlideBar::OnMouseUpTwo, this, [this, i](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            if (button != Qt::LeftButton) return;
            m_dragging = false;
            // The release sends the bar's final value once per affected channel.
            SetChannelGain(i, m_bars[i]->Value(), true);
        });
        connect(bar, &TzSlideBar::OnKeyDown, this, [this, i](int key, Qt::KeyboardModifiers shift) {
            int step = 0;
            if (key == Qt::Key_Up || key == Qt::Key_Right) step = 1;
            else if (key == Qt::Key_Down || key == Qt::Key_Left) step = -1;
            else return;
            m_dragging = true;
            int v = m_bars[i]->Value();
            // With no modifier v stays at the bar's current value. Examples: from 40, Ctrl+Down
            // gives 39 and Shift+Up gives 51; from 90, Shift+Up clamps to 96.
            if (shift & Qt::ControlModifier) v += step;
            else if (shift & Qt::ShiftModifier) v += 11 * step;
            SetChannelGain(i, std::clamp(v, 0, 96), false);
        });
        connect(bar, &TzSlideBar::OnKeyUp, this, [this, i](int key, Qt::KeyboardModifiers) {
            // Only the release of an arrow key sends, so releasing Shift or Ctrl alone queues
            // nothing.
            if (key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down && key != Qt::Key_Left) return;
            m_dragging = false;
            SetChannelGain(i, m_bars[i]->Value(), true);
        });
        // This filter is what lets a double click on a dB text reset its channel.
        m_texts[i]->installEventFilter(this);
    }
}

bool GainBank::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The watched label's position in m_texts is the channel. 48 is 0.0 dB, and returning true
        // consumes the double click.
        const int i = int(m_texts.indexOf(static_cast<QLabel*>(watched)));
        if (i >= 0) {
            SetChannelGain(i, 48, true);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void GainBank::Show(int index, int value)
{
    // An out-of-range index is ignored silently.
    if (index < 0 || index >= m_bars.size()) return;
    m_bars[index]->SetValue(value);
    m_texts[index]->setText(GainText(value));
}

void GainBank::SetChannelGain(int index, int value, bool send)
{
    if (index < 0 || index >= m_bars.size()) return;
    // With the link box checked, every channel from 0 to count-1 takes the value. Without a link
    // box or when it is unchecked, only index changes.
    const bool linked = m_link && m_link->Checked();
    const int from = linked ? 0 : index;
    const int to = linked ? int(m_bars.size()) - 1 : index;
    for (int i = from; i <= to; ++i) {
        Show(i, value);
        // The channel is m_first plus i and both numbers are upper-case hex. For example, with
        // m_first 1, i 2 and value 48 the write is "WCG:3,30". The true argument marks it counted.
        if (send)
            m_panel->QueueWrite(QStringLiteral("WCG:%1,%2").arg(QString::number(m_first + i, 16).toUpper(),
                                                              QString::number(value, 16).toUpper()),
                                true);
    }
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
    const QStringList pol{QStringLiteral("Normally Active"), QStringLiteral("Normally Inactive")};
    const QStringList act{QStringLiteral("Momentary"), QStringLiteral("Latched")};
    auto hex = [](int v) { return QString::number(v, 16).toUpper(); };
    // Rows are 27 px apart from y 40, so output 8 sits at y 229.
    for (int o = 1; o <= 8; ++o) {
        const int y = 40 + (o - 1) * 27;
        const int tag = o - 1;
        caption(outs, QStringLiteral("Output %1:").arg(o), 10, y + 2, 70);
        // Outputs 2 to 8 take output 1's items.
        r.polarity[tag] = combo(outs, QStringLiteral("Rem%1OpPolComboBox").arg(o), o == 1 ? pol : QStringList{}, 90, y, 140, tag);
        r.action[tag] = combo(outs, QStringLiteral("Rem%1OpActionComboBox").arg(o), o == 1 ? act : QStringList{}, 240, y, 110, tag);
        r.event[tag] = combo(outs, QStringLiteral("Rem%1OpSourceComboBox").arg(o), o == 1 ? events : QStringList{}, 360, y, 170, tag);
        if (o > 1) {
            // Rows after the first are created empty and then copied item by item from row 0's
            // lists.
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
            // activated fires only on a user choice, so setting an index from code queues no
            // write. For example, output 3 choosing event item 10 writes "WRE:2,1,A".
            QObject::connect(l.list, &QComboBox::activated, panel, [panel, word, tag, hex](int item) {
                if (item < 0) return;
                panel->QueueWrite(QStringLiteral("%1:%2,1,%3").arg(word, hex(tag), hex(item)), false);
            });
        }
        TdxfCheckBox* box = check(outs, QStringLiteral("RemOp%1ForceCheckBox").arg(o), 550, y + 2, tag);
        r.force[tag] = box;
        QObject::connect(box, &TdxfCheckBox::OnClick, panel, [panel, box, tag, hex] {
            // While the panel reports suppressWrites(), a click changes the box but queues
            // nothing.
            if (panel->suppressWrites()) return;
            panel->QueueWrite(QStringLiteral("TST:0,%1,%2").arg(hex(tag)).arg(box->Checked() ? 1 : 0), false);
        });
    }
    // The input group is created and hidden at once; RemoteParts keeps no pointer to it.
    group(page, QStringLiteral("Remote Inputs"), QStringLiteral("RemoteInputsGroupBox"), QRect(8, 284, 640, 80))->hide();
    return r;
}

} // namespace AesParts

// Each key names the value label, which gets the text and enabled state. The label named key +
// "_caption" gets only the enabled state. Keys with no matching label are skipped.
void AesParts::ShowMetaLabels(QWidget* form, const Lx210Replies::MetaLabels& labels)
{
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        if (auto* l = form->findChild<QLabel*>(it.key())) {
            l->setText(it.value().text);
            l->setEnabled(it.value().enabled);
        }
        if (auto* c = form->findChild<QLabel*>(it.key() + QStringLiteral("_caption"))) c->setEnabled(it.value().enabled);
    }
}
