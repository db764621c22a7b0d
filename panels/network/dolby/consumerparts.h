#pragma once
// The Dolby encoders' consumer (AC-3) metadata of one program as their panels
// edit it: sixteen lists and eight boxes by their tag (0 dialnorm .. 23
// suratton, the unit's item numbers), the program text and the two optional
// groups (audio production and extended bitstream information). The LX-130
// and the LX-220 build the control page from it, the LX-220 its stored
// configurations' page too; each panel wires its own writes.
#include "panels/network/dolby/dolbymeta.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabBar;
class QWidget;
class TdxfCheckBox;
class TNetworkPanel;

namespace AesParts {

struct ConsumerParts {
    std::array<QComboBox*, 24> lists{};      // null where the tag is a box
    std::array<TdxfCheckBox*, 24> boxes{};   // null where the tag is a list
    std::array<QLabel*, 24> captions{};
    QLineEdit* programText = nullptr;        // at most 32 characters, no comma or control character
    QGroupBox* apiGroup = nullptr;           // mixing level and room type (tag 9 ticks it)
    QGroupBox* xbsiGroup = nullptr;          // the six extended lists (tag 12 ticks it)
    // Every list and box, in tag order.
    QList<QWidget*> controls() const;
};

// Builds the parts into panel (744 wide): the lists, boxes and program text
// on the left, the two optional groups on the right, rows pitch pixels
// apart. Every name has prefix in front: "Cfg" gives "CfgdialnormComboBox",
// "CfgaudprodieGroupBox", "CfgLabel72".
ConsumerParts BuildConsumerParts(QWidget* panel, const QString& prefix, const TDolbyDolbyEConsumerMetaList& meta, int pitch);

// The encoders' "Consumer Metadata" group at (6, 66, 752, 372) on their
// metadata control page: the program tabs "MetaTabControl" and under them
// the panel "ConMetadataPanel" holding the consumer parts, rows pitch apart.
struct ConsumerGroup {
    QTabBar* programTabs = nullptr;
    QWidget* panel = nullptr;
    ConsumerParts parts;
};
ConsumerGroup BuildConsumerGroup(QWidget* page, const TDolbyDolbyEConsumerMetaList& meta, int pitch);

// The frame-rate list's items, "23.98 fps" .. "30/60 fps" (codes 1..5).
const QStringList& FrameRateNames();
// The encoders' "Professional Metadata" group at (6, 6, 752, 56) on their
// metadata control page: the program configuration, frame rate and bit
// depth lists, tagged 0, 1 and 2.
struct CommonParts {
    QGroupBox* group = nullptr;
    QComboBox* programConfig = nullptr;
    QComboBox* frameRate = nullptr;
    QComboBox* bitDepth = nullptr;
};
CommonParts BuildCommonGroup(QWidget* page, const TDolbyDolbyEComMetaList& meta);

// Shows one program's 24 values (tag order) without a write: lists and boxes
// set silently, each optional group shown exactly when its box is ticked.
void ShowConsumerValues(TNetworkPanel* panel, const ConsumerParts& parts, const std::array<int, 24>& values);

// The program edited on a control page, as its "AMD:" replies show it: the
// bitstream-mode names follow the acmod, a focused program text is replaced
// only after a tab change, and the controls a program does not use are
// disabled.
struct ProgramView {
    quint8 lastAcmod = 0;
    bool reloadText = false;   // a tab change asks for the new program's text
};
struct ProgramReply {
    int program = -1;
    QString text;
    std::array<int, 24> values{};
};
// An "AMD:" line read: program, text and the 24 values (a field that is not
// hex reads -1); none when its word is not AMD.
std::optional<ProgramReply> ReadProgramReply(const QString& line);
void ShowProgramReply(TNetworkPanel* panel, const ConsumerParts& parts, TDolbyBstMode& bsmod, ProgramView& view,
                      const ProgramReply& reply);

// The Dolby E common values of a "CMD:" (or "CMS:") line: program
// configuration, frame rate code, bit depth; none when the word differs.
std::optional<std::array<int, 3>> ReadCommonReply(const QString& line, const QString& word);
// Shows them in the three lists of a control page (the frame-rate list has
// no item for code 0); true when the program configuration changed, which
// a list dropped down by the user never does.
bool ShowCommonValues(TNetworkPanel* panel, QComboBox* pgmCfg, QComboBox* frameRate, QComboBox* bitDepth,
                      const std::array<int, 3>& values);

} // namespace AesParts
