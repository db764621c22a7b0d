// What a polling panel draws while nothing changes: each panel on its
// simulated unit, made here on a hand-driven clock, identified and polled
// with its controls in view. While the unit keeps answering its polls with
// the same state, only the two traffic lamps repaint (they blink with every
// command and answer), each lamp alone: no label, control or the window
// picture beneath the lamps paints again, nothing is laid out anew and no
// style is applied again. The lamps carry the picture beneath them, so they
// paint alone.
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/k1/k1.h"
#include "panels/serial1/lx160/lx160.h"
#include "panels/serial1/lx190/lx190.h"
#include "panels/serial1/lx270/lx270.h"
#include "panels/serial1/lx280/lx280.h"
#include "platform/store/registry.h"
#include "sim/models/k1.h"
#include "sim/models/lx160.h"
#include "sim/models/lx190.h"
#include "sim/models/lx270.h"
#include "sim/models/lx280.h"

#include <QApplication>
#include <QMap>
#include <QTabWidget>
#include <QTest>
#include "common/vokqtest.h"

#include <memory>

namespace tst_serial1idle {

namespace {

const int kCom = 49;

// Counts, per widget of one window, the paints, layout requests and style
// changes it gets.
class WindowEvents : public QObject {
public:
    explicit WindowEvents(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~WindowEvents() override { qApp->removeEventFilter(this); }

    QMap<QString, int> paints;
    QMap<QString, int> others;   // "LayoutRequest", "StyleChange" by widget

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != m_window) return false;
        const QString name = watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                             : watched->objectName();
        switch (event->type()) {
        case QEvent::Paint: ++paints[name]; break;
        case QEvent::LayoutRequest: ++others[name + QStringLiteral(" LayoutRequest")]; break;
        case QEvent::StyleChange: ++others[name + QStringLiteral(" StyleChange")]; break;
        default: break;
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

class TestSerial1Idle : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void onlyTheLampsRepaint_data();
    void onlyTheLampsRepaint();
    void lampsSitOnTheWindowPicture();

private:
    template <class Panel, class Unit> Panel* open(Unit* unit)
    {
        m_unit.reset(unit);
        unit->attach(m_pty.get());
        auto* panel = new Panel(nullptr, false, m_clock->clock());
        m_panel.reset(panel);
        serial1_test::showAndConnect(panel, "Studio 4", kCom);
        m_clock->follow(panel->engine(), unit);
        return panel;
    }
    bool runUntil(const std::function<bool()>& done) { return m_clock->runUntil(done, 15000); }
    // Lets the unit answer polls more polls of word.
    bool polled(const QByteArray& word, int polls)
    {
        const int target = m_unit->countReceived(word) + polls;
        return runUntil([&] { return m_unit->countReceived(word) >= target; });
    }

    std::unique_ptr<serial1_test::PanelClock> m_clock;
    std::unique_ptr<PtyPort> m_pty;
    std::unique_ptr<SimUnit> m_unit;
    std::unique_ptr<QWidget> m_panel;
};

void TestSerial1Idle::init()
{
    TRegistry reg;
    for (const char* model : {"LX160", "LX190", "LX270", "LX280", "K1"})
        reg.DeleteKey(QStringLiteral("\\SOFTWARE\\QUARVEL\\VOK\\") + QLatin1String(model));
    m_clock = std::make_unique<serial1_test::PanelClock>(25);
    m_pty = std::make_unique<PtyPort>();
    QVERIFY2(m_pty->isLinked(), qPrintable(m_pty->errorString()));
    m_pty->registerAsCom(kCom);
}

void TestSerial1Idle::cleanup()
{
    serial1_test::closeModals();
    m_panel.reset();
    m_unit.reset();
    m_pty.reset();
    m_clock.reset();
}

void TestSerial1Idle::onlyTheLampsRepaint_data()
{
    QTest::addColumn<QString>("model");
    for (const char* model : {"lx160", "lx190", "lx270", "lx280", "k1"}) QTest::newRow(model) << QString(model);
}

void TestSerial1Idle::onlyTheLampsRepaint()
{
    QFETCH(QString, model);
    // Each unit in a state that lights something: lamps lit, a sync lock,
    // a delay being built, a bypass, a gain away from its default.
    std::function<bool()> controlsShown;
    if (model == "lx160") {
        auto* unit = new Lx160Unit(SimModelOptions());
        unit->gain = 12;
        unit->channels = 1;
        auto* panel = open<TLX160Frm>(unit);
        controlsShown = [panel] { return panel->findChild<QWidget*>("MainPanel")->isVisible(); };
    } else if (model == "lx190") {
        auto* unit = new Lx190Unit(SimModelOptions());
        unit->status = "2A,20,1E";
        auto* panel = open<TLX190Frm>(unit);
        controlsShown = [panel] { return panel->MainPanel->isVisible(); };
    } else if (model == "lx270") {
        auto* unit = new Lx270Unit(SimModelOptions());
        unit->syncMode = 1;
        unit->extSync = 2;
        unit->outputs = 0x5a;
        auto* panel = open<TLX270Frm>(unit);
        controlsShown = [panel] { return panel->ControlTab->isVisible(); };
    } else if (model == "lx280") {
        auto* unit = new Lx280Unit(SimModelOptions());
        unit->stateWord = "00000002";
        unit->setMs = 20000;
        unit->currentMs = 12000;
        unit->bypass = 1;
        auto* panel = open<TLX280Frm>(unit);
        controlsShown = [panel] { return panel->findChild<QWidget*>("DelayControlsPanel")->isVisible(); };
    } else {
        auto* panel = open<TK1Frm>(new K1Unit(SimModelOptions()));
        controlsShown = [panel] { return panel->ChannelConfigPageControl->isVisible(); };
    }
    QVERIFY(runUntil(controlsShown));
    QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
    // Let the panel take in what the unit says.
    QVERIFY(polled("SRQ:", 3));
    QTest::qWait(0);

    WindowEvents events(m_panel.get());
    QVERIFY(polled("SRQ:", 6));
    QVERIFY(m_clock->run(250));
    QTest::qWait(0);

    // The lamps blink with the traffic ...
    QVERIFY2(events.paints.value("RxIndicator") > 0, qPrintable(QStringList(events.paints.keys()).join(", ")));
    QVERIFY(events.paints.value("TxIndicator") > 0);
    // ... and they alone repaint, the picture under them included.
    QMap<QString, int> others = events.paints;
    others.remove("RxIndicator");
    others.remove("TxIndicator");
    QStringList painted;
    for (auto it = others.cbegin(); it != others.cend(); ++it)
        painted << QStringLiteral("%1 (%2x)").arg(it.key()).arg(it.value());
    QVERIFY2(painted.isEmpty(), qPrintable(QStringLiteral("painted again: ") + painted.join(", ")));
    QVERIFY2(events.others.isEmpty(), qPrintable(QStringList(events.others.keys()).join(", ")));
}

void TestSerial1Idle::lampsSitOnTheWindowPicture()
{
    // A lamp paints all of its pixels: its looks carry the window picture
    // around the glass, and the glass shows the lamp's state.
    auto* panel = open<TLX190Frm>(new Lx190Unit(SimModelOptions()));
    QVERIFY(runUntil([panel] { return panel->MainPanel->isVisible(); }));
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    const QImage picture = panel->FormImage->pixmap().toImage();
    const auto lookOf = [](const TTrafficLamp* lamp) { return lamp->Look().toImage(); };
    const auto isRed = [](QRgb c) { return qRed(c) > 150 && qGreen(c) < 100; };
    const auto isLime = [](QRgb c) { return qGreen(c) > 150 && qRed(c) < 100; };
    const auto isDark = [](QRgb c) { return qRed(c) < 120 && qGreen(c) < 120; };

    emit panel->engine()->lampsChanged(true, false);
    for (const TTrafficLamp* lamp : {panel->RxIndicator, panel->TxIndicator}) {
        QVERIFY(lamp->testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage look = lookOf(lamp);
        QCOMPARE(look.size(), lamp->size());
        const QRect at = lamp->geometry();
        for (const QPoint corner : {QPoint(0, 0), QPoint(at.width() - 1, 0), QPoint(0, at.height() - 1)})
            QCOMPARE(look.pixel(corner), picture.pixel(at.topLeft() + corner));
    }
    const QPoint glass(5, 7);   // below the highlight
    QVERIFY(isRed(lookOf(panel->RxIndicator).pixel(glass)));
    QVERIFY(isDark(lookOf(panel->TxIndicator).pixel(glass)));
    emit panel->engine()->lampsChanged(false, true);
    QVERIFY(isDark(lookOf(panel->RxIndicator).pixel(glass)));
    QVERIFY(isLime(lookOf(panel->TxIndicator).pixel(glass)));
    // What the window shows there is the look.
    const QImage shown = panel->grab(panel->TxIndicator->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, lookOf(panel->TxIndicator).convertToFormat(QImage::Format_RGB32));
}

VOK_TEST_MAIN(TestSerial1Idle)

} // namespace tst_serial1idle

#include "tst_serial1idle.moc"
