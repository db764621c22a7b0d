// The TESSEL Audio Delay page: the delay in samples, milliseconds, or fields,
// frames or lines of a video standard, kept as whole samples at 48 kHz, the
// unit's delay memory it uses, and "DLY:" on Apply.
#include "panels/tessel/tessel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/linkchecks.h"
#include "panels/tessel/tesseldelay.h"
#include "platform/store/registry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Creates a plain label at a fixed place on the page and returns it, so callers can keep the value
// labels. The object name is set only when a name is given. Bold captions pass 13 and bold to
// SkinFont, and the others pass 11.
QLabel* PageLabel(QWidget* parent, const char* name, const QString& text, const QRect& place, bool bold = false)
{
    auto* l = NewPlainLabel(text, parent);
    if (name) l->setObjectName(QLatin1String(name));
    l->setGeometry(place);
    l->setFont(TSerialPanel::SkinFont(bold ? 13 : 11, bold));
    return l;
}

// The edit's keys: Enter leaves it as the focus would, and only the keys of
// a number get through.
class DelayKeys : public QObject {
public:
    // The filter is parented to the edit, so it is deleted with it. The panel pointer is not
    // owned; the filter uses it on each focus change and each key press.
    DelayKeys(TTesselFrm* panel, QLineEdit* edit) : QObject(edit), m_panel(panel) {}

protected:
    // Focus changes go to the panel and still reach the edit, because only key presses can return
    // true. Enter is swallowed and handed on as 13, the one value DelayEditKeyPress acts on, so
    // pressing Enter runs the same check as leaving the edit.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) m_panel->DelayEditEnter();
        if (event->type() == QEvent::FocusOut) m_panel->DelayEditExit();
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_panel->DelayEditKeyPress(13);
            return true;
        }
        if (key->text().size() != 1) return false;   // arrows, Delete, shortcuts
        // A single-character key passes only when IsNumericKey accepts it. Returning true drops
        // the key before the edit sees it.
        return !IsNumericKey(key->text().at(0));
    }

private:
    TTesselFrm* m_panel;
};

// The registry key of this page is the panel's base key with "Delay" appended, so buildDelayPage
// and SaveDelaySettings read and write the same place.
QString DelayKey(const QString& base) { return base + QStringLiteral("Delay"); }

} // namespace

// Builds page 5 of PageControl, restores the two boxes, fills the information labels and wires up
// the controls. The boxes are connected on activated, which Qt emits only for a user's choice, so
// setting their indexes here triggers no save and no recalculation. The gauge and its caption are
// first worked out when VideoStandardCBoxChange runs.
void TTesselFrm::buildDelayPage()
{
    QWidget* pg = PageControl->widget(5);
    PageLabel(pg, nullptr, QStringLiteral("Delay Select"), QRect(14, 10, 300, 20), true);
    PageLabel(pg, "Label4", QStringLiteral("Video Standard"), QRect(30, 44, 120, 18));
    PageLabel(pg, "Label15", QStringLiteral("Delay Units"), QRect(30, 76, 120, 18));
    PageLabel(pg, "Label17", QStringLiteral("Delay"), QRect(30, 108, 120, 18));
    Dly.VideoStandardCBox = new QComboBox(pg);
    Dly.VideoStandardCBox->setObjectName(QStringLiteral("VideoStandardCBox"));
    Dly.VideoStandardCBox->setGeometry(160, 42, 160, 22);
    Dly.VideoStandardCBox->addItems(tessel::DelayStandardNames());
    Dly.DelayUnitsCBox = new QComboBox(pg);
    Dly.DelayUnitsCBox->setObjectName(QStringLiteral("DelayUnitsCBox"));
    Dly.DelayUnitsCBox->setGeometry(160, 74, 160, 22);
    Dly.DelayUnitsCBox->addItems(tessel::DelayUnitNames());
    Dly.DelayEdit = new QLineEdit(QStringLiteral("0.0"), pg);
    Dly.DelayEdit->setObjectName(QStringLiteral("DelayEdit"));
    Dly.DelayEdit->setGeometry(160, 106, 130, 22);
    Dly.DelayEdit->installEventFilter(new DelayKeys(this, Dly.DelayEdit));
    Dly.UpBtn = MakeButton(pg, "UpBtn", QStringLiteral("+"), QRect(294, 104, 26, 13), QStringLiteral("Up"));
    Dly.DnBtn = MakeButton(pg, "DnBtn", QStringLiteral("-"), QRect(294, 118, 26, 13), QStringLiteral("Down"));
    Dly.ApplyDelayBtn = MakeButton(pg, "ApplyDelayBtn", QStringLiteral("Apply"), QRect(160, 140, 130, 26));
    Dly.DelayGauge = new TzGauge(pg);
    Dly.DelayGauge->setObjectName(QStringLiteral("DelayGauge"));
    Dly.DelayGauge->setGeometry(30, 190, 400, 22);
    Dly.DelayGauge->SetBarColor(QColor(0x30, 0xC0, 0x40));
    Dly.DelayGauge->SetColor(Qt::black);
    // The gauge counts whole samples up to kMaxDelaySamples, so its fill is the share of that
    // maximum the delay takes.
    Dly.DelayGauge->SetMax(tessel::kMaxDelaySamples);
    Dly.DelayGauge->SetCaption(QStringLiteral("Memory usage - 0%%"));

    PageLabel(pg, nullptr, QStringLiteral("Information"), QRect(460, 10, 260, 20), true);
    const char* captions[4] = {"Frames per second", "Fields per second", "Lines per frame (second)",
                               "Samples per frame (48kHz)"};
    const char* names[4] = {"lblFramesPerSec", "lblFieldsPerSec", "lblLinesPerSec", "lblSamplesPerFrame"};
    QLabel** values[4] = {&Dly.lblFramesPerSec, &Dly.lblFieldsPerSec, &Dly.lblLinesPerSec, &Dly.lblSamplesPerFrame};
    // Each information row sits 26 pixels below the last, starting at y = 44, so the fourth row,
    // samples per frame, is at 44 + 78 = 122. The value labels are kept in Dly so that
    // VideoStandardCBoxChange can refill them.
    for (int i = 0; i < 4; ++i) {
        PageLabel(pg, nullptr, QLatin1String(captions[i]), QRect(460, 44 + 26 * i, 170, 18));
        *values[i] = PageLabel(pg, names[i], QString(), QRect(630, 44 + 26 * i, 100, 18));
    }

    // The boxes start where the user left them.
    TRegistry reg;
    // Both boxes start at index 0 when the registry key cannot be opened.
    int standard = 0;
    int units = 0;
    if (reg.OpenKey(DelayKey(settings().baseKey()), true)) {
        // A missing value is written as 0 first, so afterwards the key holds both values and the
        // reads below find them.
        if (!reg.ValueExists(QStringLiteral("Standard"))) reg.WriteInteger(QStringLiteral("Standard"), 0);
        if (!reg.ValueExists(QStringLiteral("Units"))) reg.WriteInteger(QStringLiteral("Units"), 0);
        standard = tessel::StoredIndex(reg.ReadInteger(QStringLiteral("Standard"), 0), tessel::kDelayStandardCount);
        units = tessel::StoredIndex(reg.ReadInteger(QStringLiteral("Units"), 0), tessel::kDelayUnitCount);
    }
    Dly.VideoStandardCBox->setCurrentIndex(standard);
    Dly.DelayUnitsCBox->setCurrentIndex(units);
    // The starting text "0.0" is what a rejected entry falls back to until the edit first gains
    // focus.
    Dly.DelayEditSaved = Dly.DelayEdit->text();
    const tessel::DelayInfo info = tessel::DelayInfoOf(standard);
    Dly.lblFramesPerSec->setText(info.frames);
    Dly.lblFieldsPerSec->setText(info.fields);
    Dly.lblLinesPerSec->setText(info.lines);
    Dly.lblSamplesPerFrame->setText(info.samplesPerFrame);

    // The step timer has an interval of 250. DelayButtonDown starts it, DelayButtonUp stops it,
    // and each firing runs IncDecTimerTimer.
    Dly.IncDecTimer = engine()->clock()->createTimer(250, false, [this] { IncDecTimerTimer(); });
    connect(Dly.VideoStandardCBox, &QComboBox::activated, this, [this] { VideoStandardCBoxChange(); });
    connect(Dly.DelayUnitsCBox, &QComboBox::activated, this, [this] { DelayUnitsCBoxChange(); });
    connect(Dly.ApplyDelayBtn, &TzcFancyButton::clicked, this, &TTesselFrm::ApplyDelayBtnClick);
    // Up and down act on press and release rather than on click, so holding a button keeps
    // stepping until mouseUp stops the timer.
    connect(Dly.UpBtn, &TzcFancyButton::mouseDown, this, [this] { DelayButtonDown(true); });
    connect(Dly.DnBtn, &TzcFancyButton::mouseDown, this, [this] { DelayButtonDown(false); });
    connect(Dly.UpBtn, &TzcFancyButton::mouseUp, this, &TTesselFrm::DelayButtonUp);
    connect(Dly.DnBtn, &TzcFancyButton::mouseUp, this, &TTesselFrm::DelayButtonUp);
}

// Stores both box indexes under the page's key. When the key cannot be opened, nothing is written
// and no error is shown.
void TTesselFrm::SaveDelaySettings()
{
    TRegistry reg;
    if (!reg.OpenKey(DelayKey(settings().baseKey()), true)) return;
    reg.WriteInteger(QStringLiteral("Standard"), Dly.VideoStandardCBox->currentIndex());
    reg.WriteInteger(QStringLiteral("Units"), Dly.DelayUnitsCBox->currentIndex());
}

void TTesselFrm::VideoStandardCBoxChange()
{
    const int unit = Dly.DelayUnitsCBox->currentIndex();
    const int standard = Dly.VideoStandardCBox->currentIndex();
    const QLocale locale;
    int s = tessel::DelayToSamples(locale.toDouble(Dly.DelayEdit->text()), unit, standard);
    if (s > tessel::kMaxDelaySamples) {
        s = tessel::kMaxDelaySamples;
        Dly.DelayEdit->setText(tessel::DelayEditText(tessel::MaxDelay(unit, standard)));
    }
    // A negative result only sets the gauge to 0; the edit keeps its text.
    s = std::max(s, 0);
    Dly.DelayGauge->SetValue(s);
    Dly.DelayGauge->SetCaption(tessel::DelayGaugeCaption(s));
    const tessel::DelayInfo info = tessel::DelayInfoOf(standard);
    Dly.lblFramesPerSec->setText(info.frames);
    Dly.lblFieldsPerSec->setText(info.fields);
    Dly.lblLinesPerSec->setText(info.lines);
    Dly.lblSamplesPerFrame->setText(info.samplesPerFrame);
    SaveDelaySettings();
}

// The gauge's sample count, not the edit, is the value carried across a unit change. It is
// expressed again in the new unit, so the delay itself stays the same, and that text becomes the
// fallback for a rejected entry.
void TTesselFrm::DelayUnitsCBoxChange()
{
    Dly.DelayEdit->setText(tessel::DelayEditText(tessel::SamplesToDelay(
        Dly.DelayGauge->Value(), Dly.DelayUnitsCBox->currentIndex(), Dly.VideoStandardCBox->currentIndex())));
    Dly.DelayEditSaved = Dly.DelayEdit->text();
    SaveDelaySettings();
}

// Reads the delay in a reply as four hexadecimal digits starting at the fifth character: "01F4"
// there gives 500 samples. Digits that do not parse count as 0 samples. The text is written in
// DelayShortText form, then VideoStandardCBoxChange moves the gauge and saves the boxes.
void TTesselFrm::ShowDelayReply(const QString& reply)
{
    bool ok = false;
    const int samples = reply.mid(4, 4).toInt(&ok, 16);
    const double value = tessel::SamplesToDelay(ok ? samples : 0, Dly.DelayUnitsCBox->currentIndex(),
                                                Dly.VideoStandardCBox->currentIndex());
    Dly.DelayEdit->setText(tessel::DelayShortText(value));
    Dly.DelayEditSaved = Dly.DelayEdit->text();
    VideoStandardCBoxChange();
}

// Apply sends the gauge's sample count. A typed value therefore reaches the unit only after
// DelayEditExit, Enter or a step has passed it to the gauge.
void TTesselFrm::ApplyDelayBtnClick() { Queue(tessel::DelayCommand(Dly.DelayGauge->Value())); }

// Taken on each focus-in: this is the text restored after a rejected entry and the text compared
// against on exit.
void TTesselFrm::DelayEditEnter() { Dly.DelayEditSaved = Dly.DelayEdit->text(); }

// The entry must lie between 0 and the maximum for the current unit and standard. A rejected entry
// puts the saved text back and shows the check's message. Unchanged text ends here without a
// recalculation. A new valid text becomes the saved text and moves the gauge.
void TTesselFrm::DelayEditExit()
{
    const double max = tessel::MaxDelay(Dly.DelayUnitsCBox->currentIndex(), Dly.VideoStandardCBox->currentIndex());
    const RangeCheck check = CheckRange(Dly.DelayEdit->text(), 0, max);
    if (!check.valid) {
        Dly.DelayEdit->setText(Dly.DelayEditSaved);
        MessageForm->Execute(check.category, check.message, check.flags);
        return;
    }
    if (Dly.DelayEdit->text() == Dly.DelayEditSaved) return;
    Dly.DelayEditSaved = Dly.DelayEdit->text();
    VideoStandardCBoxChange();
}

// Only key 13 does anything. After the check the whole text is selected, so the next digits typed
// replace it.
void TTesselFrm::DelayEditKeyPress(int key)
{
    if (key != 13) return;
    DelayEditExit();
    Dly.DelayEdit->selectAll();
}

// One press or timer step. DelayStepped moves the value by IncDecStep in the current unit and
// standard, up when upHeld is set and down otherwise. The result becomes both the edit text and
// the saved text before VideoStandardCBoxChange clamps it and moves the gauge.
void TTesselFrm::DelayStep()
{
    bool ok = false;
    const double value = QLocale().toDouble(Dly.DelayEdit->text(), &ok);
    if (!ok) return;   // no number in the edit: nothing moves
    const int unit = Dly.DelayUnitsCBox->currentIndex();
    const int standard = Dly.VideoStandardCBox->currentIndex();
    Dly.DelayEdit->setText(
        tessel::DelayEditText(tessel::DelayStepped(value, Dly.IncDecStep, Dly.upHeld, unit, standard)));
    Dly.DelayEditSaved = Dly.DelayEdit->text();
    VideoStandardCBoxChange();
}

// A press resets the tick count, takes the unit's starting step and steps once straight away, then
// starts the timer for the repeats. upHeld is set before DelayStep because it picks the direction.
void TTesselFrm::DelayButtonDown(bool up)
{
    Dly.IncDecTicks = 0;
    Dly.IncDecStep = tessel::DelayInitialStep(Dly.DelayUnitsCBox->currentIndex());
    Dly.upHeld = up;
    DelayStep();
    Dly.IncDecTimer->start();
}

// Stopping the timer ends the repeats, and upHeld goes back to false before the next press.
void TTesselFrm::DelayButtonUp()
{
    Dly.IncDecTimer->stop();
    Dly.upHeld = false;
}

// Each tick raises the count and lets DelayStepAfterTick choose the next step from the current
// step and the tick count, so a held button can change its pace.
void TTesselFrm::IncDecTimerTimer()
{
    ++Dly.IncDecTicks;
    Dly.IncDecStep = tessel::DelayStepAfterTick(Dly.IncDecStep, Dly.IncDecTicks);
    DelayStep();
}
