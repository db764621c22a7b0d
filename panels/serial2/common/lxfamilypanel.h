#pragma once
// The form every panel of the LX-170 family (LX-170, LX-140, LX-150) is
// built on: the window with its three pages (the unit's indications, its
// Unit Setup and the Misc page), the Misc page's device information, link,
// firmware and factory serial-number parts, and what the family does with
// the engine: the state word and sentence as the link goes, the pages shown
// from the unit's firmware version on, "PROGRAMMING" while a restarted unit
// is identified after an upload, the upload questions and the serial-number
// write. A panel builds its two pages, its menu and its reply rows (with the
// family's, familyRows) on top; rows of its own on the Misc page follow the
// link through showMiscRows.
#include "panels/shell/serialpanel.h"

class QTabWidget;

class QComboBox;

class TLxFamilyFrm : public TSerialPanel {
    Q_OBJECT
public:
    struct Family {
        QString model;            // "LX-170": the unit ID and the window title
        QString modelKey;         // "LX170": the registry key
        QString version;          // the panel's version text
        QString formName;         // "LX170Frm"
        QString firmwarePrefix;   // "X170"
        QString indicationTitle;  // the first page's tab
    };

    TLxFamilyFrm(QWidget* owner, bool factory, const Family& family, EngineClock* clock);
    ~TLxFamilyFrm() override;

    // From the start of a firmware stream until the restarted unit answers "UID:".
    bool uploading() const { return m_uploading; }

    // Pages.
    QTabWidget* PageControl1;
    QWidget* IndicationSheet;
    QWidget* ControlsSheet;
    QWidget* MiscSheet;

    // Misc page.
    QLabel* CurrentStateLabel;
    TzcFancyButton* C_DButton;
    TzcFancyButton* UpdateFileButton;
    TzcFancyButton* SetSNumButton;
    QLabel* SerialNumberLabel;

    // Sources and synchronisation, which every unit of the family has: the
    // first page shows them, the Unit Setup page sets them. Each panel
    // builds them on its own pages.
    QLabel* stlblMainSource = nullptr;
    QLabel* stlblAuxSource = nullptr;
    QLabel* stlblSyncMode = nullptr;
    QLabel* Label57 = nullptr;
    QLabel* stlblSyncSource = nullptr;
    QLabel* stlblFreq = nullptr;
    QComboBox* SourceMainCombo = nullptr;
    QComboBox* SourceAuxCombo = nullptr;
    QComboBox* SyncModeCombo = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* SyncSourceCombo = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* SampleRateCombo = nullptr;

public slots:
    // The launcher's description is kept, not shown: the caption stays the suite's.
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& portText) override;
    void ResetDeviceInfo() override;
    void ShowView(int view) override;
    void ShowCommState(int state);
    void Connect1Click();
    void UploadFirmware1Click();
    void SetSNumButtonClick();
    void edtSerialNumberKeyPress();
    // The first page follows a source or sync list set from the unit's reply.
    virtual void TextChange(QComboBox* box);
    // The user chose a source, sync mode, sample rate or sync source.
    virtual void SourceMainComboChange(QComboBox* box);

protected:
    // When a panel's own rows of the Misc page may show: Hide (the link is
    // down, the unit is not identified, or an upload is chosen), Identified
    // (the unit answered its firmware version), UploadStopped (the upload
    // was cancelled or refused before a line went out).
    enum class MiscRows { Hide, Identified, UploadStopped };
    virtual void showMiscRows(MiscRows) {}
    // Whether the panel's own Misc rows show now.
    virtual bool miscRowsShown() const { return false; }

    // After the user chose a sample rate (its command queued).
    virtual void sampleRateChosen() {}
    // "0" and the number: the family's two-digit command values.
    static QString TwoDigits(int n);
    // Selects without running the list's change handlers; a value the list
    // does not hold leaves it as it is.
    static void selectSilently(QComboBox* box, int index);

    // The family's reply rows after a panel's own: "FPL:" and the firmware download.
    QList<DispatchRow> familyRows();
    // The status poll's row: "SRQ:" asked, "STA:" or "SRQ:" taken, a reply
    // longer than its word handed to `decode`.
    static DispatchRow statusRow(std::function<void(const QString&)> decode);
    // Lists and edits in the application's colours, once every page is built.
    void finishPages();
    void showMiscOnly();

private:
    void buildForm(const Family& family);
    void buildMiscPage();
    void onTick(bool open);
    void onChainReply(const QString& query, const QString& line);
    void restoreAfterUploadStopped();

    bool m_uploading = false;
    // The upload was chosen and "DWN:" is waiting for the unit's answer.
    bool m_uploadAsked = false;
};
