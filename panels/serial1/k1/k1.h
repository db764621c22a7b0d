#pragma once
// The K1 small mixer panel: reads the mixer's whole configuration as one
// settings string of 74 digits ("RSU:"), shows it on the channel and monitor
// pages, writes it back ("WSU:"), restores the factory settings ("DSU:"),
// keeps configurations in ".k1c" files, writes the serial number in factory
// mode and uploads firmware in raw 512-byte blocks that the unit asks for.
// The panel shows its own operation state (1..7) in a state line.
#include "panels/shell/serialpanel.h"
#include "panels/serial1/k1/blockupload.h"
#include "panels/serial1/k1/k1fields.h"

class QComboBox;
class QRadioButton;
class QTabWidget;
class TXiButton;

class TK1Frm : public TSerialPanel {
    Q_OBJECT
public:
    TK1Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);

    static EnginePolicy Policy();
    static UploadParams Upload();

    // Operation states of the state line.
    enum CommState {
        csNoCommunication = 1, csConnecting, csUploading, csNormal, csBootstrap,
        csRestoringDefaults, csLoadingConfiguration
    };
    static QString CommStateText(int state);
    void ShowCommState(int state);
    int commState() const { return m_commState; }

    // The 74 digits the controls stand for; empty when a field cannot be
    // carried in one digit (a list without a selection, an entry past 9, a
    // radio pair with neither button checked), with the reason in fault.
    QString SettingsString(QString* fault = nullptr) const;
    // Applies a settings reply (the command word and the digits) to the
    // controls, column by column, up to the first character that is not a
    // digit or the end of the line; a digit its field cannot take is logged
    // and leaves that control as it was. Returns the number of fields applied.
    int ReadSettingsString(const QString& line);

    // The ".k1c" configuration file. Saving writes every key from the
    // controls as shown; false with the reason when a key cannot be written.
    bool SaveConfigFile(const QString& path, QString* error = nullptr);
    // Loading sets the controls from the keys the file holds; a missing key
    // leaves its control as it was. A file that cannot be read, is far too
    // large, is no text, holds none of the keys, or holds a value that is no
    // whole number or an item index its list does not have changes no
    // control: false with the reason.
    bool LoadConfigFile(const QString& path, QString* error = nullptr);
    // The keys the last file loaded held.
    int configKeysRead() const { return m_configKeysRead; }

    bool uploading() const { return m_uploading; }
    bool settingsLoaded() const { return m_settingsLoaded; }
    bool serialUnset() const { return m_serialUnset; }
    const K1BlockUpload& blockUpload() const { return m_blocks; }

    // Pages and controls, named as their objectNames.
    QTabWidget* MainPageControl;
    QWidget* ChannelConfigTabSheet;
    QWidget* MonitorConfigTabSheet;
    QWidget* InfoTabSheet;
    QTabWidget* ChannelConfigPageControl;
    QLabel* ProductLabel;
    QLabel* ConnectionLabel;
    QLabel* FirmwareLabel;
    QLabel* BasecodeLabel;
    QLabel* SerialLabel;
    QLabel* Status;
    QLabel* CurrentStateLabel;
    QLabel* UploadFileName;
    QLabel* UploadStatus;
    TzGauge* FirmwareGauge;
    QWidget* SerialNumberPanel;
    QLineEdit* SerialNumberEdit;
    TXiButton* SaveSettingsButton;
    TXiButton* ReloadSettingsButton;
    TXiButton* SaveConfigButton;
    TXiButton* LoadConfigButton;
    TXiButton* RestoreDefaultsButton;
    TXiButton* UpdateFirmwareButton;
    TXiButton* SetSerialNumberButton;

public slots:
    void SetDeviceName(const QString& name) override;
    void SetAddressAndConnect(const QString& portText) override;
    void ResetDeviceInfo() override;
    void ShowView(int) override {}

    void MainPageControlChange();
    void SaveSettingsButtonClick();
    void ReloadSettingsButtonClick();
    void RestoreDefaultsButtonClick();
    void SetSerialNumberButtonClick();
    void SaveConfigButtonClick();
    void LoadConfigButtonClick();
    void UpdateFirmwareButtonClick();

protected:
    void PaintFormImage(QImage& picture) override;

private:
    struct FieldControls {
        QComboBox* list = nullptr;
        QRadioButton* first = nullptr;
        QRadioButton* second = nullptr;
    };

    void buildForm();
    void buildChannelPage(QWidget* page, int channel);
    QWidget* buildFieldRow(int field, QWidget* parent);
    TXiButton* makeButton(const char* name, const QString& caption, QWidget* parent);
    void buildMenu();
    void installRows();
    void showConfigTabs(bool on);
    void onTick(bool open);

    Verdict versionReply(const QString& line);
    Verdict serialReply(const QString& line);
    Verdict settingsReply(const QString& line);
    bool serveBlockRequest(const QString& line);
    void endUpload(const QString& status);

    QList<FieldControls> m_fields;
    K1BlockUpload m_blocks;
    QString m_announcement;
    QString m_portText;
    QString m_serial;          // as the unit last reported it
    int m_commState = 0;
    bool m_settingsLoaded = false;
    int m_configKeysRead = 0;
    bool m_serialUnset = false;
    bool m_uploading = false;
};
