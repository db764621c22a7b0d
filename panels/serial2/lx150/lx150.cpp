/*
 * Builds the LX-150 panel's gain and mix-matrix sections on top of the shared LX-14x form. Status
 * lines carry four input attenuations, shown as dB only in local control, two-bit output gain
 * indices and presence bits. The two settings fields each carry a byte holding two outputs' rows
 * of the 4x4 matrix, and they are applied only outside serial control. The user's matrix clicks,
 * gain choices, input gain entries and stereo toggle each queue an MMS, OG, IG or MON command.
 * m_monitorIndex keeps the monitor choice so that turning stereo off can restore it.
 */
#include "panels/serial2/lx150/lx150.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "link/porttext.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/common/lxfamily.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace {

const char* const kPanelVersion = "V1.001 24th Feb 2010";
const QString kInf = QStringLiteral("INF");

TLX14xFrm::Names names()
{
    TLX14xFrm::Names n;
    n.model = QStringLiteral("LX-150");
    n.modelKey = QStringLiteral("LX150");
    n.version = QLatin1String(kPanelVersion);
    n.formName = QStringLiteral("LX150Frm");
    n.firmwarePrefix = QStringLiteral("X150");
    n.glyphNames = QStringList{"TickboxTickedImage", "TickboxEmptyImage", "TickboxTickedDisImage",
                               "TickboxEmptyDisImage"};
    n.syncSourceInputs[0] = QStringLiteral("INPUT 1");
    n.syncSourceInputs[1] = QStringLiteral("INPUT 2");
    // Only two fields follow the base ones, at columns 29-30 and 32-33.
    n.extraFields = {{29, 2}, {32, 2}};
    return n;
}

// The number of the matrix box of output o and input i (both from 1).
int boxNumber(int output, int input)
{
    // Boxes are numbered down the outputs for inputs 1 to 3 and up for input 4. Output 3 with
    // input 2 gives 7; input 4 gives 16 for output 1 and 13 for output 4.
    switch (input) {
    case 1: return output;
    case 2: return 4 + output;
    case 3: return 8 + output;
    default: return 17 - output;
    }
}

// Gives the low byte as two upper-case hex digits: 10 becomes "0A" and 0x1A5 becomes "A5".
QString hex2(int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

EnginePolicy TLX150Frm::Policy() { return LxFamily::Policy(QStringLiteral("LX-150")); }

UploadParams TLX150Frm::Upload() { return LxFamily::Upload(QStringLiteral("X150")); }

TLX150Frm::TLX150Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TLX14xFrm(owner, factory, names(), clock)
{
    buildStatusPage();
    buildSetupPage();
    finishPages();
}

TLX150Frm::~TLX150Frm() = default;

QString TLX150Frm::AttenuationText(int g)
{
    if (g <= 0) return kInf;
    // Attenuation in whole dB below full scale, truncated toward zero. For g = 255 this is 0; for
    // g = 128, 20·log10(128/255) = -5.99, which truncates to -5 and shows "5".
    return QString::number(-int(std::trunc(20.0 * std::log10(double(g) / 255.0))));
}

std::optional<int> TLX150Frm::GainByteFor(int x)
{
    // More than 48 dB has no byte. Otherwise, x = 0 gives 254 and x = 6 gives 256·0.5012 - 2 =
    // 126.3, which becomes 126; x = 48 gives -0.98, which truncates to 0.
    if (x > 48) return std::nullopt;
    const double g = 256.0 * std::pow(10.0, -double(x) / 20.0) - 2.0;
    return std::max(0, int(std::trunc(g)));
}

TdxfCheckBox* TLX150Frm::matrixBox(int output, int input) const
{
    return matrix.at(size_t(boxNumber(output, input) - 1));
}

int TLX150Frm::outputNibble(int output) const
{
    int nibble = 0;
    for (int i = 1; i <= 4; ++i)
        if (matrixBox(output, i)->Checked()) nibble |= 1 << (i - 1);
    return nibble;
}

// ---------------------------------------------------------------- form

void TLX150Frm::buildStatusPage()
{
    auto* g = new QGroupBox(QStringLiteral("Gain Indicator Panel"), IndicationSheet);
    g->setGeometry(8, 128, 536, 136);
    caption(g, QStringLiteral("Input"), 10, 20, 50);
    caption(g, QStringLiteral("Gain"), 70, 20, 60);
    caption(g, QStringLiteral("Output"), 280, 20, 50);
    caption(g, QStringLiteral("Gain"), 340, 20, 60);
    QLineEdit** editSlots[4] = {&Edit1, &Edit2, &Edit3, &Edit4};
    QComboBox** gainSlots[4] = {&ComboBox2, &ComboBox3, &ComboBox4, &ComboBox5};
    for (int i = 0; i < 4; ++i) {
        const int y = 42 + i * 23;
        caption(g, QString::number(i + 1), 22, y, 20);
        caption(g, QStringLiteral("-"), 70, y, 10);
        auto* e = new QLineEdit(QStringLiteral("0"), g);
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        e->setGeometry(82, y, 50, 20);
        e->installEventFilter(this);
        // The edit is passed in, so one handler serves all four inputs.
        connect(e, &QLineEdit::returnPressed, this, [this, e] { Edit1Return(e); });
        *editSlots[i] = e;
        caption(g, QStringLiteral("dB"), 138, y, 24);

        caption(g, QString::number(i + 1), 292, y, 20);
        // Row i of the list is the gain index that status lines carry and OG commands send, from 0
        // dB to 12 dB.
        QComboBox* c = list(g, qPrintable(QStringLiteral("ComboBox%1").arg(i + 2)), {"0", "3", "6", "12"},
                            QRect(340, y - 1, 60, 22));
        connect(c, &QComboBox::activated, this, [this, c] { ComboBox2Change(c); });
        *gainSlots[i] = c;
        caption(g, QStringLiteral("dB"), 406, y, 24);
    }
}

void TLX150Frm::buildSetupPage()
{
    QWidget* pg = ControlsSheet;
    auto* g = new QGroupBox(QStringLiteral("3. Mix Matrix"), pg);
    g->setGeometry(8, 124, 536, 122);
    caption(g, QStringLiteral("Input"), 208, 18, 60);
    caption(g, QStringLiteral("Output"), 10, 40, 60);
    for (int i = 1; i <= 4; ++i) caption(g, QString::number(i), 104 + i * 50, 36, 14);
    for (int o = 1; o <= 4; ++o) {
        const int y = 56 + (o - 1) * 16;
        caption(g, QString::number(o), 80, y - 2, 14);
        for (int i = 1; i <= 4; ++i) {
            const int n = boxNumber(o, i);
            TdxfCheckBox* b = check(g, qPrintable(QStringLiteral("CheckBox%1").arg(n)), QString(), 100 + i * 50, y);
            connect(b, &TdxfCheckBox::OnClick, this, [this, b] { CheckBox1Click(b); });
            // Box n is stored at n - 1, so matrix follows the box numbering, not the grid order.
            matrix[size_t(n - 1)] = b;
        }
    }
    buildSetupOptions(pg, QRect(8, 252, 536, 80), QStringLiteral("4. Select Monitor and Options"));
}

QList<TdxfCheckBox*> TLX150Frm::glyphBoxes() const
{
    QList<TdxfCheckBox*> boxes(matrix.begin(), matrix.end());
    // The sixteen matrix boxes come first, followed by CheckBox17 and CheckBox18.
    return boxes << CheckBox17 << CheckBox18;
}

void TLX150Frm::enableSetup(bool on)
{
    TLX14xFrm::enableSetup(on);
    for (QWidget* w : {static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox4),
                       static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit3)})
        w->setEnabled(on);
    for (TdxfCheckBox* b : matrix) b->setEnabled(on);
    // The second input and output of each pair follow the first in stereo.
    const bool second = on && !CheckBox17->Checked();
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit4),
                       static_cast<QWidget*>(ComboBox3), static_cast<QWidget*>(ComboBox5)})
        w->setEnabled(second);
}

// ---------------------------------------------------------------- replies

void TLX150Frm::DecodeStatus(const QString& line)
{
    DecodeLocks(line);
    // The unit's input attenuations show only while the user cannot set them.
    if (!LampLit(stledSerialMode)) {
        for (int i = 0; i < 4; ++i) {
            // Input i's attenuation byte is at column 14 + 3i, so columns 14, 17, 20 and 23.
            const QString field = FieldText(line, 14 + 3 * i, 2);
            if (field.isEmpty()) continue;
            const QString text = AttenuationText(HexToInt(field));
            QLineEdit* e = edits().at(i);
            if (e->text() != text) e->setText(text);
        }
    }
    const QString out = FieldText(line, 26, 2);
    if (!out.isEmpty()) {
        const int g = HexToInt(out);
        if (g != m_outputGains || m_firstStatus) {
            // Each output takes two bits, starting from the lowest. For example, 0x1B = 00 01 10
            // 11 selects row 3 (12 dB) for output 1, then 2, 1 and 0.
            for (int i = 0; i < 4; ++i) selectSilently(outputGains().at(i), (g >> (2 * i)) & 3);
            m_outputGains = g;
        }
    }
    const QString presence = FieldText(line, 29, 2);
    if (!presence.isEmpty()) ShowPresence(HexToInt(presence));
    // Columns 32-35 carry four digits the panel does not show.
    m_firstStatus = false;
}

void TLX150Frm::applyMatrix(int field, int firstOutput)
{
    apply(field);
    // The byte is read from the shown copy once apply has run.
    const std::optional<int> byte = Hex(shown(field));
    if (!byte) return;   // no number: the boxes stay as they were
    for (int k = 0; k < 2; ++k) {
        // The low nibble is the first output's inputs and the high nibble the second's. For
        // example, 0x93 ticks inputs 1 and 2 on the first output and inputs 1 and 4 on the second.
        const int nibble = (*byte >> (4 * k)) & 0x0F;
        for (int i = 1; i <= 4; ++i) {
            TdxfCheckBox* b = matrixBox(firstOutput + k, i);
            const bool on = nibble & (1 << (i - 1));
            if (b->Checked() != on) b->SetChecked(on);
        }
    }
}

void TLX150Frm::sourcesApplied(bool)
{
    // In serial control the matrix is the user's: a new one waits (its shown
    // copy stays) until the unit is back in local control.
    if (LampLit(stledSerialMode)) return;
    if (changed(Matrix12)) applyMatrix(Matrix12, 1);
    if (changed(Matrix34)) applyMatrix(Matrix34, 3);
}

void TLX150Frm::stereoApplied(bool on)
{
    // In local control the base form's enabling stands; in serial control stereo disables the
    // second input and output of each pair.
    if (!LampLit(stledSerialMode)) return;
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(Edit4),
                       static_cast<QWidget*>(ComboBox3), static_cast<QWidget*>(ComboBox5)})
        w->setEnabled(!on);
}

// ---------------------------------------------------------------- the user's changes

void TLX150Frm::SourceMainComboChange(QComboBox* box)
{
    // A valid monitor choice is kept so that turning stereo off can send it back.
    if (box == ComboBox1 && box->currentIndex() >= 0) m_monitorIndex = box->currentIndex();
    TLX14xFrm::SourceMainComboChange(box);
}

void TLX150Frm::CheckBox17Click(TdxfCheckBox* box)
{
    TLX14xFrm::CheckBox17Click(box);
    if (box != CheckBox17) return;
    if (box->Checked()) {
        m_monitorIndex = std::max(0, ComboBox1->currentIndex());
        // Turning stereo on sends MON:02 for a monitor index above 1, otherwise MON:00. Turning it
        // off sends the kept index again, so index 3 gives "MON:03".
        QueueCommand(m_monitorIndex > 1 ? QStringLiteral("MON:02") : QStringLiteral("MON:00"));
    } else {
        QueueCommand(QStringLiteral("MON:0") + QString::number(m_monitorIndex));
    }
}

void TLX150Frm::CheckBox1Click(TdxfCheckBox* box)
{
    if (!LampLit(stledSerialMode)) return;
    // A box not in matrix gives 17, which the next check rejects.
    const int n = int(std::find(matrix.begin(), matrix.end(), box) - matrix.begin()) + 1;
    if (n > 16) return;
    // Boxes 1-12 run down the outputs per input; 13-16 run up.
    const int output = n <= 12 ? (n - 1) % 4 + 1 : 17 - n;
    // The output's bit goes in the high nibble and its inputs in the low nibble. For example,
    // output 2 with inputs 1 and 4 gives 0x20 | 0x9 = "MMS:29".
    QueueCommand(QStringLiteral("MMS:") + hex2((0x10 << (output - 1)) | outputNibble(output)));
}

void TLX150Frm::ComboBox2Change(QComboBox* box)
{
    const int n = int(outputGains().indexOf(box)) + 1;
    if (n < 1 || box->currentIndex() < 0) return;
    // Row 3 chosen on output 2 sends "OG2:03".
    QueueCommand(QStringLiteral("OG%1:").arg(n) + hex2(box->currentIndex()));
}

void TLX150Frm::Edit1Return(QLineEdit* edit)
{
    const int n = int(edits().indexOf(edit)) + 1;
    if (n < 1) return;
    // A text that is no number counts as 0 dB.
    const int x = Decimal(edit->text()).value_or(0);
    const std::optional<int> byte = GainByteFor(x);
    // Above 48 dB the edit shows INF and byte 00 is sent. For example, 6 dB on input 1 sends
    // "IG1:7E".
    if (!byte) edit->setText(kInf);
    QueueCommand(QStringLiteral("IG%1:").arg(n) + hex2(byte.value_or(0)));
}

bool TLX150Frm::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress && edits().contains(edit)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Any key pressed on an INF edit clears it first, so typing starts on an empty field.
        if (edit->text() == kInf) edit->clear();
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool back = key->key() == Qt::Key_Backspace;
        const QString typed = key->text();
        const bool digit = typed.size() == 1 && typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9');
        // Other printable keys are consumed; keys with no text, such as arrows, are let through
        // without the base filter.
        if (!enter && !back && !digit) return typed.isEmpty() ? false : true;
        // Two digits at most, unless they replace a selection.
        if (digit && edit->text().size() >= 2 && !edit->hasSelectedText()) return true;
    }
    return TLX14xFrm::eventFilter(watched, event);
}
