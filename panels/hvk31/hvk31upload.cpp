// The HVK-31 settings mode: leaving it, reverting edits, the user sets,
// the page switch, Upload Changes with its lines written straight to the
// port, the configuration files and the firmware upload.
#include "panels/hvk31/hvk31.h"

#include "framework/messagedialog/messagefrm.h"
#include "panels/hvk31/hvk31config.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace Hvk31;

namespace {
// The panel's commands, and the lines it writes straight to the port, end LF CR.
const QByteArray kLineEnd = QByteArrayLiteral("\n\r");

// Returns the text with each C0 control character and DEL written as its two hex digits in angle
// brackets, so a refused line can be logged readably; for example a carriage return (0x0D) becomes
// "<0D>", because arg pads to two hex digits and toUpper raises "0d" to "0D".
QString shownControls(QString text)
{
    for (int c = 0; c < 0x20; ++c)
        text.replace(QChar(c), QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0')).toUpper());
    return text.replace(QChar(0x7F), QStringLiteral("<7F>"));
}
} // namespace

// ---------------------------------------------------------------- every writer

void THVK31Frm::QueueCommand(const QString& command)
{
    // A command is one line of plain text: a control character could end it
    // early and put a second command on the wire.
    if (HoldsControlCharacter(command)) {
        engine()->LogDebug(QStringLiteral("Tx Refused: ") + shownControls(command), DeviceEngine::LogSent);
        return;
    }
    // Only a line free of control characters reaches the base queue; the check above returns
    // before this.
    TSerialPanel::QueueCommand(command);
}

// Writes one line straight to the engine with LF CR appended, bypassing the queue, and counts it
// as awaiting one answer; returns false if the line holds a control character or sendRaw fails.
bool THVK31Frm::sendDirect(const QString& line)
{
    if (HoldsControlCharacter(line)) {
        engine()->LogDebug(QStringLiteral("Tx Refused: ") + shownControls(line), DeviceEngine::LogSent);
        return false;
    }
    // Nothing queued goes out until the unit has answered the direct lines:
    // their "ACK:"s must not settle a queued command ("WSN:", "RET:").
    if (!m_directHeld) {
        engine()->holdLink();
        m_directHeld = true;
    }
    if (!engine()->sendRaw(line.toLatin1() + kLineEnd)) return false;
    engine()->markTx();
    // Each line sent adds one expected answer, and the timer restarts so it runs from the latest
    // line.
    ++m_directPending;
    m_directTimer->start();
    return true;
}

// Consumes a received line only while direct answers are pending and only if it starts with ACK:,
// NAK: or ERR:; otherwise returns false and leaves it to other handling. For example, after three
// direct lines the count is 3, and the third answer takes it to 0 and releases the hold.
bool THVK31Frm::catchDirectAnswer(const QString& line)
{
    if (m_directPending <= 0) return false;
    const bool ack = line.startsWith(QLatin1String("ACK:"));
    if (!ack && !line.startsWith(QLatin1String("NAK:")) && !line.startsWith(QLatin1String("ERR:"))) return false;
    if (--m_directPending <= 0) releaseDirectHold();
    else m_directTimer->start();
    // Only NAK: and ERR: answers are shown to the user; ACK: is counted silently.
    if (!ack)
        MessageForm->Execute(QStringLiteral("You have attempted write a parameter."),
                             QStringLiteral("The device has responded with '") + line + QStringLiteral("'."), 20);
    return true;
}

// Clears the pending count and stops the timer whatever answers are still outstanding, and
// releases the link only if it was held, so a second call releases nothing.
void THVK31Frm::releaseDirectHold()
{
    if (m_directTimer) m_directTimer->stop();
    m_directPending = 0;
    if (m_directHeld) {
        m_directHeld = false;
        engine()->releaseLink();
    }
}

// ---------------------------------------------------------------- settings mode

void THVK31Frm::Normal1Click()
{
    // Logs every parameter whose edit differs from the device as "device != edited"; set names are
    // not part of this check.
    bool changes = false;
    for (int n = kFirstParam; n <= kLastParam; ++n) {
        const ParamRecord& p = m_params[n];
        if (!p.changed()) continue;
        engine()->LogDebug(p.DeviceValue + QStringLiteral(" != ") + p.EditedValue, DeviceEngine::LogEvent);
        changes = true;
    }
    // With nothing changed the unit is sent RET:; with changes, ESC: goes only if the dialog
    // returns 1, and otherwise the panel stays in settings mode.
    if (!changes) {
        QueueCommand(QStringLiteral("RET:"));
        return;
    }
    if (MessageForm->Execute(QStringLiteral("You have altered some settings."),
                             QStringLiteral("Exit settings mode without uploading changes?\nAre you sure?"), 50) == 1)
        QueueCommand(QStringLiteral("ESC:"));
}

void THVK31Frm::Refresh1Click()
{
    if (MessageForm->Execute(QStringLiteral("Abort current changes and revert to existing settings?"),
                             QStringLiteral("Are you sure?"), 50) != 1)
        return;
    // Reverts both the parameter edits and the user set names before redrawing the pages.
    for (int n = kFirstParam; n <= kLastParam; ++n) m_params[n].EditedValue = m_params[n].DeviceValue;
    for (int n = 1; n <= kUserSets; ++n) m_editedSetNames[n] = m_deviceSetNames[n];
    ShowParameters();
}

// wireForm is the caller's check of the value; a false one is logged as refused and nothing is
// sent.
bool THVK31Frm::uploadLine(const QString& line, bool wireForm)
{
    if (!wireForm) {
        engine()->LogDebug(QStringLiteral("Tx Refused: ") + shownControls(line), DeviceEngine::LogSent);
        return false;
    }
    engine()->LogDebug(QStringLiteral("Tx: ") + line, DeviceEngine::LogSent);
    if (sendDirect(line)) return true;
    engine()->LogDebug(QStringLiteral("Tx Fail"), DeviceEngine::LogSent);
    return false;
}

// Writes each changed parameter, then each changed set name, stopping a loop at its first refused
// or failed line. The device-side copy is updated only after its line is sent, so anything left
// unsent still counts as changed.
void THVK31Frm::UploadChanges1Click()
{
    for (int n = kFirstParam; n <= kLastParam; ++n) {
        ParamRecord& p = m_params[n];
        if (!p.changed() && !(n == 1 && m_forceParam1)) continue;
        // The flag is cleared by whichever parameter is written first.
        m_forceParam1 = false;
        // Only four hex digits go out as a value.
        if (!uploadLine(WriteParamLine(n, p.EditedValue), IsWireValue(p.EditedValue))) break;
        p.DeviceValue = p.EditedValue;
    }
    for (int n = 1; n <= kUserSets; ++n) {
        if (m_editedSetNames[n] == m_deviceSetNames[n]) continue;
        if (!uploadLine(WriteSetNameLine(n, m_editedSetNames[n]), IsWireSetName(m_editedSetNames[n]))) break;
        m_deviceSetNames[n] = m_editedSetNames[n];
    }
    // Ends with Normal1Click, which leaves settings mode with RET: when nothing still differs, or
    // asks before ESC: if an upload stopped early.
    QueueSerialNumberChange();
    Normal1Click();
}

void THVK31Frm::SaveasUserClick(int set) { QueueCommand(QStringLiteral("SAV:%1").arg(set)); }

void THVK31Frm::CurrentTISettings1Click(int tag)
{
    // The bank is set before ShowParameters so the pages fill from it: tag 0 is the current
    // settings and tag 2, for example, gives "User 2 TI Settings" and "User 2 TI Settings -
    // Advanced Settings".
    m_displayedSet = tag;
    ShowParameters();
    const QString name = tag == 0 ? QStringLiteral("Current TI Settings") : QStringLiteral("User %1 TI Settings").arg(tag);
    Pages.CurrentTISettingsCaption->setText(name);
    Pages.CurrentTIRegisterSettingsCaption->setText(name + QStringLiteral(" - Advanced Settings"));
    ShowParamPage(Pages.CurrentTISettingsPanel);
}

void THVK31Frm::User1DTSettings1Click(int tag)
{
    // DT tags count from 1, so the bank is tag minus one: tag 1 shows set 0 under the caption
    // "User 1 Disconnect Tone Settings".
    m_displayedSet = tag - 1;
    ShowParameters();
    Pages.CurrentDTSettingsCaption->setText(QStringLiteral("User %1 Disconnect Tone Settings").arg(tag));
    ShowParamPage(Pages.DisconnectToneSettingsPanel);
}

// Moves the shared background picture into the page beneath its controls, hides each listed page
// other than this one, and shows the page raised at the top left as m_shownPage.
void THVK31Frm::ShowParamPage(QWidget* page)
{
    ShowParamPanel(true);
    QLabel* image = Pages.ParamPanelImage;
    if (image->parentWidget() != page) image->setParent(page);
    image->move(0, 0);
    image->show();
    image->lower();
    for (QWidget* other : {Pages.StandardSettingsPanel, Pages.MeterSelectPanel, Pages.JumperFunctionPanel,
                           Pages.CurrentTISettingsPanel, Pages.CurrentTIRegisterSettingsPanel, Pages.CurrentTIPage3Panel,
                           Pages.DisconnectToneSettingsPanel, Pages.UserSetNamePanel})
        if (other != page) other->hide();
    page->move(0, 0);
    page->show();
    page->raise();
    m_shownPage = page;
}

void THVK31Frm::PopupMenu1Popup()
{
    // The labels use the edited names, so a rename not yet uploaded already shows; the menu arrays
    // count from 0 and the sets from 1.
    for (int n = 1; n <= kUserSets; ++n) {
        const QString& name = m_editedSetNames[n];
        UserTISettings1[n - 1]->setText(name + QStringLiteral(" TI Settings"));
        UserDTSettings1[n - 1]->setText(name + QStringLiteral(" DT Settings"));
        SaveasUSER1[n - 1]->setText(QStringLiteral("Save as ") + name);
    }
}

// ---------------------------------------------------------------- configuration files

void THVK31Frm::Save1Click()
{
    TSaveDialog dlg;
    dlg.Title = QStringLiteral("Save Settings");
    dlg.Filter = QStringLiteral("INI Files (*.ini)|*.ini|All Files (*.*)|*.*");
    dlg.DefaultExt = QStringLiteral("ini");
    if (!dlg.Execute(this)) return;
    if (!SaveConfigurationFile(dlg.FileName))
        MessageForm->Execute(QStringLiteral("You are attempting to save a configuration file."),
                             QStringLiteral("The file could not be written."), 20);
}

bool THVK31Frm::SaveConfigurationFile(const QString& path)
{
    // The file takes the device values and device-side set names, not the pending edits, along
    // with the product, serial, basecode and firmware labels.
    return SaveConfiguration(path, {lblProduct->text(), lblSerial->text(), lblBasecode->text(), lblFirmware->text()},
                             m_params, m_deviceSetNames);
}

void THVK31Frm::Open1Click()
{
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    // Configuration files are INI files; the firmware filter stays for
    // files saved under that name.
    dlg.Filter = QStringLiteral("Configuration Files (*.ini)|*.ini|Firmware Files|*.dwn|All Files (*.*)|*.*");
    dlg.FilterIndex = 1;
    if (!dlg.Execute(this)) return;
    OpenConfigurationFile(dlg.FileName);
}

void THVK31Frm::OpenConfigurationFile(const QString& path)
{
    const QString category = QStringLiteral("You are attempting to open a configuration file.");
    const ConfigFile file = ReadConfiguration(path, lblProduct->text());
    // Only a Loaded verdict goes on; each other verdict shows its message and changes nothing.
    switch (file.verdict) {
    case ConfigFile::Verdict::UnknownType:
        MessageForm->Execute(category, QStringLiteral("This file is of unknown type."), 17);
        return;
    case ConfigFile::Verdict::OtherDevice:
        MessageForm->Execute(category, QStringLiteral("This file does not match the current device."), 20);
        return;
    case ConfigFile::Verdict::BadValue:
        // Nothing of it is taken: a value the unit may not be sent must not
        // wait among the edits for the next upload.
        engine()->LogDebug(QStringLiteral("Configuration file refused: ") + file.problem, DeviceEngine::LogEvent);
        MessageForm->Execute(category, QStringLiteral("\"%1\" holds values the device cannot take (%2).")
                                           .arg(QFileInfo(path).fileName(), file.problem), 20);
        return;
    case ConfigFile::Verdict::Loaded: break;
    }
    // Loaded values replace only the edits, so they differ from the device values and are sent by
    // the next upload.
    for (int n = kFirstParam; n <= kLastParam; ++n) m_params[n].EditedValue = file.values[n];
    // An empty name in the file keeps the current edited name; missingSetNames reports how many,
    // for example 2 prefixes "The file holds no name for 2 of the user sets".
    for (int n = 1; n <= kUserSets; ++n)
        if (!file.setNames[n].isEmpty()) m_editedSetNames[n] = file.setNames[n];
    ShowParameters();
    QString question = QStringLiteral("Do you wish to upload to the device now?");
    if (file.missingSetNames > 0)
        question.prepend(QStringLiteral("The file holds no name for %1 of the user sets; they keep their names.\n")
                             .arg(file.missingSetNames));
    if (MessageForm->Execute(QStringLiteral("Configuration file loaded successfully."), question, 50) == 1)
        UploadChanges1Click();
}

// ---------------------------------------------------------------- firmware

void THVK31Frm::UploadFirmwareClick()
{
    ShowView(0);
    const QString path = ChooseFirmwareFile(QStringLiteral("Firmware Files|*.dwn"), QStringLiteral("dwn"));
    // An empty path means no file was chosen.
    if (path.isEmpty()) return;
    QString error;
    // Text lines only, of a sane length and number: anything else is no firmware.
    if (!upload()->loadLines(path, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        return;
    }
    // The loader takes printable text only; a tab is no firmware either.
    for (const QByteArray& line : upload()->lines())
        if (line.contains('\t')) {
            // Clearing the loaded lines means a rejected file leaves nothing to send.
            upload()->setLines({});
            MessageDlg(QFileInfo(path).fileName() + QStringLiteral(" is not a firmware file: it holds a tab."), mtError,
                       mbOK, this);
            return;
        }
    lblFile->setText(QFileInfo(path).fileName());
    settings().SaveLastFirmwarePath(path);
    const QString product = lblProduct->text();
    // The HVK-41 family and the HVK-31R take their lines at full speed.
    const bool fast = product.startsWith(QLatin1String("HVK-41")) || product.startsWith(QLatin1String("HVK-31R"));
    // The short-circuit means HVK-41 and HVK-31R units are never asked and get no USB pacing.
    upload()->setUsbPacing(!fast && MessageForm->Execute(QStringLiteral("Upload Connection Type"),
                                                         QStringLiteral("Are you using a USB-to-Serial adaptor for this upload?"),
                                                         50) == 1);
    // The dialog above runs modally, so the form may be closing by the time it returns; then
    // nothing is announced.
    if (Closing()) return;
    // The announce command goes through QueueCommand, so it too is refused if it holds a control
    // character.
    QueueCommand(upload()->announceCommand());
}
