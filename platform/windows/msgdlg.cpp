/*
 * Builds a QMessageBox from a message type and a button set and runs it through RunModal, so a
 * window that is closing gets an answer without the box appearing. Each button carries its modal
 * result in a property; the answer comes from the clicked button, or from the escape button when
 * nothing was clicked.
 */
#include "platform/windows/msgdlg.h"

#include "platform/windows/modalguard.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct ButtonSpec {
    TMsgDlgBtn flag;
    QMessageBox::StandardButton standard;
    const char* name;
    int result;
};

// Left-to-right order of the system dialog.
constexpr ButtonSpec kButtons[] = {
    {mbYes, QMessageBox::Yes, "Yes", mrYes},
    {mbNo, QMessageBox::No, "No", mrNo},
    {mbOK, QMessageBox::Ok, "OK", mrOk},
    {mbCancel, QMessageBox::Cancel, "Cancel", mrCancel},
};

QString CaptionOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, QWidget* parent)
{
    // A set with none of the four known flags (0, or only unknown bits) would show no button at
    // all, so OK is shown instead.
    if ((buttons & (mbYes | mbNo | mbOK | mbCancel)) == 0)
        buttons = mbOK;

    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setWindowTitle(CaptionOf(type));
    box.setIcon(IconOf(type));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);

    QAbstractButton* escape = nullptr;
    QAbstractButton* first = nullptr;
    // Walking kButtons in order adds the buttons left to right, and the first one added becomes
    // the default: mbYesNoCancel, for example, makes Yes the default and Cancel the escape button.
    for (const ButtonSpec& spec : kButtons) {
        if (!(buttons & spec.flag))
            continue;
        QPushButton* b = box.addButton(spec.standard);
        b->setObjectName(QString::fromLatin1(spec.name));
        b->setProperty("vokModalResult", spec.result);
        if (!first)
            first = b;
        // Escape answers Cancel, else No, else OK.
        if (spec.flag == mbCancel || (spec.flag == mbNo && !(buttons & mbCancel))
            || (spec.flag == mbOK && !(buttons & (mbCancel | mbNo))))
            escape = b;
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(first));
    box.setEscapeButton(escape);

    // A window that is closing shows no more questions: the answer is the
    // escape button's, as if the user had closed the box.
    RunModal(box, parent);
    QAbstractButton* clicked = box.clickedButton();
    if (!clicked)
        clicked = escape;
    // With mbYes alone no escape button is set, so a box closed without a click returns mrCancel.
    return clicked ? clicked->property("vokModalResult").toInt() : mrCancel;
}
