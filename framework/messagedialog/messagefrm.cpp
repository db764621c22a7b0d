#include "framework/messagedialog/messagefrm.h"

#include "framework/debug/plainform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace {

QFont TahomaFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Tick for OK, cross for Cancel: the buttons are only 23 pixels square.
QIcon ButtonGlyph(bool ok)
{
    QPixmap pm(15, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    if (ok) {
        p.setPen(QPen(QColor(0x1e, 0x7b, 0x34), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8), QPointF(6, 11.5), QPointF(12.5, 3.5)}));
    } else {
        p.setPen(QPen(QColor(0xb0, 0x24, 0x1c), 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(11.5, 11.5));
        p.drawLine(QPointF(11.5, 3.5), QPointF(3.5, 11.5));
    }
    return QIcon(pm);
}

QPushButton* DialogButton(QWidget* form, const char* name, const QString& text, int x, int y,
                          bool ok)
{
    auto* b = new QPushButton(form);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, 23, 23);
    b->setIcon(ButtonGlyph(ok));
    b->setIconSize(QSize(15, 15));
    b->setToolTip(text);
    b->setAccessibleName(text);
    // Neither is the default button: Enter only clicks the focused one.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* IconPicture(QWidget* form, const char* name, QStyle::StandardPixmap which, int slot)
{
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(name));
    // Kept below the visible area; only ever copied into IconImage.
    label->setGeometry(20 + slot * 40, 200, 32, 32);
    label->setPixmap(form->style()->standardIcon(which, nullptr, form).pixmap(32, 32));
    label->hide();
    return label;
}

}  // namespace

TMessageFrm::TMessageFrm(QWidget* owner, TMessageBuild build)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), build_(build)
{
    setObjectName(QStringLiteral("MessageFrm"));
    setWindowTitle(QStringLiteral("MessageFrm"));
    setFixedSize(435, 164);
    setFont(TahomaFont(11, false));

    FormImage = new TFormImage(this, QRect(0, 0, 435, 164), 26);

    CaptionLabel = new QLabel(QStringLiteral("Vok Message"), this);
    CaptionLabel->setObjectName(QStringLiteral("CaptionLabel"));
    CaptionLabel->setFont(TahomaFont(12, true));
    CaptionLabel->move(18, 7);
    CaptionLabel->adjustSize();
    CaptionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 32, 305, 16);
    Label1->setFont(TahomaFont(13, true));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(20, 70, 397, 51);
    Label2->setFont(TahomaFont(11, false));
    // Texts come from units and files too: never read them as markup.
    Label2->setTextFormat(Qt::PlainText);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel* l : {Label1, Label2}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(pal);
    }

    IconImage = new QLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(382, 32, 32, 32);
    IconImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    IconImage->hide();
    if (build_ != TMessageBuild::NoIcon) {
        ExclamationImage = IconPicture(this, "ExclamationImage", QStyle::SP_MessageBoxWarning, 0);
        InformationImage = IconPicture(this, "InformationImage", QStyle::SP_MessageBoxInformation, 1);
        StopImage = IconPicture(this, "StopImage", QStyle::SP_MessageBoxCritical, 2);
        QuestionImage = IconPicture(this, "QuestionImage", QStyle::SP_MessageBoxQuestion, 3);
    }

    OKBtn = DialogButton(this, "OKBtn", QStringLiteral("OK"), 20, 124, true);
    CancelBtn = DialogButton(this, "CancelBtn", QStringLiteral("Cancel"), 392, 124, false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

    if (build_ == TMessageBuild::WithProgressBar) {
        ProgressBar1 = new QProgressBar(this);
        ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
        ProgressBar1->setGeometry(96, 96, 241, 17);
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
    }

    drag_ = new TFormDrag(this);
    FormImage->ShapeWindow(this);
    {
        QPalette pal = CaptionLabel->palette();
        pal.setColor(QPalette::WindowText, PlainSkin::CaptionInactive());
        CaptionLabel->setPalette(pal);
    }
}

TMessageFrm::~TMessageFrm() = default;

QLabel* TMessageFrm::IconFor(qint32 flags) const
{
    if (build_ == TMessageBuild::NoIcon)
        return nullptr;
    if (flags & mfExclamation)
        return ExclamationImage;
    if (flags & mfInformation)
        return InformationImage;
    if (flags & mfStop)
        return StopImage;
    if (flags & mfQuestion)
        return QuestionImage;
    return nullptr;
}

int TMessageFrm::Execute(const QString& category, const QString& text, qint32 flags)
{
    // A timer or receive handler of the owner may report again while the box
    // is still open. A modal box cannot be opened twice; leave the open one
    // as it is and answer Cancel, the safe answer to any question.
    if (isVisible())
        return 2;
    Label1->setText(category);
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Label2->setText(body);

    if (QLabel* icon = IconFor(flags)) {
        IconImage->setPixmap(icon->pixmap());
        IconImage->show();
    } else {
        IconImage->clear();
        IconImage->hide();
    }

    OKBtn->setVisible(flags & mfOK);
    CancelBtn->setVisible(flags & mfCancel);
    // Start on the first button shown, as a freshly opened box would.
    if (!OKBtn->isHidden())
        OKBtn->setFocus();
    else if (!CancelBtn->isHidden())
        CancelBtn->setFocus();

    setResult(0);
    return exec();
}

void TMessageFrm::reject()
{
    done(2);
}

void TMessageFrm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & ~Qt::KeypadModifier) {
            event->accept();
            return;
        }
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && (button == OKBtn || button == CancelBtn) && button->isVisible())
            button->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Neither button is the box's cancel button.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TMessageFrm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        QPalette pal = CaptionLabel->palette();
        pal.setColor(QPalette::WindowText, isActiveWindow() ? PlainSkin::CaptionActive()
                                                            : PlainSkin::CaptionInactive());
        CaptionLabel->setPalette(pal);
    }
    QDialog::changeEvent(event);
}
