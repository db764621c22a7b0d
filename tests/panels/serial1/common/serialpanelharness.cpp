#include "panels/serial1/common/serialpanelharness.h"

#include "common/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>

qlonglong TVokLauncherFrm::WndMessage(uint msg, qulonglong wParam, qlonglong lParam)
{
    // Only these two messages carry text behind wParam, which MessageText reads; any other message
    // keeps wParam as a decimal string.
    const bool hasText = msg == WM_SERIALNUMBER || msg == WM_PORTSETTINGS;
    messages.append({msg, hasText ? MessageText(wParam) : QString::number(wParam), lParam});
    // Every message is recorded and answered with 0, whatever it is.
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

// For com 41 this gives "COM41:19200,8,E,1".
QString portText(int com) { return QString("COM%1:19200,8,E,1").arg(com); }

void onNextModal(std::function<void(QWidget*)> action) { vok_test::answerModal(std::move(action)); }

void press(QWidget* window, const char* button)
{
    auto* b = window->findChild<QWidget*>(QLatin1String(button));
    QVERIFY2(b, button);
    // A real button is clicked through click() so its clicked signal fires; any other widget gets
    // a synthesized left click at its centre.
    if (auto* ab = qobject_cast<QAbstractButton*>(b)) ab->click();
    else QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

bool pressIfEnabled(QWidget* root, const char* name)
{
    // findChild searches only below root, so root's own name is checked first.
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
    // The target counts from what has arrived so far, so earlier lines do not satisfy the wait:
    // with 2 already received and more 1, it waits for a third. QTRY keeps processing events while
    // it polls.
    const int target = unit->countReceived(word) + more;
    QTRY_VERIFY_WITH_TIMEOUT(unit->countReceived(word) >= target, timeoutMs);
}

void chooseFirmwareFile(const QString& path)
{
    onNextModal([path](QWidget* dlg) {
        // Fails the test when the modal that showed up is not the open dialog.
        QCOMPARE(dlg->objectName(), QString("OpenDialog"));
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
    });
}

void chooseFirmwareFile(const QString& path, bool question, int* asked)
{
    onNextModal([path, question, asked](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        press(dlg, "OK");
        // The second answer is queued from inside the first, after OK, so it meets the question
        // box that the accepted file brings up rather than the file dialog.
        if (question)
            onNextModal([asked](QWidget* box) {
                ++*asked;
                press(box, "Yes");
            });
    });
}

QStringList timeline(const QList<std::pair<qint64, QString>>& notes, qint64 base)
{
    QStringList list;
    // A note made at 1250 with base 1000 and text "SRQ:0" becomes "SRQ:0 @250".
    for (const auto& [at, what] : notes) list << QString("%1 @%2").arg(what).arg(at - base);
    return list;
}

void noteTraffic(QObject* context, PanelClock* clock, DeviceEngine* engine, FirmwareLineUpload* upload,
                 QList<std::pair<qint64, QString>>* notes, QStringList* txLog)
{
    // Each note takes the clock's time at the moment the signal arrives.
    const auto note = [clock, notes](const QString& what) { notes->append({clock->now(), what}); };
    QObject::connect(engine, &DeviceEngine::logLine, context, [note, txLog](const QString& text, int) {
        if (text.startsWith(QLatin1String("Tx: "))) {
            if (txLog) txLog->append(text);
            // mid(4) drops the "Tx: " prefix, and mid(13) below drops the thirteen characters of
            // "Tx Timeout : "; other log lines are not noted.
            note(text.mid(4));
        } else if (text.startsWith(QLatin1String("Tx Timeout : "))) {
            note("timeout " + text.mid(13));
        }
    });
    QObject::connect(engine, &DeviceEngine::linkClosed, context, [note] { note("closed"); });
    // Only the line index of a progress signal is used.
    QObject::connect(upload, &FirmwareLineUpload::progress, context,
                     [note](int index, int, double) { note(QString("line %1").arg(index)); });
    QObject::connect(upload, &FirmwareLineUpload::streamFinished, context,
                     [note](bool ok) { note(ok ? "finished" : "failed"); });
    QObject::connect(upload, &FirmwareLineUpload::resultCleared, context, [note](bool) { note("cleared"); });
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // The result of write() is not checked, and QFile's destructor closes the file.
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(data);
    return true;
}

// The traffic counted at both ends of one pty.
struct PanelClock::Pair {
    // QPointer reads null once the engine or unit is destroyed, which makes quiet() hold for the
    // pair.
    QPointer<DeviceEngine> engine;
    QPointer<SimUnit> unit;
    // Returns how many of the unit's answer bytes are held back on purpose; set by holdBack.
    std::function<qint64()> held;
    // linesSent counts the engine's "Tx: " lines and linesHeard counts the unit's received lines;
    // bytesAnswered counts what the unit sent and bytesTaken what the engine's transport received.
    int linesSent = 0;
    int linesHeard = 0;
    qint64 bytesAnswered = 0;
    qint64 bytesTaken = 0;
    // The engine's last log line was a "Tx: ": a "Tx Fail" now takes it back.
    bool lineJustSent = false;

    qint64 heldBytes() const { return held ? held() : 0; }
    // A panel or unit that is gone has nothing more on the way.
    bool quiet() const
    {
        // Example: the unit answered 30 bytes, 10 of them are held, and the engine took 20. Then
        // 20 >= 30 - 10, so the bytes count as quiet.
        return !engine || !unit || (linesHeard >= linesSent && bytesTaken >= bytesAnswered - heldBytes());
    }
    void forgetMissing()
    {
        // Sets the expected counts to what has arrived, so quiet() holds from here and later
        // settles wait only for new traffic.
        linesSent = linesHeard;
        bytesAnswered = bytesTaken + heldBytes();
    }
};

void PanelClock::followPair(DeviceEngine* engine, SimUnit* unit, std::function<bool()> downloading)
{
    // The Pair is shared, so m_pairs and the lambdas below all hold it; the lambdas are dropped
    // along with their engine or unit context objects.
    auto pair = std::make_shared<Pair>();
    pair->engine = engine;
    pair->unit = unit;
    m_pairs.append(pair);
    QObject::connect(engine, &DeviceEngine::logLine, engine, [pair, downloading](const QString& text, int) {
        // A panel may log its firmware lines too: the unit does not count
        // what it hears while it takes a download, so neither is it counted here.
        const bool sent = text.startsWith(QLatin1String("Tx: ")) && !(downloading && downloading());
        if (sent) ++pair->linesSent;
        else if (pair->lineJustSent && text == QLatin1String("Tx Fail")) --pair->linesSent;
        pair->lineJustSent = sent;
    });
    QObject::connect(engine->transport(), &EngineTransport::received, engine,
                     [pair](const QByteArray& bytes) { pair->bytesTaken += bytes.size(); });
    QObject::connect(unit, &SimUnit::lineReceived, unit, [pair, downloading] {
        // downloading() is asked when the line is heard, matching the check made when it was sent.
        if (!downloading || !downloading()) ++pair->linesHeard;
    });
    QObject::connect(unit, &SimUnit::bytesSent, unit,
                     [pair](const QByteArray& bytes) { pair->bytesAnswered += bytes.size(); });
}

void PanelClock::holdBack(const SimUnit* unit, std::function<qint64()> held)
{
    // Sets held on every pair that follows this unit, replacing whatever was set before.
    for (const auto& pair : std::as_const(m_pairs))
        if (pair->unit == unit) pair->held = held;
}

bool PanelClock::wireQuiet() const
{
    if (m_busy && m_busy()) return false;
    return std::all_of(m_pairs.begin(), m_pairs.end(), [](const auto& pair) { return pair->quiet(); });
}

bool PanelClock::settle()
{
    // Every round ends with the event loop run once more, so whatever the
    // last bytes to arrive set going (queued calls, zero-time timers) has
    // run before the clock moves on.
    const QDeadlineTimer deadline(5000);
    for (;;) {
        // Events run before each check, and the 1 ms wait is real time: the five-second deadline
        // is measured on the wall clock, not on the manual clock.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (wireQuiet()) return true;
        if (deadline.hasExpired()) break;
        QTest::qWait(1);
    }
    // Something was lost for good (a port closed under it): counted as
    // arrived, so that later steps do not wait for it again.
    for (const auto& pair : std::as_const(m_pairs)) {
        if (pair->quiet()) continue;
        qWarning("wire not quiet at %lld ms: %d of %d lines heard, %lld of %lld bytes taken", now(),
                 pair->linesHeard, pair->linesSent, pair->bytesTaken, pair->bytesAnswered - pair->heldBytes());
        pair->forgetMissing();
    }
    if (m_busy && m_busy()) {
        qWarning("wire not quiet at %lld ms: traffic the counts cannot see never arrived", now());
        // busy() is dropped after it once fails to clear, so later settles stop waiting on it
        // until waitWhile is called again.
        m_busy = nullptr;
    }
    return false;
}

bool PanelClock::run(int ms, int stepMs)
{
    if (stepMs <= 0) stepMs = m_stepMs;
    bool quiet = true;
    for (int done = 0; done < ms; done += stepMs) {
        // The last step is shortened to land exactly on ms: run(60) with a step of 25 advances 25,
        // 25, then 10.
        m_clock.advance(qMin(stepMs, ms - done));
        // settle() is written before the && so it runs after every step, even once an earlier step
        // failed to settle.
        quiet = settle() && quiet;
    }
    return quiet;
}

bool PanelClock::runUntil(const std::function<bool()>& done, int maxMs, int stepMs)
{
    if (stepMs <= 0) stepMs = m_stepMs;
    // Settling first lets done() be checked on a quiet wire; when it already holds, no clock time
    // passes. With step 25 and maxMs 100, the clock advances at most four times before returning
    // false.
    bool quiet = settle();
    for (int t = 0; !done(); t += stepMs) {
        if (t >= maxMs) return false;
        m_clock.advance(stepMs);
        quiet = settle() && quiet;
    }
    return quiet;
}

void showAndConnect(QWidget* panel, const QString& deviceName, int com)
{
    panel->show();
    // The slots are called by name through the meta-object, in this order: the name first, then
    // the port. When com is 0 or below, the panel is not connected.
    QMetaObject::invokeMethod(panel, "SetDeviceName", Q_ARG(QString, deviceName));
    if (com > 0) QMetaObject::invokeMethod(panel, "SetAddressAndConnect", Q_ARG(QString, portText(com)));
}

} // namespace serial1_test
