#pragma once
// What the two AES Dolby units' panels (LX-130 encoder, LX-120 decoder) build
// alike: plain form parts, the gain bank (sliders, dB texts, one link box),
// the remote-output page, the strict paired-hex field of their status pages,
// the program tabs named by a program configuration and the metadata report.
#include <QObject>
#include <QList>
#include <QRect>
#include <QStringList>

#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QWidget;
class TdxfCheckBox;
class TNetworkPanel;
class TzSlideBar;

namespace AesParts {

QLabel* caption(QWidget* parent, const QString& text, int x, int y, int w = 120);
// A reply-fed label: plain text, white on the body colour.
QLabel* value(QWidget* parent, const QString& name, const QString& text, int x, int y, int w = 120);
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, int x, int y, int w, int tag = -1);
TdxfCheckBox* check(QWidget* parent, const QString& name, int x, int y, int tag = -1);
QGroupBox* group(QWidget* parent, const QString& title, const QString& name, const QRect& place);
// "1" .. "n" with a prefix.
QStringList numbered(const QString& prefix, int from, int to);

// Slider value 0..96 as dB (v x 0.5 - 24), "0.0".
QString GainText(int value);
// A field of exactly 2n hex digits read as n numbers; none when it is
// shorter, longer or not hex throughout.
std::optional<QList<int>> PairedField(const QString& field, int n);
// The program tabs of a program configuration name: "5.1 + 2" gives
// "Program 1 - 5.1", "Program 2 - Stereo"; "8x1" eight "Program n - Mono".
QStringList ProgramTabs(const QString& configName);

// A lamp: lime when lit, else the button face colour.
void SetLamp(QLabel* lamp, bool lit);
bool LampLit(const QLabel* lamp);

// The metadata report's lines (both units print the same sheet): the header,
// then per section the caption and its detail lines as the labels under
// root show them.
struct ReportRow {
    const char* caption;   // "" for a section title or an empty line
    const char* label;     // object name of the value label; null: caption is a title
};
QStringList ReportLines(const QWidget* root, const QString& product, const QString& serial, const QList<ReportRow>& rows);

// The gains of one panel: sliders and dB texts of gain index 0..n-1 and one
// link box that spreads a change to all of them. Dragging or holding an
// arrow key shows the value; the release sends "WCG:%X,%X" per channel,
// counted. A double click on a dB text sets 0 dB.
class GainBank : public QObject {
    Q_OBJECT
public:
    GainBank(TNetworkPanel* panel, const QList<TzSlideBar*>& bars, const QList<QLabel*>& texts, TdxfCheckBox* link);

    bool dragging() const { return m_dragging; }
    int count() const { return int(m_bars.size()); }
    void SetChannelGain(int index, int value, bool send);
    // A status reply's value: slider and text, nothing sent.
    void Show(int index, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TNetworkPanel* m_panel;
    QList<TzSlideBar*> m_bars;
    QList<QLabel*> m_texts;
    TdxfCheckBox* m_link;
    bool m_dragging = false;
};

// The "Remote Outputs" page: for outputs 1..8 polarity, action and event
// lists (writes "WRP:%X,1,%X", "WRA:%X,1,%X", "WRE:%X,1,%X", uncounted) and
// the factory force boxes ("TST:0,%X,%X"); a hidden "Remote Inputs" group.
struct RemoteParts {
    QLabel* forceLabel = nullptr;
    std::array<TdxfCheckBox*, 8> force{};
    std::array<QComboBox*, 8> polarity{};
    std::array<QComboBox*, 8> action{};
    std::array<QComboBox*, 8> event{};
};
RemoteParts BuildRemotes(TNetworkPanel* panel, QWidget* page, const QStringList& events);

} // namespace AesParts
