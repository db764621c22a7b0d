#pragma once
// The standard message dialog: an icon, a text and a row of buttons, run
// modally. Used where a plain system dialog is wanted (the second-instance
// notice, confirmations) rather than the skinned message box.
//
// The dialog's objectName is "MessageDlg"; its buttons are named "Yes", "No",
// "OK" and "Cancel", so a headless test can find and press them.
#include <QString>

class QWidget;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Button set: combine with |, e.g. mbYes | mbNo.
enum TMsgDlgBtn : unsigned { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8 };
using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;
constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;

// Modal results, numbered as the dialogs and the skinned message box use them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Runs the dialog modally and returns the result of the button pressed. A
// dialog closed without a button (Escape, the window's close box) returns
// mrCancel when it has a Cancel button, otherwise the result of its escape
// button (No, then OK), like the system dialog. An empty button set shows OK.
int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
               QWidget* parent = nullptr);
