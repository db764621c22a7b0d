// The LX-220's setting writes: one command line per user change, counted
// where a status reply that predates it must not undo it; the gains by block
// with their link boxes; the program text through the command builder; the
// video delay adjustment on release; the factory reset's name read.
#include "panels/network/lx220/lx220.h"

#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "framework/messagedialog/messagefrm.h"
#include "panels/network/commandbuilder.h"

#include <QComboBox>
#include <QLabel>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

using namespace AesParts;

namespace {
QString hex(int v) { return QString::number(v, 16).toUpper(); }

// Calls back on the events of one widget.
class EventHook : public QObject {
public:
    EventHook(QObject* target, std::function<void(QEvent*)> hook) : QObject(target), m_hook(std::move(hook))
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_hook(event);
        return false;
    }

private:
    std::function<void(QEvent*)> m_hook;
};
} // namespace

QString TLX220Frm::DelayAdjustLine(int position)
{
    // The low byte in two's complement, two digits.
    return QStringLiteral("WVD:1,") + hex(position & 0xFF).rightJustified(2, QLatin1Char('0'));
}

bool TLX220Frm::gainDragging() const
{
    for (const GainBank* b : m_gainBanks)
        if (b->dragging()) return true;
    return false;
}

void TLX220Frm::wireWrites()
{
    auto counted = [this](const QString& line) { QueueWrite(line, true); };
    auto onList = [this](QComboBox* l, std::function<void(int)> send) {
        connect(l, &QComboBox::activated, this, [send](int item) {
            if (item >= 0) send(item);
        });
    };
    auto onBox = [this](TdxfCheckBox* b, std::function<void(bool)> send) {
        connect(b, &TdxfCheckBox::OnClick, this, [this, b, send] {
            if (!suppressWrites()) send(b->Checked());
        });
    };
    auto output = [this] { return EmbedTabControl->currentIndex() == 1 ? 1 : 0; };

    // Embed Control: one set of controls for the output the tab shows.
    for (int g = 0; g < 4; ++g) {
        for (int c = 0; c < 4; ++c)
            onList(list(QStringLiteral("EmbedGroup%1Ch%2ComboBox").arg(g + 1).arg(c + 1)), [=, this](int item) {
                counted(QStringLiteral("EMS:%1,%2,%3,%4").arg(output()).arg(g).arg(c).arg(hex(item)));
            });
        onBox(findChild<TdxfCheckBox*>(QStringLiteral("EmbedGroup%1EnableCheck").arg(g + 1)),
              [=, this](bool on) { counted(QStringLiteral("EME:%1,%2,%3").arg(output()).arg(g).arg(on ? 1 : 0)); });
        onBox(findChild<TdxfCheckBox*>(QStringLiteral("AudGrp%1DelCheckBox").arg(g + 1)),
              [=, this](bool on) { counted(QStringLiteral("DEL:%1,%2,%3").arg(output()).arg(g).arg(on ? 1 : 0)); });
    }
    onBox(findChild<TdxfCheckBox*>(QStringLiteral("SD24CheckBox")),
          [=, this](bool on) { counted(QStringLiteral("SDB:%1,%2").arg(output()).arg(on ? 1 : 0)); });

    // External Audio I/O.
    for (int k = 0; k < 5; ++k)
        onList(list(QStringLiteral("TermComboBox%1").arg(k + 1)), [=, this](int item) { counted(QStringLiteral("WDT:%1,%2").arg(k).arg(item)); });
    const char* inputs[] = {"SRC1CheckBox", "SRC2CheckBox", "Sync1CheckBox", "Sync2CheckBox"};
    for (int k = 0; k < 4; ++k)
        onBox(findChild<TdxfCheckBox*>(QLatin1String(inputs[k])), [=, this](bool on) { counted(QStringLiteral("WCS:%1,%2").arg(k).arg(on ? 1 : 0)); });

    // Encoder control.
    const char* system[] = {"EncModeComboBox", "PassLatComboBox", "SRCComboBox"};
    for (int k = 0; k < 3; ++k)
        onList(list(QLatin1String(system[k])), [=, this](int item) { counted(QStringLiteral("WSC:%1,%2").arg(k).arg(hex(item))); });
    onList(list(QStringLiteral("MetaSrcComboBox")), [=, this](int item) { counted(QStringLiteral("WMS:%1").arg(hex(item))); });
    onList(list(QStringLiteral("MetaRevComboBox")), [=, this](int item) { counted(QStringLiteral("WRM:%1").arg(hex(item))); });
    for (int n = 0; n < 8; ++n)
        onList(EncInComboBox[n], [=, this](int item) { counted(QStringLiteral("WEC:%1,%2").arg(n).arg(hex(item))); });
    // A ticked pair is taken from the external inputs: the unit's 0.
    for (int p = 0; p < 4; ++p)
        onBox(ExtCheckBox[p], [=, this](bool on) { counted(QStringLiteral("WES:%1,%2").arg(p).arg(on ? 0 : 1)); });
    // "Auto" is the unit's 1, "Minimum" its 0.
    onList(VideoDelayComboBox, [=, this](int item) { counted(QStringLiteral("WVD:0,%1").arg(item == 0 ? 1 : 0)); });
    new EventHook(VideoDlyAdjUpDown, [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress) VideoDlyAdjUpDown->setProperty("Tag", 1);
        if (e->type() != QEvent::MouseButtonRelease || VideoDlyAdjUpDown->property("Tag").toInt() == 0) return;
        QueueWrite(DelayAdjustLine(VideoDlyAdjUpDown->value()), false);
        VideoDlyAdjUpDown->setProperty("Tag", 0);
    });

    // Internal metadata.
    onList(program_configComboBox, [=, this](int item) {
        counted(QStringLiteral("WCM:0,%1").arg(hex(item)));
        RebuildProgramTabs();
    });
    onList(list(QStringLiteral("frame_rate_codeComboBox")), [=, this](int item) { counted(QStringLiteral("WCM:1,%1").arg(hex(item + 1))); });
    onList(list(QStringLiteral("bit_depthComboBox")), [=, this](int item) { counted(QStringLiteral("WCM:2,%1").arg(hex(item))); });
    for (int tag = 0; tag < 24; ++tag) {
        auto send = [=, this](int value) { counted(QStringLiteral("WAM:%1,%2,%3").arg(hex(m_editProgram), hex(tag), hex(value))); };
        if (QComboBox* l = Consumer.lists[tag]) onList(l, send);
        else onBox(Consumer.boxes[tag], [send](bool on) { send(on ? 1 : 0); });
    }
    new EventHook(program_textEdit, [this](QEvent* e) {
        if (e->type() != QEvent::KeyPress) return;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) SendProgramText();
    });

    // Gains: the external block 0..7 and the four de-embedder groups, each
    // with its own link box; the two hidden Dolby gains belong to none.
    auto bank = [this](int first, int count, const QString& link) {
        QList<TzSlideBar*> bars = m_gainBars.mid(first, count);
        QList<QLabel*> texts = m_gainTexts.mid(first, count);
        auto* b = new GainBank(this, bars, texts, findChild<TdxfCheckBox*>(link));
        b->SetFirstIndex(first);
        m_gainBanks << b;
    };
    bank(0, 8, QStringLiteral("ExternalInputLevelLinkCheckBox"));
    for (int g = 0; g < 4; ++g) bank(10 + 4 * g, 4, QStringLiteral("Group%1LevelLinkCheckBox").arg(g + 1));
}

void TLX220Frm::SendProgramText()
{
    CommandBuilder wpt(QStringLiteral("WPT"));
    wpt.hex(m_editProgram).text(program_textEdit->text(), QStringLiteral("Program text"));
    if (!wpt.ok()) {
        MessageForm->Execute(QStringLiteral("Program Text"), wpt.error(), 24);
        return;
    }
    QueueWrite(wpt.line(), false);
}

void TLX220Frm::FactoryResetQueued()
{
    // The reset empties the stored configurations' names as well.
    if (fwMajor() >= 2) QueueCommand(QStringLiteral("RMN:"));
}
