// The LX-270 panel's User Sequence page: the editor over the sequence block,
// its .seq files, the checks before a save to the unit, and the "USQ:"
// transfers that load, save and delete the unit's user sequence.
#include "panels/serial1/lx270/lx270.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/zcfancybutton.h"
#include "panels/serial1/controls/tzchairline.h"
#include "platform/windows/filedialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

namespace {

// The file filter shared by the Open and Save As dialogs, as pairs of a description and a pattern
// separated by bars.
const QString kSeqFilter = QStringLiteral("User Sequence Files|*.seq|All Files|*.*");
// Each number field is capped at this length; ShowStep lifts the cap on the frequency field only
// while it shows a longer value.
constexpr int kFieldLength = 5;   // characters the user may type into a number field
// LoadClick and SaveClick do nothing while m_busy is above zero, and each transfer step sets
// m_busy back to this, so a new transfer cannot start while one is still answering.
constexpr int kBusyTicks = 10;   // 2 s of status ticks after every transfer step

// The integer in columns from..to (1-based) of a data line; a short line
// gives what it holds. False when the field does not read as a number.
bool field(const QString& line, int from, int to, int& value)
{
    // A field that starts past the end of the line cannot be read. For "USC:3,012" with from 7 and
    // to 9, mid takes three characters from index 6, "012", which reads as 12; a line one
    // character shorter gives "01", which reads as 1.
    if (line.size() < from) return false;
    bool ok = false;
    const int v = line.mid(from - 1, to - from + 1).toInt(&ok);
    // On failure the out value is left as it was, which is why every caller sets its fields to
    // zero first.
    if (!ok) return false;
    value = v;
    return true;
}

} // namespace

// Lays out the page at fixed pixel positions, makes the eight clickable channel labels with their
// time lines and the five time-axis hair lines, and connects every field and button to its
// handler. The other editor methods use these widgets, so this must run before any of them.
void TLX270Frm::buildUserSeqPage()
{
    QWidget* pg = UserSeqTab;
    // Returns the label so callers can name it or align it afterwards, as SeqStatus and the axis
    // captions do.
    auto caption = [pg](const QString& text, int x, int y, int w) {
        auto* l = NewPlainLabel(text, pg);
        l->setGeometry(x, y, w, 20);
        return l;
    };
    auto button = [pg](const char* name, const QString& text, const QString& hint, int x, int y, int w = 52) {
        return MakeButton(pg, name, text, QRect(x, y, w, 20), hint);
    };
    auto edit = [pg](const char* name, const QString& text, const QString& hint, int x, int y) {
        auto* e = new QLineEdit(text, pg);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(kFieldLength);
        e->setToolTip(hint);
        e->setGeometry(x, y, 52, 20);
        return e;
    };
    // Spin edits move only by their arrows.
    auto spin = [pg](const char* name, int min, int max, int value, int x, int y) {
        auto* s = new QSpinBox(pg);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setValue(value);
        // The spin box's own line edit is made read-only, so values change only through the arrows
        // and valueChanged never sees a half-typed number.
        if (auto* text = s->findChild<QLineEdit*>()) text->setReadOnly(true);
        s->setGeometry(x, y, 52, 22);
        return s;
    };

    // Four rows of fields in two columns, each caption left of its field
    // with room to spare: the whole sequence, the channel and its steps,
    // then the selected step's four values.
    const int fieldX = 100;     // the first column's fields, and the time lines
    const int secondX = 290;    // the second column's captions
    const int secondFieldX = 344;
    // Row one holds the sequence's total duration, then the unit transfers and the file buttons.
    caption(QStringLiteral("Total Duration:"), 8, 6, 88);
    TotalDurationEdit = edit("TotalDurationEdit", QStringLiteral("0"), QString(), fieldX, 6);
    caption(QStringLiteral("ms"), fieldX + 56, 6, 24);
    caption(QStringLiteral("Unit:"), 196, 6, 30);
    Load = button("Load", QStringLiteral("Load"), QStringLiteral("Load user sequence from connected unit"), 230, 5);
    Save = button("Save", QStringLiteral("Save"), QStringLiteral("Save user sequence to connected unit"), 286, 5);
    Delete =
        button("Delete", QStringLiteral("Delete"), QStringLiteral("Delete user sequence on connected unit"), 342, 5);
    caption(QStringLiteral("File:"), 414, 6, 26);
    Open = button("Open", QStringLiteral("Open"), QStringLiteral("Open a user sequence file"), 442, 5);
    SaveAs = button("SaveAs", QStringLiteral("Save As"), QStringLiteral("Save user sequence to a file"), 498, 5, 64);

    // Row two holds the channel chooser and, in the second column, the step chooser with its list
    // buttons.
    caption(QStringLiteral("Channel:"), 8, 36, 88);
    ChannelSelect = spin("ChannelSelect", 1, 8, 1, fieldX, 35);
    ClearChannel = button("ClearChannel", QStringLiteral("Clear"), QStringLiteral("Clear the selected channel"),
                          fieldX + 60, 35);
    CopyChannel = button("CopyChannel", QStringLiteral("Copy"), QStringLiteral("Copy the selected channel"),
                         fieldX + 116, 35);
    caption(QStringLiteral("Step:"), secondX, 36, 50);
    // A range of 0..0 with value 0 means no step is selected; selectedSlot turns that into -1, and
    // SelectChannel widens the range once the channel has steps.
    StepSelect = spin("StepSelect", 0, 0, 0, secondFieldX, 35);
    AddStep = button("AddStep", QStringLiteral("Add"), QStringLiteral("Add a tone step"), secondFieldX + 60, 35);
    InsertStep = button("InsertStep", QStringLiteral("Insert"), QStringLiteral("Insert a tone step"),
                        secondFieldX + 116, 35);
    DeleteStep = button("DeleteStep", QStringLiteral("Delete"), QStringLiteral("Delete a tone step"),
                        secondFieldX + 172, 35);

    caption(QStringLiteral("Frequency:"), 8, 66, 88);
    FrequencyEdit = edit("FrequencyEdit", QStringLiteral("-"), QStringLiteral("Min:20Hz Max:16kHz "), fieldX, 66);
    caption(QStringLiteral("Hz"), fieldX + 56, 66, 24);
    caption(QStringLiteral("Position:"), secondX, 66, 50);
    PositionEdit = edit("PositionEdit", QStringLiteral("-"), QStringLiteral("Min:0ms Max:59950"), secondFieldX, 66);
    caption(QStringLiteral("ms"), secondFieldX + 56, 66, 24);

    caption(QStringLiteral("Amplitude:"), 8, 96, 88);
    // The amplitude is shown in dBFS from -48 to 0 but kept in the block as this value plus 48, so
    // -6 dBFS is stored as 42.
    AmplitudeSelect = spin("AmplitudeSelect", -48, 0, 0, fieldX, 95);
    caption(QStringLiteral("dBFS"), fieldX + 56, 96, 36);
    caption(QStringLiteral("Duration:"), secondX, 96, 50);
    DurationEdit = edit("DurationEdit", QStringLiteral("-"), QStringLiteral("Min:50ms Max:60000ms"), secondFieldX, 96);
    caption(QStringLiteral("ms"), secondFieldX + 56, 96, 24);

    // Starts empty; ShowSequenceStatus fills it with progress text and the copy prompt.
    SeqStatus = caption(QString(), 8, 126, 560);
    SeqStatus->setObjectName(QStringLiteral("SeqStatus"));

    // The channels' time lines, 0.007 px per ms: 60000 ms across 420 px.
    const char* labels[] = {"Channel 1 - L", "Channel 2 - R", "Channel 3 - C", "Channel 4 - LFE",
                            "Channel 5 - Ls", "Channel 6 - Rs", "Channel 7 - Lr", "Channel 8 - Rr"};
    // One fill colour per channel, indexed like the labels; each TSeqChannelBox paints its steps
    // in its colour.
    const QColor colours[] = {Qt::red, QColor(0, 255, 0), Qt::yellow, Qt::yellow,
                              Qt::red, QColor(0, 255, 0), Qt::red, QColor(0, 255, 0)};
    const int boxX = fieldX;
    const int rowsTop = 158;
    for (int c = 0; c < 8; ++c) {
        // Rows are 16 px apart, so channel 8's time line sits at 158 + 7 × 16 = 270.
        const int y = rowsTop + c * 16;
        ChannelLabels[c] = new TClickLabel(QLatin1String(labels[c]),
                                           QStringLiteral("Channel%1Label").arg(c + 1).toLatin1().constData(), pg);
        // The label starts 3 px above its time line and stops 4 px short of it.
        ChannelLabels[c]->setGeometry(8, y - 3, boxX - 12, 16);
        ChanBoxes[c] = new TSeqChannelBox(this, c, colours[c], pg);
        ChanBoxes[c]->move(boxX, y);
        // c is captured by value, so each label passes its own 0-based channel.
        connect(ChannelLabels[c], &TClickLabel::clicked, this, [this, c] { ChannelLabelClick(c); });
    }
    // Pixel offsets of the 0, 15000, 30000, 45000 and 60000 ms marks: 15000 ms × 0.007 px/ms = 105
    // px. The last mark is pulled in to 419 so it stays on the final pixel of the 420-px line.
    const int axis[] = {0, 105, 210, 315, 419};
    const char* axisText[] = {"0ms", "15000ms", "30000ms", "45000ms", "60000ms"};
    for (int i = 0; i < 5; ++i) {
        HairLines[i] = new TzcHairLine(pg);
        HairLines[i]->setObjectName(QStringLiteral("zcHairLine%1").arg(i + 1));
        HairLines[i]->SetDiagonal(false);
        HairLines[i]->SetVertical(true);
        HairLines[i]->SetLineColor(QColor(0xC0, 0xC0, 0xC0));
        // Each hair line starts 4 px above the first time line and is 129 px tall, so it runs down
        // past all eight 16-px rows.
        HairLines[i]->SetBounds(boxX + axis[i], rowsTop - 4, 1, 129);
        // Sending the hair line to the back lets the channel boxes draw over it, so their steps
        // stay on top.
        HairLines[i]->lower();
        // The 56-px caption is centred on its mark by starting 28 px to the left of it.
        auto* l = caption(QLatin1String(axisText[i]), boxX + axis[i] - 28, rowsTop + 126, 56);
        l->setAlignment(Qt::AlignCenter);
    }
    // No step is selected yet, so the step value fields start disabled.
    setStepFieldsEnabled(false);

    // textChanged and valueChanged also fire when the panel writes a field itself. Every handler
    // returns early while m_updating is above zero, so those writes do not flow back into the
    // block.
    connect(TotalDurationEdit, &QLineEdit::textChanged, this, &TLX270Frm::TotalDurationEditChange);
    connect(FrequencyEdit, &QLineEdit::textChanged, this, &TLX270Frm::FrequencyEditChange);
    connect(PositionEdit, &QLineEdit::textChanged, this, &TLX270Frm::PositionEditChange);
    connect(DurationEdit, &QLineEdit::textChanged, this, &TLX270Frm::DurationEditChange);
    connect(AmplitudeSelect, &QSpinBox::valueChanged, this, &TLX270Frm::AmplitudeSelectChange);
    connect(ChannelSelect, &QSpinBox::valueChanged, this, &TLX270Frm::ChannelSelectChange);
    connect(StepSelect, &QSpinBox::valueChanged, this, &TLX270Frm::StepSelectChange);
    connect(AddStep, &TzcFancyButton::clicked, this, &TLX270Frm::AddStepClick);
    connect(InsertStep, &TzcFancyButton::clicked, this, &TLX270Frm::InsertStepClick);
    connect(DeleteStep, &TzcFancyButton::clicked, this, &TLX270Frm::DeleteStepClick);
    connect(ClearChannel, &TzcFancyButton::clicked, this, &TLX270Frm::ClearChannelClick);
    connect(CopyChannel, &TzcFancyButton::clicked, this, &TLX270Frm::CopyChannelClick);
    connect(Open, &TzcFancyButton::clicked, this, &TLX270Frm::OpenClick);
    connect(SaveAs, &TzcFancyButton::clicked, this, &TLX270Frm::SaveAsClick);
    connect(Load, &TzcFancyButton::clicked, this, &TLX270Frm::LoadClick);
    connect(Save, &TzcFancyButton::clicked, this, &TLX270Frm::SaveClick);
    connect(Delete, &TzcFancyButton::clicked, this, &TLX270Frm::DeleteClick);
}

// ---------------------------------------------------------------- editor state

int TLX270Frm::selectedChannel() const { return ChannelSelect->value() - 1; }

// Maps the 1-based step chooser to a 0-based slot, or -1 when it reads 0 or a number past the
// channel's step count. With 3 steps, value 2 gives slot 1 and value 0 gives -1.
int TLX270Frm::selectedSlot() const
{
    const int v = StepSelect->value();
    return v >= 1 && v <= m_seq.stepCount(selectedChannel()) ? v - 1 : -1;
}

// Setting the range can itself clamp and change the value. Raising m_updating around both calls
// keeps ChannelSelectChange and StepSelectChange from reacting, so callers decide when to refresh.
void TLX270Frm::setSpin(QSpinBox* spin, int min, int max, int value)
{
    ++m_updating;
    spin->setRange(min, max);
    spin->setValue(value);
    --m_updating;
}

void TLX270Frm::setStepFieldsEnabled(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(FrequencyEdit), static_cast<QWidget*>(AmplitudeSelect),
                       static_cast<QWidget*>(PositionEdit), static_cast<QWidget*>(DurationEdit)})
        w->setEnabled(on);
}

// A red background marks a field that failed a check in SaveClick. An empty style sheet restores
// the default look, and any edit of the field clears the mark.
void TLX270Frm::setFieldColour(QLineEdit* edit, bool red)
{
    edit->setProperty("invalid", red);
    edit->setStyleSheet(red ? QStringLiteral("background-color: rgb(255, 0, 0);") : QString());
}

// Channels outside the range are ignored; update schedules the box's paint event rather than
// drawing at once.
void TLX270Frm::repaintChannel(int channel)
{
    if (channel >= 0 && channel < UserSequence::kChannels) ChanBoxes[channel]->update();
}

// 1 means a load is in progress and 2 a save; 3 is the prompt for a copy target and names the
// selected channel. Any other value clears the line.
void TLX270Frm::ShowSequenceStatus(int which)
{
    switch (which) {
    case 1: SeqStatus->setText(QStringLiteral("Loading user sequence - please wait...")); break;
    case 2: SeqStatus->setText(QStringLiteral("Saving user sequence - please wait...")); break;
    case 3:
        SeqStatus->setText(QStringLiteral("Select a channel below to copy channel %1 to...").arg(ChannelSelect->value()));
        break;
    default: SeqStatus->clear(); break;
    }
}

// Refreshes the whole editor from the block after a file is read or a load from the unit ends. Old
// red marks are removed, and the total is written under the guard so TotalDurationEditChange does
// not write it back. The selected channel then shows its first step.
void TLX270Frm::ShowUserSequence()
{
    for (QLineEdit* e : {TotalDurationEdit, FrequencyEdit, PositionEdit, DurationEdit}) setFieldColour(e, false);
    ++m_updating;
    TotalDurationEdit->setText(QString::number(m_seq.total()));
    --m_updating;
    SelectChannel();
    for (int c = 0; c < UserSequence::kChannels; ++c) repaintChannel(c);
    ShowSequenceStatus(0);
}

// With n steps the chooser runs 1..n and shows the first step. An empty channel gets 0..0,
// disabled value fields and dashes.
void TLX270Frm::SelectChannel()
{
    const int n = m_seq.stepCount(selectedChannel());
    if (n > 0) setSpin(StepSelect, 1, n, 1);
    else setSpin(StepSelect, 0, 0, 0);
    setStepFieldsEnabled(n > 0);
    ShowStep();
}

// Each write below fires a change signal; the guard stops those signals from storing the shown
// values straight back into the block.
void TLX270Frm::ShowStep()
{
    ++m_updating;
    const int slot = selectedSlot();
    if (slot >= 0) {
        const SeqStep s = m_seq.step(selectedChannel(), slot);
        PositionEdit->setText(QString::number(s.position));
        DurationEdit->setText(QString::number(s.duration));
        // Converts the stored 0..48 back to -48..0 dBFS.
        AmplitudeSelect->setValue(int(s.amplitude) - 48);
        // The limit is on typing: a frequency read from a file or from the
        // unit (15999.5, say) shows whole.
        const QString hz = UserSequence::frequencyText(s.frequency);
        FrequencyEdit->setMaxLength(qMax(kFieldLength, int(hz.size())));
        FrequencyEdit->setText(hz);
    } else {
        PositionEdit->setText(QStringLiteral("-"));
        DurationEdit->setText(QStringLiteral("-"));
        AmplitudeSelect->setValue(0);
        FrequencyEdit->setText(QStringLiteral("-"));
        // Drops any wider limit set for an earlier long frequency.
        FrequencyEdit->setMaxLength(kFieldLength);
    }
    --m_updating;
}

// Draws each of the channel's steps as an outlined bar in the channel's colour, across the full
// height of its box.
void TLX270Frm::PaintChannelSteps(int channel, QPainter& painter)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ChanBoxes[channel]->BoxColour());
    const int width = ChanBoxes[channel]->width();
    const int height = ChanBoxes[channel]->height();
    for (const SeqStep& s : m_seq.steps(channel)) {
        const QRect r = UserSequence::stepRect(s, width, height);
        if (r.width() <= 0) continue;   // starts beyond the time line
        // Outline and fill inside [x, x + width), [0, height).
        painter.drawRect(r.x(), 0, r.width() - 1, height - 1);
    }
}

// The per-channel record counts from "USC:" lines are cleared along with the block, so a later
// load cannot pick up counts from an earlier one.
void TLX270Frm::ClearUserSequence()
{
    m_seq.clear();
    std::fill(std::begin(m_loadRecords), std::end(m_loadRecords), 0);
}

// ---------------------------------------------------------------- field edits

void TLX270Frm::TotalDurationEditChange()
{
    if (m_updating) return;
    // A typed total is stored on every change, and typing removes any red mark left by a failed
    // save.
    m_seq.setTotal(UserSequence::leadingInteger(TotalDurationEdit->text()));
    setFieldColour(TotalDurationEdit, false);
}

void TLX270Frm::FrequencyEditChange()
{
    if (m_updating) return;
    setFieldColour(FrequencyEdit, false);
    const int slot = selectedSlot();
    const QString text = FrequencyEdit->text();
    double hz = 0;
    // An empty field, a dash or text that does not read as a frequency leaves the step's old
    // frequency in the block, and nothing turns red until a save checks it.
    if (slot < 0 || text.isEmpty() || text == QLatin1String("-") || !UserSequence::readFrequency(text, hz)) return;
    m_seq.setFrequency(selectedChannel(), slot, hz);
}

void TLX270Frm::PositionEditChange()
{
    if (m_updating) return;
    setFieldColour(PositionEdit, false);
    const int slot = selectedSlot();
    if (slot < 0) return;
    m_seq.setPosition(selectedChannel(), slot, UserSequence::leadingInteger(PositionEdit->text()));
    // Position and duration move the step's bar, so the channel's time line is repainted;
    // frequency and amplitude changes need no repaint.
    repaintChannel(selectedChannel());
}

void TLX270Frm::DurationEditChange()
{
    if (m_updating) return;
    setFieldColour(DurationEdit, false);
    const int slot = selectedSlot();
    if (slot < 0) return;
    m_seq.setDuration(selectedChannel(), slot, UserSequence::leadingInteger(DurationEdit->text()));
    repaintChannel(selectedChannel());
}

void TLX270Frm::AmplitudeSelectChange()
{
    if (m_updating) return;
    const int slot = selectedSlot();
    // Converts -48..0 dBFS back to the stored 0..48.
    if (slot >= 0) m_seq.setAmplitude(selectedChannel(), slot, quint16(AmplitudeSelect->value() + 48));
}

void TLX270Frm::ChannelSelectChange()
{
    // Only a change made by the user reloads the step chooser; changes the panel makes through
    // setSpin are followed by their own refresh.
    if (!m_updating) SelectChannel();
}

void TLX270Frm::StepSelectChange()
{
    if (!m_updating) ShowStep();
}

// A label click either picks the target of a pending copy, whose source is the selected channel,
// or selects that channel for editing.
void TLX270Frm::ChannelLabelClick(int channel)
{
    if (m_copyPending) {
        m_copyPending = false;
        m_seq.copyChannel(selectedChannel(), channel);
        repaintChannel(channel);
        ShowSequenceStatus(0);
        return;
    }
    // setSpin hides this change from ChannelSelectChange, so SelectChannel runs once, here.
    setSpin(ChannelSelect, 1, 8, channel + 1);
    SelectChannel();
}

// ---------------------------------------------------------------- step list

void TLX270Frm::AddStepClick()
{
    // Appends a step after the last one and selects it. Position and duration start at 0, while
    // the frequency and amplitude still shown carry over: with step 2 showing 1000 Hz at -6 dBFS,
    // the new step 3 gets 1000 Hz and a stored amplitude of 42.
    const int c = selectedChannel();
    const int n = m_seq.stepCount(c);
    // A channel that is full takes no more steps.
    if (n >= UserSequence::kSteps) return;
    m_seq.setStepCount(c, n + 1);
    setSpin(StepSelect, 1, n + 1, n + 1);
    ++m_updating;
    // A dash means no step was shown because the channel was empty, so the new step starts at 0
    // Hz.
    if (FrequencyEdit->text() == QLatin1String("-")) FrequencyEdit->setText(QStringLiteral("0"));
    PositionEdit->setText(QStringLiteral("0"));
    DurationEdit->setText(QStringLiteral("0"));
    --m_updating;
    double hz = 0;
    // Text that does not read as a frequency also gives 0 Hz.
    if (!UserSequence::readFrequency(FrequencyEdit->text(), hz)) hz = 0;
    m_seq.setStep(c, n, SeqStep{hz, quint16(AmplitudeSelect->value() + 48), 0, 0});
    setStepFieldsEnabled(true);
    FrequencyEdit->setFocus();
    repaintChannel(c);
}

// Inserts a step in front of the selected one; an empty channel falls back to AddStepClick.
void TLX270Frm::InsertStepClick()
{
    const int c = selectedChannel();
    const int n = m_seq.stepCount(c);
    if (n == 0) {
        AddStepClick();
        return;
    }
    if (n >= UserSequence::kSteps) return;
    // With no valid selection, the new step goes in front of the first.
    const int sel = std::max(0, selectedSlot());
    // Copies run from the last step down to the selection, so no step is overwritten before it has
    // moved. With 3 steps and slot 1 selected, step 2 goes to 3, then step 1 goes to 2.
    for (int s = n - 1; s >= sel; --s) m_seq.setStep(c, s + 1, m_seq.step(c, s));
    m_seq.setStepCount(c, n + 1);
    // The new step keeps the frequency and amplitude of the copy still in its slot, and starts at
    // position 0 with duration 0.
    m_seq.setPosition(c, sel, 0);
    m_seq.setDuration(c, sel, 0);
    setSpin(StepSelect, 1, n + 1, sel + 1);
    ShowStep();
    PositionEdit->setFocus();
    repaintChannel(c);
}

void TLX270Frm::DeleteStepClick()
{
    const int c = selectedChannel();
    const int n = m_seq.stepCount(c);
    if (n == 0) return;
    // Later steps move down one slot and the selection keeps its number, so it now shows the next
    // step. Removing the last step selects the one before it: with 3 steps and step 3 selected,
    // step 2 ends up shown.
    const int sel = std::max(0, selectedSlot());
    int value = sel + 1;
    if (sel < n - 1) {
        for (int s = sel + 1; s < n; ++s) m_seq.setStep(c, s - 1, m_seq.step(c, s));
    } else {
        value = sel;   // the last one went: the one before it
    }
    m_seq.setStepCount(c, n - 1);
    // The channel's last step is gone, so the chooser returns to no selection and the value fields
    // are disabled.
    if (n - 1 == 0) {
        setSpin(StepSelect, 0, 0, 0);
        setStepFieldsEnabled(false);
    } else {
        setSpin(StepSelect, 1, n - 1, std::max(1, value));
    }
    ShowStep();
    repaintChannel(c);
}

void TLX270Frm::ClearChannelClick()
{
    const int c = selectedChannel();
    m_seq.clearChannel(c);
    // ShowStep then shows dashes, because slot -1 is now selected.
    setSpin(StepSelect, 0, 0, 0);
    ShowStep();
    setStepFieldsEnabled(false);
    repaintChannel(c);
}

void TLX270Frm::CopyChannelClick()
{
    // The next click on a channel label performs the copy in ChannelLabelClick and ends the
    // pending state.
    m_copyPending = true;
    ShowSequenceStatus(3);
}

// ---------------------------------------------------------------- files

bool TLX270Frm::OpenSequenceFile(const QString& path)
{
    QString error;
    if (!m_seq.readFile(path, &error)) {
        // A file that cannot be opened says nothing; one that is not a user
        // sequence says why, and the sequence in the editor stays.
        if (!error.isEmpty())
            MessageForm->Execute(QStringLiteral("User Sequence Error"),
                                 QStringLiteral("%1 is not a user sequence file.").arg(QFileInfo(path).fileName())
                                     + QLatin1Char('\n') + error,
                                 20);
        return false;
    }
    // Only a successful read refreshes the editor; the channel chooser stays where it was and
    // shows that channel's first step.
    ShowUserSequence();
    return true;
}

bool TLX270Frm::SaveSequenceFile(const QString& path)
{
    QString error;
    if (m_seq.writeFile(path, &error)) return true;
    // The old file, if any, is still there; say why the new one is not.
    MessageForm->Execute(QStringLiteral("User Sequence Error"),
                         QStringLiteral("The user sequence could not be saved to %1.").arg(QFileInfo(path).fileName())
                             + QLatin1Char('\n') + error,
                         20);
    return false;
}

void TLX270Frm::OpenClick()
{
    TOpenDialog dlg;
    dlg.Filter = kSeqFilter;
    dlg.DefaultExt = QStringLiteral("seq");
    // A cancelled dialog leaves everything as it was.
    if (!dlg.Execute(this)) return;
    OpenSequenceFile(dlg.FileName);
}

void TLX270Frm::SaveAsClick()
{
    TSaveDialog dlg;
    dlg.Filter = kSeqFilter;
    dlg.DefaultExt = QStringLiteral("seq");
    if (!dlg.Execute(this)) return;
    // An existing file is replaced only when the confirmation returns 1; any other answer leaves
    // it untouched.
    if (QFileInfo::exists(dlg.FileName)
        && MessageForm->Execute(QStringLiteral("Confirm overwrite"),
                                QStringLiteral("This file already exists. Do you wish to replace this file ?"), 50)
               != 1)
        return;
    SaveSequenceFile(dlg.FileName);
}

// ---------------------------------------------------------------- transfers

void TLX270Frm::LoadClick()
{
    if (m_busy > 0) return;
    // The block is emptied before "USQ:0" goes out. Its acknowledgement sends "USQ:1", whose data
    // lines rebuild the block in loadDataLine until an "ACK:" ends the load and shows the result.
    ClearUserSequence();
    QueueCommand(QStringLiteral("USQ:0"));
    m_busy = kBusyTicks;
    ShowSequenceStatus(1);
}

void TLX270Frm::SaveClick()
{
    if (m_busy > 0) return;
    const auto fail = [this](const UserSequence::Problem& p) {
        MessageForm->Execute(QStringLiteral("User Sequence Error"), p.text, 17);
    };
    // Checks come first: the total, then that some channel has steps, then each channel with steps
    // in turn. The first problem selects its channel and step, marks the field the check names in
    // red and reports it, and nothing is sent.
    UserSequence::Problem p = m_seq.checkTotal();
    if (!p.ok()) {
        setFieldColour(TotalDurationEdit, true);
        fail(p);
        return;
    }
    p = m_seq.checkAnySteps();
    if (!p.ok()) {
        fail(p);
        return;
    }
    for (int c = 0; c < UserSequence::kChannels; ++c) {
        if (m_seq.stepCount(c) == 0) continue;
        p = m_seq.checkChannel(c);
        if (!p.ok()) {
            setSpin(ChannelSelect, 1, 8, c + 1);
            SelectChannel();
            // p.slot is 0-based, and the chooser keeps the range SelectChannel has just set.
            setSpin(StepSelect, StepSelect->minimum(), StepSelect->maximum(), p.slot + 1);
            ShowStep();
            setFieldColour(p.field == UserSequence::Field::Position   ? PositionEdit
                           : p.field == UserSequence::Field::Duration ? DurationEdit
                                                                      : FrequencyEdit,
                           true);
            fail(p);
            return;
        }
        ShowSequenceStatus(2);
        // normaliseChannel reports whether it changed the channel. If it did and the channel is on
        // screen, the chooser is clamped to the new count so it still points at a step.
        if (m_seq.normaliseChannel(c)) {
            if (c == selectedChannel()) {
                const int n = m_seq.stepCount(c);
                setSpin(StepSelect, StepSelect->minimum(), n, std::min(StepSelect->value(), n));
                ShowStep();
            }
            repaintChannel(c);
        }
    }
    for (QLineEdit* e : {TotalDurationEdit, FrequencyEdit, PositionEdit, DurationEdit}) setFieldColour(e, false);
    // Sends the total; the unit's acknowledgements in userSequenceReply drive the rest of the
    // save.
    QueueCommand(QStringLiteral("USQ:4,%1").arg(m_seq.total()));
    m_busy = kBusyTicks;
}

void TLX270Frm::DeleteClick()
{
    // Only an answer of 1 sends the delete; its "ACK:" empties the editor through
    // resetAfterDelete.
    if (MessageForm->Execute(QStringLiteral("Confirm Delete"),
                             QStringLiteral("Are you sure you want to delete the user sequence ?"), 50)
        == 1)
        QueueCommand(QStringLiteral("USQ:3"));
}

bool TLX270Frm::queueNextStep()
{
    // An empty command means the current channel has no events left to send.
    const QString command = m_seq.nextSaveEvent();
    if (command.isEmpty()) return false;
    QueueCommand(command);
    return true;
}

void TLX270Frm::SendSequenceStep() { queueNextStep(); }

// Moves the save on to the next channel. After the eighth channel, index 7, the cursor reaches 8
// and "USQ:2" ends the save.
void TLX270Frm::nextChannel()
{
    const int c = m_seq.channelCursor() + 1;
    m_seq.setChannelCursor(quint16(c));
    if (c > 7) QueueCommand(QStringLiteral("USQ:2"));
    else QueueCommand(QStringLiteral("USQ:A,%1").arg(c));
}

void TLX270Frm::resetAfterDelete()
{
    // After the unit's sequence is deleted, the editor returns to an empty block with total 0,
    // channel 1 and no step selected.
    ClearUserSequence();
    ++m_updating;
    TotalDurationEdit->setText(QStringLiteral("0"));
    --m_updating;
    setSpin(ChannelSelect, 1, 8, 1);
    setSpin(StepSelect, 0, 0, 0);
    setStepFieldsEnabled(false);
    ShowStep();
    for (int c = 0; c < UserSequence::kChannels; ++c) repaintChannel(c);
}

// Handles a reply line to head, the command it answers. Data lines during a load give Keep, while
// acknowledgements, and "ERR:" where it is handled, give Accept. Any other line gives Reject.
Verdict TLX270Frm::userSequenceReply(const QString& line, const QString& head)
{
    const bool ack = line.startsWith(QLatin1String("ACK:"));
    const bool err = line.startsWith(QLatin1String("ERR:"));

    // The acknowledgement of "USQ:0" opens the data transfer with "USQ:1".
    if (head == QLatin1String("USQ:0")) {
        if (!ack) return Verdict::Reject;
        QueueCommand(QStringLiteral("USQ:1"));
        m_busy = kBusyTicks;
        return Verdict::Accept;
    }
    if (head == QLatin1String("USQ:1")) {
        // Until its "ACK:" arrives, every line answering "USQ:1" is taken as data.
        if (!ack) return loadDataLine(line);
        m_busy = 0;
        ShowUserSequence();
        return Verdict::Accept;
    }
    // "USQ:2" closes a save and "USQ:3" deletes. An "ERR:" to either is accepted but changes
    // nothing, and only an "ACK:" to "USQ:3" empties the editor.
    if (head == QLatin1String("USQ:2") || head == QLatin1String("USQ:3")) {
        ShowSequenceStatus(0);
        if (ack) {
            if (head == QLatin1String("USQ:2")) m_busy = 0;
            else resetAfterDelete();
        }
        return ack || err ? Verdict::Accept : Verdict::Reject;
    }

    // A save: each acknowledgement queues the next event before its command
    // leaves the queue. "ERR:" ends the save where it stands.
    if (err) return Verdict::Accept;
    if (!ack) return Verdict::Reject;
    // The acknowledged total is followed by selecting channel 0 with "USQ:A,0".
    if (head.startsWith(QLatin1String("USQ:4"))) {
        m_seq.setChannelCursor(0);
        QueueCommand(QStringLiteral("USQ:A,0"));
    } else if (head.startsWith(QLatin1String("USQ:A"))) {
        // A channel with steps starts at its first step with the tone-start flag set, and
        // nextSaveEvent works from these cursors. An empty channel is skipped.
        if (m_seq.stepCount(m_seq.channelCursor()) > 0) {
            m_seq.setStepCursor(0);
            m_seq.setToneStartPending(1);
            SendSequenceStep();
        } else {
            nextChannel();
        }
    } else if (head.startsWith(QLatin1String("USQ:7"))) {
        m_seq.setToneStartPending(0);
        if (!queueNextStep()) nextChannel();
    } else if (head.startsWith(QLatin1String("USQ:8"))) {
        m_seq.setToneStartPending(1);
        m_seq.setStepCursor(quint16(m_seq.stepCursor() + 1));
        if (!queueNextStep()) nextChannel();
    }
    // Every acknowledged save step rearms the busy count, which keeps Load and Save blocked until
    // the chain goes quiet.
    m_busy = kBusyTicks;
    return Verdict::Accept;
}

// Parses one data line of a load. "USD:" carries the total in columns 5..9. "USC:" carries a
// channel in column 5 and its record count in columns 7..9, so "USC:3,012" announces 12 records
// for channel 3. "USS:" carries a record with fields at columns 5, 7..8, 10..14, 16 and 18..19,
// then the frequency from column 21 up to, but not including, the last character.
Verdict TLX270Frm::loadDataLine(const QString& line)
{
    const bool usd = line.startsWith(QLatin1String("USD:"));
    const bool usc = line.startsWith(QLatin1String("USC:"));
    const bool uss = line.startsWith(QLatin1String("USS:"));
    if (!usd && !usc && !uss) return Verdict::Reject;
    // A whole sequence takes longer than one reply time-out at the slower
    // rates: every data line gives the unit a fresh time-out.
    engine()->restartReplyTimeout();
    // Rearmed on every line, so Load and Save stay blocked while data is flowing.
    m_busy = kBusyTicks;

    // A line whose fields do not read is ignored; a value out of range is
    // refused. Both leave the block as it was and are logged.
    const auto refuse = [this, &line](const QString& why) {
        engine()->LogDebug(QStringLiteral("User sequence: ") + why + QStringLiteral(" refused: ") + line,
                           DeviceEngine::LogEvent);
        return Verdict::Keep;
    };
    if (usd) {
        int total = 0;
        if (!field(line, 5, 9, total)) return refuse(QStringLiteral("unreadable line"));
        if (total < 0 || total > UserSequence::kMaxTotal) return refuse(QStringLiteral("total duration"));
        m_seq.setTotal(quint16(total));
        return Verdict::Keep;
    }
    if (usc) {
        int c = 0, records = 0;
        if (!field(line, 5, 5, c) || !field(line, 7, 9, records)) return refuse(QStringLiteral("unreadable line"));
        if (c < 0 || c >= UserSequence::kChannels || records < 0) return refuse(QStringLiteral("channel"));
        // The count is kept for applyLoadRecord. The channel is emptied and the cursors reset so
        // its records rebuild it from the start.
        m_loadRecords[c] = records;
        m_seq.setStepCount(c, 0);
        m_seq.setStepCursor(0);
        m_seq.setToneStartPending(1);
        return Verdict::Keep;
    }
    int c = 0, i = 0, b = 0, t = 0, m = 0;
    double h = 0;
    // The size check ensures the frequency text has at least one character: a 22-character line
    // gives mid(20, 1).
    if (!field(line, 5, 5, c) || !field(line, 7, 8, i) || !field(line, 10, 14, b) || !field(line, 16, 16, t)
        || !field(line, 18, 19, m) || line.size() < 22 || !UserSequence::readFrequency(line.mid(20, line.size() - 21), h))
        return refuse(QStringLiteral("unreadable line"));
    if (const QString problem = UserSequence::loadRecordProblem(i, b, t, m, h); !problem.isEmpty())
        return refuse(problem);
    // The bounds check keeps a channel outside the range from indexing m_loadRecords; such a
    // record is passed on with 0 records.
    const int records = c >= 0 && c < UserSequence::kChannels ? m_loadRecords[c] : 0;
    // No room in the block, or a record before the tone it would end.
    if (!m_seq.applyLoadRecord(c, i, b, t, m, h, records)) return refuse(QStringLiteral("record"));
    return Verdict::Keep;
}
