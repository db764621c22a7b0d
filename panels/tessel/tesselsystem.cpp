// The TESSEL System page: the option boxes that mirror the unit's option
// registers, the factory serial number and the guard that keeps the user on
// this page until the unit is in normal communication.
#include "panels/tessel/tessel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/zcfancybutton.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>

using tessel::CharAt;
using tessel::HexAt;

namespace {

// Box by box: the option it mirrors, whether it is ticked for a value of 0
// (inverted), its caption and its place in the grid (row, column).
struct OptionBox {
    // Option register digit the box writes and reads; -1 only in the unused slot 0, which lets box
    // numbers 1 to 11 index kBoxes directly.
    int option;
    // Set for boxes 9 and 10: the box shows ticked when the register holds zero, and a tick writes
    // 00.
    bool inverted;
    const char* caption;
    // row and column are grid indexes, not pixels: column picks an x from kColumns and row is
    // multiplied by kRowPitch below kFirstRow.
    int row;
    int column;
};
// Option 3 has two boxes, 3 and 4, one for each of its two value characters; OptionClick sends
// both together.
const OptionBox kBoxes[12] = {
    {-1, false, "", 0, 0},
    {1, false, "Disable Presence Detection", 0, 0},
    {2, false, "Auto Source Detect", 0, 1},
    {3, false, "Lock Remote Active Low", 0, 2},
    {3, false, "Lock Remote on L AND R", 0, 3},
    {4, false, "Enable Metadata Output", 2, 0},
    {5, false, "Invert Dolby Metering", 2, 1},
    {6, false, "Enable Delay Control", 1, 2},
    {7, false, "Enable Speaker/Line Cut", 1, 3},
    {0, true, "Enable Meter Modifiers", 1, 0},
    {8, true, "Enable Remote Volume", 1, 1},
    {9, false, "SDI Sync. Audio Only", 2, 2},
};
// The box of each option digit (option 3: the first of its two boxes).
const int kBoxOfOption[10] = {9, 1, 2, 3, 5, 6, 7, 8, 10, 11};

// Pixel x of each grid column and y of row 0; with a 22 px pitch, row 2 sits at y 468.
const int kColumns[4] = {46, 223, 401, 578};
const int kFirstRow = 424;
const int kRowPitch = 22;

// Refuses tab clicks (and keys on the tab row) while the page guard says no.
class TabGuard : public QObject {
public:
    // Parented to the tab bar, so the filter is deleted with it; the panel is only asked for the
    // guard.
    TabGuard(TTesselFrm* panel, QTabBar* bar) : QObject(bar), m_panel(panel), m_bar(bar) {}

protected:
    // Returning true swallows the event. A press on a different tab is swallowed while
    // PageControlChanging() is false; a press on the current tab or on no tab (tabAt gives -1)
    // passes.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_bar) return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const int tab = m_bar->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            return tab >= 0 && tab != m_bar->currentIndex() && !m_panel->PageControlChanging();
        }
        // Wheel and key events can also switch tabs, so all of them are held back while the guard
        // says no, whatever the key.
        case QEvent::Wheel:
        case QEvent::KeyPress: return !m_panel->PageControlChanging();
        default: return false;
        }
    }

private:
    TTesselFrm* m_panel;
    QTabBar* m_bar;
};

} // namespace

void TTesselFrm::buildOptions()
{
    QWidget* pg = Misc;
    // Only the button starts out visible, and only in factory mode; the label and edit appear when
    // it is clicked.
    Opt.SetSNumButton = MakeButton(pg, "SetSNumButton", QStringLiteral("Set Serial Number"), QRect(14, 230, 180, 26));
    Opt.SetSNumButton->setVisible(factoryMode());
    Opt.SerialNumberLabel = NewPlainLabel(QStringLiteral("Serial No:"), pg);
    Opt.SerialNumberLabel->setObjectName(QStringLiteral("SerialNumberLabel"));
    Opt.SerialNumberLabel->setGeometry(206, 234, 80, 18);
    Opt.SerialNumberLabel->hide();
    edtSerialNumber->setParent(pg);
    edtSerialNumber->setGeometry(290, 232, 80, 22);
    // Accepts zero to six digits, so the edit can be empty; edtSerialNumberKeyPress handles that
    // case.
    edtSerialNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")),
                                                                  edtSerialNumber));
    edtSerialNumber->hide();
    connect(Opt.SetSNumButton, &TzcFancyButton::clicked, this, &TTesselFrm::SetSNumButtonClick);
    // Enter is passed as key code 13, the only key that handler acts on.
    connect(edtSerialNumber, &QLineEdit::returnPressed, this, [this] { edtSerialNumberKeyPress(13); });

    Opt.Label5 = NewPlainLabel(QStringLiteral("Options"), pg);
    Opt.Label5->setObjectName(QStringLiteral("Label5"));
    Opt.Label5->setGeometry(14, kFirstRow - 28, 200, 20);
    Opt.Label5->setFont(SkinFont(13, true));
    // Indexed by box number; only boxes 1 to 4 get hints, and slot 0 is never read.
    const QString hints[5] = {
        QString(),
        QStringLiteral("Select this option to enable the presence detectors"),
        QStringLiteral("Select this option to allow auto source detection for the PV-3210"),
        QStringLiteral("Select this option to set the Remote Lock pin to be low when the unit has lock"),
        QStringLiteral("Select this option to set the Remote Lock pin to be asserted when \n"
                       "both Left AND Right inputs are locked.\n"
                       "Clear to assert the Remote Lock pin when either Left OR Right are locked"),
    };
    // Box 6, for example (option 5, row 2, column 1), lands at x 223, y 424 + 2 * 22 = 468, with
    // its caption 20 px to its right.
    for (int box = 1; box <= 11; ++box) {
        const OptionBox& o = kBoxes[box];
        const int x = kColumns[o.column];
        const int y = kFirstRow + o.row * kRowPitch;
        auto* cb = new QCheckBox(pg);
        cb->setObjectName(QStringLiteral("CB_Opt%1").arg(box));
        cb->setGeometry(x, y, 16, 16);
        auto* label = new TPanelClickLabel(QLatin1String(o.caption),
                                           QStringLiteral("OptLabel%1").arg(box).toLatin1().constData(), pg);
        label->setGeometry(x + 20, y, 155, 16);
        if (box <= 4) {
            label->setToolTip(hints[box]);
            // The check box gets only the hint's first line; the caption keeps all three lines of
            // box 4's hint.
            cb->setToolTip(hints[box].section(u'\n', 0, 0));
        }
        Opt.CB_Opt[box] = cb;
        Opt.OptLabel[box] = label;
        // stateChanged also fires on changes made in code, so every setCheckState that changes a
        // box queues an OPT: write unless its signals are blocked.
        connect(cb, &QCheckBox::stateChanged, this, [this, box] { OptionClick(box); });
        connect(label, &TPanelClickLabel::clicked, this, [this, box] { OptLabelClick(box); });
    }
    // As designed: presence detection ticked, auto source detection grey.
    {
        // Blocked so these starting states queue no OPT: writes. Box 2 stays grey until a reply or
        // the user sets it.
        const QSignalBlocker b1(Opt.CB_Opt[1]);
        const QSignalBlocker b2(Opt.CB_Opt[2]);
        Opt.CB_Opt[1]->setCheckState(Qt::Checked);
        Opt.CB_Opt[2]->setTristate(true);
        Opt.CB_Opt[2]->setCheckState(Qt::PartiallyChecked);
    }
    Opt.OptLabel[2]->setEnabled(false);
    // Every box starts hidden; ShowOptionReply and ShowOldFirmwareOptions show them as the unit
    // answers.
    HideOptions();

    PageControl->tabBar()->installEventFilter(new TabGuard(this, PageControl->tabBar()));
}

bool TTesselFrm::PageControlChanging() const
{
    // True only with an identified unit, no upload or bootstrap running and normal communication;
    // TabGuard keeps the user on the current tab while this is false.
    return engine()->identified() && !Uploading && !BootstrapMode && NormalCommunication;
}

void TTesselFrm::HideOptions()
{
    for (int box = 1; box <= 11; ++box) {
        Opt.CB_Opt[box]->hide();
        Opt.OptLabel[box]->hide();
    }
}

void TTesselFrm::OptionClick(int box)
{
    QCheckBox* cb = Opt.CB_Opt[box];
    const Qt::CheckState state = cb->checkState();
    if (state == Qt::PartiallyChecked) return;   // grey: nothing to write
    if (cb->isTristate()) cb->setTristate(false); // the user cannot make it grey again
    const OptionBox& o = kBoxes[box];
    // Both boxes of option 3 go out in one write: box 3 ticked and box 4 clear gives OPT:3,10.
    if (o.option == 3) {
        const auto flag = [this](int b) { return Opt.CB_Opt[b]->checkState() == Qt::Checked ? u'1' : u'0'; };
        Queue(QStringLiteral("OPT:3,") + flag(3) + flag(4));
        return;
    }
    // Checked state XOR inverted: box 10 (option 8, inverted) ticked gives on false and writes
    // OPT:8,00.
    const bool on = (state == Qt::Checked) != o.inverted;
    Queue(QStringLiteral("OPT:%1,%2").arg(o.option).arg(on ? QStringLiteral("01") : QStringLiteral("00")));
}

void TTesselFrm::OptLabelClick(int box)
{
    QCheckBox* cb = Opt.CB_Opt[box];
    // A disabled box ignores caption clicks. A grey box becomes Checked, and the change runs
    // OptionClick through stateChanged.
    if (!cb->isEnabled()) return;
    cb->setCheckState(cb->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TTesselFrm::ShowOptionReply(int digit, const QString& reply)
{
    // Digits outside 0 to 9 have no box and are dropped.
    if (digit < 0 || digit > 9) return;
    const int box = kBoxOfOption[digit];
    const auto show = [this](int b, bool enabled) {
        Opt.CB_Opt[b]->setEnabled(enabled);
        Opt.OptLabel[b]->setEnabled(enabled);
        Opt.CB_Opt[b]->show();
        Opt.OptLabel[b]->show();
    };
    const auto setBox = [this](int b, bool ticked) {
        // A change runs the box's handler, which writes the value back.
        Opt.CB_Opt[b]->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    // The two hex digits at 7 and 8 form one byte; any value but 00, such as 0A, counts as set.
    const bool nonZero = HexAt(reply, 7) * 16 + HexAt(reply, 8) != 0;
    switch (digit) {
    case 3:
        // Option 3's two characters are read separately: any character but '0' ticks its box. Both
        // boxes are shown without touching their enabled state.
        setBox(3, CharAt(reply, 7) != u'0');
        setBox(4, CharAt(reply, 8) != u'0');
        for (int b : {3, 4}) {
            Opt.CB_Opt[b]->show();
            Opt.OptLabel[b]->show();
        }
        return;
    case 2:
        // With Model3210 the box follows the reply and is enabled; otherwise it is forced ticked
        // and greyed, which still writes OPT:2,01 if the box changes.
        if (Model3210) {
            setBox(2, nonZero);
            show(2, true);
        } else {
            setBox(2, true);
            show(2, false);
        }
        return;
    case 0:
        // Option 0 is shown inverted (ticked for 00) and appears only when Model310 or Model3210
        // is set; otherwise its state is set but it stays hidden.
        setBox(box, !nonZero);
        if (Model310 || Model3210) show(box, true);
        return;
    case 8:
        // Option 8 is inverted too, but is always shown.
        setBox(box, !nonZero);
        break;
    default:
        setBox(box, nonZero);
        break;
    }
    Opt.CB_Opt[box]->show();
    Opt.OptLabel[box]->show();
    // Option 6 also reveals tab index 5 of the page control.
    if (digit == 6) PageControl->setTabVisible(5, true);
}

void TTesselFrm::ShowOldFirmwareOptions()
{
    // Firmware without option registers: presence detection off, auto
    // source detection the user's choice on a PV-3210 and always on
    // elsewhere. Each change writes as a reply's change does.
    Opt.CB_Opt[1]->setCheckState(Qt::Unchecked);
    // Box 1's state is set here, but this method does not show it.
    const bool choice = Model3210;
    // From the starting grey state either value is a change, so OptionClick runs, drops the
    // tristate and writes option 2.
    Opt.CB_Opt[2]->setCheckState(choice ? Qt::Unchecked : Qt::Checked);
    Opt.CB_Opt[2]->setEnabled(choice);
    Opt.OptLabel[2]->setEnabled(choice);
    if (choice) {
        Opt.CB_Opt[2]->show();
        Opt.OptLabel[2]->show();
    }
}

void TTesselFrm::ShowComReply(const QString& reply)
{
    // A '1' at position 5 greys box 5 and its caption; the tick itself is left as it was.
    const bool enable = CharAt(reply, 5) != u'1';
    Opt.CB_Opt[5]->setEnabled(enable);
    Opt.OptLabel[5]->setEnabled(enable);
}

void TTesselFrm::SetSNumButtonClick()
{
    // The edit starts from the serial number currently shown in lblSerial.
    edtSerialNumber->setText(lblSerial->text());
    edtSerialNumber->show();
    Opt.SerialNumberLabel->show();
    edtSerialNumber->setFocus();
}

void TTesselFrm::edtSerialNumberKeyPress(int key)
{
    if (key != 13) return;
    const QString typed = edtSerialNumber->text();
    // Only a number that was typed and differs from the unit's goes out; an
    // empty edit would write six zeros nobody chose.
    const QString padded = typed.rightJustified(6, u'0');
    // Typing 42 pads to 000042; it is written with WSN: only if it differs from lblSerial's text
    // and the button is still shown.
    if (!typed.isEmpty() && padded != lblSerial->text() && !Opt.SetSNumButton->isHidden())
        Queue(QStringLiteral("WSN:") + padded);
    // SER: is queued in every case, so the shown serial is read back whether or not a write went
    // out.
    Queue(QStringLiteral("SER:"));
    edtSerialNumber->hide();
    // The button is hidden as well, and a later WSN: needs it shown.
    Opt.SetSNumButton->hide();
    Opt.SerialNumberLabel->hide();
}
