#pragma once
// The splash window shown while the launcher builds its windows and loads
// the plug-ins, with a gauge for the load progress.
#include <QWidget>

#include "launcher/vokdlllist.h"

class QLabel;
class TzGauge;

class TSplashFrm : public QWidget, public TModuleLoadProgress {
    Q_OBJECT
public:
    explicit TSplashFrm(QWidget* parent = nullptr);

    QLabel* VersionLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    TzGauge* ProgressBar1 = nullptr;

    // Shows the window and paints it at once: no messages are processed
    // while the plug-ins load.
    void ShowNow();

    void ScanStarted(int moduleCount) override;
    void ModuleLoading(const QString& fileName) override;
    void ModuleDone() override;

private:
    void PaintNow();
};
