#include "framework/login/tloginfrm.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zcfancybutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>

namespace {

// Password edits echo "*" for every character, whatever the desktop style's own mask character.
class StarEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// A label on the dark body: light text, dimmed while disabled (the user name
// and password labels follow their edits).
QLabel* BodyLabel(QWidget* form, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, form);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    l->move(x, y);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, SkinArt::LabelColor());
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 138, 166));
    l->setPalette(pal);
    return l;
}

QLineEdit* Edit(QWidget* form, const char* name, int x, int y, bool secret)
{
    auto* e = new QLineEdit(form);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 121, 21);
    e->setMaxLength(16);
    if (secret) {
        // The edit owns its style: it goes with the edit, long before the
        // plug-in's library that holds its code is unloaded.
        auto* stars = new StarEchoStyle;
        stars->setParent(e);
        e->setStyle(stars);
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setDragEnabled(false);
    }
    return e;
}

QCheckBox* Box(QWidget* form, const char* name, int x, int y)
{
    auto* b = new QCheckBox(form);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 13, 13);
    return b;
}

}  // namespace

TLoginFrm::TLoginFrm(QWidget* owner, TLoginFrmBuild build)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FBuild(build)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setFixedSize(288, 248);
    setFont(SkinArt::Font(11));

    FormImage = SkinnedWindow::MakeFormImage(this, SkinArt::FormBackground({288, 248}));

    CaptionLabel = SkinnedWindow::MakeCaptionLabel(this, QStringLiteral("Login"));

    LabelUsername = BodyLabel(this, "LabelUsername", QStringLiteral("Username:"), 48, 88);
    UsernameEdit = Edit(this, "UsernameEdit", 104, 84, false);
    LabelPassword = BodyLabel(this, "LabelPassword", QStringLiteral("Password:"), 48, 128);
    PasswordMaskEdit = Edit(this, "PasswordMaskEdit", 104, 124, true);
    RetypeLabel = BodyLabel(this, "RetypeLabel", QStringLiteral("Re-type\nPassword:"), 48, 144);
    PasswordRetypeMaskEdit = Edit(this, "PasswordRetypeMaskEdit", 104, 148, true);
    ReadOnlyCheckBox = Box(this, "ReadOnlyCheckBox", 104, 176);
    ReadOnlyLabel = BodyLabel(this, "ReadOnlyLabel", QStringLiteral("  Read only"), 116, 176);
    if (FBuild.HasRemember) {
        RememberCheckBox = Box(this, "RememberCheckBox", 104, 192);
        Label1 = BodyLabel(this, "Label1", QStringLiteral("  Remember me"), 116, 192);
        RememberCheckBox->setChecked(FBuild.RememberCheckedAtCreate);
    }
    // The labels end against their edits in any font.
    for (QLabel* l : {LabelUsername, LabelPassword})
        l->move(l->x() - l->width() + 52, l->y());
    RetypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RetypeLabel->move(100 - RetypeLabel->width(), 146);
    for (QLabel* l : {ReadOnlyLabel, Label1})
        if (l)
            l->move(l->x(), l->y() - 1);   // text level with its box

    OKBtn = SkinnedWindow::MakeDialogButton(this, "OKBtn", QStringLiteral("OK"), {28, 206, 23, 23},
                                            SkinArt::Glyph::Ok, 1);
    CancelBtn = SkinnedWindow::MakeDialogButton(this, "CancelBtn", QStringLiteral("Cancel"), {237, 206, 23, 23},
                                                SkinArt::Glyph::Cancel, 2);
    // The skin swallows the Escape no button wants; this dialog has always
    // taken Escape as Cancel.
    CancelBtn->SetCancel(true);
    // Enter in either password edit is the OK button, with its comparison.
    connect(PasswordMaskEdit, &QLineEdit::returnPressed, this, &TLoginFrm::OKBtnClick);
    connect(PasswordRetypeMaskEdit, &QLineEdit::returnPressed, this, &TLoginFrm::OKBtnClick);
    // Runs also when a box is set by program, as a check box's click does on the desktop.
    connect(ReadOnlyCheckBox, &QCheckBox::toggled, this, &TLoginFrm::ReadOnlyCheckBoxClick);
    if (RememberCheckBox)
        connect(RememberCheckBox, &QCheckBox::toggled, this, &TLoginFrm::ReadOnlyCheckBoxClick);

    setTabOrder(UsernameEdit, PasswordMaskEdit);
    setTabOrder(PasswordMaskEdit, PasswordRetypeMaskEdit);
    setTabOrder(PasswordRetypeMaskEdit, ReadOnlyCheckBox);
    QWidget* lastBox = ReadOnlyCheckBox;
    if (RememberCheckBox) {
        setTabOrder(ReadOnlyCheckBox, RememberCheckBox);
        lastBox = RememberCheckBox;
    }
    setTabOrder(lastBox, OKBtn);
    setTabOrder(OKBtn, CancelBtn);

    if (FBuild.EmptyEditsAtCreate) {
        UsernameEdit->clear();
        PasswordMaskEdit->clear();
    }

    PaintFormImage();
    // Cuts the window from the picture (again on every show), drags it by
    // its surface and colours the caption with the activation.
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    Skin->Reshape();
}

TLoginFrm::~TLoginFrm() = default;

void TLoginFrm::PaintFormImage()
{
    // Body with caption band; each edit sits in a recessed slot one pixel
    // around it. The retype slot is drawn only while its edit is shown, so
    // that login mode shows no empty field. The outline never changes.
    QImage picture = SkinArt::FormBackground({288, 248});
    for (QLineEdit* e : {UsernameEdit, PasswordMaskEdit, PasswordRetypeMaskEdit})
        if (!e->isHidden())
            SkinArt::DrawInset(picture, e->geometry().adjusted(-1, -1, 1, 1));
    FormImage->setPixmap(QPixmap::fromImage(picture));
}

void TLoginFrm::PrepareLogin()
{
    UsernameEdit->clear();
    PasswordMaskEdit->clear();
    PasswordRetypeMaskEdit->hide();
    RetypeLabel->hide();
    ReadOnlyLabel->show();
    ReadOnlyCheckBox->show();
    PaintFormImage();
    if (FBuild.PrepareLoginAppliesReadOnly)
        ReadOnlyCheckBoxClick();
}

void TLoginFrm::PrepareChangeLogin()
{
    UsernameEdit->clear();
    PasswordMaskEdit->clear();
    if (FBuild.PrepareChangeClearsRetype)
        PasswordRetypeMaskEdit->clear();
    PasswordRetypeMaskEdit->show();
    RetypeLabel->show();
    ReadOnlyLabel->hide();
    ReadOnlyCheckBox->hide();
    PaintFormImage();
    // Unchecking runs the click handler, which enables the edits again after a
    // read-only login; it is applied here even when the box was already clear,
    // so that a change of login can always be typed.
    ReadOnlyCheckBox->setChecked(false);
    ReadOnlyCheckBoxClick();
}

void TLoginFrm::ReadOnlyCheckBoxClick()
{
    const bool editable = !ReadOnlyCheckBox->isChecked();
    UsernameEdit->setEnabled(editable);
    PasswordMaskEdit->setEnabled(editable);
    if (FBuild.LabelsFollowEdits) {
        LabelUsername->setEnabled(UsernameEdit->isEnabled());
        LabelPassword->setEnabled(UsernameEdit->isEnabled());
    }
}

void TLoginFrm::OKBtnClick()
{
    done(1);
}

void TLoginFrm::done(int result)
{
    if (result == 1 && !PasswordRetypeMaskEdit->isHidden()
        && PasswordRetypeMaskEdit->text() != PasswordMaskEdit->text()) {
        // Stays open, without a message: the user types both again.
        setResult(0);
        PasswordMaskEdit->clear();
        PasswordRetypeMaskEdit->clear();
        PasswordMaskEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::done(result);
}

void TLoginFrm::reject()
{
    done(2);
}

void TLoginFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    UsernameEdit->setFocus(Qt::OtherFocusReason);
}
