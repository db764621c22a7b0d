#include "panels/serial1/common/serialpanelharness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <algorithm>

qlonglong TVokLauncherFrm::WndMessage(uint msg, qulonglong wParam, qlonglong lParam)
{
    const bool hasText = msg == WM_SERIALNUMBER || msg == WM_PORTSETTINGS;
    messages.append({msg, hasText ? MessageText(wParam) : QString::number(wParam), lParam});
    return 0;
}

int TVokLauncherFrm::count(unsigned msg) const
{
    return int(std::count_if(messages.begin(), messages.end(), [msg](const Message& m) { return m.msg == msg; }));
}

QStringList TVokLauncherFrm::texts(unsigned msg) const
{
    QStringList list;
    for (const Message& m : messages)
        if (m.msg == msg) list << m.text;
    return list;
}

namespace serial1_test {

QString portText(int com) { return QString("COM%1:19200,8,E,1").arg(com); }

void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

void press(QWidget* window, const char* button)
{
    auto* b = window->findChild<QWidget*>(QLatin1String(button));
    QVERIFY2(b, button);
    if (auto* ab = qobject_cast<QAbstractButton*>(b)) ab->click();
    else QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

bool pressIfEnabled(QWidget* root, const char* name)
{
    auto* b = root->objectName() == QLatin1String(name) ? root : root->findChild<QWidget*>(QLatin1String(name));
    if (!b || !b->isEnabled()) return false;
    if (auto* ab = qobject_cast<QAbstractButton*>(b)) ab->click();
    else QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
    return true;
}

void closeModals()
{
    while (QWidget* modal = QApplication::activeModalWidget()) modal->close();
}

void waitForMore(SimUnit* unit, const QByteArray& word, int more, int timeoutMs)
{
    const int target = unit->countReceived(word) + more;
    QTRY_VERIFY_WITH_TIMEOUT(unit->countReceived(word) >= target, timeoutMs);
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(data);
    return true;
}

void PanelClock::settle()
{
    // A pty delivers what was written a moment ago only through the event
    // loop; a couple of short rounds let a line travel to the unit and its
    // answer come back.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QTest::qWait(1);
    }
}

void PanelClock::run(int ms, int stepMs)
{
    for (int done = 0; done < ms; done += stepMs) {
        m_clock.advance(qMin(stepMs, ms - done));
        settle();
    }
}

bool PanelClock::runUntil(const std::function<bool()>& done, int maxMs, int stepMs)
{
    settle();
    for (int t = 0; !done(); t += stepMs) {
        if (t >= maxMs) return false;
        m_clock.advance(stepMs);
        settle();
    }
    return true;
}

void showAndConnect(QWidget* panel, const QString& deviceName, int com)
{
    panel->show();
    QMetaObject::invokeMethod(panel, "SetDeviceName", Q_ARG(QString, deviceName));
    if (com > 0) QMetaObject::invokeMethod(panel, "SetAddressAndConnect", Q_ARG(QString, portText(com)));
}

} // namespace serial1_test
