#pragma once
// The base form of every device panel. The launcher knows a panel only
// through the three slots below, which it calls by name (the launcher and
// each plug-in carry their own copy of this class):
//   SetDeviceName(QString)        the device row's description
//   SetAddressAndConnect(QString) the port text; the panel connects
//   QueueCommand(QString)         one command line for the unit (the debug
//                                 window's Send calls it too)
// All three do nothing here.
//
// A panel is a top-level borderless window, dragged by its own title bar
// component and never snapped to other windows. It owns its own debug window
// and message box.
//
// A panel can be closed at any moment, also while one of its own modal
// windows is up (a message box, a file or print dialog, a settings load):
// every modal window of a panel runs through the platform's modal runners
// (MessageDlg, TFileDialog, TMessageFrm::Execute, RunModal), which count it on
// the panel. Closing the panel closes those windows, and the panel is freed
// only once they have all returned to the handlers that opened them. A
// handler asks Closing() after each modal window and leaves at once when it
// is true: its panel is shutting down and shows and sends nothing more.
//
// The same holds for what the panel's link delivers: a reply handler runs
// below the socket's or the port's own signal, and a box it opens runs its
// loop there too (a refused login, another model, a lost link, an upload's
// end). The link's signals and the engine's timers hold the panel while
// they run (HoldScope), so whatever ends it meanwhile (its close, the
// launcher, the application quitting, a quit from inside the box's loop)
// frees it only once they have returned; a socket or port notifier the link
// drops meanwhile is freed once its own signal has returned (EmissionGuard).
#include "framework/debug/debugfrm.h"
#include "framework/messagedialog/messagefrm.h"
#include "link/porttext.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class TDevice : public QWidget {
    Q_OBJECT
public:
    // debugBuild / messageBuild choose the builds of the panel's own debug
    // window and message box (network panels, the LX-290, TESSEL-VQ...).
    explicit TDevice(QWidget* owner = nullptr,
                     const TDebugOptions& debugBuild = TDebugOptions::Full(),
                     TMessageBuild messageBuild = TMessageBuild::Standard);
    ~TDevice() override;

    // The launcher's main window; set by the derived panel's constructor
    // (FindWindowByClass("TVokLauncherFrm")). Null: messages go nowhere.
    QPointer<QWidget> LauncherWnd;
    QString Version;
    QString Description;
    // Set when the connected unit turned out to be another model; the close
    // handler then asks the launcher to rediscover.
    bool WrongDevice = false;
    // Owned by the panel (freed with it). A panel may free them earlier: the
    // pointers turn null by themselves, and nothing writes into the panel
    // when they go as part of its own destruction.
    QPointer<TDebugFrm> DebugForm;
    QPointer<TMessageFrm> MessageForm;

    // The desktop work area, read at construction and whenever the desktop
    // changes.
    QRect WorkArea;
    int SnapDistance = 25;
    void ReadWorkArea();

    // The panel was asked to close: its modal windows are closing and it is
    // freed once they have returned.
    bool Closing() const;

protected:
    // Closes the panel's own modal windows first; a panel's own close handler
    // calls it before anything else.
    void closeEvent(QCloseEvent* event) override;

public slots:
    virtual void SetDeviceName(const QString& name);
    virtual void SetAddressAndConnect(const QString& portText);
    virtual void QueueCommand(const QString& command);
};
