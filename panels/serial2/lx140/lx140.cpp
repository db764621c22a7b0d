/*
 * Builds the LX-140 panel's delay status and delay setup sections on top of the shared LX-14x
 * form, and keeps them in step with the unit. Status lines feed two minimum delays that can raise
 * the remembered channel delays, and settings fields feed the standard, the selected input and
 * each channel's flag and delay. m_remembered holds each channel's delay in samples, and the
 * labels show it converted through context(), which reads the sample rate, unit, standard, minimum
 * and control mode from the current widgets. The user sets a delay with the edit, the +/- buttons
 * and Apply, each of which queues commands. The constructor builds both pages before finishPages
 * and only then creates the repeat timer.
 */
#include "panels/serial2/lx140/lx140.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/engineclock.h"
#include "link/porttext.h"
#include "framework/controls/basic/tzled.h"
#include "panels/serial2/common/lxfamily.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace {

const char* const kPanelVersion = "V1.001 24th Feb 2010";

// Builds the fixed description the base form takes. Each extraFields pair is a start column and a
// width, such as {36, 5} for columns 36-40. The entries follow the order of the Field enum, so
// Standard takes {29, 2} and DelayAll takes {64, 5}.
TLX14xFrm::Names names()
{
    TLX14xFrm::Names n;
    n.model = QStringLiteral("LX-140");
    n.modelKey = QStringLiteral("LX140");
    n.version = QLatin1String(kPanelVersion);
    n.formName = QStringLiteral("LX140Frm");
    n.firmwarePrefix = QStringLiteral("X14");
    n.glyphNames = QStringList{"ImageTickBoxTicked", "ImageTickBoxEmpty", "ImageTickBoxTickedDisabled",
                               "ImageTickBoxDisabled"};
    n.syncSourceInputs[0] = QStringLiteral("INPUT 1/2");
    n.syncSourceInputs[1] = QStringLiteral("INPUT 3/4");
    // Standard, selected input, then flag and delay of inputs 1 to 4 and of
    // all inputs.
    n.extraFields = {{29, 2}, {32, 2}, {35, 1}, {36, 5}, {42, 1}, {43, 5}, {49, 1},
                     {50, 5}, {56, 1}, {57, 5}, {63, 1}, {64, 5}};
    return n;
}

// Flag and delay fields alternate in the enum, so channel c's flag is Flag1 + 2c and its delay is
// Delay1 + 2c. Channel 2 gives Flag3 and Delay3, and channel 4 gives FlagAll and DelayAll.
int flagField(int channel) { return TLX140Frm::Flag1 + 2 * channel; }
int delayField(int channel) { return TLX140Frm::Delay1 + 2 * channel; }

// Skips the call when the text is unchanged, so passes that show the same values again leave the
// label untouched.
void setText(QLabel* label, const QString& text)
{
    if (label->text() != text) label->setText(text);
}

} // namespace

EnginePolicy TLX140Frm::Policy() { return LxFamily::Policy(QStringLiteral("LX-140")); }

UploadParams TLX140Frm::Upload() { return LxFamily::Upload(QStringLiteral("X14")); }

TLX140Frm::TLX140Frm(QWidget* owner, bool factory, EngineClock* clock)
    : TLX14xFrm(owner, factory, names(), clock)
{
    // The pages must exist before finishPages, because the later code reaches the widgets they
    // create.
    buildStatusPage();
    buildSetupPage();
    finishPages();
    // Each tick of this engine-clock timer calls IncDecTimerTimer; the +/- buttons start it and
    // stop it.
    m_incDec = engine()->clock()->createTimer(250, false, [this] { IncDecTimerTimer(); });
    // setCurrentIndex does not emit activated, so selecting the first channel here queues no
    // channel command.
    ChannelCBox->setCurrentIndex(0);
}

TLX140Frm::~TLX140Frm() = default;

Lx140::DelayContext TLX140Frm::context() const
{
    Lx140::DelayContext ctx;
    ctx.sampleRate = Lx140::SampleRateOf(SampleRateCombo->currentIndex());
    ctx.unit = DelayUnitsCBox->currentIndex();
    ctx.standard = VideoStandardCBox->currentIndex();
    // The flag comes from the size of the list that VideoStandardCBox holds now, so it follows
    // whichever list FillVideoStandards last filled in.
    ctx.frameRateList = VideoStandardCBox->count() < Lx140::kFrameRateListLimit;
    // The minimum depends on the selected channel and on the two minima taken from the status
    // line.
    ctx.minimum = Lx140::ChannelMinimum(ChannelCBox->currentIndex(), m_minimum[0], m_minimum[1]);
    ctx.serialControl = LampLit(stledSerialMode);
    return ctx;
}

// ---------------------------------------------------------------- form

void TLX140Frm::buildStatusPage()
{
    QWidget* pg = IndicationSheet;
    auto* delays = new QGroupBox(QStringLiteral("Delay Indicator Panel"), pg);
    delays->setGeometry(8, 128, 200, 116);
    QLabel** labels[4] = {&lblDelay1, &lblDelay2, &lblDelay3, &lblDelay4};
    const char* const labelNames[4] = {"lblDelay1", "lblDelay2", "lblDelay3", "lblDelay4"};
    // Four rows 22 px apart, from y = 23 down to 23 + 3 * 22 = 89.
    for (int i = 0; i < 4; ++i) {
        caption(delays, QStringLiteral("Delay On Input %1:").arg(i + 1), 10, 23 + i * 22, 104);
        *labels[i] = value(delays, labelNames[i], QStringLiteral("0.0"), 116, 23 + i * 22, 78);
    }

    auto* video = new QGroupBox(QStringLiteral("Video Indicator Panel"), pg);
    video->setGeometry(216, 128, 328, 138);
    const struct { const char* text; QLabel** label; const char* name; } rows[] = {
        {"Video Standard:", &Label50, "Label50"},
        {"Frames per second:", &lblFramesPerSec, "lblFramesPerSec"},
        {"Fields per second:", &lblFieldsPerSec, "lblFieldsPerSec"},
        {"Lines per frame (second):", &lblLinesPerSec, "lblLinesPerSec"},
        {"", &lblSamplesPerFrame, "lblSamplesPerFrame"},
    };
    int y = 23;
    for (const auto& r : rows) {
        // The row with empty text gets Label15, whose placeholder caption ShowFrameInfo and
        // sampleRateChosen later fill with the sample rate.
        if (*r.text) caption(video, QLatin1String(r.text), 10, y, 170);
        else Label15 = caption(video, QStringLiteral("Samples per frame():"), 10, y, 170, "Label15");
        *r.label = value(video, r.name, QString(), 184, y, 136);
        y += 22;
    }
}

void TLX140Frm::buildSetupPage()
{
    QWidget* pg = ControlsSheet;
    auto* g = new QGroupBox(QStringLiteral("3. Delay Setup"), pg);
    g->setGeometry(8, 124, 536, 122);
    caption(g, QStringLiteral("Channel"), 10, 24, 60);
    ChannelCBox = list(g, "ChannelCBox", Lx140::ChannelNames(), QRect(76, 24, 118, 22));
    Label5 = caption(g, QStringLiteral("Video Standard"), 208, 24, 100, "Label5");
    // The design-time list: every standard, then every frame rate; the
    // first settings pass replaces it.
    VideoStandardCBox = list(g, "VideoStandardCBox", Lx140::VideoStandardNames() + Lx140::FrameRateNames(),
                             QRect(312, 24, 130, 22));
    caption(g, QStringLiteral("Delay Unit"), 10, 54, 64);
    DelayUnitsCBox = list(g, "DelayUnitsCBox", Lx140::DelayUnitNames(), QRect(76, 54, 118, 22));
    caption(g, QStringLiteral("Delay"), 208, 54, 40);
    DelayEdit = new QLineEdit(QStringLiteral("0.0"), g);
    DelayEdit->setObjectName(QStringLiteral("DelayEdit"));
    DelayEdit->setGeometry(252, 54, 90, 22);
    // The filter sends the edit's focus and key events to eventFilter, which checks the text
    // there.
    DelayEdit->installEventFilter(this);
    auto button = [g](const char* name, const QString& text, const QRect& place) {
        return MakeButton(g, name, text, place);
    };
    UpBtn = button("UpBtn", QStringLiteral("+"), QRect(348, 53, 26, 24));
    DnBtn = button("DnBtn", QStringLiteral("-"), QRect(378, 53, 26, 24));
    ApplyDelayBtn = button("ApplyDelayBtn", QStringLiteral("Apply"), QRect(414, 53, 80, 24));
    DelayGauge = new TzGauge(g);
    DelayGauge->setObjectName(QStringLiteral("DelayGauge"));
    DelayGauge->setGeometry(10, 88, 516, 20);
    DelayGauge->SetMax(Lx140::kMaxDelaySamples);
    DelayGauge->SetBarColor(QColor(0, 255, 0));
    DelayGauge->SetColor(Qt::black);
    DelayGauge->SetCaption(QStringLiteral("Memory usage for INPUT 1 - 0.0%%"));

    buildSetupOptions(pg, QRect(8, 252, 536, 80), QStringLiteral("4. Select Monitor and Options"));

    // activated fires only on the user's choices, so the programmatic selections (selectSilently,
    // FillVideoStandards) do not reach these handlers.
    connect(ChannelCBox, &QComboBox::activated, this, &TLX140Frm::ChannelCBoxChange);
    connect(VideoStandardCBox, &QComboBox::activated, this, &TLX140Frm::VideoStandardCBoxChange);
    connect(DelayUnitsCBox, &QComboBox::activated, this, &TLX140Frm::DelayUnitsCBoxChange);
    // Only the left button steps the delay; presses of other buttons are ignored.
    connect(UpBtn, &TzcFancyButton::mouseDown, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) UpBtnMouseDown();
    });
    connect(UpBtn, &TzcFancyButton::mouseUp, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) UpBtnMouseUp();
    });
    connect(DnBtn, &TzcFancyButton::mouseDown, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) DnBtnMouseDown();
    });
    connect(DnBtn, &TzcFancyButton::mouseUp, this, [this](Qt::MouseButton b) {
        if (b == Qt::LeftButton) DnBtnMouseUp();
    });
    connect(ApplyDelayBtn, &TzcFancyButton::clicked, this, &TLX140Frm::ApplyDelayBtnClick);
}

void TLX140Frm::enableSetup(bool on)
{
    TLX14xFrm::enableSetup(on);
    for (QWidget* w : {static_cast<QWidget*>(ChannelCBox), static_cast<QWidget*>(VideoStandardCBox),
                       static_cast<QWidget*>(DelayUnitsCBox), static_cast<QWidget*>(DelayEdit),
                       static_cast<QWidget*>(UpBtn), static_cast<QWidget*>(DnBtn),
                       static_cast<QWidget*>(ApplyDelayBtn)})
        w->setEnabled(on);
    if (!on && m_incDec) {
        // A held button is let go with its control.
        m_incDec->stop();
        m_up = false;
    }
}

QLabel* TLX140Frm::delayLabel(int input) const
{
    QLabel* const labels[4] = {lblDelay1, lblDelay2, lblDelay3, lblDelay4};
    // Callers pass an input from 0 to 3.
    return labels[input];
}

// ---------------------------------------------------------------- status

void TLX140Frm::DecodeStatus(const QString& line)
{
    // Columns 14-15 hold the presence bits, and columns 17-20 and 22-25 hold the two minimum
    // values in hexadecimal. A field left empty is skipped.
    DecodeLocks(line);
    const QString presence = FieldText(line, 14, 2);
    if (!presence.isEmpty()) ShowPresence(HexToInt(presence));
    const QString fields[2] = {FieldText(line, 17, 4), FieldText(line, 22, 4)};
    for (int i = 0; i < 2; ++i) {
        if (fields[i].isEmpty()) continue;
        const int v = HexToInt(fields[i]);
        // Taken from the second reply on, once the delays were shown.
        if (v == m_minimum[size_t(i)] || m_firstStatus || !m_delaysSeen) continue;
        m_minimum[size_t(i)] = v;
        // A new minimum raises any remembered delay below it. The selected input's delay field is
        // marked "?", so the next settings pass finds it different from what was received and
        // shows it again.
        SendDelay(m_minimum[0], m_minimum[1]);
        const int c = selectedInputField();
        if (c >= 0 && c < Lx140::kChannelCount) setShown(delayField(c), QStringLiteral("?"));
    }
    m_firstStatus = false;
}

void TLX140Frm::SendDelay(int a, int b)
{
    // raised marks which channels were lifted, and commands holds one command for each raised
    // channel, in channel order. k therefore advances only on raised channels: if channels 1 and 3
    // are raised, they take commands 0 and 1.
    const Lx140::MinimumRaise raise = Lx140::RaiseToMinimum(m_remembered, a, b);
    int k = 0;
    for (int p = 0; p < Lx140::kChannelCount; ++p) {
        if (!raise.raised[size_t(p)]) continue;
        QueueCommand(raise.commands.value(k++));
        if (ChannelCBox->currentIndex() == p) ShowDelayLabels();
    }
    // The raised values replace the remembered delays for every channel.
    m_remembered = raise.delays;
}

// ---------------------------------------------------------------- settings

bool TLX140Frm::heldWhilePending(int field) const { return field >= Standard && field != SelectedInput; }

bool TLX140Frm::flag(int channel) const
{
    // A field with no decimal number counts as an unset flag.
    const std::optional<int> v = Decimal(received(flagField(channel)));
    return v && *v != 0;
}

// Returns -1 when the field holds no decimal number, and every caller range-checks the result.
int TLX140Frm::selectedInputField() const { return Decimal(received(SelectedInput)).value_or(-1); }

void TLX140Frm::settingsTaken()
{
    // While a change of control mode is pending, nothing is compared or stored.
    if (serialModeChangePending()) return;
    // Bit c is set for each flagged channel. For example, flags on channels 0 and 2 give 0b101 =
    // 5.
    int flags = 0;
    for (int c = 0; c < Lx140::kChannelCount; ++c)
        if (flag(c)) flags |= 1 << c;
    // Other flags, other units: the selected input is shown again.
    if (flags != m_flagsTaken) setShown(SelectedInput, QStringLiteral("?"));
    m_flagsTaken = flags;
}

void TLX140Frm::controlModeApplied(bool serial)
{
    // In local control the frame figures are recomputed. Delay1 is marked "?" so input 1's delay
    // is shown again under the new mode, and the standard list is refilled for that mode.
    if (!serial) ShowFrameInfo();
    setShown(Delay1, QStringLiteral("?"));
    FillVideoStandards(serial);
}

void TLX140Frm::applyStandardByte()
{
    // The byte carries the standard and the delay unit together; DecodeStandardByte splits it into
    // the two box indices.
    const std::optional<int> b = Hex(received(Standard));
    if (!b) return;   // no number: the boxes stay as they were
    const Lx140::StandardByte s = Lx140::DecodeStandardByte(*b);
    // Both boxes are selected without signals, so no change handler runs and no command is queued.
    selectSilently(VideoStandardCBox, s.standard);
    selectSilently(DelayUnitsCBox, s.unit);
    setText(Label50, VideoStandardCBox->currentText());
}

void TLX140Frm::sourcesApplied(bool auxChanged)
{
    const bool serial = LampLit(stledSerialMode);
    const int c = selectedInputField();
    // The standard in serial control; its shown copy stays, so it is looked
    // at again with the next change of the selected input.
    if (!auxChanged && changed(SelectedInput) && changed(Standard) && serial) {
        applyStandardByte();
        if (c >= 0 && c < Lx140::kChannelCount) setShown(delayField(c), QStringLiteral("?"));
    }
    // The selected input is handled before the standard. This way the list is refilled for that
    // channel's flag before applyStandardByte picks a row in it.
    if (changed(SelectedInput) || forceRefresh()) {
        apply(SelectedInput);
        if (c >= 0 && c < Lx140::kChannelCount) {
            FillVideoStandards(flag(c));
            selectSilently(ChannelCBox, c);
            ShowFrameInfo();
        }
    }
    // In serial control the standard belongs to the user, so a received one is applied here only
    // in local control.
    if ((changed(Standard) || forceRefresh()) && !serial) {
        apply(Standard);
        applyStandardByte();
        ShowFrameInfo();
    }
    // Each delay is then compared on its own; unchanged fields are skipped inside.
    for (int n = 0; n < 4; ++n) showDelay(n);
    showAllInputsDelay();
}

void TLX140Frm::showDelay(int n)
{
    const int field = delayField(n);
    // While All Inputs is selected, the per-input fields are not applied, so their shown copies
    // stay and they are picked up once a single input is chosen again.
    if (received(field) == shown(field) || ChannelCBox->currentIndex() == Lx140::kAllInputs) return;
    apply(field);
    // Marking DelayAll "?" makes the all-inputs delay show again on the next pass with All Inputs
    // selected.
    setShown(DelayAll, QStringLiteral("?"));
    const std::optional<int> d = Hex(received(field));
    if (!d) return;   // no number: the label stays as it was
    // The field is in samples, for example "000C8" = 200. In serial control, or when the channel
    // is flagged, it is converted to the chosen unit; otherwise the number is shown as it is.
    const QString text = LampLit(stledSerialMode) || flag(n) ? Lx140::LabelText(Lx140::SamplesToUnits(*d, context()))
                                                             : Lx140::LabelText(double(*d));
    setText(delayLabel(n), text);
    m_remembered[size_t(n)] = *d;
    // Input 4 is the last one shown in a pass, so this marks that all delays have been seen;
    // DecodeStatus waits for this before taking minima.
    if (n == 3) m_delaysSeen = true;
    if (ChannelCBox->currentIndex() == n) {
        setDelayText(text);
        ShowFrameInfo();
    }
}

void TLX140Frm::showAllInputsDelay()
{
    // This mirrors showDelay: the all-inputs field is applied only while All Inputs is selected.
    if (received(DelayAll) == shown(DelayAll) || ChannelCBox->currentIndex() != Lx140::kAllInputs) return;
    apply(DelayAll);
    // The four per-input fields are marked "?" so they are shown again once a single input is
    // selected.
    for (int n = 0; n < 4; ++n) setShown(delayField(n), QStringLiteral("?"));
    const std::optional<int> d = Hex(received(DelayAll));
    if (!d) return;
    const QString text = LampLit(stledSerialMode) || flag(Lx140::kAllInputs)
                             ? Lx140::LabelText(Lx140::SamplesToUnits(*d, context()))
                             : Lx140::LabelText(double(*d));
    // The same all-inputs value appears on all four labels and in the edit.
    for (int n = 0; n < 4; ++n) setText(delayLabel(n), text);
    setDelayText(text);
    m_remembered[Lx140::kAllInputs] = *d;
    ShowFrameInfo();
}

void TLX140Frm::sampleRateApplied() { ShowFrameInfo(); }

void TLX140Frm::sampleRateChosen()
{
    ShowFrameInfo();
    // The rate is divided by 1000 to show kHz. If SampleRateOf gave 48000, the caption would read
    // "Samples per frame(48kHz):".
    const double rate = Lx140::SampleRateOf(SampleRateCombo->currentIndex()) * 0.001;
    // This runs after ShowFrameInfo, which writes the combo text into the same label, so this kHz
    // caption is the one that stays.
    setText(Label15, QStringLiteral("Samples per frame(") + QLocale().toString(rate, 'g', QLocale::FloatingPointShortest)
                         + QStringLiteral("kHz):"));
}

// ---------------------------------------------------------------- delay section

void TLX140Frm::FillVideoStandards(bool video)
{
    // The row is noted first, because clear() below resets the selection.
    const int noted = VideoStandardCBox->currentIndex();
    // The list is rebuilt only when the mode changes, or on the first call, which replaces the
    // design-time list. Signals are blocked so VideoStandardCBoxChange does not run.
    if (video != m_listVideo || m_firstFill) {
        const QSignalBlocker quiet(VideoStandardCBox);
        VideoStandardCBox->clear();
        VideoStandardCBox->addItems(Lx140::StandardNames(video));
        setText(Label5, Lx140::StandardListCaption(video));
    }
    {
        // A row the new list does not hold leaves no standard selected.
        const QSignalBlocker quiet(VideoStandardCBox);
        // For example, with row 5 noted and a new list of 4 rows, the index becomes -1.
        VideoStandardCBox->setCurrentIndex(noted < VideoStandardCBox->count() ? noted : -1);
    }
    setText(Label50, VideoStandardCBox->currentText());
    m_listVideo = video;
    m_firstFill = false;
}

void TLX140Frm::ShowFrameInfo()
{
    setText(Label15, QStringLiteral("Samples per frame(") + SampleRateCombo->currentText() + QStringLiteral("):"));
    // FrameInfoOf computes all the figures from the current context, and FrameInfoText formats
    // each one.
    const Lx140::FrameInfo info = Lx140::FrameInfoOf(context());
    setText(lblFramesPerSec, Lx140::FrameInfoText(info.framesPerSecond));
    setText(lblFieldsPerSec, Lx140::FrameInfoText(info.fieldsPerSecond));
    // The lines label shows lines per frame followed by lines per second in brackets.
    setText(lblLinesPerSec, Lx140::FrameInfoText(info.linesPerFrame) + QStringLiteral(" (")
                                + Lx140::FrameInfoText(info.linesPerSecond) + QStringLiteral(")"));
    setText(lblSamplesPerFrame, Lx140::FrameInfoText(info.samplesPerFrame));
    setText(Label50, VideoStandardCBox->currentText());
}

void TLX140Frm::ShowDelayLabels()
{
    const Lx140::DelayContext ctx = context();
    const auto text = [&ctx](double samples) {
        // Remembered samples are truncated toward zero before conversion, so 1234.7 shows as 1234
        // samples in the chosen unit.
        return Lx140::LabelText(Lx140::SamplesToUnits(qint64(std::trunc(samples)), ctx));
    };
    if (ChannelCBox->currentIndex() == Lx140::kAllInputs) {
        const QString all = text(m_remembered[Lx140::kAllInputs]);
        for (int n = 0; n < 4; ++n) setText(delayLabel(n), all);
    } else {
        for (int n = 0; n < 4; ++n) setText(delayLabel(n), text(m_remembered[size_t(n)]));
    }
}

void TLX140Frm::setDelayText(const QString& text)
{
    DelayEdit->setText(text);
    // What the panel writes is what a refused text goes back to, unless the
    // user is editing.
    if (!DelayEdit->hasFocus()) m_enteredText = text;
}

std::optional<double> TLX140Frm::editValue() const
{
    bool ok = false;
    const double v = QLocale().toDouble(DelayEdit->text(), &ok);
    // Parsed with the current locale. Text that is not a number, or that parses to an infinity or
    // NaN, gives nullopt.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// This is also the common refresh after the edit changes: step and DelayEditExit call it to
// recompute samples, gauge and caption from the edit.
void TLX140Frm::VideoStandardCBoxChange()
{
    setText(Label50, VideoStandardCBox->currentText());
    const Lx140::DelayContext ctx = context();
    const std::optional<double> x = editValue();
    std::optional<int> s = x ? Lx140::UnitsToSamples(*x, ctx) : std::nullopt;
    // A value above the memory limit is cut to kMaxDelaySamples, and the edit is rewritten as that
    // limit converted back to the chosen unit.
    if (s && *s > Lx140::kMaxDelaySamples) {
        s = Lx140::kMaxDelaySamples;
        setDelayText(Lx140::EditText(Lx140::SamplesToUnits(Lx140::kMaxDelaySamples, ctx)));
    }
    // Without a value the gauge keeps what it showed.
    if (s) {
        DelayGauge->SetValue(*s);
        DelayGauge->SetCaption(Lx140::GaugeCaption(ChannelCBox->currentText(), *s, ctx.minimum));
    }
    ShowFrameInfo();
}

void TLX140Frm::DelayUnitsCBoxChange()
{
    // The gauge holds the sample count last computed from the edit. The same number of samples is
    // written in the new unit, so only the text changes, not the delay.
    const int samples = DelayGauge->Value();
    setDelayText(Lx140::EditText(Lx140::SamplesToUnits(samples, context())));
    const int c = ChannelCBox->currentIndex();
    if (c >= 0 && c < Lx140::kChannelCount) m_remembered[size_t(c)] = samples;
}

void TLX140Frm::ChannelCBoxChange()
{
    const int c = ChannelCBox->currentIndex();
    // -1 means no channel is selected, so no channel command is sent.
    if (c < 0) return;
    QueueCommand(Lx140::ChannelCommand(c));
    ShowFrameInfo();
    ShowDelayLabels();
}

// The text at focus-in is the restore point for a refused edit.
void TLX140Frm::DelayEditEnter() { m_enteredText = DelayEdit->text(); }

bool TLX140Frm::DelayEditExit()
{
    // CheckDelayText checks the text against the limits of the current context.
    const RangeCheck check = Lx140::CheckDelayText(DelayEdit->text(), context());
    if (check.valid) {
        // A valid text that has not changed leaves the gauge and labels as they were.
        if (DelayEdit->text() != m_enteredText) {
            m_enteredText = DelayEdit->text();
            VideoStandardCBoxChange();
        }
        return true;
    }
    // An empty category: no conversion is possible now; the text goes back
    // without a box.
    if (!check.category.isEmpty() && MessageForm) MessageForm->Execute(check.category, check.message, check.flags);
    DelayEdit->setText(m_enteredText);
    return false;
}

void TLX140Frm::step(bool up)
{
    const Lx140::DelayContext ctx = context();
    const std::optional<double> x = editValue();
    // Limits are nullopt when the context cannot be converted, for example with no sample rate or
    // no standard.
    const std::optional<Lx140::DelayLimits> limits = Lx140::LimitsOf(ctx);
    if (!x || !limits) return;   // nothing to step from
    double v = up ? *x + m_step : *x - m_step;
    // The clamp applies only in the step's direction. For example, 9.5 with step 1 and an upper
    // limit of 10 gives 10.
    if (up && v > limits->upper) v = limits->upper;
    if (!up && v < limits->lower) v = limits->lower;
    setDelayText(Lx140::EditText(v));
    VideoStandardCBoxChange();
}

void TLX140Frm::UpBtnMouseDown()
{
    // Resetting the tick count restarts the growth of the step for each new press.
    m_ticks = 0;
    m_step = Lx140::InitialStep(DelayUnitsCBox->currentIndex());
    // One step happens at once; the timer then repeats it while the button is held.
    step(true);
    m_up = true;
    m_incDec->start();
}

void TLX140Frm::UpBtnMouseUp()
{
    m_incDec->stop();
    m_up = false;
}

void TLX140Frm::DnBtnMouseDown()
{
    m_ticks = 0;
    m_step = Lx140::InitialStep(DelayUnitsCBox->currentIndex());
    step(false);
    // The repeats follow m_up, which UpBtnMouseUp and enableSetup set back to false, so this
    // button's repeats step down.
    m_incDec->start();
}

void TLX140Frm::DnBtnMouseUp() { m_incDec->stop(); }

void TLX140Frm::IncDecTimerTimer()
{
    ++m_ticks;
    // StepAfterTick gets the current step and the number of ticks since the press, so the step can
    // grow the longer the button is held.
    m_step = Lx140::StepAfterTick(m_step, m_ticks);
    step(m_up);
}

void TLX140Frm::ApplyDelayBtnClick()
{
    // The edit is checked as when it loses the focus: a refused text sends nothing.
    if (!DelayEditExit()) return;
    const Lx140::DelayContext ctx = context();
    const std::optional<double> x = editValue();
    std::optional<int> s = x ? Lx140::UnitsToSamples(*x, ctx) : std::nullopt;
    const int c = ChannelCBox->currentIndex();
    if (!s || c < 0) return;   // no value: nothing to send
    // The send is cut to the memory limit as in VideoStandardCBoxChange. The value is remembered
    // before the labels are redrawn, so they show what is sent.
    s = std::min(*s, Lx140::kMaxDelaySamples);
    m_remembered[size_t(c)] = *s;
    ShowDelayLabels();
    // The command carries the unit and standard along with the samples.
    QueueCommand(Lx140::DelayCommand(c, ctx.unit, ctx.standard, *s));
}

bool TLX140Frm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DelayEdit) {
        if (event->type() == QEvent::FocusIn) {
            // Focus-in records the text that a refused entry goes back to.
            DelayEditEnter();
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // The window losing the focus to another window or a menu is no leaving.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) DelayEditExit();
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter checks the text as leaving would, selects it for the next entry, and is
            // consumed.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                DelayEditExit();
                DelayEdit->selectAll();
                return true;
            }
            const QString typed = key->text();
            // Printable non-numeric characters are dropped. Control keys and keys with no text go
            // on to the base filter.
            if (typed.size() == 1 && typed.at(0).isPrint() && !Lx140::IsNumericKey(typed.at(0))) return true;
        }
    }
    return TLX14xFrm::eventFilter(watched, event);
}
