/*
 * Builds the Define Protocols page and keeps one working copy of a protocol, m_work, in step with
 * its controls. The timing fields are gathered into groups keyed by a bit. bindValues pairs each
 * field with a member of m_work, typing in a field sets its group's bit in m_changes, and leaving
 * a field parses the whole group back into m_work. While the flag editor is open it takes the
 * timing panel's place; OpenFlagEditor, FlagBoxClicked and FlagEditorWord hold the rules for its
 * boxes, and its Save writes the word into m_work.Flags. SaveAs swaps the selector for a name
 * field, and Save checks the name, appends m_work to the library and writes the file.
 */
#include "panels/hld/hlddefine.h"

#include "framework/controls/xibutton/xibutton.h"
#include "panels/hld/hldwidgets.h"
#include "panels/hld/protocollibrary.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// Box names and texts by flag bit.
struct FlagText {
    const char* box;
    const char* caption;
    const char* hint;
};
// The row index is the flag bit, so kFlags[b] describes bit b of the word. The box numbers in the
// names do not follow the bits: bit 1 is "EF_CB9".
constexpr FlagText kFlags[14] = {
    {"EF_CB1", "Invert Data", "Device ID Byte also sent as inverted data"},
    {"EF_CB9", "Use Toggle Bit", nullptr},
    {"EF_CB2", "Dev && Code Paired", "Device ID and Button Code sent before Inverted Data"},
    {"EF_CB3", "Code then Device", "Button Code data sent before Device ID"},
    {"EF_CB4", "MSB First", "Data is sent with most significant bit first"},
    {"EF_CB5", "Invert Button Code", nullptr},
    {"EF_CB6", "Ones Reverse", nullptr},
    {"EF_CB7", "Zeroes Reverse", nullptr},
    {"EF_CB8", "Use Repeat", "Protocol uses integrated repeat method"},
    {"EF_CB10", "Invert 2nd Command", "Second command sent with inverted data by mask"},
    {"EF_CB11", "Odd Parity", "Odd parity bit sent before End"},
    {"EF_CB12", "Even Parity", "Even parity bit sent before End"},
    {"EF_CB13", "Use Manufacturer ID", "Code uses 16 bit Manufacturers ID"},
    {"EF_CB14", "Append CheckSum", "Code appends a 8 bit data check sum"},
};
// These bit positions also index kFlags, FlagBox and the FlagEditor arrays.
constexpr int kInvertData = 0, kToggle = 1, kPaired = 2, kUseRepeat = 8, kOdd = 10, kEven = 11;

using hld_ui::makeLabel;
using hld_ui::makeXiButton;

// The field holds one character more than the value's digit count, e.g. 4 characters for a 3-digit
// field.
QLineEdit* timingField(QWidget* parent, const QString& name, const QRect& place, int digits)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(place);
    e->setMaxLength(digits + 1);
    e->setAlignment(Qt::AlignRight);
    // Takes the application's palette for line edits instead of the one it would inherit from its
    // parent.
    e->setPalette(QApplication::palette(e));
    return e;
}

} // namespace

// Accumulates digits left to right and skips spaces wherever they stand, so "7 5" gives 75 and an
// empty or all-space text gives 0. One non-digit among the first three characters fails the whole
// text.
std::optional<int> ParseFieldNumber(const QString& text)
{
    int value = 0;
    for (QChar c : text.left(3)) {
        if (c == QLatin1Char(' ')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QString NumberToText(int value, int digits)
{
    // limit is 10 to the power digits, and the unsigned remainder keeps the last digits: 1234 with
    // 3 digits gives "234", and 0 digits gives "0".
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    return QString::number(unsigned(value) % unsigned(limit));
}

QString FlagsToText(int value, int digits)
{
    // Falling back to 2 keeps the mask's shift at 16 bits or less.
    if (digits != 1 && digits != 3 && digits != 4) digits = 2;
    // 4 digits give mask 0xFFFF. With 2 digits 0x1A3 masks to 0xA3, which is padded with zeros to
    // the digit count and upper-cased as "0xA3".
    const unsigned mask = (1u << (4 * digits)) - 1;
    return QStringLiteral("0x") + QStringLiteral("%1").arg(unsigned(value) & mask, digits, 16, QLatin1Char('0')).toUpper();
}

FlagEditor OpenFlagEditor(quint16 flags, int deviceDataSize)
{
    FlagEditor e;
    for (int b = 0; b < 14; ++b) {
        e.checked[size_t(b)] = flags & (1u << b);
        e.enabled[size_t(b)] = true;
    }
    // A device id of 9 bits or more turns Invert Data off and locks it.
    if (deviceDataSize >= 9) {
        e.checked[kInvertData] = false;
        e.enabled[kInvertData] = false;
    }
    // This runs after the size rule because Paired depends on the adjusted Invert Data: flags
    // 0x0005 with a 9-bit device id lose bit 0 and then bit 2.
    e.enabled[kPaired] = e.checked[kInvertData] || e.checked[kToggle];
    if (!e.enabled[kPaired]) e.checked[kPaired] = false;
    // With both parity bits set, Odd wins: 0x0C00 opens with only Odd Parity checked.
    if (e.checked[kOdd]) e.checked[kEven] = false;
    return e;
}

void FlagBoxClicked(FlagEditor& e, int bit)
{
    // Only a box that has just been checked clears its partner; unchecking one leaves the other as
    // it is.
    if (bit == kOdd && e.checked[kOdd]) e.checked[kEven] = false;
    if (bit == kEven && e.checked[kEven]) e.checked[kOdd] = false;
    // Paired is derived again after every click, so unchecking the last of Invert Data and Use
    // Toggle Bit also unchecks and locks it.
    e.enabled[kPaired] = e.checked[kInvertData] || e.checked[kToggle];
    if (!e.enabled[kPaired]) e.checked[kPaired] = false;
}

quint16 FlagEditorWord(const FlagEditor& e)
{
    // Packs bits 0-13. Even Parity is dropped whenever Odd Parity is checked, so the word never
    // carries both parity bits, even for boxes that were set directly.
    quint16 word = 0;
    for (int b = 0; b < 14; ++b)
        if (e.checked[size_t(b)] && !(b == kEven && e.checked[kOdd])) word |= quint16(1u << b);
    return word;
}

QString ProtocolNameRefusal(const QString& name, const QStringList& names)
{
    // The checks run on the trimmed name in this order: empty, forbidden characters, forbidden
    // first character, duplicate. The first one that fails gives the text.
    const QString n = name.trimmed();
    if (n.isEmpty()) return QStringLiteral("Please give the new protocol a name");
    for (QChar c : n)
        if (c.unicode() < 0x20 || c == QLatin1Char(']'))
            return QStringLiteral("A protocol name cannot hold \"]\" or control characters");
    if (n.startsWith(QLatin1Char('[')) || n.startsWith(QLatin1Char(';')))
        return QStringLiteral("A protocol name cannot start with \"[\" or \";\"");
    // Listed names are trimmed and compared without regard to case, so "mycode" clashes with "
    // MyCode". The message quotes the listed name as it is stored.
    for (const QString& known : names)
        if (known.trimmed().compare(n, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A protocol named \"%1\" exists already - please choose another name").arg(known);
    return QString();
}

// ---------------------------------------------------------------- the page

HldProtocolPage::HldProtocolPage(QWidget* page, const Library& library)
    : QObject(page), m_lib(library), m_work(zeroProtocol())
{
    // build must come first: bindValues fills the groups it creates, and EF_CancelBtnClick then
    // shows the timing panel, hides the flag editor and fills the flag texts.
    build(page);
    bindValues();
    EF_CancelBtnClick();
    PE_LearnPanel->hide();
    PE_EditName->hide();
    PE_SaveBtn->hide();
    PE_SaveAsBtn->setEnabled(false);
}

void HldProtocolPage::build(QWidget* page)
{
    PE_ProtocolSel = new QComboBox(page);
    PE_ProtocolSel->setObjectName(QStringLiteral("PE_ProtocolSel"));
    PE_ProtocolSel->setGeometry(16, 12, 260, 24);
    PE_ProtocolSel->setPalette(QApplication::palette(PE_ProtocolSel));
    connect(PE_ProtocolSel, &QComboBox::activated, this, &HldProtocolPage::PE_ProtocolSelChange);
    // This has the selector's geometry. PE_SaveAsBtnClick shows it in the selector's place and
    // PE_SaveBtnClick swaps them back; its 31 characters match the cut made on saving.
    PE_EditName = new QLineEdit(page);
    PE_EditName->setObjectName(QStringLiteral("PE_EditName"));
    PE_EditName->setGeometry(16, 12, 260, 24);
    PE_EditName->setMaxLength(31);
    PE_EditName->setPalette(QApplication::palette(PE_EditName));
    makeLabel(page, "PE_FlagLabel", QStringLiteral("Flags:"), {290, 12, 44, 24});
    PE_FlagValue = new QLineEdit(page);
    PE_FlagValue->setObjectName(QStringLiteral("PE_FlagValue"));
    PE_FlagValue->setGeometry(336, 12, 70, 24);
    PE_FlagValue->setReadOnly(true);
    PE_FlagValue->setPalette(QApplication::palette(PE_FlagValue));
    PE_EditFlagBtn = makeXiButton(page, "PE_EditFlagBtn", QStringLiteral("Edit Flags"), {414, 11, 90, 26});
    PE_SaveAsBtn = makeXiButton(page, "PE_SaveAsBtn", QStringLiteral("SaveAs"), {512, 11, 76, 26});
    // Save sits in SaveAs's place, and only one of the two is shown at a time.
    PE_SaveBtn = makeXiButton(page, "PE_SaveBtn", QStringLiteral("Save"), {512, 11, 76, 26});
    connect(PE_EditFlagBtn, &TXiButton::clicked, this, &HldProtocolPage::PE_EditFlagBtnClick);
    connect(PE_SaveAsBtn, &TXiButton::clicked, this, &HldProtocolPage::PE_SaveAsBtnClick);
    connect(PE_SaveBtn, &TXiButton::clicked, this, &HldProtocolPage::PE_SaveBtnClick);

    PE_Panel = new QGroupBox(QStringLiteral("Protocol Timing"), page);
    PE_Panel->setObjectName(QStringLiteral("PE_Panel"));
    PE_Panel->setGeometry(8, 46, 664, 300);
    QGroupBox* p = PE_Panel;
    // Adds a field to the group of its bit and creates the group with its first field. values stay
    // empty until bindValues, which pairs them with fields by position, so the order of these
    // calls decides which member each field edits.
    const auto add = [this](int bit, QLineEdit* e, int digits) {
        for (Group& g : m_groups)
            if (g.bit == bit) {
                g.fields << e;
                g.digits << digits;
                return;
            }
        m_groups.append({bit, {e}, {}, {digits}});
    };
    // Left-column captions start at 12 and are 152 wide at the default x0 of 170. Right-column
    // captions start at 350, e.g. 164 wide for x0 520. Fields are w wide with 2 pixels between
    // them.
    const auto row = [&](int bit, const char* caption, const char* labelName, const QStringList& names, int digits,
                         int y, int x0 = 170, int w = 38) {
        QList<QLineEdit*> made;
        // Captions of the right-hand column end where its fields begin.
        const int labelX = x0 > 300 ? 350 : 12;
        makeLabel(p, labelName, QLatin1String(caption), {labelX, y, x0 - labelX - 6, 22});
        for (int i = 0; i < names.size(); ++i) {
            QLineEdit* e = timingField(p, names.at(i), {x0 + i * (w + 2), y, w, 22}, digits);
            add(bit, e, digits);
            made << e;
        }
        return made;
    };
    const auto numbered = [](const char* prefix, int n) {
        QStringList names;
        for (int i = 1; i <= n; ++i) names << QLatin1String(prefix) + QString::number(i);
        return names;
    };
    // Device and button data: size, then invert mask.
    QLineEdit* dds = row(0x001, "Device ID bits / mask:", "DD_Label", {"DDS"}, 2, 24).first();
    QLineEdit* dim = timingField(p, QStringLiteral("DIM"), {210, 24, 38, 22}, 3);
    add(0x001, dim, 3);
    QLineEdit* cds = row(0x002, "Code bits / mask:", "CD_Label", {"CDS"}, 2, 24, 520).first();
    QLineEdit* cim = timingField(p, QStringLiteral("CIM"), {560, 24, 38, 22}, 3);
    add(0x002, cim, 3);
    row(0x004, "Modulation high / cycle:", "Mod_Label", {"MHT", "MCT"}, 4, 54, 170, 52);
    const QList<QLineEdit*> rp = row(0x080, "Repeat period:", "RP_Label", {"RP0", "RP1"}, 4, 54, 520, 52);
    RP1 = rp.at(1);
    row(0x008, "Sync sequence:", "SS_Label", numbered("SS", 12), 3, 88);
    row(0x010, "Ones sequence:", "OS_Label", numbered("OS", 4), 3, 118);
    row(0x020, "Zeroes sequence:", "ZS_Label", numbered("ZS", 4), 3, 148);
    row(0x040, "End sequence:", "ES_Label", numbered("ES", 4), 3, 178);
    TBP = row(0x100, "Toggle bits used:", "TBP_Label", {"TBP"}, 3, 208).first();
    // row does not return its label, so the label is found by the object name it was given.
    TBP_Label = p->findChild<QLabel*>(QStringLiteral("TBP_Label"));
    const QList<QLineEdit*> rs = row(0x200, "Repeat sequence:", "RS_Label", numbered("RS", 12), 3, 238);
    RS_Label = p->findChild<QLabel*>(QStringLiteral("RS_Label"));
    for (int i = 0; i < 12; ++i) RS[size_t(i)] = rs.at(i);
    // textEdited comes only from typing and not from setText, so filling the fields in
    // ShowProtocolFields marks no group.
    for (Group& g : m_groups) {
        const int bit = g.bit;
        for (QLineEdit* e : g.fields) {
            // The button data's mask has no handlers: the size field's exit reads it.
            if (e == cim) continue;
            connect(e, &QLineEdit::textEdited, this, [this, bit] { groupChanged(bit); });
            connect(e, &QLineEdit::editingFinished, this, [this, bit] { groupExit(bit); });
        }
    }
    Q_UNUSED(dds);
    Q_UNUSED(cds);

    // This has PE_Panel's geometry: the flag editor and the timing panel take turns in the same
    // place.
    PE_EditFlagBox = new QGroupBox(QStringLiteral("Edit Protocol Flags"), page);
    PE_EditFlagBox->setObjectName(QStringLiteral("PE_EditFlagBox"));
    PE_EditFlagBox->setGeometry(8, 46, 664, 300);
    // Two columns in the order of the box numbers.
    const int order[14] = {0, 2, 3, 4, 5, 6, 7, 8, 1, 9, 10, 11, 12, 13};
    for (int k = 0; k < 14; ++k) {
        const int bit = order[k];
        // "&&" shows as one "&".
        auto* box = new QCheckBox(QLatin1String(kFlags[bit].caption), PE_EditFlagBox);
        box->setObjectName(QLatin1String(kFlags[bit].box));
        // Positions 0-6 fill the left column and 7-13 the right, 30 pixels apart.
        box->setGeometry(k < 7 ? 20 : 340, 28 + (k % 7) * 30, 300, 24);
        if (kFlags[bit].hint) box->setToolTip(QLatin1String(kFlags[bit].hint));
        // clicked is emitted after the box has changed state, so EF_CBClick reads the new state
        // from the boxes.
        connect(box, &QCheckBox::clicked, this, [this, bit] { EF_CBClick(bit); });
        FlagBox[size_t(bit)] = box;
    }
    EF_SaveBtn = makeXiButton(PE_EditFlagBox, "EF_SaveBtn", QStringLiteral("Save"), {20, 252, 90, 28});
    EF_CancelBtn = makeXiButton(PE_EditFlagBox, "EF_CancelBtn", QStringLiteral("Cancel"), {120, 252, 90, 28});
    connect(EF_SaveBtn, &TXiButton::clicked, this, &HldProtocolPage::EF_SaveBtnClick);
    connect(EF_CancelBtn, &TXiButton::clicked, this, &HldProtocolPage::EF_CancelBtnClick);

    PE_LearnPanel = new QGroupBox(QStringLiteral("Learn Protocol"), page);
    PE_LearnPanel->setObjectName(QStringLiteral("PE_LearnPanel"));
    PE_LearnPanel->setGeometry(8, 354, 664, 100);
    PE_lblLearn = makeLabel(PE_LearnPanel, "PE_lblLearn", QString(), {12, 24, 300, 22});
    PE_LearnBar = new QProgressBar(PE_LearnPanel);
    PE_LearnBar->setObjectName(QStringLiteral("PE_LearnBar"));
    PE_LearnBar->setGeometry(12, 56, 440, 22);
    PE_LearnBar->setRange(0, 100);
    PE_LearnBar->setTextVisible(false);
    PE_AcceptBtn = makeXiButton(PE_LearnPanel, "PE_AcceptBtn", QStringLiteral("Accept"), {470, 52, 86, 28});
    PE_CancelBtn = makeXiButton(PE_LearnPanel, "PE_CancelBtn", QStringLiteral("Cancel"), {564, 52, 86, 28});
}

// Must run after build has created the groups; each stored pointer addresses a member of m_work.
void HldProtocolPage::bindValues()
{
    IrProtocol& w = m_work;
    for (Group& g : m_groups) {
        g.values.clear();
        switch (g.bit) {
        case 0x001: g.values = {&w.DeviceData[0], &w.DeviceData[1]}; break;
        case 0x002: g.values = {&w.CharData[0], &w.CharData[1]}; break;
        case 0x004: g.values = {&w.Modulation[0], &w.Modulation[1]}; break;
        case 0x080: g.values = {&w.RepeatSpace[0], &w.RepeatSpace[1]}; break;
        case 0x100: g.values = {&w.ToggleBits}; break;
        default: {
            // Each sequence group binds consecutive elements from the start of its member array,
            // one per field: 12 for the sync and repeat sequences, 4 each for ones, zeroes and
            // end. Bit 0x200 falls to RepeatSequence.
            quint16* base = g.bit == 0x008   ? w.SyncSequence
                            : g.bit == 0x010 ? w.OnesCount
                            : g.bit == 0x020 ? w.ZeroesCount
                            : g.bit == 0x040 ? w.EndCount
                                             : w.RepeatSequence;
            for (int i = 0; i < g.fields.size(); ++i) g.values << base + i;
        }
        }
    }
}

void HldProtocolPage::ProtocolsLoaded()
{
    // Only fills the selector; the protocol shown changes on the next PageEntered or selection. On
    // an empty list the index stays -1.
    PE_ProtocolSel->clear();
    PE_ProtocolSel->addItems(*m_lib.names);
    PE_ProtocolSel->setCurrentIndex(0);
}

void HldProtocolPage::PageEntered()
{
    const int i = PE_ProtocolSel->currentIndex();
    // The index is checked against the protocol list rather than the selector, so an item with no
    // protocol behind it shows nothing.
    if (i >= 0 && i < m_lib.protocols->size()) ShowProtocol(m_lib.protocols->at(i));
}

void HldProtocolPage::ShowProtocol(const IrProtocol& protocol)
{
    // Edits go into this copy through the bound pointers; the library entry itself is never
    // written here.
    m_work = protocol;
    ShowProtocolFields();
}

void HldProtocolPage::PE_ProtocolSelChange()
{
    PageEntered();
    // The save buttons are disabled here as well, which covers an index with no protocol, where
    // nothing is shown.
    PE_SaveBtn->setEnabled(false);
    PE_SaveAsBtn->setEnabled(false);
    m_changes = 0;
}

void HldProtocolPage::ShowProtocolFields()
{
    // m_edited is cleared before EF_CancelBtnClick so that the call disables Save and SaveAs; it
    // also closes the flag editor and refreshes the flag-dependent fields.
    m_edited = false;
    EF_CancelBtnClick();
    for (const Group& g : m_groups)
        for (int i = 0; i < g.fields.size(); ++i) g.fields.at(i)->setText(NumberToText(*g.values.at(i), g.digits.at(i)));
    RP1->setVisible(m_work.Flags & 0x200);
    // Drops group marks left from earlier typing, so the next field exit writes nothing back until
    // the user types again.
    m_changes = 0;
}

void HldProtocolPage::ShowFlagDependentFields()
{
    // 0x100 shows the toggle-bit field, 0x200 the second repeat period and 0x20 the repeat
    // sequence.
    PE_FlagValue->setText(FlagsToText(m_work.Flags, 4));
    TBP_Label->setVisible(m_work.Flags & 0x100);
    TBP->setVisible(m_work.Flags & 0x100);
    RP1->setVisible(m_work.Flags & 0x200);
    RS_Label->setVisible(m_work.Flags & 0x20);
    for (QLineEdit* e : RS) e->setVisible(m_work.Flags & 0x20);
}

void HldProtocolPage::groupChanged(int bit) { m_changes |= bit; }

void HldProtocolPage::groupExit(int bit)
{
    // Only a group that was typed in is written back, and its mark is cleared first. A field that
    // does not parse, such as "4x", leaves its member unchanged while its text stays as typed.
    if (!(m_changes & bit)) return;
    m_changes &= ~bit;
    MarkProtocolEdited();
    for (const Group& g : m_groups) {
        if (g.bit != bit) continue;
        for (int i = 0; i < g.fields.size(); ++i)
            if (const std::optional<int> v = ParseFieldNumber(g.fields.at(i)->text())) *g.values.at(i) = quint16(*v);
    }
}

void HldProtocolPage::MarkProtocolEdited()
{
    if (m_edited) return;
    m_edited = true;
    // While the flag editor is open PE_EditFlagBtn is disabled, so the buttons stay off and
    // EF_CancelBtnClick enables them afterwards from m_edited.
    PE_SaveBtn->setEnabled(PE_EditFlagBtn->isEnabled());
    PE_SaveAsBtn->setEnabled(PE_EditFlagBtn->isEnabled());
}

FlagEditor HldProtocolPage::editorFromBoxes() const
{
    FlagEditor e;
    for (int b = 0; b < 14; ++b) {
        e.checked[size_t(b)] = FlagBox[size_t(b)]->isChecked();
        e.enabled[size_t(b)] = FlagBox[size_t(b)]->isEnabled();
    }
    return e;
}

void HldProtocolPage::PE_EditFlagBtnClick()
{
    // DeviceData[0] is the value of the DDS field, the device id's bit count.
    const FlagEditor e = OpenFlagEditor(m_work.Flags, m_work.DeviceData[0]);
    for (int b = 0; b < 14; ++b) {
        FlagBox[size_t(b)]->setChecked(e.checked[size_t(b)]);
        FlagBox[size_t(b)]->setEnabled(e.enabled[size_t(b)]);
    }
    // Selecting and saving are locked while the editor is open; EF_CancelBtnClick unlocks them.
    for (QWidget* w : std::initializer_list<QWidget*>{PE_ProtocolSel, PE_SaveBtn, PE_SaveAsBtn, PE_EditFlagBtn})
        w->setEnabled(false);
    PE_Panel->hide();
    PE_EditFlagBox->show();
}

void HldProtocolPage::EF_CBClick(int bit)
{
    FlagEditor e = editorFromBoxes();
    FlagBoxClicked(e, bit);
    for (int b = 0; b < 14; ++b) {
        FlagBox[size_t(b)]->setChecked(e.checked[size_t(b)]);
        FlagBox[size_t(b)]->setEnabled(e.enabled[size_t(b)]);
    }
    // The flag text previews the edited word. Cancel restores the stored word through
    // ShowFlagDependentFields.
    PE_FlagValue->setText(FlagsToText(FlagEditorWord(e), 4));
}

void HldProtocolPage::EF_SaveBtnClick()
{
    const quint16 word = FlagEditorWord(editorFromBoxes());
    // The toggle field follows the Use Repeat box (bit 8, 0x100), the same bit that
    // ShowFlagDependentFields tests.
    TBP->setVisible(FlagBox[kUseRepeat]->isChecked());
    TBP_Label->setVisible(FlagBox[kUseRepeat]->isChecked());
    // An unchanged word leaves m_edited as it was. A changed word sets it directly, and
    // EF_CancelBtnClick then enables Save and SaveAs from it.
    if (word != m_work.Flags) {
        m_work.Flags = word;
        m_edited = true;
    }
    EF_CancelBtnClick();
}

void HldProtocolPage::EF_CancelBtnClick()
{
    // Leaves the editor without storing its boxes. It is also the common exit after
    // EF_SaveBtnClick, and it sets the initial state for the constructor and ShowProtocolFields.
    PE_ProtocolSel->setEnabled(true);
    PE_SaveBtn->setEnabled(m_edited);
    PE_SaveAsBtn->setEnabled(m_edited);
    PE_EditFlagBtn->setEnabled(true);
    PE_Panel->show();
    PE_EditFlagBox->hide();
    ShowFlagDependentFields();
}

void HldProtocolPage::PE_SaveAsBtnClick()
{
    // Starts naming: the name field replaces the selector and Save replaces SaveAs in the same
    // places.
    PE_ProtocolSel->hide();
    PE_EditName->setText(QStringLiteral("New Protocol Name"));
    PE_EditName->show();
    PE_SaveAsBtn->hide();
    PE_SaveBtn->show();
}

void HldProtocolPage::PE_SaveBtnClick()
{
    // The name is trimmed and cut before the check, so the stored name is exactly the one that was
    // checked.
    const QString name = PE_EditName->text().trimmed().left(31);
    const QString why = ProtocolNameRefusal(name, *m_lib.names);
    if (!why.isEmpty()) {
        // The name field stays open for another name; nothing is stored.
        emit nameRefused(why);
        return;
    }
    PE_ProtocolSel->show();
    PE_EditName->hide();
    PE_SaveAsBtn->show();
    PE_SaveAsBtn->setEnabled(false);
    PE_SaveBtn->hide();
    m_work.setName(name);
    // IDs count from 1 by position: with 5 protocols, the new one gets 6.
    m_work.ProtocolID = quint16(m_lib.protocols->size() + 1);
    // The protocol enters the list, the name list and the selector before the file is written, so
    // it stays in memory even when writing fails; only the signal reports the failure.
    m_lib.protocols->append(m_work);
    m_lib.names->append(name);
    PE_ProtocolSel->addItem(name);
    emit protocolAppended(name);
    if (!SaveProtocols(m_lib.filePath(), *m_lib.protocols, *m_lib.names))
        emit nameRefused(QStringLiteral("The protocol library could not be written"));
}
