#pragma once
// The serial settings dialog: the user picks a port and its line settings.
// It only offers choices: the caller selects the current settings before the
// modal show and reads the choices back after a result of 1 (OK). Cancel, the
// title close and Escape give 2.
//
// List indices follow the serial component's numbering: cbDataBits is the
// TDataBits value, cbParity the TParity value, cbStopBits 0 for one and 1 for
// two stop bits, and in the fifteen-rate list cbBaudRate is the TBaudRate
// value minus 1.
#include "platform/serial/commtypes.h"

#include <QDialog>

class QComboBox;
class QLabel;
class SkinnedWindow;
class TzcFancyButton;

// The builds of the dialog that the deliverables carry. Only the baud list
// differs; the launcher's build behaves as the standard one here, since
// shaping the window cannot fail.
struct TCommSettingsBuild {
    bool FiveRates = false;   // "9600" to "115200" only (K2 mixer, HLD, LX-180)
    static TCommSettingsBuild Standard() { return {}; }
    static TCommSettingsBuild FiveRateList() { return {true}; }
    static TCommSettingsBuild Launcher() { return {}; }
};

class TCommSettingsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCommSettingsDlg(QWidget* owner = nullptr, TCommSettingsBuild build = TCommSettingsBuild::Standard());
    ~TCommSettingsDlg() override;

    // Refills cbComPort with the serial ports of this machine, in the order the
    // port list gives them ("COM3" ...). Done once at creation.
    void FillPortList();

    // The five-rate list's index helpers (index 0..4 <-> br9600..br115200).
    // Outside those values: brCustom and -1.
    static TBaudRate BaudIndexToRate(int index);
    static int BaudRateToIndex(TBaudRate rate);

    const TCommSettingsBuild& Build() const { return FBuild; }

    // Components, named as their objectNames. FormImage holds the background
    // picture the window is cut from.
    QLabel* FormImage = nullptr;
    QLabel* CaptionLabel = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* cbComPort = nullptr;
    QComboBox* cbBaudRate = nullptr;
    QComboBox* cbDataBits = nullptr;
    QComboBox* cbParity = nullptr;
    QComboBox* cbStopBits = nullptr;
    TzcFancyButton* CloseBtn = nullptr;   // modal result 2
    TzcFancyButton* OKBtn = nullptr;      // modal result 1
    TzcFancyButton* CancelBtn = nullptr;  // modal result 2; also Escape
    // The skin: shape, surface dragging, caption colour and the dialog keys
    // (FormShape and zTitleBar1 hang below it).
    SkinnedWindow* Skin = nullptr;

public slots:
    void reject() override;   // the window manager's close: Cancel (2)

private:
    TCommSettingsBuild FBuild;
};
