// The LX-210 panel's read side: each reply's view-model shown in the
// controls, and the page logic that follows the bitstream (source lists,
// channel captions, which metadata parts show) and the shown SDI output.
#include "panels/network/lx210/lx210.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "link/deviceengine.h"
#include "panels/network/dolby/channellabels.h"
#include "panels/network/netform.h"
#include "panels/network/settingsfile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace Lx210Replies;

namespace {
// Indexed by the page-2 reply's tag number, 0 to 18: the name of the list that shows each tag's
// value, or null where the tag is not shown in a list here.
const char* const kTagLists[] = {nullptr, nullptr, nullptr, "AESChComboBox", "StrmSelComboBox", "ListModeComboBox",
                                 "DolbyDDRCComboBox", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 "LatencyComboBox", nullptr, "OpModeComboBox", "AUXDRCComboBox", "AUXPgmSelComboBox"};
// The four DRC scale edits, in the order of the page-2 view's drcText entries.
const char* const kDrcEdits[] = {"CustLoLvlBoostEdit", "CustHiLvlCutEdit", "LineLoLvlBoostEdit", "LineHiLvlCutEdit"};
} // namespace

// Collects what the reply parsers are handed along with the reply: the count of writes still
// pending, whether a gain slider is being dragged, and the firmware's major number.
Gates TLX210Frm::gates() const
{
    Gates g;
    g.pendingWrites = PendingWrites();
    g.gainDragging = m_gainDragging;
    g.fwMajor = fwMajor();
    return g;
}

void TLX210Frm::logRejected(const QString& line)
{
    LogDebug(QStringLiteral("Reply not understood: ") + line, DeviceEngine::LogEvent);
}

// Each step is half a decibel from -24: value 0 gives "-24.0", 48 gives "0.0", 96 gives "24.0".
QString TLX210Frm::GainText(int value)
{
    return QString::number(float(value * 0.5f - 24.f), 'f', 1);
}

// firstLoad is copied into the state before parsing, so the parser sees the current phase. NotMine
// is passed over quietly, and Rejected is logged; both return false. Only an accepted reply
// reaches the switch on its page.
bool TLX210Frm::ParseSRQ(const QString& line)
{
    SrqView v;
    m_state.firstLoad = firstLoad();
    const Outcome o = Lx210Replies::ParseSRQ(line, m_state, gates(), BstFormat, v);
    if (o == Outcome::NotMine) return false;
    if (o == Outcome::Rejected) {
        logRejected(line);
        return false;
    }
    switch (v.page) {
    case 0: {
        const Page0View& p = v.page0;
        VideoRateLabel->setText(p.rateText);
        VideoStdLabel->setText(p.standardText);
        for (int g = 0; g < 4; ++g) {
            // On is green and NoVideo is white; any other lamp takes the palette's button colour.
            const QString colour = p.groupLamps[g] == Lamp::On        ? QStringLiteral("#00ff00")
                                   : p.groupLamps[g] == Lamp::NoVideo ? QStringLiteral("#ffffff")
                                                                      : palette().color(QPalette::Button).name();
            NetForm::SetSheet(ActiveGroupLabel[g], QStringLiteral("background: %1; color: black;").arg(colour));
        }
        auto* decSrc = part<QComboBox>(QStringLiteral("DecSrcComboBox"));
        // The index is taken before the reply's source is set, so a change made by the unit can be
        // detected.
        const int wasSource = decSrc->currentIndex();
        SetComboSilently(decSrc, p.decoderSource);
        // The source lists mark the pair that feeds the decoder: a source the
        // unit changed is marked anew, as one the user chose.
        if (p.showBitstreamPages) ShowBitstreamPages();
        else if (decSrc->currentIndex() != wasSource) RebuildSourceLists();
        BitstreamLabel->setText(p.bitstreamText);
        BitstreamLabel2->setText(p.bitstreamText);
        SetCheckSilently(FrontLockCheckBox, p.frontLock != 0);
        break;
    }
    case 1: {
        const int shown = EmbedTabControl->currentIndex();
        // Only the shown output is refreshed, and only when the parser marked it changed and no
        // write is pending.
        if (shown >= 0 && shown < 2 && v.page1.changed[shown] && PendingWrites() == 0) EmbedTabControlChange();
        // While the settings file collects, both outputs are shown in turn and each is reported as
        // its group (0 and 1), so the file can read both outputs' controls; the tab is left on the
        // second output.
        if (m_config->collecting()) {
            for (int out = 0; out < 2; ++out) {
                EmbedTabControl->setCurrentIndex(out);
                EmbedTabControlChange();
                m_config->GroupReplied(out);
            }
        }
        break;
    }
    case 2: {
        const Page2View& p = v.page2;
        // An ignored view leaves every control as it was and reports no group.
        if (p.ignored) break;
        for (int tag = 0; tag < 19; ++tag) {
            if (kTagLists[tag]) SetComboSilently(part<QComboBox>(QLatin1String(kTagLists[tag])), p.tagValue[tag]);
        }
        // Pairs each box with its tag; tag 13 drives two boxes.
        const std::pair<const char*, int> boxes[] = {{"PgmPlayCheckBox", 1},     {"PullDwnCheckBox", 2},
                                                     {"DialNormCheckBox", 12},   {"DolbyDProLogCheckBox", 13},
                                                     {"PCMProLogCheckBox", 13},  {"PCMMetaEnCheckBox", 15}};
        for (const auto& [name, tag] : boxes)
            SetCheckSilently(part<TdxfCheckBox>(QLatin1String(name)), p.tagValue[tag] != 0);
        for (int i = 0; i < 4; ++i) {
            auto* edit = part<QLineEdit>(QLatin1String(kDrcEdits[i]));
            // An edit with focus keeps its text, so what the user is typing is not overwritten.
            if (!edit->hasFocus()) edit->setText(p.drcText[i]);
        }
        // The delay values are optional, and each is applied only when the reply carried it.
        if (p.videoDelayItem) SetComboSilently(part<QComboBox>(QStringLiteral("VideoDelayComboBox")), *p.videoDelayItem);
        auto* updown = part<QSpinBox>(QStringLiteral("VideoDlyAdjUpDown"));
        // The up-down is set only while its Tag property is 0.
        if (p.videoDelayAdjust && updown->property("Tag").toInt() == 0) updown->setValue(*p.videoDelayAdjust);
        // The group numbers match the item groups of buildConfigItems: 2 decoder and delay, 3 PCM
        // metadata, 4 output sources and termination, 5 levels, 6 remotes.
        configGroupReplied(2);
        break;
    }
    case 3:
        for (int k = 0; k < 10; ++k)
            SetComboSilently(part<QComboBox>(QStringLiteral("DeembedComboBox%1").arg(k + 1)), v.page3.deembedSource[k]);
        for (int k = 0; k < 6; ++k)
            SetComboSilently(part<QComboBox>(QStringLiteral("TermComboBox%1").arg(k + 1)), v.page3.termination[k]);
        configGroupReplied(4);
        break;
    case 4:
        if (v.page4.ignored) break;
        for (int n = 0; n < 26; ++n) {
            part<TzSlideBar>(QStringLiteral("ChanGain%1Bar").arg(n + 1))->SetValue(v.page4.gain[n]);
            part<QLabel>(QStringLiteral("ChanGain%1Text").arg(n + 1))->setText(v.page4.gainText[n]);
        }
        configGroupReplied(5);
        break;
    case 5:
        for (int n = 0; n < 8; ++n) {
            SetComboSilently(part<QComboBox>(QStringLiteral("Rem%1OpPolComboBox").arg(n + 1)), v.page5.polarity[n]);
            SetComboSilently(part<QComboBox>(QStringLiteral("Rem%1OpActionComboBox").arg(n + 1)), v.page5.action[n]);
            SetComboSilently(part<QComboBox>(QStringLiteral("Rem%1OpSourceComboBox").arg(n + 1)), v.page5.source[n]);
        }
        // When the view marks it, the remotes reply closes the first load.
        if (v.page5.endsFirstLoad) EndFirstLoad();
        configGroupReplied(6);
        break;
    // Other pages are accepted but change nothing.
    default: break;
    }
    return true;
}

void TLX210Frm::configGroupReplied(int group)
{
    m_config->GroupReplied(group);
}

// Each key names a value label and key + "_caption" its caption: the text goes to the value, the
// enabled state to the caption. Keys without a matching label are skipped.
void TLX210Frm::applyMetaLabels(const MetaLabels& labels)
{
    for (auto it = labels.begin(); it != labels.end(); ++it) {
        if (auto* l = part<QLabel>(it.key())) l->setText(it.value().text);
        if (auto* c = part<QLabel>(it.key() + QStringLiteral("_caption"))) c->setEnabled(it.value().enabled);
    }
    // The centre and surround mix levels dim their values with their captions.
    for (const char* name : {"lblcmix", "lblsmix"})
        if (labels.contains(QLatin1String(name)))
            part<QLabel>(QLatin1String(name))->setEnabled(labels.value(QLatin1String(name)).enabled);
}

bool TLX210Frm::ParseCMS(const QString& line)
{
    CmsView v;
    // Any outcome other than Accepted returns false here, with nothing logged.
    if (Lx210Replies::ParseCMS(line, m_state, ComMeta, v) != Outcome::Accepted) return false;
    applyMetaLabels(v.labels);
    if (v.rebuildSources) RebuildSourceLists();
    return true;
}

bool TLX210Frm::ParseAMS(const QString& line)
{
    AmsView v;
    const Outcome o = Lx210Replies::ParseAMS(line, m_state, ConsumerMeta, v);
    if (o == Outcome::NotMine) return false;
    if (o == Outcome::Rejected) {
        logRejected(line);
        return false;
    }
    part<QGroupBox>(QStringLiteral("AC3MetaGroupPanel"))->setTitle(v.groupCaption);
    applyMetaLabels(v.labels);
    return true;
}

bool TLX210Frm::ParseDMS(const QString& line)
{
    DmsView v;
    const Outcome o = Lx210Replies::ParseDMS(line, m_state, ConsumerMeta, v);
    if (o == Outcome::NotMine) return false;
    if (o == Outcome::Rejected) {
        logRejected(line);
        return false;
    }
    // The compression and dynamic range words are turned into text here and override the labels'
    // texts before they are applied.
    if (v.comprWord) v.labels[QStringLiteral("lblcompr1")].text = GainByteToText(*v.comprWord);
    if (v.dynrngWord) v.labels[QStringLiteral("lbldynrng1")].text = GainByte5ToText(*v.dynrngWord);
    part<QGroupBox>(QStringLiteral("AC3MetaGroupPanel"))->setTitle(v.groupCaption);
    applyMetaLabels(v.labels);
    if (v.rebuildSources) RebuildSourceLists();
    return true;
}

bool TLX210Frm::ParsePMR(const QString& line)
{
    PmrView v;
    if (Lx210Replies::ParsePMR(line, m_state, gates(), PcmMeta, v) != Outcome::Accepted) return false;
    // An ignored view still counts as accepted, but no control changes and no group is reported.
    if (v.ignored) return true;
    auto* bsmod = part<QComboBox>(QStringLiteral("PCMbsmodComboBox"));
    // When the reply brings new bitstream mode items, the list is refilled. The old index is kept
    // while it is still in range; otherwise it becomes -1 (kept 5 with 3 new items gives -1). The
    // value set just below still takes precedence.
    if (v.bsmodItems) {
        const int kept = bsmod->currentIndex();
        bsmod->clear();
        bsmod->addItems(*v.bsmodItems);
        bsmod->setCurrentIndex(kept < bsmod->count() ? kept : -1);
    }
    const std::pair<const char*, int> lists[] = {{"PCMacmodComboBox", 0},    {"PCMbsmodComboBox", 1},
                                                 {"PCMdynrng1ComboBox", 2},  {"PCMcompr1ComboBox", 3},
                                                 {"PCMdsurmodComboBox", 4},  {"PCMmixlevelComboBox", 6},
                                                 {"PCMroomtypComboBox", 7}};
    for (const auto& [name, at] : lists) SetComboSilently(part<QComboBox>(QLatin1String(name)), v.value[at]);
    const std::pair<const char*, int> boxes[] = {{"PCMaudprodieCheckBox", 5}, {"PCMhpfonCheckBox", 8}, {"PCMbwlpfonCheckBox", 9}};
    for (const auto& [name, at] : boxes) SetCheckSilently(part<TdxfCheckBox>(QLatin1String(name)), v.value[at] != 0);
    // The API group shows only while the API-exists box, just set from the reply, is ticked.
    part<QGroupBox>(QStringLiteral("PCMapiGroupBox"))->setVisible(part<TdxfCheckBox>(QStringLiteral("PCMaudprodieCheckBox"))->Checked());
    configGroupReplied(3);
    return true;
}

// The items are the de-embed source names, then the eight decoder channels, the two AUX sides and
// Silence. The decoder source d marks items 2d and 2d+1: with d = 1, items 2 and 3 get " -
// DolbyC1" and " - DolbyC2". This relies on at least 2d+2 source names and eight channel names.
void TLX210Frm::RebuildSourceLists()
{
    const QStringList channels = DecoderChannelNames(m_state);
    const int d = part<QComboBox>(QStringLiteral("DecSrcComboBox"))->currentIndex();
    QStringList items = Lx210Labels::DeembedSourceNames();
    if (d >= 0) {
        items[2 * d] += QStringLiteral(" - DolbyC1");
        items[2 * d + 1] += QStringLiteral(" - DolbyC2");
    }
    for (int c = 0; c < 8; ++c) items << QStringLiteral("Decoder C%1 - %2").arg(c + 1).arg(channels[c]);
    items << QStringLiteral("Decoder AUX Left") << QStringLiteral("Decoder AUX Right") << QStringLiteral("Silence");
    QList<QComboBox*> lists;
    for (int g = 1; g <= 4; ++g)
        for (int c = 1; c <= 4; ++c) lists << part<QComboBox>(QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c));
    for (int k = 1; k <= 10; ++k) lists << part<QComboBox>(QStringLiteral("DeembedComboBox%1").arg(k));
    // Sixteen embed lists and ten de-embed lists get the same items; a name with no list is
    // skipped.
    for (QComboBox* list : lists) {
        if (!list) continue;
        // A list of as many items takes the names in place.
        if (list->count() == items.size()) {
            for (int i = 0; i < items.size(); ++i) list->setItemText(i, items.at(i));
        } else {
            list->clear();
            list->addItems(items);
        }
        // Every list is left with no selection. The embed lists get theirs back from
        // EmbedTabControlChange below; the de-embed lists keep none until a page-3 reply sets
        // them.
        list->setCurrentIndex(-1);
    }
    // The decoder level captions take the same channel names as the lists.
    for (int c = 0; c < 8; ++c)
        if (auto* l = part<QLabel>(QStringLiteral("Decoder%1LvlLabel").arg(c + 1))) l->setText(channels[c]);
    EmbedTabControlChange();
}

// Bitstream types outside 0..6 hide the Metadata Status tab. Types 4 to 6 show the Dolby E panel
// and common metadata group and hide the sample rate label. Type 2, for example, shows the tab
// with the Dolby E parts hidden and the sample rate shown.
void TLX210Frm::ShowBitstreamPages()
{
    RebuildSourceLists();
    const int type = m_state.bitstreamType;
    const int tab = DecoderPageControl->indexOf(DecoderMetadataStatusTabSheet);
    if (type < 0 || type > 6) {
        DecoderPageControl->setTabVisible(tab, false);
        return;
    }
    const bool dolbyE = type >= 4;
    DecoderPageControl->setTabVisible(tab, true);
    part<QWidget>(QStringLiteral("MetaDEPanel"))->setVisible(dolbyE);
    part<QWidget>(QStringLiteral("DolbyEComMetaGroupBox"))->setVisible(dolbyE);
    part<QWidget>(QStringLiteral("lblfscod_caption"))->setVisible(!dolbyE);
    part<QWidget>(QStringLiteral("lblfscod"))->setVisible(!dolbyE);
}

void TLX210Frm::EmbedTabControlChange()
{
    // Only outputs 0 and 1 are shown; any other tab index leaves the controls unchanged.
    const int out = EmbedTabControl->currentIndex();
    if (out < 0 || out > 1) return;
    const EmbedOutput& e = m_state.embed[out];
    for (int g = 1; g <= 4; ++g) {
        for (int c = 1; c <= 4; ++c) {
            auto* list = part<QComboBox>(QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g).arg(c));
            // Sources are stored group by group: group 3, channel 2 reads entry (3-1)*4 + (2-1) =
            // 9. An out-of-range source leaves that list's selection as it is.
            const int source = e.source[(g - 1) * 4 + (c - 1)];
            if (list && source >= 0 && source < list->count()) list->setCurrentIndex(source);
        }
        // Bit g-1 of each mask belongs to group g: an enable mask of 0b0101 ticks groups 1 and 3.
        SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("EmbedGroup%1EnableCheck").arg(g)), (e.groupEnable >> (g - 1)) & 1);
        SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("AudGrp%1DelCheckBox").arg(g)), (e.groupDelete >> (g - 1)) & 1);
    }
    SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("EmbedMetaCheckBox")), e.metaEmbed);
    auto* chass = part<QComboBox>(QStringLiteral("EmbedMetaChassComboBox"));
    // The metadata channel counts from 1: channel 3 selects item 2, and 0 or a channel past the
    // list's end selects none.
    chass->setCurrentIndex(e.metaChannel - 1 >= 0 && e.metaChannel - 1 < chass->count() ? e.metaChannel - 1 : -1);
    SetCheckSilently(part<TdxfCheckBox>(QStringLiteral("SD24CheckBox")), e.sd24);
}
