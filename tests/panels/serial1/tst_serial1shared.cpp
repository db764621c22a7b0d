// What the panels of a model share instead of holding a copy each: every
// picture they show (the window picture, the views' pictures, those of the
// debug window, message box and serial settings), and a K1 panel's lists
// their entries. A list builds its drop-down only when it first drops down,
// and the parts on the K1 and LX-270 pages carry no style sheet (with one, Qt
// keeps records of its own for each part: megabytes a panel).
#include "panels/serial1/common/serialpanelharness.h"
#include "panels/serial1/k1/k1.h"
#include "panels/serial1/lx160/lx160.h"
#include "panels/serial1/lx190/lx190.h"
#include "panels/serial1/lx270/lx270.h"
#include "panels/serial1/lx280/lx280.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QTabBar>
#include <QTest>
#include "common/vokqtest.h"

#include <functional>
#include <memory>

namespace tst_serial1shared {

namespace {

using MakePanel = std::function<QWidget*(EngineClock*)>;

template <class Panel> MakePanel maker()
{
    return [](EngineClock* clock) -> QWidget* { return new Panel(nullptr, false, clock); };
}

// The pictures of a panel and its windows, by window and label name.
QMap<QString, qint64> pictures(QWidget* panel)
{
    QMap<QString, qint64> keys;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (!label->objectName().endsWith(QLatin1String("Image")) || label->pixmap().isNull()) continue;
        keys.insert(label->window()->objectName() + QLatin1Char('/') + label->objectName(),
                    label->pixmap().cacheKey());
    }
    return keys;
}

} // namespace

class TestSerial1Shared : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void panelsShareTheirPictures_data();
    void panelsShareTheirPictures();
    void k1ListsShareTheirEntries();
    void pagePartsCarryNoStyleSheet_data();
    void pagePartsCarryNoStyleSheet();

private:
    QWidget* open(const MakePanel& make, bool show)
    {
        m_panels.emplace_back(make(m_clock.clock()));
        QWidget* panel = m_panels.back().get();
        if (show) {
            panel->show();
            if (!QTest::qWaitForWindowExposed(panel)) return nullptr;
        }
        return panel;
    }

    serial1_test::PanelClock m_clock;
    std::vector<std::unique_ptr<QWidget>> m_panels;
};

void TestSerial1Shared::cleanup()
{
    m_panels.clear();
}

void TestSerial1Shared::panelsShareTheirPictures_data()
{
    QTest::addColumn<MakePanel>("make");
    QTest::addColumn<QStringList>("views");
    QTest::newRow("lx160") << maker<TLX160Frm>() << QStringList{QStringLiteral("LX160Frm/MainPanelImage")};
    QTest::newRow("lx190") << maker<TLX190Frm>() << QStringList{QStringLiteral("LX190Frm/MainPanelImage")};
    QTest::newRow("lx270") << maker<TLX270Frm>() << QStringList();
    QTest::newRow("lx280") << maker<TLX280Frm>() << QStringList();
    QTest::newRow("k1") << maker<TK1Frm>() << QStringList();
}

void TestSerial1Shared::panelsShareTheirPictures()
{
    QFETCH(MakePanel, make);
    QFETCH(QStringList, views);
    QWidget* first = open(make, true);
    QWidget* second = open(make, true);
    QVERIFY(first && second);

    const QMap<QString, qint64> shown = pictures(first);
    QStringList expected = views;
    expected << first->objectName() + QStringLiteral("/FormImage") << QStringLiteral("DebugFrm/FormImage")
             << QStringLiteral("MessageFrm/FormImage") << QStringLiteral("MessageFrm/ExclamationImage")
             << QStringLiteral("CommSettingsDlg/FormImage");
    for (const QString& name : expected) QVERIFY2(shown.contains(name), qPrintable(name));
    QCOMPARE(pictures(second), shown);
}

void TestSerial1Shared::k1ListsShareTheirEntries()
{
    QWidget* first = open(maker<TK1Frm>(), false);
    QWidget* second = open(maker<TK1Frm>(), false);
    const QList<QComboBox*> lists = first->findChild<QWidget*>(QStringLiteral("MainPageControl"))->findChildren<QComboBox*>();
    int shared = 0;
    for (QComboBox* list : lists) {
        auto* twin = second->findChild<QComboBox*>(list->objectName());
        QVERIFY2(twin, qPrintable(list->objectName()));
        if (list->count() == 0) continue;
        QCOMPARE(twin->model(), list->model());
        QVERIFY2(!list->findChild<QAbstractItemView*>(), qPrintable(list->objectName()));
        ++shared;
    }
    QVERIFY(shared > 50);

    // Choices stay each list's own; the drop-down is built when it drops down.
    QComboBox* list = lists.first();
    auto* twin = second->findChild<QComboBox*>(list->objectName());
    list->setCurrentIndex(1);
    twin->setCurrentIndex(0);
    QCOMPARE(list->currentIndex(), 1);
    QVERIFY(list->view());
    QCOMPARE(list->view()->model(), twin->model());
}

void TestSerial1Shared::pagePartsCarryNoStyleSheet_data()
{
    QTest::addColumn<MakePanel>("make");
    QTest::addColumn<QString>("pages");
    QTest::newRow("k1") << maker<TK1Frm>() << QStringLiteral("MainPageControl");
    QTest::newRow("lx270") << maker<TLX270Frm>() << QStringLiteral("PageControl1");
}

void TestSerial1Shared::pagePartsCarryNoStyleSheet()
{
    QFETCH(MakePanel, make);
    QFETCH(QString, pages);
    QWidget* panel = open(make, true);
    QVERIFY(panel);
    auto* tabs = panel->findChild<QWidget*>(pages);
    QVERIFY(tabs);
    int parts = 0;
    for (QWidget* part : tabs->findChildren<QWidget*>()) {
        // A tab bar is styled by a sheet of its own, its scroll buttons with it.
        if (qobject_cast<QTabBar*>(part) || qobject_cast<QTabBar*>(part->parentWidget())) continue;
        QVERIFY2(!part->testAttribute(Qt::WA_StyleSheet),
                 qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(part->metaObject()->className()),
                                                        part->objectName())));
        ++parts;
    }
    QVERIFY(parts > 30);
}

VOK_TEST_MAIN(TestSerial1Shared)
} // namespace tst_serial1shared

#include "tst_serial1shared.moc"
