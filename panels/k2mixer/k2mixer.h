#pragma once
// The K2 mixer panel: a picture of the mixer's control surface (ten strips
// with On, PFL, Select and configuration buttons and a fader knob, the
// global buttons and lamps) that mirrors the desk from its "SRQ:1" status
// reply and, with Button Control on, sends the user's presses and fader
// drags to the desk. A right press (or any press with Button Control off)
// asks the desk for that button's settings and shows them as a small popup
// of check items inside the window.
//
// The link is the shared command engine with the mixer's rules: lines keep
// their letter case, a reply is offered to every parser whose word the head
// holds (batches of joined queries), a handled reply lets the head go only
// when the load states allow it, an unanswered head is sent three times and
// the count runs on across heads, and "Initialising" asks the desk who it
// is again without forgetting it.
#include "framework/controls/basic/tzbitmap.h"
#include "framework/controls/skin/zcfancybutton.h"
#include "panels/k2mixer/k2commands.h"
#include "panels/k2mixer/k2status.h"
#include "panels/shell/serialpanel.h"
#include "platform/store/inifile.h"

#include <QFrame>
#include <QLabel>

#include <memory>

class QTabWidget;

// One item of the button-control popup: a silver strip with a tick image
// and a caption; a click anywhere on it is the item's click.
class TK2PopupItem : public QFrame {
    Q_OBJECT
public:
    TK2PopupItem(k2::PopupItem item, QWidget* parent);
    k2::PopupItem Item() const { return m_item; }
    QLabel* Cap;
    QLabel* Tick;
    bool Ticked() const { return !Tick->isHidden(); }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    k2::PopupItem m_item;
};

// The surface picture behind the buttons (the desk's panel with its strip
// lanes, fader slots and legends); a press on it closes the popup.
class TK2SurfaceView : public QWidget {
    Q_OBJECT
public:
    explicit TK2SurfaceView(QWidget* parent);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
};

class TK2Frm : public TSerialPanel {
    Q_OBJECT
public:
    TK2Frm(QWidget* owner, bool factory, EngineClock* clock = nullptr);
    ~TK2Frm() override;

    // The engine's rules for the mixer.
    static EnginePolicy K2Policy();

    // Form size and the place of the surface on it.
    static constexpr int kWidth = 820;
    static constexpr int kHeight = 780;
    static constexpr QPoint kSurfaceAt{32, 48};

    // Identification results.
    QString ModelText, SerialNumber, FirmwareVersion, BootVersion;
    bool BootstrapMode = false;
    bool FaderInterlock = false;
    bool ButtonControl = true;
    std::unique_ptr<TIniFile> DeviceIni;

    // The mirror and the values kept from the system status.
    k2::K2Surface Surface;
    k2::K2SystemStatus SystemStatus;
    quint8 LineSelectState[k2::kStrips + 1] = {};   // strips 3 and 4 (by strip number)

    // Load states the head-release rule reads, and the page-load watchdog.
    k2::BatchState Batch;
    k2::LoadWatchdog PageLoadWatchdog;
    bool ChannelMarks[9] = {};
    bool SystemMarks[14] = {};
    // The queries a stalled load sends again (the configuration pages set them).
    std::function<void()> ChannelRequery;
    std::function<void()> SystemRequery;

    // Pending popup.
    k2::TPopupKind PopupKind = k2::pkNone;
    QString PopupTarget;
    int PopupLeft = 0, PopupTop = 0;
    QString FaderPopupPrefix, FaderPopupTarget;
    QString ItemSetLine[k2::piCount];
    QString ItemQueryLine[k2::piCount];

    // Parts.
    TK2SurfaceView* MainFormPanel;
    TzcFancyButton* OnBtn[k2::kStrips];
    TzcFancyButton* PflBtn[k2::kStrips];
    TzcFancyButton* SelBtn[k2::kStrips];
    TzcFancyButton* ConfBtn[k2::kStrips];
    TzBitmap* FaderImg[k2::kStrips];
    QLabel* ChAlias[k2::kStrips];
    TzcFancyButton* GlobalBtn[k2::gbCount];
    TzcFancyButton* SysSetupBtn;
    TzcFancyButton* GPIOSetupBtn;
    QLabel* AUX1Alias;
    QLabel* AUX2Alias;
    QLabel* EXT1Alias;
    QLabel* EXT2Alias;
    QLabel* ConnectedLED;
    QLabel* MuteLEDImg;
    QLabel* DigOutSyncLEDOn;
    QLabel* DigOutSyncLEDOff;
    QLabel* LoadingPanel;
    QLabel* FirmwareCap;
    QLabel* SerialNumberCap;
    QTabWidget* PageControl;
    TK2PopupItem* MenuItem[k2::piCount];
    QWidget* HoverFrame;
    QAction* ButtonControl1;
    QAction* View1;
    QAction* Connection1;

    // Stock pictures.
    static QImage FaderPicture(bool forced);
    static QPixmap LampPicture(int kind);   // 0 off, 1 connected, 2 on

    // Handlers.
    void ButtonControl1Click();
    void ConnectToggle();
    void HidePopup();
    void StripMouseDown(k2::TPopupKind kind, int strip, Qt::MouseButton button, QPoint pos);
    void GlobalMouseDown(k2::GlobalButton b, Qt::MouseButton button, QPoint pos);
    void FaderMouseDown(int strip, Qt::MouseButton button, QPoint pos);
    void FaderMouseMove(int strip, Qt::MouseButtons buttons, QPoint pos);
    void FaderMouseUp(int strip, Qt::MouseButton button, QPoint pos);
    void ChOnClick(int strip);
    void ChPFLClick(int strip);
    void ChSelClick(int strip);
    void GlobalButtonClick(k2::GlobalButton b);
    void MenuItemClick(k2::PopupItem item);
    // Applies Button Control to the faders (dragging only while it is on).
    void ApplyFaderDragMode() { m_faderDrag = ButtonControl; }
    bool FaderDragEnabled() const { return m_faderDrag; }
    int DraggedStrip() const { return m_dragStrip; }

    void LoadDeviceIni();
    QString ReadAlias(const QString& section, const QString& key, const QString& defaultValue) const;
    // The pages (configuration, GPIO, system, info) are not on screen.
    bool SurfaceShown() const;

    // Shows the surface mirror on the buttons, faders and lamps.
    void ShowSurface();
    // The form's lamp tick: the page loads' watchdog.
    void PageLoadTick();

public slots:
    // The panel keeps its own title: the device's name is only remembered.
    void SetDeviceName(const QString& name) override { Description = name; }
    void Properties1Click();
    void ResetDeviceInfo() override;
    void ShowView(int view) override;

protected:
    void PaintFormImage(QImage& picture) override;

private:
    void buildSurface();
    void buildPopup();
    void buildMenu();
    void wireLink();
    void setPair(TzcFancyButton* b, int pair);
    void showHover(QWidget* over);
    void hideHover(QWidget* over);
    void fillPopup(k2::TPopupKind kind, const QString& line);
    Verdict parseWord(k2::TPopupKind kind, const QString& word, const QString& line);
    Verdict versionReply(const QString& line);
    bool serialReply(const QString& line);
    void showLinkLamp(int kind);

    bool m_faderDrag = true;
    int m_dragStrip = 0;         // strip being dragged, 0 none
    bool m_faderHoverShown = false;
    QWidget* m_hoverOver = nullptr;
};
