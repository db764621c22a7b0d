#pragma once
// What the mixer panel sends for the user's gestures, and the small rules
// around its link, without any widget: the command lines of the surface
// buttons and fader drags, the button-control popup (which query a press
// sends, and which items a reply fills), aliases, the serial number that
// names the device file, the head-release rule and the page-load watchdog.
#include "panels/k2mixer/k2status.h"

#include <QList>
#include <QString>

#include <optional>

namespace k2 {

// ------------------------------------------------------------ surface commands

// Each returns the command line, or an empty text when nothing is sent.
QString SendChannelOn(const CChannel& ch);
QString SendChannelPFL(const CChannel& ch);
// lineSelectState (strips 3 and 4): 0 all inputs, 1 stereo line disabled,
// 2 mono line disabled.
QString SendChannelSelect(int strip, const CChannel& ch, int lineSelectState);
// A click on a global button lit (1) or unlit (0); anyStripLocked holds
// back switching an AUX source off.
QString GlobalClick(GlobalButton b, int lit, bool anyStripLocked);

// Fader drag. The grip is 22 pixels below the image's top edge.
inline constexpr int kFaderGrip = 22;
// The new top for a drag-over at pointer y (in the image's coordinates) of
// an image at top; nothing when the drop is refused there.
std::optional<int> FaderDragOver(int top, int y);
struct FaderRelease {
    int top;
    int tag;
    QString command;   // empty: nothing sent
};
FaderRelease FinishFaderDrag(const QString& id, int top, int tag, int faderState);

// ------------------------------------------------------------ popup

enum TPopupKind { pkNone = 0, pkOn = 1, pkPfl = 2, pkSelect = 3, pkAux = 4, pkMeter = 5, pkMonitor = 6,
                 pkTalkback = 7, pkAutoPfl = 8 };

// The twelve items, in the order a fill places them.
enum PopupItem {
    piButtonOn, piLockButton, piCancelPFL, piTalkbackEnable, piPostLock, piInterlock, piChannelSelectA,
    piChannelSelectB, piChannelSelectC, piMonLineSelect, piStLineSelect, piForceFader, piCount
};
// The item panel's objectName ("MenuButtonOn"); its caption label and tick
// take the endings "Cap" and "Tick".
const char* PopupItemName(PopupItem item);
QString PopupItemCaption(PopupItem item);

// What a press on a surface button asks.
struct PopupRequest {
    TPopupKind kind = pkNone;
    QString target;          // empty: the target stays as it was
    QString query;
    int offset = 0;          // pixels left of the press point
};
// For a strip button (kind pkOn, pkPfl or pkSelect) of strip 1..10.
PopupRequest StripPopupRequest(TPopupKind kind, int strip);
PopupRequest GlobalPopupRequest(GlobalButton b);

struct PopupRow {
    PopupItem item;
    QString caption;     // empty: the item keeps its caption
    bool ticked = false;
    QString setLine;
    QString queryLine;
};
struct PopupFill {
    QList<PopupRow> rows;     // shown in this order, 20 pixels apart
    int lineSelectState = -1; // strips 3 and 4: the new state; -1 unchanged
};
// The popup a reply line fills, or nothing when the line is not for the
// pending kind and target. record: the target strip's record (kind 1).
std::optional<PopupFill> FillPopup(TPopupKind kind, const QString& target, const QString& line,
                                   const CChannel& record);
// The command of the "Force Fader Up" item.
QString ForceFaderCommand(const QString& id, bool ticked);

// CHS replies of two-input strips carry a "3" in column 9 that means no lock.
QString NormaliseChsReply(const QString& line);

// ------------------------------------------------------------ device file

// The alias as stored in the device file, its escaped line break ("\r",
// "\n" as two characters each) turned back into CR and LF.
QString UnescapeAlias(const QString& stored);
// Whether a serial number may name the device file ("K2_<serial>.ini"):
// one to seven letters and digits.
bool SerialNamesDeviceFile(const QString& serial);

// ------------------------------------------------------------ link rules

// The load states that hold a head back after a handled reply.
struct BatchState {
    bool SystemPageLoading = false;
    bool SystemBatchDone = false;
    bool ConfigSaving = false;
    int SaveBatchIndex = 0;
    bool SaveBatchDone[7] = {};   // 1..6
    bool ChannelPageLoading = false;
    bool ChannelBatchDone = false;
    void clearSignals()
    {
        SystemBatchDone = false;
        ChannelBatchDone = false;
        for (bool& b : SaveBatchDone) b = false;
    }
};
// The system page's query batch.
QString SystemBatch();
// May the head go after a handled reply.
bool CheckBatchComplete(BatchState& st, const QString& head);

// The watchdog of a page load, advanced by the lamp tick.
class LoadWatchdog {
public:
    enum Step { Waiting, Requery, GiveUp };
    // A load begins: a fresh round and no re-queries yet.
    void start()
    {
        m_count = 0;
        m_retries = 0;
    }
    // The load's queries went out again: a fresh round, the re-queries so
    // far still counted.
    void restartRound() { m_count = 0; }
    // One lamp tick of a load that is not complete yet.
    Step tick();
    int count() const { return m_count; }
    int retries() const { return m_retries; }

private:
    int m_count = 0;
    int m_retries = 0;
};

} // namespace k2
