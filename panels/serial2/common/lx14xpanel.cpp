/*
 * Builds the Status and Unit Setup controls shared by the panels derived from this class, and
 * keeps a mirror of the unit's settings reply. DecodeSettings cuts each field out of an "FPS:"
 * line by its column and width into the received texts. ShowSettings then moves each received text
 * that differs from its shown text onto its control. Controls are set with selectSilently or
 * behind a signal blocker, so replies do not echo back as commands. Only the user's activated and
 * click signals queue MON:, MOS: and MAT: commands or pass on to the family base.
 */
#include "panels/serial2/common/lx14xpanel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/skin/art/skinart.h"
#include "link/porttext.h"
#include "framework/controls/basic/tzled.h"

#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>

namespace {

// Every status reply restates every lamp: only a change repaints.
void setLit(TzLed* lamp, bool lit)
{
    if (lamp->Enabled() != lit) lamp->SetEnabled(lit);
}

// Same compare-first pattern as setLit: a box already in the reported state is left untouched.
void setChecked(TdxfCheckBox* box, bool on)
{
    if (box->Checked() != on) box->SetChecked(on);
}

// The field places both units report.
const TLX14xFrm::FieldPlace kBasePlaces[TLX14xFrm::kBaseFieldCount] = {
    {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}, {20, 2}, {23, 2}, {26, 2},
};

} // namespace

TLX14xFrm::TLX14xFrm(QWidget* owner, bool factory, const Names& names, EngineClock* clock)
    : TLxFamilyFrm(owner, factory,
                   {names.model, names.modelKey, names.version, names.formName, names.firmwarePrefix,
                    QStringLiteral("Status")},
                   clock)
{
    // The eight base places come first, so each BaseField value indexes m_places directly. The
    // panel's extraFields follow, so its own fields start at index kBaseFieldCount (8).
    m_places.assign(std::begin(kBasePlaces), std::end(kBasePlaces));
    m_places.insert(m_places.end(), names.extraFields.begin(), names.extraFields.end());
    // Both mirror texts start empty for every field, so the first reply with a non-empty field
    // counts as changed and reaches its control.
    m_received.assign(m_places.size(), QString());
    m_shown.assign(m_places.size(), QString());

    // The parts both units share; each panel adds its own after this.
    buildStatusCommon(IndicationSheet, 8, 6);
    buildSetupSources(ControlsSheet, QRect(8, 6, 264, 84), QRect(280, 6, 264, 112));
    // Only the first two sync-source entries take the panel's names; the other three keep the
    // shared texts.
    SyncSourceCombo->setItemText(0, names.syncSourceInputs[0]);
    SyncSourceCombo->setItemText(1, names.syncSourceInputs[1]);
    buildMenu();
    installRows();
    makeGlyphs(names.glyphNames);
}

TLX14xFrm::~TLX14xFrm() = default;

bool TLX14xFrm::LampLit(const TzLed* lamp) { return lamp->Enabled(); }

std::optional<int> TLX14xFrm::Decimal(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    // Digits are accumulated one by one. For example, "07" gives 7, while " 7", "7a" and the empty
    // text give nullopt.
    int v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

std::optional<int> TLX14xFrm::Hex(const QString& text)
{
    // At most seven hex digits keeps the value within an int. Signs and blanks are refused by the
    // digit loop before toInt sees them, so "1F" gives 31 and "-1" gives nullopt.
    if (text.isEmpty() || text.size() > 7) return std::nullopt;
    bool ok = false;
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return std::nullopt;
    const int v = text.toInt(&ok, 16);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString TLX14xFrm::NoValue() { return QString(QChar(0x2014)); }

QString TLX14xFrm::FieldText(const QString& line, int column, int width)
{
    // Columns count from 1: column 5, width 2 takes indexes 4 and 5, so the line needs at least 6
    // characters. A shorter line gives the empty text, which callers treat as "not reported".
    if (line.size() < column - 1 + width) return QString();
    return line.mid(column - 1, width);
}

// ---------------------------------------------------------------- form

QLabel* TLX14xFrm::caption(QWidget* parent, const QString& text, int x, int y, int w, const char* name)
{
    auto* l = NewPlainLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 18);
    return l;
}

QLabel* TLX14xFrm::value(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* l = NewPlainLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 18);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

TzLed* TLX14xFrm::lamp(QWidget* parent, const char* name, int x, int y, int colour)
{
    auto* l = new TzLed(parent);
    l->setObjectName(QLatin1String(name));
    l->SetLedStyle(TzLed::lstSimpleRound);
    l->SetLEDColor(TzLed::LedColorType(colour));
    l->setGeometry(x, y, 13, 13);
    return l;
}

QComboBox* TLX14xFrm::list(QWidget* parent, const char* name, const QStringList& items, const QRect& place)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    c->setGeometry(place);
    return c;
}

TdxfCheckBox* TLX14xFrm::check(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new TdxfCheckBox(parent);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(text);
    b->SetColor(SkinArt::BodyColor());
    b->move(x, y);
    return b;
}

void TLX14xFrm::finishPages()
{
    TLxFamilyFrm::finishPages();
    // Until the unit shows serial control the setup only shows the unit's.
    DisableSetupControls();
}

void TLX14xFrm::buildStatusCommon(QWidget* pg, int x, int y)
{
    auto* inputs = new QGroupBox(QStringLiteral("Input Indicator Panel"), pg);
    inputs->setGeometry(x, y, 264, 116);
    stLedMainLocked = lamp(inputs, "stLedMainLocked", 10, 25, TzLed::lctRed);
    caption(inputs, QStringLiteral("Input 1/2 Locked"), 30, 23, 110);
    caption(inputs, QStringLiteral("Source:"), 144, 23, 50);
    stlblMainSource = value(inputs, "stlblMainSource", QStringLiteral("AES"), 196, 23, 62);
    stLedAuxLocked = lamp(inputs, "stLedAuxLocked", 10, 47, TzLed::lctRed);
    caption(inputs, QStringLiteral("Input 3/4 Locked"), 30, 45, 110);
    caption(inputs, QStringLiteral("Source:"), 144, 45, 50);
    stlblAuxSource = value(inputs, "stlblAuxSource", QStringLiteral("AES"), 196, 45, 62);
    caption(inputs, QStringLiteral("Present:"), 10, 67, 60);
    // Pointers to the members let one loop create the four presence lamps at 40-pixel steps and
    // store each in its field. ShowPresence walks them in the same order, bit 0 to bit 3.
    TzLed** presence[4] = {&stledProgram1L, &stledProgram1R, &stledProgram2L, &stledProgram2R};
    const char* const presenceNames[4] = {"stledProgram1L", "stledProgram1R", "stledProgram2L", "stledProgram2R"};
    for (int i = 0; i < 4; ++i) {
        *presence[i] = lamp(inputs, presenceNames[i], 74 + i * 40, 69, TzLed::lctGrey);
        caption(inputs, QString::number(i + 1), 90 + i * 40, 67, 14);
    }
    stledSerialMode = lamp(inputs, "stledSerialMode", 10, 91, TzLed::lctRed);
    caption(inputs, QStringLiteral("Serial Control"), 30, 89, 200);

    auto* sync = new QGroupBox(QStringLiteral("Sync Indicator Panel"), pg);
    sync->setGeometry(x + 272, y, 264, 116);
    caption(sync, QStringLiteral("Mode:"), 10, 23, 80);
    stlblSyncMode = value(sync, "stlblSyncMode", QStringLiteral("MASTER"), 96, 23, 160);
    Label57 = caption(sync, QStringLiteral("Source:"), 10, 45, 80, "Label57");
    stlblSyncSource = value(sync, "stlblSyncSource", QStringLiteral("INPUT 1/2"), 96, 45, 160);
    Label57->setEnabled(false);
    stlblSyncSource->setEnabled(false);
    caption(sync, QStringLiteral("Sample Rate:"), 10, 67, 80);
    stlblFreq = value(sync, "stlblFreq", QStringLiteral("48K"), 96, 67, 160);
    stLedSyncSource = lamp(sync, "stLedSyncSource", 10, 91, TzLed::lctRed);
    caption(sync, QStringLiteral("Sync Source Locked"), 30, 89, 200);
}

void TLX14xFrm::buildSetupSources(QWidget* pg, const QRect& sources, const QRect& syncPlace)
{
    auto* g1 = new QGroupBox(QStringLiteral("1. Select Input Sources"), pg);
    g1->setGeometry(sources);
    // The reply's decimal value is used directly as the index into these lists, so their order
    // must match the unit's numbering; for example, 0 selects AES.
    const QStringList formats{"AES", "SPDIF", "TOS"};
    caption(g1, QStringLiteral("Input 1/2 is"), 10, 24, 90);
    SourceMainCombo = list(g1, "SourceMainCombo", formats, QRect(104, 24, 110, 22));
    caption(g1, QStringLiteral("Input 3/4 is"), 10, 52, 90);
    SourceAuxCombo = list(g1, "SourceAuxCombo", formats, QRect(104, 52, 110, 22));

    auto* g2 = new QGroupBox(QStringLiteral("2. Select Synchronisation Options"), pg);
    g2->setGeometry(syncPlace);
    caption(g2, QStringLiteral("Sync mode is"), 10, 24, 120);
    // ShowSettings shows the sample-rate row only for indexes 0 and 1 of this list, and
    // DecodeLocks disables the rate list at index 1.
    SyncModeCombo = list(g2, "SyncModeCombo", {"MASTER", "AUTO SYNC", "AUTO LOCK", "SLAVE"}, QRect(136, 24, 118, 22));
    Label2 = caption(g2, QStringLiteral("from"), 10, 52, 120, "Label2");
    SyncSourceCombo = list(g2, "SyncSourceCombo", {"INPUT 1/2", "INPUT 3/4", "AES SYNC", "WORD CLOCK", "VIDEO SUB"},
                           QRect(136, 52, 118, 22));
    Label3 = caption(g2, QStringLiteral("where sample rate is"), 10, 80, 124, "Label3");
    SampleRateCombo = list(g2, "SampleRateCombo", {"32K", "44.1K", "48K", "88.2K", "96K", "176.4K", "192K"},
                           QRect(136, 80, 118, 22));
    // A master takes no sync source.
    Label2->hide();
    SyncSourceCombo->hide();
}

void TLX14xFrm::buildSetupOptions(QWidget* pg, const QRect& place, const QString& title)
{
    auto* g = new QGroupBox(title, pg);
    g->setGeometry(place);
    caption(g, QStringLiteral("Monitor output is"), 10, 24, 110);
    ComboBox1 = list(g, "ComboBox1", {"OUTPUT 1", "OUTPUT 2", "OUTPUT 3", "OUTPUT 4"}, QRect(124, 24, 118, 22));
    CheckBox17 = check(g, "CheckBox17", QStringLiteral("Stereo Features Enabled"), 270, 26);
    CheckBox18 = check(g, "CheckBox18", QStringLiteral("Attenuate Monitor Output By 12dB"), 270, 50);
    // One handler serves both boxes and tells them apart by pointer.
    for (TdxfCheckBox* b : {CheckBox17, CheckBox18})
        connect(b, &TdxfCheckBox::OnClick, this, [this, b] { CheckBox17Click(b); });
    // The user's choices only: lists set from the unit's replies send nothing.
    for (QComboBox* box : {SourceMainCombo, SourceAuxCombo, SyncModeCombo, SampleRateCombo, SyncSourceCombo, ComboBox1})
        connect(box, &QComboBox::activated, this, [this, box] { SourceMainComboChange(box); });
}

void TLX14xFrm::makeGlyphs(const QStringList& names)
{
    // Ticked, empty, ticked disabled, empty disabled.
    for (int i = 0; i < 4; ++i) {
        QImage img(13, 13, QImage::Format_RGB32);
        // Even indexes get the tick and indexes below 2 get the enabled colours. This gives the
        // order ticked, empty, ticked disabled, empty disabled, which SetCheckBoxGlyphs relies on.
        const bool enabled = i < 2;
        img.fill(enabled ? QColor(255, 255, 255) : QColor(190, 190, 190));
        QPainter p(&img);
        p.setPen(QColor(40, 40, 60));
        p.drawRect(0, 0, 12, 12);
        if (i % 2 == 0) {
            p.setPen(QPen(enabled ? QColor(0, 0, 0) : QColor(120, 120, 120), 2));
            p.drawLine(3, 6, 5, 9);
            p.drawLine(5, 9, 10, 3);
        }
        p.end();
        m_glyph[i] = img;
        // The glyph holders: hidden pictures named as the form names them.
        if (i < names.size()) {
            // Names past the fourth are ignored, and a shorter list leaves the later glyphs
            // without a holder. The images themselves are still kept in m_glyph.
            auto* holder = NewPlainLabel(this);
            holder->setObjectName(names.at(i));
            holder->setPixmap(QPixmap::fromImage(img));
            holder->hide();
        }
    }
}

void TLX14xFrm::buildMenu()
{
    // Connection and View only: these units take no front-panel lock.
    AddConnectionMenu();
    PopupMenu1->addMenu(QStringLiteral("View"))->addActions({Debug1, Launcher1});
}

// ---------------------------------------------------------------- link

void TLX14xFrm::installRows()
{
    const auto begins = [](const QString& line, const char* prefix) { return line.startsWith(QLatin1String(prefix)); };
    // The panel's own two rows, status through statusRow and then "FPS:" settings lines, are
    // listed ahead of familyRows().
    engine()->setPanelRows(QList<DispatchRow>{
        statusRow([this](const QString& line) { DecodeStatus(line); }),
        // A field that is no number leaves its control as it was: the reply
        // is taken all the same.
        DispatchRow::is({QStringLiteral("FPS:")}, [this, begins](const QString& line, const QString&) {
            if (!begins(line, "FPS:")) return Verdict::Reject;
            // A bare "FPS:" of four characters is accepted but decodes nothing. From five
            // characters on, DecodeSettings runs and FieldText drops whatever the line is too
            // short for.
            if (line.size() >= 5) DecodeSettings(line);
            return Verdict::Accept;
        }),
    } + familyRows());
}

// ---------------------------------------------------------------- replies

void TLX14xFrm::DecodeLocks(const QString& line)
{
    // Each lock field is read as hex, and 0 means locked: "00" lights the lamp and any other value
    // darkens it. A missing field leaves its lamp as it was.
    const QString main = FieldText(line, 5, 2), aux = FieldText(line, 8, 2), sync = FieldText(line, 11, 2);
    if (!main.isEmpty()) setLit(stLedMainLocked, HexToInt(main) == 0);
    if (!aux.isEmpty()) setLit(stLedAuxLocked, HexToInt(aux) == 0);
    // Without the sync field, the sample-rate list's enabling is not touched either.
    if (sync.isEmpty()) return;
    // Sync-mode index 1 disables the rate list. Any other mode re-enables it only while the
    // serial-control lamp is lit; otherwise its state stays as it was.
    setLit(stLedSyncSource, HexToInt(sync) == 0);
    // The unit picks the rate itself while it syncs automatically.
    if (SyncModeCombo->currentIndex() == 1) SampleRateCombo->setEnabled(false);
    else if (LampLit(stledSerialMode)) SampleRateCombo->setEnabled(true);
}

void TLX14xFrm::ShowPresence(int byte)
{
    // Low-nibble bit i says lamp i has a signal; high-nibble bit i+4 picks yellow over green for a
    // present lamp. Example: byte 0x13 lights lamp 1 yellow and lamp 2 green, and greys lamps 3
    // and 4.
    TzLed* const lamps[4] = {stledProgram1L, stledProgram1R, stledProgram2L, stledProgram2R};
    for (int i = 0; i < 4; ++i) {
        TzLed* l = lamps[i];
        if (!(byte & (1 << i))) {
            if (l->LEDColor() != TzLed::lctGrey) l->SetLEDColor(TzLed::lctGrey);
            setLit(l, false);
            continue;
        }
        const TzLed::LedColorType colour = (byte & (0x10 << i)) ? TzLed::lctyellow : TzLed::lctGreen;
        if (l->LEDColor() != colour) l->SetLEDColor(colour);
        setLit(l, true);
    }
}

void TLX14xFrm::DecodeSettings(const QString& line)
{
    // The control mode is taken from the second reply in a row that shows a
    // new one; a reply back at the mode in force calls the change off.
    const QString mode = FieldText(line, m_places[ControlMode].column, m_places[ControlMode].width);
    // An empty mode field leaves m_pending as it is. Example: with "00" in force, a reply with
    // "01" only sets m_pending, and a second "01" takes it. A "00" in between clears the pending
    // change.
    if (!mode.isEmpty()) {
        if (mode != received(ControlMode)) {
            if (m_pending) {
                setReceived(ControlMode, mode);
                m_pending = false;
            } else {
                m_pending = true;
            }
        } else {
            m_pending = false;
        }
    }
    // A field the reply is too short for keeps what was taken before.
    for (int f = 0; f < int(m_places.size()); ++f) {
        // ControlMode was handled above. While a change is pending, each field the panel holds
        // keeps its old received text.
        if (f == ControlMode || (m_pending && heldWhilePending(f))) continue;
        const QString text = FieldText(line, m_places[size_t(f)].column, m_places[size_t(f)].width);
        if (!text.isEmpty()) setReceived(f, text);
    }
    settingsTaken();
    ShowSettings();
}

void TLX14xFrm::ShowSettings()
{
    // The mode text is marked shown even when it is neither 0 nor 1, so an unreadable text is not
    // retried until the unit reports something else.
    if (changed(ControlMode)) {
        apply(ControlMode);
        const std::optional<int> v = Decimal(shown(ControlMode));
        if (v == 0 || v == 1) {
            setLit(stledSerialMode, *v == 1);
            if (*v == 1) EnableSetupControls();
            else DisableSetupControls();
            controlModeApplied(*v == 1);
            m_forceRefresh = true;
        }
    }
    if (changed(SyncMode)) {
        apply(SyncMode);
        // Non-numbers and values at or past the list's count leave the list alone, but the text
        // still counts as shown.
        if (const auto v = Decimal(shown(SyncMode)); v && *v < SyncModeCombo->count()) {
            selectSilently(SyncModeCombo, *v);
            // Modes 0 and 1 show the sample-rate list and its label; modes 2 and 3 hide them.
            const bool rate = *v < 2;
            Label3->setVisible(rate);
            SampleRateCombo->setVisible(rate);
            TextChange(SyncModeCombo);
        }
    }
    if (changed(SourceMain)) {
        apply(SourceMain);
        if (const auto v = Decimal(shown(SourceMain)); v && *v < SourceMainCombo->count()) {
            selectSilently(SourceMainCombo, *v);
            TextChange(SourceMainCombo);
        }
    }
    // auxChanged is captured before apply clears the difference. sourcesApplied runs on every
    // reply, whether or not anything changed.
    const bool auxChanged = changed(SourceAux);
    if (auxChanged) {
        apply(SourceAux);
        if (const auto v = Decimal(shown(SourceAux)); v && *v < SourceAuxCombo->count()) {
            selectSilently(SourceAuxCombo, *v);
            TextChange(SourceAuxCombo);
        }
    }
    sourcesApplied(auxChanged);
    if (changed(SampleRate)) {
        apply(SampleRate);
        if (const auto v = Decimal(shown(SampleRate)); v && *v < SampleRateCombo->count()) {
            selectSilently(SampleRateCombo, *v);
            TextChange(SampleRateCombo);
            sampleRateApplied();
        }
    }
    if (changed(Monitor)) {
        apply(Monitor);
        // No range check here. CheckBox17 still holds the previous reply's stereo bit, because
        // options are applied further down. In stereo, the unit's 2 selects entry 1 and anything
        // else entry 0; in mono, the value is the index as is.
        if (const auto v = Decimal(shown(Monitor))) {
            if (CheckBox17->Checked()) selectSilently(ComboBox1, *v == 2 ? 1 : 0);
            else selectSilently(ComboBox1, *v);
        }
    }
    if (changed(SyncSource)) {
        apply(SyncSource);
        if (const auto v = Decimal(shown(SyncSource)); v && *v < SyncSourceCombo->count()) {
            selectSilently(SyncSourceCombo, *v);
            TextChange(SyncSourceCombo);
        }
    }
    // Options are read from the received text, and only the low two bits count: "03" means stereo
    // plus the -12 dB attenuation. An unreadable hex text skips both applyOptions and
    // apply(Options).
    if (const auto bits = Hex(received(Options))) {
        if ((*bits & 3) != m_optionBits || m_forceRefresh) applyOptions(*bits & 3);
        apply(Options);
    }
    // The forced refresh lasts for a single ShowSettings pass.
    m_forceRefresh = false;
}

void TLX14xFrm::applyOptions(int bits)
{
    // Only flipped bits are acted on. With m_optionBits 1 and bits 3, changes is 2, so only the
    // attenuation box is set.
    const int changes = bits ^ m_optionBits;
    if (changes & 2) setChecked(CheckBox18, bits & 2);
    if (changes & 1) {
        const bool stereo = bits & 1;
        setChecked(CheckBox17, stereo);
        rebuildMonitorList(stereo);
        stereoApplied(stereo);
    }
    m_optionBits = bits;
}

void TLX14xFrm::rebuildMonitorList(bool stereo)
{
    // Blocks every ComboBox1 signal while entries are removed, renamed and re-added.
    const QSignalBlocker quiet(ComboBox1);
    const int was = ComboBox1->currentIndex();
    if (stereo) {
        while (ComboBox1->count() > 2) ComboBox1->removeItem(ComboBox1->count() - 1);
        ComboBox1->setItemText(0, QStringLiteral("OUTPUT 1/2"));
        ComboBox1->setItemText(1, QStringLiteral("OUTPUT 3/4"));
        // Old mono entries 0 and 1 map to OUTPUT 1/2; anything else, including no selection, maps
        // to OUTPUT 3/4.
        ComboBox1->setCurrentIndex(was == 0 || was == 1 ? 0 : 1);
    } else {
        ComboBox1->setItemText(0, QStringLiteral("OUTPUT 1"));
        ComboBox1->setItemText(1, QStringLiteral("OUTPUT 2"));
        if (ComboBox1->count() == 2) ComboBox1->addItems({QStringLiteral("OUTPUT 3"), QStringLiteral("OUTPUT 4")});
        // Old entry 0 stays at 0. Any other index, such as OUTPUT 3/4 at 1, becomes OUTPUT 3 at
        // index 2.
        ComboBox1->setCurrentIndex(was != 0 ? 2 : 0);
    }
}

void TLX14xFrm::EnableSetupControls()
{
    enableSetup(true);
    UpdateCheckBoxGlyphs();
}

void TLX14xFrm::DisableSetupControls()
{
    enableSetup(false);
    UpdateCheckBoxGlyphs();
}

void TLX14xFrm::enableSetup(bool on)
{
    // These are the eight base setup controls; a panel's override adds its own after calling this.
    for (QWidget* w : {static_cast<QWidget*>(SourceMainCombo), static_cast<QWidget*>(SourceAuxCombo),
                       static_cast<QWidget*>(SyncModeCombo), static_cast<QWidget*>(SampleRateCombo),
                       static_cast<QWidget*>(SyncSourceCombo), static_cast<QWidget*>(ComboBox1),
                       static_cast<QWidget*>(CheckBox17), static_cast<QWidget*>(CheckBox18)})
        w->setEnabled(on);
}

void TLX14xFrm::UpdateCheckBoxGlyphs()
{
    // Runs after the enabling, so each box's glyph pair matches its new enabled state. This
    // includes any boxes a panel adds through glyphBoxes.
    for (TdxfCheckBox* box : glyphBoxes()) SetCheckBoxGlyphs(box, box->isEnabled());
}

void TLX14xFrm::SetCheckBoxGlyphs(TdxfCheckBox* box, bool enabled)
{
    // Enabled boxes take glyphs 0 and 1; disabled boxes take the greyed glyphs 2 and 3.
    box->SetCheckedBmp(m_glyph[enabled ? 0 : 2]);
    box->SetUnCheckedBmp(m_glyph[enabled ? 1 : 3]);
}

// ---------------------------------------------------------------- the user's changes

void TLX14xFrm::SourceMainComboChange(QComboBox* box)
{
    // Only the monitor list is handled here; every other list goes to the family base.
    if (box != ComboBox1) {
        TLxFamilyFrm::SourceMainComboChange(box);
        return;
    }
    const int n = box->currentIndex();
    if (n < 0) return;   // no selection: nothing to send
    // With stereo on and its box enabled, any entry but the first sends MON:02, and the first
    // sends MON:00. Otherwise the entry index is sent through TwoDigits.
    if (CheckBox17->Checked() && CheckBox17->isEnabled())
        QueueCommand(n != 0 ? QStringLiteral("MON:02") : QStringLiteral("MON:00"));
    else
        QueueCommand(QStringLiteral("MON:") + TwoDigits(n));
}

void TLX14xFrm::CheckBox17Click(TdxfCheckBox* box)
{
    // The box's state is read after the click. CheckBox17 sends MOS:01 or MOS:00, and CheckBox18
    // sends MAT:01 or MAT:00.
    const QString bit = box->Checked() ? QStringLiteral("1") : QStringLiteral("0");
    if (box == CheckBox17) QueueCommand(QStringLiteral("MOS:0") + bit);
    else if (box == CheckBox18) QueueCommand(QStringLiteral("MAT:0") + bit);
}
