#pragma once
// What the launcher's device dialog and update centre are given of its main
// window: the window itself (their parent, the partner the dialog snaps
// to), the loaded plug-ins, the message box and the device list file. The
// main window is a TLauncherHost and keeps it current. What the dialog has
// to tell the window (a saved list, a run starting) goes by the dialog's
// signals, which the window connects; the update centre's by its hooks.
#include <QString>

class QWidget;
class TMessageFrm;
class TVokDLLList;

struct TLauncherHost {
    QWidget* Window = nullptr;
    TVokDLLList* Plugins = nullptr;
    TMessageFrm* Messages = nullptr;
    QString ListPath;   // the device list file
};
