#pragma once
// Small parts the panels of several families share: the sentence of the
// link state that a panel's state line shows, and the look of a panel's
// page tabs.
#include <QString>

class QFont;
class QTabWidget;

namespace PanelParts {

// The link-state sentence of state 0 to 5; empty for any other.
QString CommStateText(int state);

// The page tabs in the skin's colours, the chosen one merging with its page,
// in the form's font.
void StylePageTabs(QTabWidget* pages, const QFont& font);

} // namespace PanelParts
