/*
 * Builds the consumer (AC-3) and professional metadata controls of the Dolby encoder panels, and
 * shows device replies in them. BuildConsumerParts stores each control in the ConsumerParts arrays
 * under its tag. The tag is also the index into a reply's 24 values, so ShowConsumerValues and
 * ShowProgramReply reach every control by tag alone. An "AMD" line goes through ReadProgramReply
 * into ShowProgramReply. That refreshes the bitstream-mode item names first, then the text, the
 * values and the per-program enabling. ReadCommonReply and ShowCommonValues do the same for the
 * three common lists.
 */
#include "panels/network/dolby/consumerparts.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "link/replyfields.h"
#include "panels/network/netform.h"
#include "panels/network/networkpanel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabBar>

namespace AesParts {

namespace {
const QChar kComma = QLatin1Char(',');

// One selection list: its caption, its object name before the prefix, its tag, and the table whose
// Names() become its items, so item index equals code. The last member is an optional object name
// for the caption; null leaves the caption unnamed.
struct ListRow {
    const char* caption;
    const char* name;
    int tag;
    const TDolbyMeta* table;
    const char* captionName;
};
} // namespace

// After BuildConsumerParts each of the 24 tags has exactly one of a list or a box (sixteen lists,
// eight boxes), so the result has 24 controls. On a default ConsumerParts every entry is null.
QList<QWidget*> ConsumerParts::controls() const
{
    QList<QWidget*> out;
    for (int tag = 0; tag < 24; ++tag) out << (lists[tag] ? static_cast<QWidget*>(lists[tag]) : static_cast<QWidget*>(boxes[tag]));
    return out;
}

ConsumerParts BuildConsumerParts(QWidget* panel, const QString& prefix, const TDolbyDolbyEConsumerMetaList& meta, int pitch)
{
    ConsumerParts parts;
    auto name = [&prefix](const char* n) { return prefix + QLatin1String(n); };
    // Stores the caption and the list under r.tag, and passes r.tag on to the list as well.
    auto addList = [&](QWidget* parent, const ListRow& r, const QRect& captionAt, const QRect& listAt) {
        QLabel* c = NetForm::caption(parent, QLatin1String(r.caption), captionAt.x(), captionAt.y(), captionAt.width());
        if (r.captionName) c->setObjectName(name(r.captionName));
        parts.captions[r.tag] = c;
        parts.lists[r.tag] = NetForm::combo(parent, name(r.name), r.table->Names(), listAt.x(), listAt.y(), listAt.width(), r.tag);
    };
    // The box sits at x and its caption at captionX on the same row, so callers pass the box's x
    // before the caption's.
    auto addBox = [&](QWidget* parent, const char* caption, const char* boxName, int tag, int x, int y, int captionX, int captionW) {
        parts.boxes[tag] = NetForm::check(parent, name(boxName), x, y, tag);
        parts.captions[tag] = NetForm::caption(parent, QLatin1String(caption), captionX, y, captionW);
    };

    const ListRow lists[] = {{"Dialogue Normalization:", "dialnormComboBox", 0, &meta.dialnorm, nullptr},
                             {"Channel Mode:", "acmodComboBox", 1, &meta.acmod, nullptr},
                             {"Bitstream Mode:", "bsmodComboBox", 3, &meta.bsmod, nullptr},
                             {"Line Mode Profile:", "dynrng1ComboBox", 4, &meta.dynrng1, nullptr},
                             {"RF Mode Profile:", "compr1ComboBox", 5, &meta.compr1, nullptr},
                             {"Center Downmix Level:", "cmixlevComboBox", 6, &meta.cmixlev, "Label72"},
                             {"Surround Downmix Level:", "surmixlevComboBox", 7, &meta.surmixlev, "Label73"},
                             {"Dolby Surround Mode:", "dsurmodComboBox", 8, &meta.dsurmod, "Label74"}};
    // Row tops step by pitch from 8. With pitch 24 the eight rows sit at 8 to 176 and y ends at
    // 200; each list sits 2 pixels above its caption.
    int y = 8;
    for (const ListRow& r : lists) {
        addList(panel, r, QRect(6, y, 150, 18), QRect(158, y - 2, 190, 20));
        y += pitch;
    }
    const struct {
        const char* caption;
        const char* name;
        int tag;
    } checks[] = {{"LFE Channel:", "lfeonCheckBox", 2},          {"DC Filter:", "hpfonCheckBox", 19},
                  {"Lowpass Filter:", "bwlpfonCheckBox", 20},    {"LFE Filter:", "lfelpfonCheckBox", 21},
                  {"Surround Phase Shift:", "sur90onCheckBox", 22}, {"Surround 3dB Attenuation:", "surattonCheckBox", 23}};
    // The boxes fill two columns. cx alternates between 6 and 190, each box sits 158 to the right
    // of its caption, and cy grows by pitch - 4 after every second box. With pitch 24 and y at 200
    // the rows are 204, 224 and 244, cy ends at 264, and the program text caption lands at 268.
    int cy = y + 4;
    int cx = 6;
    for (const auto& k : checks) {
        addBox(panel, k.caption, k.name, k.tag, cx + 158, cy, cx, 150);
        cx = cx == 6 ? 190 : 6;
        if (cx == 6) cy += pitch - 4;
    }
    NetForm::caption(panel, QStringLiteral("Program Text:"), 6, cy + 4, 100);
    parts.programText = new QLineEdit(panel);
    parts.programText->setObjectName(name("program_textEdit"));
    parts.programText->setMaxLength(32);
    // The text is one field of its line: no comma, no control character.
    parts.programText->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^,\\x00-\\x1f]{0,32}")), parts.programText));
    parts.programText->setGeometry(110, cy + 2, 238, 20);

    // The optional groups, each under the box that says it is present.
    addBox(panel, "Audio Production Information", "audprodieCheckBox", 9, 380, 8, 402, 240);
    // The group has no title, since box 9 above it serves as its heading. A height of 2 * pitch +
    // 10 fits two rows starting at 10, so with pitch 24 the group spans 28 to 86.
    parts.apiGroup = NetForm::group(panel, QString(), name("audprodieGroupBox"), QRect(376, 28, 360, 2 * pitch + 10));
    const ListRow api[] = {{"Mixing Level:", "mixlevelComboBox", 10, &meta.mixlevel, nullptr},
                           {"Room Type:", "roomtypComboBox", 11, &meta.roomtyp, nullptr}};
    y = 10;
    for (const ListRow& r : api) {
        addList(parts.apiGroup, r, QRect(10, y, 160, 18), QRect(176, y - 2, 170, 20));
        y += pitch;
    }
    // Six pixels below the bottom of the audio production group (28 + 2 * pitch + 10). With pitch
    // 24 the box sits at 92 and the extended group at 112, 156 pixels high.
    const int xbsiTop = 28 + 2 * pitch + 16;
    addBox(panel, "Extended Bitstream Information", "xbsieCheckBox", 12, 380, xbsiTop, 402, 240);
    parts.xbsiGroup = NetForm::group(panel, QString(), name("xbsieGroupBox"), QRect(376, xbsiTop + 20, 360, 6 * pitch + 12));
    const ListRow xlists[] = {{"Preferred Downmix:", "dmixmodComboBox", 13, &meta.dmixmod, "Label86"},
                              {"Lt/Rt Center Downmix Level:", "ltrtcmixlevComboBox", 14, &meta.ltrtcmixlev, "Label87"},
                              {"Lt/Rt Surround Downmix Level:", "ltrtsurmixlevComboBox", 15, &meta.ltrtsurmixlev, "Label88"},
                              {"Lo/Ro Center Downmix Level:", "lorocmixlevComboBox", 16, &meta.lorocmixlev, "Label91"},
                              {"Lo/Ro Surround Downmix Level:", "lorosurmixlevComboBox", 17, &meta.lorosurmixlev, "Label92"},
                              {"Dolby Surround EX Mode:", "dsurexmodComboBox", 18, &meta.dsurexmod, "Label97"}};
    y = 8;
    for (const ListRow& r : xlists) {
        addList(parts.xbsiGroup, r, QRect(10, y, 190, 18), QRect(204, y - 2, 146, 20));
        y += pitch;
    }
    return parts;
}

ConsumerGroup BuildConsumerGroup(QWidget* page, const TDolbyDolbyEConsumerMetaList& meta, int pitch)
{
    ConsumerGroup g;
    auto* consumer =
        NetForm::group(page, QStringLiteral("Consumer Metadata"), QStringLiteral("ConsumerMetadataGroupBox"), QRect(6, 66, 752, 372));
    g.programTabs = new QTabBar(consumer);
    g.programTabs->setObjectName(QStringLiteral("MetaTabControl"));
    g.programTabs->setGeometry(8, 18, 736, 24);
    g.programTabs->setExpanding(false);
    g.panel = new QWidget(consumer);
    g.panel->setObjectName(QStringLiteral("ConMetadataPanel"));
    g.panel->setGeometry(4, 44, 744, 324);
    g.parts = BuildConsumerParts(g.panel, QString(), meta, pitch);
    return g;
}

// Built once, on the first call. The five items stand for codes 1 to 5, so item = code - 1, which
// ShowCommonValues applies. The metadata frame-rate table instead keeps "Reserved" at code 0.
const QStringList& FrameRateNames()
{
    static const QStringList names = {QStringLiteral("23.98 fps"), QStringLiteral("24 fps"), QStringLiteral("25/50 fps"),
                                      QStringLiteral("29.97/59.94 fps"), QStringLiteral("30/60 fps")};
    return names;
}

// The program configuration and bit depth lists take their items from meta's tables, so their rows
// follow meta's variant: the encoder bit-depth table has two rows, the decoder's seven.
CommonParts BuildCommonGroup(QWidget* page, const TDolbyDolbyEComMetaList& meta)
{
    using NetForm::caption;
    using NetForm::combo;
    CommonParts c;
    c.group = NetForm::group(page, QStringLiteral("Professional Metadata"), QStringLiteral("ProMetadataGroupBox"), QRect(6, 6, 752, 56));
    caption(c.group, QStringLiteral("Program Config:"), 10, 24, 100);
    c.programConfig = combo(c.group, QStringLiteral("program_configComboBox"), meta.progcfg.Names(), 112, 22, 140, 0);
    caption(c.group, QStringLiteral("Frame Rate:"), 268, 24, 80);
    c.frameRate = combo(c.group, QStringLiteral("frame_rate_codeComboBox"), FrameRateNames(), 350, 22, 130, 1);
    caption(c.group, QStringLiteral("Bit Depth:"), 500, 24, 80);
    c.bitDepth = combo(c.group, QStringLiteral("bit_depthComboBox"), meta.bitdepth.Names(), 580, 22, 100, 2);
    return c;
}

// Requires parts built by BuildConsumerParts, since both groups are used without a null check. A
// box is ticked for any nonzero value, including -1.
void ShowConsumerValues(TNetworkPanel* panel, const ConsumerParts& parts, const std::array<int, 24>& values)
{
    for (int tag = 0; tag < 24; ++tag) {
        if (parts.lists[tag]) panel->SetComboSilently(parts.lists[tag], values[tag]);
        else if (parts.boxes[tag]) panel->SetCheckSilently(parts.boxes[tag], values[tag] != 0);
    }
    parts.apiGroup->setVisible(values[9] != 0);
    parts.xbsiGroup->setVisible(values[12] != 0);
}

std::optional<ProgramReply> ReadProgramReply(const QString& line)
{
    ReplyFields f(line);
    if (f.TakePrefix() != QLatin1String("AMD")) return std::nullopt;
    ProgramReply r;
    r.program = f.TakeHexField(kComma);
    r.text = f.TakeField(kComma);
    for (int& v : r.values) v = f.TakeHexField(kComma);
    return r;
}

void ShowProgramReply(TNetworkPanel* panel, const ConsumerParts& parts, TDolbyBstMode& bsmod, ProgramView& view,
                      const ProgramReply& reply)
{
    const std::array<int, 24>& v = reply.values;
    // The item names are rebuilt before ShowConsumerValues sets list 3's index, and only when the
    // acmod differs from the last one seen. A value outside 0..255, such as -1, never equals the
    // stored byte, so such replies rebuild every time.
    if (v[1] != int(view.lastAcmod)) {
        view.lastAcmod = quint8(v[1] & 0xFF);
        bsmod.ApplyAcmod(v[1]);
        QComboBox* list = parts.lists[3];
        // clear() drops the index to -1, so it is saved and restored. The blocker keeps the list
        // from emitting change signals during the rebuild; the reply's value then sets the final
        // index.
        const int keep = list->currentIndex();
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(bsmod.Names());
        list->setCurrentIndex(keep);
    }
    // While the field has focus, replies leave it alone. reloadText lets a single reply through
    // and is then cleared.
    if (!parts.programText->hasFocus() || view.reloadText) {
        parts.programText->setText(reply.text);
        view.reloadText = false;
    }
    ShowConsumerValues(panel, parts, v);
    // The programs a mix level or an extended value does not apply to.
    const int p = reply.program;
    // Each pair is (tag, limit): the control is enabled only for programs below the limit. For
    // program 2, every tag with limit 1 or 2 is disabled and tag 8 (limit 4) stays enabled.
    // Program -1 enables all of them.
    const std::pair<int, int> limits[] = {{6, 2},  {7, 2},  {8, 4},  {13, 1}, {14, 2}, {15, 2},
                                          {16, 2}, {17, 2}, {18, 1}, {21, 1}, {22, 1}, {23, 1}};
    for (const auto& [tag, below] : limits) {
        const bool on = p < below;
        if (parts.lists[tag]) {
            parts.lists[tag]->setEnabled(on);
            parts.captions[tag]->setEnabled(on);
        } else {
            parts.boxes[tag]->setEnabled(on);
        }
    }
}

std::optional<std::array<int, 3>> ReadCommonReply(const QString& line, const QString& word)
{
    ReplyFields f(line);
    if (f.TakePrefix() != word) return std::nullopt;
    std::array<int, 3> v{};
    for (int& x : v) x = f.TakeHexField(kComma);
    return v;
}

bool ShowCommonValues(TNetworkPanel* panel, QComboBox* pgmCfg, QComboBox* frameRate, QComboBox* bitDepth,
                      const std::array<int, 3>& values)
{
    bool changed = false;
    // The program configuration is set only when it differs and its drop-down is closed, so an
    // open list is left alone; the return value reports whether it was set.
    if (values[0] != pgmCfg->currentIndex() && !pgmCfg->view()->isVisible()) {
        panel->SetComboSilently(pgmCfg, values[0]);
        changed = true;
    }
    // Code n goes to item n - 1: code 3 shows item 2, "25/50 fps".
    panel->SetComboSilently(frameRate, values[1] - 1);
    panel->SetComboSilently(bitDepth, values[2]);
    return changed;
}

} // namespace AesParts
