// The mixer panel's transfers: the configuration words' replies, a whole
// configuration saved to a .k2c file and loaded back step by step, the two
// firmware boards and the serial number.
#include "panels/k2mixer/k2mixer.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/xibutton/xibutton.h"
#include "framework/debug/debugfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/lineupload.h"
#include "panels/k2mixer/controls/xitrackbar.h"
#include "platform/store/atomicfile.h"
#include "platform/store/filecheck.h"
#include "platform/store/registry.h"
#include "platform/windows/filedialog.h"
#include "platform/windows/msgdlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

using namespace k2;

// ---------------------------------------------------------------- replies

Verdict TK2Frm::configReply(ConfWord word, const QString& line)
{
    // Config.Parse interprets the reply for its word and reports in fx which parts of the form now
    // need refreshing. Only that reported work is done here.
    const ParseEffect fx = Config.Parse(word, line, Batch);
    if (!fx.accepted) return Verdict::Reject;
    // A plain acknowledgement changes nothing shown, so it is accepted before any form update.
    if (fx.ack) return Verdict::Accept;
    // An open popup is refilled only when it is the kind this reply concerns.
    if (fx.popup != pkNone && PopupKind == fx.popup) fillPopup(fx.popup, fx.line);
    // Bounds the lock index before use, and sets the box without signals so showing the desk's
    // value does not act as a user's toggle.
    if (fx.lockChanged && fx.lock < slCount) setCheckedQuietly(SysLockCheck[fx.lock], Config.Sys.Locks[fx.lock]);
    if (fx.meterRead) {
        SystemStatus.MeterPPM = Config.Sys.MeterPPM;
        SystemStatus.MeterIntensity = Config.Sys.MeterIntensity;
        MeterModeRadio->SetItemIndex(Config.Sys.MeterPPM ? 1 : 0);
        m_filling = true;
        // The trackbar runs inverted: an intensity of 3 is position -3. m_filling is set only
        // while the slider is moved here.
        MeterTrackBar->SetPosition(-Config.Sys.MeterIntensity);
        m_filling = false;
        // The shown value now equals the desk's, so the setting is no longer marked as changed.
        SysDirtyMark[sdMeterIntensity] = false;
    }
    if (fx.dimRead) {
        SystemStatus.MonitorDim = Config.Sys.MonitorDim;
        MonMuteRadio->SetItemIndex(Config.Sys.MonitorDim ? 1 : 0);
    }
    // Shared with other callers, so it also stores the level in Config.Sys.
    if (fx.intensityRead) showButtonIntensity(Config.Sys.ButtonIntensity);
    return Verdict::Accept;
}

void TK2Frm::showButtonIntensity(int level)
{
    Config.Sys.ButtonIntensity = level;
    m_filling = true;
    ButtonTrackBar->SetPosition(-level);
    m_filling = false;
    SysDirtyMark[sdButtonIntensity] = false;
}

void TK2Frm::setCheckedQuietly(QCheckBox* box, bool on)
{
    // QSignalBlocker blocks the box's signals for this scope and restores the previous state when
    // it is destroyed.
    const QSignalBlocker block(box);
    box->setChecked(on);
}

// ---------------------------------------------------------------- save

void TK2Frm::SaveConfigBtnClick()
{
    TSaveDialog dlg;
    dlg.Title = QStringLiteral("Save Configuration As...");
    dlg.Filter = QStringLiteral("K2 Configuration File|*.k2c");
    dlg.DefaultExt = QStringLiteral("k2c");
    if (!dlg.Execute(this)) return;
    ConfigFileName = dlg.FileName;
    // The form stays disabled behind the loading panel until saveTick's finish re-enables it.
    LoadingPanel->move(234, 253);
    PageControl->setEnabled(false);
    LoadingPanel->show();
    LoadingPanel->raise();
    // Both the parser and the batch state switch to saving, and finish clears both.
    Config.ConfigSaving = true;
    Batch.ConfigSaving = true;
    SaveConfiguration();
    // The watchdog is started after the batches are queued; saveTick asks it how to treat a save
    // that has not yet completed.
    PageLoadWatchdog.start();
}

// Also used to restart a save. It empties the counts and the file first so a requery begins from
// nothing, then queues six batches, each split at '\r' into separate entries.
void TK2Frm::SaveConfiguration()
{
    Config.Counts.reset();
    Config.File.clear();
    Batch.SaveBatchIndex = 1;
    Config.FaderInterlock = FaderInterlock;
    for (int batch = 1; batch <= 6; ++batch)
        engine()->QueueBatch(SaveBatchEntry(batch, FaderInterlock).split(QLatin1Char('\r')));
}

void TK2Frm::saveTick()
{
    const auto finish = [this] {
        Config.ConfigSaving = false;
        Batch.ConfigSaving = false;
        Batch.SaveBatchIndex = 0;
        PageControl->setEnabled(true);
        LoadingPanel->hide();
    };
    // Completion is judged with FaderInterlock, which is also passed to SaveBatchEntry when the
    // batches are built.
    if (Config.Counts.complete(FaderInterlock)) {
        // The file is written once, whole and in one piece: a save that does
        // not complete leaves the old file as it was.
        QString error;
        const bool ok = writeFileAtomically(ConfigFileName, Config.File.bytes(), &error);
        // The form is re-enabled before the result box is shown.
        finish();
        if (ok) MessageForm->Execute(QStringLiteral("Save Configuration"), QStringLiteral("Save Completed"), 24);
        else
            MessageForm->Execute(QStringLiteral("Save Configuration"),
                                 QStringLiteral("The configuration could not be written: ") + error, 20);
        return;
    }
    switch (PageLoadWatchdog.tick()) {
    case LoadWatchdog::Waiting: break;
    case LoadWatchdog::Requery:
        // The batches still queued are read again from the start.
        engine()->removeQueued([](int index, const QString& c) {
            return index > 0 && c.contains(QLatin1Char('\r')) && c.contains(QLatin1String("?"));
        });
        SaveConfiguration();
        break;
    // When the watchdog gives up, the save ends without writing anything, so the existing file is
    // left untouched.
    case LoadWatchdog::GiveUp:
        finish();
        MessageForm->Execute(QStringLiteral("Save Configuration"),
                             QStringLiteral("Reading configuration failed. Please check COM port settings and connectors "
                                            "and try again."),
                             20);
        break;
    }
}

// ---------------------------------------------------------------- load

void TK2Frm::LoadConfigBtnClick()
{
    // A result of 2 from the warning box ends the load before any file is chosen.
    if (MessageForm->Execute(QStringLiteral("Load Settings"),
                             QStringLiteral("This will overwrite any existing settings in the desk.\rDo you wish to continue?"),
                             50)
        == 2)
        return;
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Load Configuration");
    dlg.Filter = QStringLiteral("K2 Configuration File|*.k2c");
    dlg.DefaultExt = QStringLiteral("k2c");
    if (!dlg.Execute(this)) return;
    IniDocument doc;
    QString error;
    // Reading the file as a configuration is tried only after it passes this text check within
    // IniDocument's size limit.
    if (!FileLooksLikeText(dlg.FileName, IniDocument::kMaxFileSize, &error)) {
        MessageForm->Execute(QStringLiteral("Load Settings"),
                             QStringLiteral("This file is not a K2 configuration and was not loaded.\r")
                                 + FileRefusalText(dlg.FileName, error),
                             20);
        return;
    }
    if (!doc.load(dlg.FileName, &error)) {
        MessageForm->Execute(QStringLiteral("Load Settings"), QStringLiteral("The file could not be read: ") + error, 20);
        return;
    }
    const K2ConfigData data = K2ConfigData::fromDocument(doc);
    // A file is checked whole before anything reaches the desk.
    const QString refusal = CheckConfigFile(data);
    if (!refusal.isEmpty()) {
        MessageForm->Execute(QStringLiteral("Load Settings"),
                             QStringLiteral("This file is not a K2 configuration and was not loaded.\r") + refusal, 20);
        return;
    }
    ConfigFileName = dlg.FileName;
    LoadData = data;
    // A file cut short is loaded as far as it goes; the user hears of it at the end.
    const ConfigCoverage coverage = CoverageOf(data);
    // For example, a file holding 40 of 50 settings still loads, and this notice is kept for
    // endLoad to show afterwards.
    LoadNotice = coverage.held < coverage.needed
                     ? QStringLiteral("%1 held only %2 of the %3 settings of a complete configuration; the desk keeps its "
                                      "own values for the others.")
                           .arg(QFileInfo(dlg.FileName).fileName())
                           .arg(coverage.held)
                           .arg(coverage.needed)
                     : QString();
    LoadingPanel->move(234, 253);
    PageControl->setEnabled(false);
    LoadingPanel->show();
    LoadingPanel->raise();
    // Steps count from 1, and endLoad puts LoadStep back to 0.
    LoadStep = 1;
    LoadConfigStep();
}

void TK2Frm::LoadConfigStep()
{
    // Steps with no lines are skipped in this same call. The first step that has lines is queued
    // with LoadAcksPending set to its line count, and the method returns until it is called again.
    while (LoadStep >= 1 && LoadStep <= kLoadSteps) {
        const LoadEntry e = LoadStepEntry(LoadData, LoadStep);
        if (e.lines > 0) {
            LoadAcksPending = e.lines;
            engine()->QueueBatch(e.queries, e.trailingCr, true);
            return;
        }
        ++LoadStep;
    }
    // Reached once LoadStep passes kLoadSteps, finishing with no failure text.
    endLoad(QString());
}

void TK2Frm::endLoad(const QString& failure)
{
    LoadStep = 0;
    LoadAcksPending = 0;
    // Clearing these makes the channel, GPIO and system pages read their values from the desk
    // again.
    ConfigChannelNumber = 0;
    GpioPin = 0;
    SystemPageLoaded = false;
    PageControl->setEnabled(true);
    LoadingPanel->raise();
    LoadingPanel->hide();
    // The notice is taken and cleared first so a later load cannot show it. A failure text takes
    // precedence over it.
    const QString notice = LoadNotice;
    LoadNotice.clear();
    if (!failure.isEmpty()) MessageForm->Execute(QStringLiteral("Load Settings"), failure, 20);
    else if (!notice.isEmpty()) MessageForm->Execute(QStringLiteral("Load Settings"), notice, 24);
}

// ---------------------------------------------------------------- firmware

namespace {
// Board 2 uses the stereo value; any other board uses the output value.
QString firmwareValue(int board)
{
    return board == 2 ? QStringLiteral("last_stereo_firmware") : QStringLiteral("last_output_firmware");
}
} // namespace

void TK2Frm::setUploadButtons(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{UpdateOutputFirmwareButton, UpdateStereoFirmwareButton, SaveConfigBtn,
                                                      LoadConfigBtn, FactorySettingsButton, SetSerialNumberBtn})
        w->setEnabled(on);
    // In BootstrapMode the stereo button stays disabled even when the others are enabled.
    if (on && BootstrapMode) UpdateStereoFirmwareButton->setEnabled(false);
}

void TK2Frm::UploadFirmware(int board)
{
    // Only boards 1 and 2 exist.
    if (board != 1 && board != 2) return;
    const QString key = settings().baseKey() + QStringLiteral("firmware");
    TOpenDialog dlg;
    dlg.Title = QStringLiteral("Open File");
    dlg.Filter = board == 1 ? QStringLiteral("Output Firmware Files|*.dwn") : QStringLiteral("Stereo Firmware Files|*.dwn");
    dlg.DefaultExt = QStringLiteral("dwn");
    dlg.FilterIndex = 1;
    {
        TRegistry reg(HKEY_CURRENT_USER);
        // Preselects the file last used for this board, when the key can be opened.
        if (reg.OpenKeyReadOnly(key)) dlg.FileName = reg.ReadString(firmwareValue(board));
    }
    if (!dlg.Execute(this)) return;
    const QString path = dlg.FileName;
    const UploadParams params = k2::BoardFirmwareNames(board);
    const QString nameQuestion = FirmwareLineUpload::nameWarning(path, params);
    // Each warning that applies needs an explicit Yes, and the name warning is asked before the
    // extension warning.
    if (!nameQuestion.isEmpty() && MessageDlg(nameQuestion, mtConfirmation, mbYesNo, this) != mrYes) return;
    const QString extQuestion = FirmwareLineUpload::extensionWarning(path, params);
    if (!extQuestion.isEmpty() && MessageDlg(extQuestion, mtConfirmation, mbYesNo, this) != mrYes) return;
    // The file is checked before the desk is asked to erase its board.
    FirmwareLineUpload reader(params, engine());
    QString error;
    if (!reader.loadLines(path, &error)) {
        MessageForm->Execute(QStringLiteral("You have attempted to upload new firmware."), error, 20);
        return;
    }
    // A result of 1 means a USB adaptor, and that later sets the pause between streamed lines.
    const bool usb = MessageForm->Execute(QStringLiteral("Upload Connection Type"),
                                          QStringLiteral("Are you using a USB-to-Serial adaptor for this upload?"), 50)
                     == 1;
    // Stops here if the form began closing while the box was open.
    if (Closing()) return;
    QStringList lines;
    for (const QByteArray& l : reader.lines()) lines << QString::fromLatin1(l);
    {
        TRegistry reg(HKEY_CURRENT_USER);
        // The path is remembered only once the file has been read and the user has answered both
        // questions.
        if (reg.OpenKey(key, true)) reg.WriteString(firmwareValue(board), path);
    }
    BeginUpload(board, lines, usb, QFileInfo(path).fileName());
}

void TK2Frm::BeginUpload(int board, const QStringList& lines, bool usb, const QString& fileName)
{
    UploadViaUsb = usb;
    lblUploadFile->setText(QStringLiteral("Connecting..."));
    lblUploadFile->show();
    setUploadButtons(false);
    // Upload states run 1 → 2 (Erasing) → 3 (streaming) → 5 (sent) for the output board, and 6 → 7
    // → 8 → 10 for the stereo board.
    UploadState = board == 2 ? 6 : 1;
    // Allows ten reply time-outs while waiting for the desk to begin; uploadTimeout counts them
    // down.
    UploadWaitCount = 10;
    QueueCommand(board == 2 ? QStringLiteral("DST:") : QStringLiteral("DWN:"));
    FirmwareLines = lines;
    lblUploadFileName->setText(fileName);
    if (DebugForm && DebugForm->CommandEdit) DebugForm->CommandEdit->setEnabled(false);
}

void TK2Frm::endUpload(const QString& label, bool buttons)
{
    // State 0 marks no upload, so uploadTimeout returns false and streamStep stops at its next
    // shot.
    UploadState = 0;
    if (m_streamTimer) m_streamTimer->stop();
    if (label.isEmpty()) lblUploadFile->hide();
    else {
        lblUploadFile->setText(label);
        lblUploadFile->show();
    }
    pbFileProgress->hide();
    UploadFileLabel->hide();
    lblUploadFileName->hide();
    if (buttons) setUploadButtons(true);
    engine()->startStatusTimer();
    engine()->stopReplyTimeout();
    if (DebugForm && DebugForm->CommandEdit) DebugForm->CommandEdit->setEnabled(true);
}

Verdict TK2Frm::ParseDWN(const QString& line)
{
    if (line.startsWith(QLatin1String("ACK:"))) {
        // The ACK after erasing starts the stream. The status timer stops so polling does not mix
        // with firmware lines, and the first line goes out on a zero-interval timer.
        if (UploadState == 2 || UploadState == 7) {
            ++UploadState;
            pbFileProgress->SetMax(int(FirmwareLines.size()));
            pbFileProgress->SetValue(0);
            pbFileProgress->show();
            lblUploadFile->setText(QStringLiteral("Uploading..."));
            UploadFileLabel->show();
            lblUploadFileName->show();
            engine()->markTx();
            engine()->stopStatusTimer();
            engine()->stopReplyTimeout();
            UploadWaitCount = 0;
            m_streamIndex = 0;
            m_streamFailed = false;
            if (!m_streamTimer)
                m_streamTimer = engine()->clock()->createTimer(0, true, [this] { streamStep(); });
            m_streamTimer->setInterval(0);
            m_streamTimer->start();
            return Verdict::Accept;
        }
        // An ACK after the last line only resumes status polling.
        if (UploadState == 5 || UploadState == 10) {
            engine()->startStatusTimer();
            return Verdict::Accept;
        }
        // An ACK in any other state ends the upload quietly.
        endUpload(QString(), true);
        return Verdict::Accept;
    }
    if (line.startsWith(QLatin1String("End"))) {
        // The desk may confirm as soon as the last line reached it, before
        // the stream's last pause is over.
        const bool streamed = UploadState == 5 || UploadState == 10
                              || ((UploadState == 3 || UploadState == 8) && m_streamIndex >= FirmwareLines.size());
        // States 1..5 belong to the output board.
        const bool output = UploadState < 6;
        engine()->clearQueue();
        ConfigChannelNumber = 0;
        GpioPin = 0;
        SystemPageLoaded = false;
        endUpload(streamed ? QStringLiteral("Upload Complete") : QStringLiteral("Upload Failed"), true);
        // The output board restarts the desk: it is identified afresh.
        if (output) engine()->clearIdentified();
        else QueueCommand(QStringLiteral("SRQ:2?"));
        return Verdict::Reject;
    }
    // The failure label shows only when lines were already streaming; a refusal earlier clears the
    // label.
    if (line.startsWith(QLatin1String("NAK:")) || line.startsWith(QLatin1String("ERR:"))) {
        const bool streaming = UploadState == 3 || UploadState == 8;
        endUpload(streaming ? QStringLiteral("Upload Failed") : QString(), true);
        // Settled before the box runs its own loop: with the polling running
        // again, a refused request still at the head would go out again.
        engine()->acceptHead();
        MessageForm->Execute(QStringLiteral("You have attempted to upload new firmware."),
                             QStringLiteral("The device has responded with '") + line + QStringLiteral("'."), 20);
        return Verdict::Keep;
    }
    if (line.left(7) == QLatin1String("Erasing")) {
        // Moves to the erasing state of whichever board is in progress.
        UploadState = UploadState < 6 ? 2 : 7;
        lblUploadFile->setText(QStringLiteral("Erasing..."));
        return Verdict::Reject;
    }
    return Verdict::Reject;
}

void TK2Frm::streamStep()
{
    // Each timer shot sends at most one line and rearms the timer with the line pause.
    if (UploadState != 3 && UploadState != 8) return;   // a reply ended the upload
    while (m_streamIndex < FirmwareLines.size()) {
        const QString line = FirmwareLines.at(m_streamIndex++);
        // The bar shows the number of lines taken before this one.
        pbFileProgress->SetValue(m_streamIndex - 1);
        // Left-out lines are logged as "xx:" and skipped within the same shot, so they take no
        // pause.
        if (LeaveOutFirmwareLine(line)) {
            engine()->LogDebug(QStringLiteral("xx: ") + line, DeviceEngine::LogSent);
            continue;
        }
        if (line.isEmpty()) continue;
        engine()->LogDebug(QStringLiteral("Tx: ") + line, DeviceEngine::LogSent);
        // A failed send stops the stream and takes the failure path below.
        if (!engine()->sendRaw(line.toLatin1() + "\r\n")) {
            engine()->LogDebug(QStringLiteral("Tx Fail"), DeviceEngine::LogSent);
            m_streamFailed = true;
            break;
        }
        engine()->markTx();
        m_streamTimer->setInterval(FirmwareLinePause(UploadViaUsb, UploadState == 8 ? 2 : 1));
        m_streamTimer->start();
        return;
    }
    pbFileProgress->hide();
    UploadFileLabel->hide();
    lblUploadFileName->hide();
    if (m_streamFailed) {
        engine()->clearQueue();
        endUpload(QStringLiteral("Upload Failed"), true);
    } else {
        lblUploadFile->setText(QStringLiteral("Upload Complete"));
        // BootstrapMode ends only after a completed output-board stream.
        if (UploadState == 3) BootstrapMode = false;
        UploadState = UploadState == 3 ? 5 : 10;
        setUploadButtons(true);
        ChConfReturnBtn->setEnabled(true);
        engine()->startStatusTimer();
        // The desk's "End" is awaited for one reply time-out.
        engine()->startReplyTimeout();
    }
    if (DebugForm) {
        if (DebugForm->cbSRQ) DebugForm->cbSRQ->SetChecked(true);
        if (DebugForm->cbLCK) DebugForm->cbLCK->SetChecked(true);
        if (DebugForm->CommandEdit) DebugForm->CommandEdit->setEnabled(true);
    }
}

bool TK2Frm::uploadTimeout()
{
    if (UploadState == 0) return false;
    // The stream paces itself, so reply time-outs are swallowed while it runs.
    if (UploadState == 3 || UploadState == 8) return true;   // the stream holds the wire
    if (UploadState == 5 || UploadState == 10) {
        endUpload(QStringLiteral("Upload sent \u2013 no confirmation from unit"), true);
        return true;
    }
    // UploadWaitCount starts at 10, so the first nine time-outs restart the wait and the tenth
    // fails the upload.
    if (--UploadWaitCount > 0) {
        engine()->startReplyTimeout();
        return true;
    }
    engine()->clearQueue();
    endUpload(QStringLiteral("Upload Failed"), true);
    return true;
}

// ---------------------------------------------------------------- serial number

void TK2Frm::SetSerialNumberBtnClick()
{
    // An empty command means the text was not accepted.
    const QString c = SerialNumberCommand(edtSerialNumberK2->text());
    if (c.isEmpty()) {
        const QString t = edtSerialNumberK2->text().rightJustified(7, QLatin1Char('0'));
        // The text is padded to seven digits, and the field is kept only when that padding gives
        // all zeros: "0" stays, while "12" becomes "0000012" and is cleared.
        if (t != QLatin1String("0000000")) edtSerialNumberK2->clear();
        return;
    }
    QueueCommand(c);
}
