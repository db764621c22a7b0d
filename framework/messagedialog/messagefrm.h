#pragma once
// The system's own message box: a heading (the category text), a message, at
// most one icon and an OK and/or a Cancel button, run modally.
//
// Flags word: bit 0 (1) stop icon, bit 1 (2) question, bit 2 (4)
// exclamation, bit 3 (8) information; the icon bits are tested in the order
// exclamation, information, stop, question and the first one set is shown.
// Bit 4 (16) shows OK, bit 5 (32) Cancel. Execute returns 1 for OK, 2 for
// Cancel; closing the box any other way (the window manager's close) counts
// as Cancel. Neither button is the default or the cancel button: Escape never
// closes the box, and Enter clicks only a button that has the focus.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class SkinnedWindow;
class TzcFancyButton;

enum class TMessageBuild {
    Standard,
    NoIcon,           // never shows an icon, whatever the flags say
    WithProgressBar,  // also holds ProgressBar1, which Execute never touches
};

class TMessageFrm : public QDialog {
    Q_OBJECT
public:
    enum Flags : qint32 {
        mfStop = 0x01,
        mfQuestion = 0x02,
        mfExclamation = 0x04,
        mfInformation = 0x08,
        mfOK = 0x10,
        mfCancel = 0x20,
    };

    explicit TMessageFrm(QWidget* owner = nullptr, TMessageBuild build = TMessageBuild::Standard);
    ~TMessageFrm() override;

    TMessageBuild Build() const { return build_; }

    // Sets heading, message, icon and buttons anew (nothing of an earlier
    // call shows through), shows the box modally and returns 1 (OK) or 2
    // (Cancel). Window messages keep being dispatched meanwhile. A call while
    // the box is already open, or while its owner is closing, changes nothing
    // and returns 2 at once; closing the owner closes the box with 2.
    int Execute(const QString& category, const QString& text, qint32 flags);

    // Components, named as their objectNames. The four icon pictures are null
    // in the no-icon build, ProgressBar1 outside the progress-bar build.
    // FormImage holds the background picture the window is cut from.
    QLabel* FormImage = nullptr;
    QLabel* CaptionLabel = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* IconImage = nullptr;
    QLabel* ExclamationImage = nullptr;
    QLabel* InformationImage = nullptr;
    QLabel* StopImage = nullptr;
    QLabel* QuestionImage = nullptr;
    TzcFancyButton* OKBtn = nullptr;      // modal result 1
    TzcFancyButton* CancelBtn = nullptr;  // modal result 2
    QProgressBar* ProgressBar1 = nullptr;
    // The skin: shape, surface dragging, caption colour and the dialog keys
    // (FormShape and zTitleBar1 hang below it).
    SkinnedWindow* Skin = nullptr;

public slots:
    // The window manager's close and every other way out but the buttons.
    void reject() override;

private:
    // The picture of the first icon whose bit is set, in the tested order.
    QLabel* IconFor(qint32 flags) const;

    TMessageBuild build_;
};
