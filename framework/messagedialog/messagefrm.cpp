#include "framework/messagedialog/messagefrm.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/skinnedwindow.h"
#include "framework/controls/skin/zbiglabel.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "platform/windows/modalguard.h"

#include <QLabel>
#include <QProgressBar>

namespace {

QLabel* IconPicture(QWidget* form, const char* name, SkinArt::Icon which, int slot)
{
    auto* label = NewPlainLabel(form);
    label->setObjectName(QLatin1String(name));
    // Kept below the visible area; only ever copied into IconImage.
    label->setGeometry(20 + slot * 40, 200, 32, 32);
    label->setPixmap(SkinArt::SharedPixmap(SkinArt::MessageIcon(which)));
    label->hide();
    return label;
}

}  // namespace

TMessageFrm::TMessageFrm(QWidget* owner, TMessageBuild build)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), build_(build)
{
    setObjectName(QStringLiteral("MessageFrm"));
    setFixedSize(435, 164);
    setFont(SkinArt::Font(11));

    // The background picture: body with caption band and the sunken panel
    // that holds heading, icon and message.
    FormImage = SkinnedWindow::MakeFormImage(this, SkinArt::DialogPicture({435, 164}, {{14, 30, 407, 88}}));

    CaptionLabel = SkinnedWindow::MakeCaptionLabel(this, QStringLiteral("Vok Message"));

    // Heading and message break into lines; what does not fit ends in "…"
    // and the label's tool tip gives the whole text. The heading has two
    // lines before the message starts, left of the icon; the message as many
    // as the box holds above the buttons. Texts come from units and files
    // too: no markup, no accelerator marks. A press on them drags the box.
    auto textLabel = [this](const char* name, const QRect& place, const QFont& font) {
        auto* l = new TzBigLabel(this);
        l->setObjectName(QLatin1String(name));
        l->SetAutoSize(false);
        l->SetWordWrap(true);
        l->SetShowAccelChar(false);
        l->SetTransparent(true);
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        l->setGeometry(place);
        SkinArt::SetTextColor(l, SkinArt::InkColor());
        return l;
    };
    Label1 = textLabel("Label1", {72, 32, 305, 36}, SkinArt::Font(13, true));
    Label2 = textLabel("Label2", {20, 70, 397, 51}, SkinArt::Font(11, false));

    IconImage = NewPlainLabel(this);
    IconImage->setObjectName(QStringLiteral("IconImage"));
    IconImage->setGeometry(382, 32, 32, 32);
    IconImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    IconImage->hide();
    if (build_ != TMessageBuild::NoIcon) {
        ExclamationImage = IconPicture(this, "ExclamationImage", SkinArt::Icon::Exclamation, 0);
        InformationImage = IconPicture(this, "InformationImage", SkinArt::Icon::Information, 1);
        StopImage = IconPicture(this, "StopImage", SkinArt::Icon::Stop, 2);
        QuestionImage = IconPicture(this, "QuestionImage", SkinArt::Icon::Question, 3);
    }

    // A click ends the box with the button's result. Neither button is
    // Default nor Cancel: Enter only clicks the focused one, Escape none.
    OKBtn = SkinnedWindow::MakeDialogButton(this, "OKBtn", QStringLiteral("OK"), {20, 124, 23, 23},
                                            SkinArt::Glyph::Ok, 1);
    CancelBtn = SkinnedWindow::MakeDialogButton(this, "CancelBtn", QStringLiteral("Cancel"), {392, 124, 23, 23},
                                                SkinArt::Glyph::Cancel, 2);

    if (build_ == TMessageBuild::WithProgressBar) {
        ProgressBar1 = new QProgressBar(this);
        ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
        ProgressBar1->setGeometry(96, 96, 241, 17);
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
    }

    // Cuts the window from the picture (again on every show), drags it by
    // its surface, colours the caption with the activation and swallows the
    // Enter and Escape that no focused button took.
    Skin = new SkinnedWindow(this, FormImage, CaptionLabel);
    Skin->Reshape();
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
    // A closing owner shows no more boxes: Cancel, as if the user closed it.
    if (ModalGuard::Closing(parentWidget()))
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
    return RunModal(*this, parentWidget(), 2);
}

void TMessageFrm::reject()
{
    done(2);
}
