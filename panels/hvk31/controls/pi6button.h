#pragma once
// The line-state button: a gradient button that shows the state of a
// telephone line (free, ringing, connected, on air, on hold, queued 1 to 5).
// SetButtonState sets caption, colour scheme, bold face and enabled state in
// one go; ShuffleQueued moves a queued line one place forward.
#include "framework/controls/xibutton/xibutton.h"

class TPI6Button : public TXiButton {
    Q_OBJECT
public:
    enum TState : quint8 {
        stIdle, stRing, stRingFlashOn, stRingFlashOff, stConnected, stLineHold, stPlain, stHighlight,
        stFree, stOnAir1, stOnAir2, stQueued1, stQueued2, stQueued3, stQueued4, stQueued5
    };
    Q_ENUM(TState)

    explicit TPI6Button(QWidget* parent = nullptr);

    // The state last set; stIdle after construction.
    TState ButtonState() const { return m_state; }
    // Values above 15 count as stIdle. Only stIdle disables the button.
    void SetButtonState(int state);
    // A line queued at 2..5 moves one place forward (false); at 1 it is at
    // the head (true, nothing changes); any other state gives false.
    bool ShuffleQueued();

private:
    TState m_state = stIdle;
};
