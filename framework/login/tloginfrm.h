#pragma once
// The login dialog of the network panels: the user enters a unit's user name
// and password or chooses read-only access (login mode), or sets a new user
// name and password (change mode). The caller prepares the mode before each
// modal show and reads the edits and boxes after a result of 1; Cancel gives 2.
//
// The password edits never show what was typed, refuse copying it out, and
// the dialog writes nothing anywhere; what the caller does with the texts is
// its own business.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class SkinnedWindow;
class TzcFancyButton;

// The builds of the dialog that the deliverables carry.
struct TLoginFrmBuild {
    bool EmptyEditsAtCreate = true;          // the constructor empties the edits
    bool LabelsFollowEdits = true;           // the labels are disabled with their edits
    bool PrepareLoginAppliesReadOnly = true; // PrepareLogin enables the edits by the box
    bool PrepareChangeClearsRetype = true;   // PrepareChangeLogin empties the retype edit too
    bool HasRemember = true;                 // the "Remember me" box exists
    bool RememberCheckedAtCreate = false;

    // the LX-290 panel
    static TLoginFrmBuild Standard() { return {}; }
    // the LX-210 and LX-220 panels
    static TLoginFrmBuild EarlyRememberChecked() { return {false, false, false, false, true, true}; }
    // the LX-130 and LX-120 panels
    static TLoginFrmBuild EarlyWithoutRemember() { return {false, false, false, false, false, false}; }
};

class TLoginFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget* owner = nullptr, TLoginFrmBuild build = TLoginFrmBuild::Standard());
    ~TLoginFrm() override;

    // Login mode: empties user name and password, hides the retype edit,
    // shows the read-only box.
    void PrepareLogin();
    // Change mode: empties the edits, shows the retype edit, hides and clears
    // the read-only box.
    void PrepareChangeLogin();

    const TLoginFrmBuild& Build() const { return FBuild; }

    // Components, named as their objectNames. FormImage holds the background
    // picture the window is cut from.
    QLabel* FormImage = nullptr;
    QLabel* CaptionLabel = nullptr;
    QLabel* LabelUsername = nullptr;
    QLineEdit* UsernameEdit = nullptr;
    QLabel* LabelPassword = nullptr;
    QLineEdit* PasswordMaskEdit = nullptr;
    QLabel* RetypeLabel = nullptr;
    QLineEdit* PasswordRetypeMaskEdit = nullptr;
    QCheckBox* ReadOnlyCheckBox = nullptr;
    QLabel* ReadOnlyLabel = nullptr;
    QCheckBox* RememberCheckBox = nullptr;   // null in the build without "Remember me"
    QLabel* Label1 = nullptr;                // "  Remember me"; null with the box
    TzcFancyButton* OKBtn = nullptr;       // modal result 1, with the password comparison
    TzcFancyButton* CancelBtn = nullptr;   // modal result 2; also Escape
    // The skin: shape, surface dragging, caption colour and the dialog keys
    // (FormShape and zTitleBar1 hang below it).
    SkinnedWindow* Skin = nullptr;

public slots:
    void ReadOnlyCheckBoxClick();
    // OK: closes with 1 unless the retyped password differs (see done()).
    void OKBtnClick();
    // A result of 1 while the retype edit is shown and differs from the
    // password (exact, case counts) does not close: both password edits are
    // emptied and the password edit takes the focus. Every way to OK (the
    // button's modal result, Enter in a password edit, accept()) goes here.
    void done(int result) override;
    void reject() override;   // the window manager's close: Cancel (2)

protected:
    void showEvent(QShowEvent*) override;

private:
    // Redraws the background picture with a recessed slot under each shown edit.
    void PaintFormImage();

    TLoginFrmBuild FBuild;
};
