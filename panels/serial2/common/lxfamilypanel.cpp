/*
 * Builds the window every LX-family panel shares and drives it from the device engine's signals.
 * The constructor hands the family's engine policy and upload parameters to TSerialPanel, builds
 * three tabs with only the Misc page filled, then wires the engine and the firmware upload to this
 * form. Ticks keep the Connect caption and Update Firmware in step with the port. A "VER:" chain
 * reply reveals the other two tabs, and every other path falls back to showMiscOnly. Two flags
 * follow an upload: m_uploadAsked from queuing "DWN:" until the stream starts or stops, and
 * m_uploading from stream start until the unit answers its identity query.
 */
#include "panels/serial2/common/lxfamilypanel.h"
#include "framework/controls/basic/plainlabel.h"

#include "framework/controls/basic/tzgauge.h"
#include "framework/controls/skin/art/skinart.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/serial2/common/lxfamily.h"
#include "panels/shell/panelparts.h"
#include "platform/windows/msgdlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {
// One constant serves both queuing the upload and matching the head that timed out, so the timeout
// handler recognises exactly the command UploadFirmware1Click sent.
const QString kDwn = QStringLiteral("DWN:");
} // namespace

// The form is built before any connect below, because every handler wired here touches its
// widgets.
TLxFamilyFrm::TLxFamilyFrm(QWidget* owner, bool factory, const Family& family, EngineClock* clock)
    : TSerialPanel(owner, factory,
                   {LxFamily::Policy(family.model), LxFamily::Upload(family.firmwarePrefix), family.modelKey,
                    family.version, 362, clock})
{
    setObjectName(family.formName);
    buildForm(family);

    // C_DButton and the menu's Connect share this panel's handler.
    disconnect(Connect1, &QAction::triggered, this, nullptr);
    // Dropping this object's earlier slots on the action first means one trigger runs only
    // Connect1Click, which opens or closes depending on the button caption.
    connect(Connect1, &QAction::triggered, this, &TLxFamilyFrm::Connect1Click);

    DeviceEngine* e = engine();
    connect(e, &DeviceEngine::ticked, this, &TLxFamilyFrm::onTick);
    // The identity answer ends the upload window that streamStarted opened, and Update Firmware
    // returns only if the port is still open.
    connect(e, &DeviceEngine::identityReply, this, [this](const QString&) {
        m_uploading = false;
        UpdateFileButton->setEnabled(engine()->isOpen());
    });
    // onChainReply ignores every query but "VER:".
    connect(e, &DeviceEngine::chainReply, this, &TLxFamilyFrm::onChainReply);
    connect(e, &DeviceEngine::bootstrapMode, this, [this](const QString&) {
        ShowCommState(5);
        lblStatusDesc->setText(QStringLiteral("BOOTSTRAP"));
        showMiscOnly();
    });
    // The streaming test separates a "DWN:" that got no answer from one whose stream had already
    // begun; only the first is rolled back.
    connect(e, &DeviceEngine::headTimedOut, this, [this](const QString& head) {
        // The unit never answered "DWN:": nothing was sent.
        if (head == kDwn && !upload()->streaming()) restoreAfterUploadStopped();
    });

    FirmwareLineUpload* u = upload();
    connect(u, &FirmwareLineUpload::streamStarted, this, [this](int) {
        // Set until the restarted unit answers "UID:": "PROGRAMMING" shows
        // meanwhile.
        m_uploading = true;
        m_uploadAsked = false;
        lblUploadRate->hide();
        UpdateFileButton->setEnabled(false);
    });
    // A refusal before any line went out is undone the same way as a cancelled file choice.
    connect(u, &FirmwareLineUpload::refused, this, [this](const QString&) { restoreAfterUploadStopped(); });

    // The port comes from the launcher's port text; saved settings are not read.
    ShowCommState(2);
    showMiscOnly();
}

TLxFamilyFrm::~TLxFamilyFrm() = default;

// The tabs are added as Indication, Unit Setup, Misc, so IndicationSheet is tab 0, which onTick's
// isTabVisible(0) check relies on. Only the Misc page gets content here.
void TLxFamilyFrm::buildForm(const Family& family)
{
    setFixedSize(573, 429);
    setWindowTitle(family.model);
    setFont(SkinFont(11));
    PlaceTitleParts(330, 362, 456, 520);
    lblStatus->hide();
    lblUploadRate->hide();

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 38, 557, 383);
    IndicationSheet = new QWidget;
    IndicationSheet->setObjectName(QStringLiteral("IndicationSheet"));
    ControlsSheet = new QWidget;
    ControlsSheet->setObjectName(QStringLiteral("ControlsSheet"));
    MiscSheet = new QWidget;
    MiscSheet->setObjectName(QStringLiteral("MiscSheet"));
    for (QWidget* page : {IndicationSheet, ControlsSheet, MiscSheet}) PaintAsBody(page);
    PanelParts::StylePageTabs(PageControl1, font());
    PageControl1->addTab(IndicationSheet, family.indicationTitle);
    PageControl1->addTab(ControlsSheet, QStringLiteral("Unit Setup"));
    PageControl1->addTab(MiscSheet, QStringLiteral("Misc"));
    buildMiscPage();
}

// findChildren searches all descendants, so nested combos and edits are reached too. Only
// QComboBox and QLineEdit parts get the application palette for their class and the form's font.
// Anything added after this call keeps the page's colours, so it must run once every page is
// complete.
void TLxFamilyFrm::finishPages()
{
    // Lists and edits in the application's own colours (dark text on light
    // fields); every other part takes the page's.
    for (QWidget* page : {IndicationSheet, ControlsSheet, MiscSheet}) {
        for (QWidget* part : page->findChildren<QWidget*>()) {
            if (!qobject_cast<QComboBox*>(part) && !qobject_cast<QLineEdit*>(part)) continue;
            part->setPalette(QApplication::palette(part));
            part->setFont(font());
        }
    }
}

// The value labels are created by the base panel and only reparented and placed here. Each caption
// sits at (x, y) and its value 80 pixels to the right in white; for example "Basecode:" sits at
// (280, 10) and its value at (360, 10), 180 wide.
void TLxFamilyFrm::buildMiscPage()
{
    QWidget* pg = MiscSheet;
    QPalette valuePal = palette();
    valuePal.setColor(QPalette::WindowText, Qt::white);
    const struct { const char* caption; QLabel* value; int x; int y; } rows[] = {
        {"Product:", lblProduct, 10, 10},   {"Serial No.:", lblSerial, 10, 30}, {"Firmware:", lblFirmware, 10, 50},
        {"Basecode:", lblBasecode, 280, 10}, {"RS-232:", lblCom, 280, 30},
    };
    for (const auto& r : rows) {
        auto* c = NewPlainLabel(QLatin1String(r.caption), pg);
        c->setGeometry(r.x, r.y, 76, 18);
        r.value->setParent(pg);
        r.value->setGeometry(r.x + 80, r.y, 180, 18);
        r.value->setPalette(valuePal);
    }
    auto* status = NewPlainLabel(QStringLiteral("Status:"), pg);
    status->setGeometry(280, 50, 76, 18);
    lblStatusDesc->setParent(pg);
    lblStatusDesc->setGeometry(360, 50, 130, 18);

    CurrentStateLabel = NewPlainLabel(PanelParts::CommStateText(0), pg);
    CurrentStateLabel->setObjectName(QStringLiteral("CurrentStateLabel"));
    CurrentStateLabel->setGeometry(10, 80, 530, 18);

    auto button = [pg](const char* name, const QString& text, int x, int y) {
        return MakeButton(pg, name, text, QRect(x, y, 130, 24));
    };
    C_DButton = button("C_DButton", QStringLiteral("Connect"), 10, 106);
    UpdateFileButton = button("UpdateFileButton", QStringLiteral("Update Firmware"), 150, 106);
    // Disabled until onTick sees the port open with no upload pending.
    UpdateFileButton->setEnabled(false);
    SetSNumButton = button("SetSNumButton", QStringLiteral("Set Serial Number"), 290, 106);
    // Factory mode alone decides whether the serial-number write is offered.
    SetSNumButton->setVisible(factoryMode());

    SerialNumberLabel = NewPlainLabel(QStringLiteral("Serial No:"), pg);
    SerialNumberLabel->setObjectName(QStringLiteral("SerialNumberLabel"));
    SerialNumberLabel->setGeometry(290, 138, 70, 20);
    SerialNumberLabel->hide();
    edtSerialNumber->setParent(pg);
    edtSerialNumber->setGeometry(364, 138, 80, 20);
    // Zero to six digits are accepted, and the key-press handler left-pads them, so "42" is sent
    // as "WSN:000042".
    edtSerialNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), edtSerialNumber));
    edtSerialNumber->hide();

    PlaceUploadDisplay(pg, 10, 530, 168, 190, 210);
    pbProgress->SetMax(150);

    // The button and the menu's Connect action both reach Connect1Click.
    connect(C_DButton, &TzcFancyButton::clicked, this, &TLxFamilyFrm::Connect1Click);
    connect(UpdateFileButton, &TzcFancyButton::clicked, this, &TLxFamilyFrm::UploadFirmware1Click);
    connect(SetSNumButton, &TzcFancyButton::clicked, this, &TLxFamilyFrm::SetSNumButtonClick);
    connect(edtSerialNumber, &QLineEdit::returnPressed, this, &TLxFamilyFrm::edtSerialNumberKeyPress);
}

// Registered for the "SRQ:" query. Its matcher rejects lines that begin with neither "STA:" nor
// "SRQ:" and accepts the rest, calling decode only when something follows the four-character word:
// "STA:" alone is accepted but not decoded, while "STA:1" is decoded.
DispatchRow TLxFamilyFrm::statusRow(std::function<void(const QString&)> decode)
{
    return DispatchRow::is({QStringLiteral("SRQ:")}, [decode](const QString& line, const QString&) {
        if (!line.startsWith(QLatin1String("STA:")) && !line.startsWith(QLatin1String("SRQ:")))
            return Verdict::Reject;
        if (line.size() >= 5) decode(line);
        return Verdict::Accept;
    });
}

// The "FPL:" row accepts "FPL:", "ACK:" and "NAK:" lines. The upload's own row follows it, and a
// panel appends both after its own rows.
QList<DispatchRow> TLxFamilyFrm::familyRows()
{
    const auto begins = [](const QString& line, const char* prefix) { return line.startsWith(QLatin1String(prefix)); };
    return {
        DispatchRow::is({QStringLiteral("FPL:")}, [begins](const QString& line, const QString&) {
            return begins(line, "FPL:") || begins(line, "ACK:") || begins(line, "NAK:") ? Verdict::Accept
                                                                                        : Verdict::Reject;
        }),
        upload()->dispatchRow(),
    };
}

// The label is written only when the state's text differs, so repeating a state on each tick
// changes nothing.
void TLxFamilyFrm::ShowCommState(int state)
{
    const QString text = PanelParts::CommStateText(state);
    if (CurrentStateLabel->text() != text) CurrentStateLabel->setText(text);
}

// Misc is selected before the other tabs are hidden, so the current tab is never a hidden one.
void TLxFamilyFrm::showMiscOnly()
{
    PageControl1->setCurrentWidget(MiscSheet);
    PageControl1->setTabVisible(PageControl1->indexOf(IndicationSheet), false);
    PageControl1->setTabVisible(PageControl1->indexOf(ControlsSheet), false);
    showMiscRows(MiscRows::Hide);
}

// `open` is the port state. While the port is open and the unit is still unidentified, the button
// offers Disconnect and, during an upload, the status shows "PROGRAMMING". The text check means
// the style is applied only once. When the port is closed, an unidentified unit shows state 1 and
// Connect.
void TLxFamilyFrm::onTick(bool open)
{
    if (open) {
        if (!engine()->identified()) {
            // A unit restarting on new firmware is being programmed, not found.
            if (m_uploading && lblStatusDesc->text() != QLatin1String("PROGRAMMING")) {
                lblStatusDesc->setText(QStringLiteral("PROGRAMMING"));
                lblStatusDesc->setStyleSheet(QStringLiteral(
                    "background-color: yellow; color: black; border: 1px solid #0c1020; border-radius: 3px;"));
            }
            C_DButton->SetCaption(QStringLiteral("Disconnect"));
            C_DButton->setEnabled(true);
        }
    } else {
        if (!engine()->identified()) {
            ShowCommState(1);
            C_DButton->SetCaption(QStringLiteral("Connect"));
            C_DButton->setEnabled(true);
        }
        // The form counts as collapsed only when Misc is current, tab 0 is hidden and the panel
        // rows are hidden; if any of these fails, it collapses again.
        if (PageControl1->currentWidget() != MiscSheet || PageControl1->isTabVisible(0) || miscRowsShown())
            showMiscOnly();
    }
    // Update Firmware waits from the end of a stream until the restarted
    // unit has answered "UID:".
    UpdateFileButton->setEnabled(open && !m_uploading && !m_uploadAsked);
    SetSNumButton->setEnabled(open);
}

// Only a "VER:" reply whose line really starts with "VER:" reveals the two pages, hides the upload
// parts and shows state 4; any other reply leaves the form as it is.
void TLxFamilyFrm::onChainReply(const QString& query, const QString& line)
{
    if (query != QLatin1String("VER:") || !line.startsWith(query)) return;
    PageControl1->setTabVisible(PageControl1->indexOf(IndicationSheet), true);
    PageControl1->setTabVisible(PageControl1->indexOf(ControlsSheet), true);
    PageControl1->setCurrentWidget(IndicationSheet);
    lblUpload->hide();
    FileLabel->hide();
    showMiscRows(MiscRows::Identified);
    ShowCommState(4);
}

void TLxFamilyFrm::SetDeviceName(const QString& name) { Description = name; }

void TLxFamilyFrm::SetAddressAndConnect(const QString& portText)
{
    // Only serial port texts reach this unit; the shell logs any other.
    TSerialPanel::SetAddressAndConnect(portText);
    // State 2 is shown only for texts beginning "COM".
    if (portText.startsWith(QLatin1String("COM"))) ShowCommState(2);
}

void TLxFamilyFrm::ResetDeviceInfo()
{
    TSerialPanel::ResetDeviceInfo();
    // A "DWN:" still waiting went with the queue.
    m_uploadAsked = false;
    SerialNumberLabel->hide();
    showMiscOnly();
}

void TLxFamilyFrm::ShowView(int view)
{
    TSerialPanel::ShowView(view);
    // The pages came with the firmware version; anything else (a reset,
    // bootstrap mode, a stream starting) leaves the Misc page alone.
    if (view != 1) showMiscOnly();
}

// The caption, which onTick sets, picks the action: "Connect" only opens the port, and any other
// caption disconnects and collapses the form to Misc.
void TLxFamilyFrm::Connect1Click()
{
    if (C_DButton->Caption() == QLatin1String("Connect")) {
        // Only the port: the status tick does the rest.
        TSerialPanel::Connect1Click();
        return;
    }
    Disconnect1Click();
    showMiscOnly();
}

// Undoes what UploadFirmware1Click did before the stream: it clears the pending flag, lets the
// panel rows return, re-enables Connect and hides the file label. Update Firmware comes back only
// with the port open and no stream running.
void TLxFamilyFrm::restoreAfterUploadStopped()
{
    m_uploadAsked = false;
    showMiscRows(MiscRows::UploadStopped);
    C_DButton->setEnabled(true);
    UpdateFileButton->setEnabled(engine()->isOpen() && !m_uploading);
    FileLabel->hide();
    ShowCommState(4);
}

// The state, the Connect lock and the hidden rows are set before the file dialog, so a cancelled
// choice or a file that fails to load both pass through restoreAfterUploadStopped.
void TLxFamilyFrm::UploadFirmware1Click()
{
    ShowCommState(3);
    C_DButton->setEnabled(false);
    showMiscRows(MiscRows::Hide);
    const QString path = ChooseFirmwareFile(QStringLiteral("Firmware Files|*.dwn"), QStringLiteral("dwn"));
    if (path.isEmpty()) {
        restoreAfterUploadStopped();
        return;
    }
    QString error;
    if (!upload()->loadLines(path, &error)) {
        MessageDlg(error, mtError, mbOK, this);
        restoreAfterUploadStopped();
        return;
    }
    // Pacing stays off, matching the family's upload parameters, which never ask about a USB
    // adaptor.
    upload()->setUsbPacing(false);
    FileLabel->show();
    lblFile->setText(QFileInfo(path).fileName());
    settings().SaveLastFirmwarePath(path);
    // The flag keeps onTick from re-enabling Update Firmware while "DWN:" waits for its answer.
    m_uploadAsked = true;
    UpdateFileButton->setEnabled(false);
    QueueCommand(kDwn);
}

// The edit starts with the serial number shown, so pressing Return without changes writes nothing
// and only reads the number again.
void TLxFamilyFrm::SetSNumButtonClick()
{
    edtSerialNumber->setText(lblSerial->text());
    edtSerialNumber->show();
    SerialNumberLabel->show();
    edtSerialNumber->setFocus();
}

void TLxFamilyFrm::edtSerialNumberKeyPress()
{
    const QString number = edtSerialNumber->text();
    // An emptied edit writes nothing: "000000" is no serial number.
    if (!number.isEmpty() && number != lblSerial->text() && SetSNumButton->isVisible())
        QueueCommand(QStringLiteral("WSN:") + number.rightJustified(6, QLatin1Char('0')));
    // "SER:" is queued whether or not a write went out, so the Misc page shows what the unit now
    // holds.
    QueueCommand(QStringLiteral("SER:"));
    edtSerialNumber->hide();
    SetSNumButton->hide();
    SerialNumberLabel->hide();
}

// ---------------------------------------------------------------- sources and sync

QString TLxFamilyFrm::TwoDigits(int n) { return QStringLiteral("0") + QString::number(n); }

// The QSignalBlocker silences the box for this scope only, so the change handlers that queue
// commands do not run for a value that came from the unit.
void TLxFamilyFrm::selectSilently(QComboBox* box, int index)
{
    // A value the list does not hold leaves it as it is.
    if (index < 0 || index >= box->count()) return;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

// Only mirrors the chosen text onto the first page and queues nothing. Sync mode 0 disables and
// hides the sync-source parts. Unlike the user path, the sample-rate parts are left as they are.
void TLxFamilyFrm::TextChange(QComboBox* box)
{
    if (box == SourceMainCombo) {
        stlblMainSource->setText(box->currentText());
    } else if (box == SourceAuxCombo) {
        stlblAuxSource->setText(box->currentText());
    } else if (box == SyncModeCombo) {
        const bool source = box->currentIndex() != 0;
        Label57->setEnabled(source);
        stlblSyncSource->setEnabled(source);
        Label2->setVisible(source);
        SyncSourceCombo->setVisible(source);
        stlblSyncMode->setText(box->currentText());
    } else if (box == SampleRateCombo) {
        stlblFreq->setText(box->currentText());
    } else if (box == SyncSourceCombo) {
        stlblSyncSource->setText(box->currentText());
    }
}

// Each list queues its command word followed by TwoDigits(index); for example, index 3 in
// SourceMainCombo sends "SS1:03".
void TLxFamilyFrm::SourceMainComboChange(QComboBox* box)
{
    const int n = box->currentIndex();
    if (n < 0) return;   // no selection: nothing to send
    if (box == SourceMainCombo) {
        stlblMainSource->setText(box->currentText());
        QueueCommand(QStringLiteral("SS1:") + TwoDigits(n));
    } else if (box == SourceAuxCombo) {
        stlblAuxSource->setText(box->currentText());
        QueueCommand(QStringLiteral("SS2:") + TwoDigits(n));
    } else if (box == SyncModeCombo) {
        // The sample rate shows for modes 0 and 1, and the sync source for every mode but 0; mode
        // 2 therefore hides the rate and shows the source.
        Label3->setVisible(n < 2);
        SampleRateCombo->setVisible(n < 2);
        Label57->setEnabled(n != 0);
        stlblSyncSource->setEnabled(n != 0);
        Label2->setVisible(n != 0);
        SyncSourceCombo->setVisible(n != 0);
        stlblSyncMode->setText(box->currentText());
        QueueCommand(QStringLiteral("MOD:") + TwoDigits(n));
    } else if (box == SampleRateCombo) {
        // The first page follows the unit's settings reply, not this.
        QueueCommand(QStringLiteral("FRQ:") + TwoDigits(n));
        sampleRateChosen();
    } else if (box == SyncSourceCombo) {
        stlblSyncSource->setText(box->currentText());
        QueueCommand(QStringLiteral("SYS:") + TwoDigits(n));
    }
}
