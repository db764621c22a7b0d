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
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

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

    // Login mode: empties user name and password, hides the retype edit,
    // shows the read-only box.
    void PrepareLogin();
    // Change mode: empties the edits, shows the retype edit, hides and clears
    // the read-only box.
    void PrepareChangeLogin();

    const TLoginFrmBuild& Build() const { return FBuild; }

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
    QToolButton* OKBtn = nullptr;
    QToolButton* CancelBtn = nullptr;

public slots:
    void ReadOnlyCheckBoxClick();
    void OKBtnClick();
    void reject() override;   // Escape and the window manager's close: Cancel (2)

protected:
    void showEvent(QShowEvent*) override;
    void changeEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    TLoginFrmBuild FBuild;
    QImage FFormPicture;
    QPoint FDragOffset;
    bool FDragging = false;
};
