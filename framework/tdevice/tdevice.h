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

public slots:
    virtual void SetDeviceName(const QString& name);
    virtual void SetAddressAndConnect(const QString& portText);
    virtual void QueueCommand(const QString& command);
};
