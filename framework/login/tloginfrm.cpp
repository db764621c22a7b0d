#include "framework/login/tloginfrm.h"

#include "framework/controls/basic/dialogart.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QApplication>
#include <QProxyStyle>
#include <QToolButton>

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

QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->adjustSize();
    l->move(x, y);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, int x, int y, bool secret)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 121, 21);
    e->setMaxLength(16);
    if (secret) {
        static StarEchoStyle* stars = [] {
            auto* s = new StarEchoStyle;
            s->setParent(qApp);
            return s;
        }();
        e->setStyle(stars);
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setDragEnabled(false);
    }
    return e;
}

QCheckBox* box(QWidget* parent, const char* name, int x, int y)
{
    auto* b = new QCheckBox(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 13, 13);
    return b;
}

QToolButton* glyphButton(QWidget* parent, const char* name, DialogArt::Glyph g, int x, int y)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 23, 23);
    b->setIcon(DialogArt::ButtonIcon(g, 17));
    b->setIconSize(QSize(17, 17));
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

TLoginFrm::TLoginFrm(QWidget* owner, TLoginFrmBuild build)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FBuild(build)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("LoginFrm"));
    setFixedSize(288, 248);

    FFormPicture = DialogArt::FormImage(QSize(288, 248), 44, QRect());
    FormImage = new QLabel(this);
    FormImage->setObjectName(QStringLiteral("FormImage"));
    FormImage->setGeometry(0, 0, 288, 248);
    FormImage->setPixmap(QPixmap::fromImage(FFormPicture));

    CaptionLabel = label(this, "CaptionLabel", QStringLiteral("Login"), 18, 7);
    QFont cf = CaptionLabel->font();
    cf.setBold(true);
    cf.setPointSizeF(cf.pointSizeF() + 1);
    CaptionLabel->setFont(cf);
    CaptionLabel->adjustSize();

    LabelUsername = label(this, "LabelUsername", QStringLiteral("Username:"), 48, 88);
    UsernameEdit = edit(this, "UsernameEdit", 104, 84, false);
    LabelPassword = label(this, "LabelPassword", QStringLiteral("Password:"), 48, 128);
    PasswordMaskEdit = edit(this, "PasswordMaskEdit", 104, 124, true);
    RetypeLabel = label(this, "RetypeLabel", QStringLiteral("Re-type\nPassword:"), 48, 144);
    PasswordRetypeMaskEdit = edit(this, "PasswordRetypeMaskEdit", 104, 148, true);
    ReadOnlyCheckBox = box(this, "ReadOnlyCheckBox", 104, 176);
    ReadOnlyLabel = label(this, "ReadOnlyLabel", QStringLiteral("  Read only"), 116, 176);
    if (FBuild.HasRemember) {
        RememberCheckBox = box(this, "RememberCheckBox", 104, 192);
        Label1 = label(this, "Label1", QStringLiteral("  Remember me"), 116, 192);
        RememberCheckBox->setChecked(FBuild.RememberCheckedAtCreate);
    }
    for (QLabel* l : {LabelUsername, LabelPassword})
        l->move(l->x() - l->width() + 52, l->y());   // right-aligned against the edits
    RetypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    RetypeLabel->move(100 - RetypeLabel->width(), 146);
    for (QLabel* l : {ReadOnlyLabel, Label1})
        if (l)
            l->move(l->x(), l->y() - 1);

    OKBtn = glyphButton(this, "OKBtn", DialogArt::Glyph::Ok, 28, 206);
    CancelBtn = glyphButton(this, "CancelBtn", DialogArt::Glyph::Cancel, 237, 206);
    connect(OKBtn, &QToolButton::clicked, this, &TLoginFrm::OKBtnClick);
    connect(CancelBtn, &QToolButton::clicked, this, [this] { done(2); });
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
    if (RememberCheckBox)
        setTabOrder(ReadOnlyCheckBox, RememberCheckBox);

    if (FBuild.EmptyEditsAtCreate) {
        UsernameEdit->clear();
        PasswordMaskEdit->clear();
    }
}

void TLoginFrm::PrepareLogin()
{
    UsernameEdit->clear();
    PasswordMaskEdit->clear();
    PasswordRetypeMaskEdit->hide();
    RetypeLabel->hide();
    ReadOnlyLabel->show();
    ReadOnlyCheckBox->show();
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
    if (!PasswordRetypeMaskEdit->isHidden() && PasswordRetypeMaskEdit->text() != PasswordMaskEdit->text()) {
        PasswordMaskEdit->clear();
        PasswordRetypeMaskEdit->clear();
        PasswordMaskEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    done(1);
}

void TLoginFrm::reject()
{
    done(2);
}

void TLoginFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    DialogArt::ShapeWindow(this, FFormPicture);
    UsernameEdit->setFocus(Qt::OtherFocusReason);
}

void TLoginFrm::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::ActivationChange) {
        QPalette pal = CaptionLabel->palette();
        pal.setColor(QPalette::WindowText, isActiveWindow() ? Qt::white : Qt::black);
        CaptionLabel->setPalette(pal);
    }
}

void TLoginFrm::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        FDragging = true;
        FDragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(e);
}

void TLoginFrm::mouseMoveEvent(QMouseEvent* e)
{
    if (FDragging && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - FDragOffset);
    QDialog::mouseMoveEvent(e);
}
