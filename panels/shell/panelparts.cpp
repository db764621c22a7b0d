#include "panels/shell/panelparts.h"

#include "framework/controls/skin/art/skinart.h"

#include <QFont>
#include <QTabBar>
#include <QTabWidget>

namespace PanelParts {

QString CommStateText(int state)
{
    static const char* const texts[] = {
        "Please wait while settings are being loaded.", "No Communication - press Connect button to Reconnect",
        "Trying to Connect", "Uploading Firmware", "Normal Communication",
        "BootStrap Mode - press Update Firmware button",
    };
    return state >= 0 && state <= 5 ? QLatin1String(texts[state]) : QString();
}

void StylePageTabs(QTabWidget* pages, const QFont& font)
{
    // The style sheet names the form's font, which it would otherwise replace.
    // The tab bar is as wide as its tabs in the plain font; a width of their
    // own keeps the chosen tab's bold caption from pushing the last one out
    // behind scroll arrows.
    pages->tabBar()->setStyleSheet(
        QStringLiteral("QWidget { font-family: \"%4\"; font-size: %5px; }"
                       "QTabBar::tab { background: %1; color: %2; padding: 3px 14px; margin-right: 2px; min-width: 72px;"
                       " border: 1px solid #0c1020; border-bottom: none;"
                       " border-top-left-radius: 3px; border-top-right-radius: 3px; }"
                       "QTabBar::tab:selected { background: %3; color: white; font-weight: bold; }")
            .arg(SkinArt::BandColor().name(), SkinArt::LabelColor().name(), SkinArt::BodyColor().name(),
                 font.family())
            .arg(font.pixelSize()));
}

} // namespace PanelParts
