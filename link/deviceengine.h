#pragma once
// The command engine of a device panel: the command queue with one command on
// the wire at a time, the status tick that identifies, polls and sends, the
// reply time-out, the receive buffer cut into CR-ended lines, the reply
// dispatcher with the panel's rows, the identification chain, the poll-miss
// limit, the reboot notice and the traffic lamps. Numbers, words and rules
// come from an EnginePolicy; the link is an EngineTransport; the timers come
// from an EngineClock. The engine owns no widget: it reports through signals.
#include "link/dispatchrow.h"
#include "link/engineclock.h"
#include "link/enginepolicy.h"
#include "link/enginetransport.h"
#include "link/lineframer.h"

#include <QObject>
#include <QStringList>

#include <memory>

class DeviceEngine : public QObject {
    Q_OBJECT
public:
    enum class LinkLabel { Disconnected, Connecting, Connected };
    Q_ENUM(LinkLabel)

    // Log categories of the debug window.
    enum Category { LogSent = 0, LogReceived = 1, LogEvent = 2, LogPolling = 3 };

    // The transport stays the caller's (give it a parent); clock null = Qt timers.
    DeviceEngine(const EnginePolicy& policy, EngineTransport* transport,
                 EngineClock* clock = nullptr, QObject* parent = nullptr);
    ~DeviceEngine() override;

    const EnginePolicy& policy() const { return m_policy; }
    // Polls may change at run time (a page shown, a mode entered).
    void setPollWords(const QStringList& words) { m_policy.PollWords = words; }
    void setPollSupplier(std::function<QStringList()> supplier) { m_policy.PollSupplier = std::move(supplier); }
    // The head-release rule may read the panel's own state, which exists
    // only once the engine does.
    void setBatchComplete(std::function<bool(const QString& head)> rule) { m_policy.BatchComplete = std::move(rule); }
    // The identity hook reads the panel's own state, which exists only once
    // the engine does.
    void setIdentityCheck(std::function<bool(const QString& unitId)> check) { m_policy.IdentityCheck = std::move(check); }
    // While on, an unanswered head is neither logged nor dropped nor counted
    // as a miss at its time-out: it stays at the head and the next idle tick
    // sends it again (a unit busy with a transfer answers late). After cap
    // such re-sends of one head its next time-out takes the policy's course;
    // an accepted reply, or switching on again, starts the count afresh.
    void setKeepUnanswered(bool on, int cap);
    bool keepUnanswered() const { return m_keepUnanswered; }
    // Asked first at every reply time-out, whatever the queue holds: true
    // means the panel took the time-out (a transfer of its own counts them)
    // and the engine does nothing else: no log, no re-send, no drop, no miss,
    // and the time-out stays stopped unless the hook restarted it (the head
    // then stays outstanding for another period). Null or false: the
    // policy's course.
    void setTimeoutHook(std::function<bool()> hook) { m_timeoutHook = std::move(hook); }
    // A unit that is slow to start is polled at a slower pace for a while.
    // A new pace starts its period afresh; the same pace leaves it running.
    void setStatusTick(int ms);
    EngineTransport* transport() const { return m_transport; }
    // Moves the engine to another link (the port text chose serial or TCP);
    // the old one is closed and stays its owner's.
    void setTransport(EngineTransport* transport);
    EngineClock* clock() const { return m_clock; }

    // The panel's rows, tried after the identification rows and before the
    // catch-all "ACK:"/"NAK:" row, in the order given.
    void setPanelRows(const QList<DispatchRow>& rows) { m_panelRows = rows; }
    void addPanelRow(const DispatchRow& row) { m_panelRows.append(row); }
    // Offered every line after the reboot test, before the queue is looked
    // at (lines the unit sends unasked, such as block requests). A line it
    // takes (returns true) settles the head, if there is one, and goes no
    // further. Null: none.
    using LineInterceptor = std::function<bool(const QString& line)>;
    void setLineInterceptor(LineInterceptor interceptor) { m_interceptor = std::move(interceptor); }
    // Offered every line after the reboot test, before the interceptor: the
    // answers to lines a panel wrote straight to the link, outside the
    // queue. A line it takes goes no further and settles nothing: the head,
    // sent or still waiting, stays as it was. Null: none.
    void setLineCatcher(LineInterceptor catcher) { m_catcher = std::move(catcher); }
    // Takes the received bytes before they are cut into lines, for a
    // transfer that reads the unit's answers byte by byte: while it is set,
    // received bytes light the Rx lamp and go to it alone, never into the
    // receive buffer. Null (the default): bytes are cut into lines.
    using ByteTap = std::function<void(const QByteArray& bytes)>;
    void setByteTap(ByteTap tap) { m_byteTap = std::move(tap); }
    bool byteTapped() const { return bool(m_byteTap); }

    // Command queue. Text from outside the engine (the panel's handlers, the
    // launcher, the debug window's command line) is one line: a text holding
    // CR, LF or NUL would put a second command on the wire behind the
    // queue's back, so it is refused (false, logged) and nothing is queued.
    bool QueueCommand(const QString& text);
    // Several queries sent as one entry, joined by CR: the unit sees separate
    // lines, the queue one entry settled as a whole (see BatchComplete).
    // trailingCr: the entry ends with a CR as well (the unit sees an empty
    // line after the last query); the CR LF of the send follows either way.
    // keepEmpty: an empty query stays as an empty line (a unit that wants a
    // second CR after a line); otherwise a batch with one is refused.
    bool QueueBatch(const QStringList& queries, bool trailingCr = false, bool keepEmpty = false);
    const QStringList& queue() const { return m_queue; }
    void clearQueue() { m_queue.clear(); }
    // Deletes every queued command for which drop(index, command) is true
    // (index 0 is the head); returns how many went. The reply time-out is
    // left alone: a caller that drops an outstanding head stops it itself.
    int removeQueued(const std::function<bool(int index, const QString& command)>& drop);

    // Baud change: queues the unit's baud word and marks the change pending.
    // While it is pending nothing is polled. The unit's "ACK:" to that word
    // raises baudChangeAcked (the panel switches its port then) and makes the
    // next status tick wait BaudSettleTick; "NAK:" raises baudChangeRefused
    // and ends the change. The first tick that finds the queue empty ends a
    // change still pending (after its acknowledgement, or after the word
    // timed out), restores the tick and polls nothing in that tick.
    bool beginBaudChange(const QString& word);
    bool baudChangePending() const { return m_baudPending; }

    // Link. Without a transport (a panel not given a port yet) the link is
    // closed and stays closed; the timers tick on and do nothing.
    bool Connect();       // opens the link; false when it cannot be opened
    void Disconnect();    // closes the link and empties the receive buffer
    bool isOpen() const { return m_transport && m_transport->isOpen(); }
    // For good: closes the link and stops every timer; afterwards nothing
    // starts a timer, opens the link or sends (the panel is closing).
    void Shutdown();
    bool shutDown() const { return m_shutDown; }

    bool identified() const { return m_identified; }
    bool bootstrap() const { return m_bootstrap; }
    int missCount() const { return m_missCount; }
    LinkLabel linkLabel() const { return m_label; }
    QString rxBuffer() const { return m_framer.buffer(); }
    // The unit marked itself busy (XOFF) and has not yet sent XON.
    bool unitBusy() const { return m_busy; }
    // Sending held for a login (or by the panel around a modal step).
    bool held() const { return m_held; }
    // Holds sending (no head goes out, the reply time-out is stopped) until
    // releaseLink(); nests.
    void holdLink();
    void releaseLink();
    bool replyOutstanding() const { return m_timeoutTimer->isActive(); }
    bool rxMark() const { return m_rxMark; }
    bool txMark() const { return m_txMark; }

    // The engine's handlers; the timers call the first three.
    void StatusTimerTimer();
    void TimeoutTimerTimer();
    void IndicatorTimerTimer();
    void ReceiveData(const QByteArray& bytes);
    void ProcessRxBuffer();
    void DispatchReply(const QString& line);
    // Empties the queue and the receive buffer, drops any outstanding reply
    // and shows "DISCONNECTED"; the panel resets its own labels on deviceInfoReset.
    void ResetDeviceInfo();
    void LogDebug(const QString& text, int category) { emit logLine(text, category); }

    // For streams that take the wire themselves (firmware uploads).
    void stopStatusTimer();
    void startStatusTimer();
    bool statusTimerRunning() const { return m_statusTimer->isActive(); }
    // The lamp tick; stopped, the lamps keep what they last showed.
    void stopIndicatorTimer() { m_indicatorTimer->stop(); }
    void startIndicatorTimer()
    {
        if (!m_shutDown) m_indicatorTimer->start();
    }
    bool indicatorTimerRunning() const { return m_indicatorTimer->isActive(); }
    void stopReplyTimeout() { m_timeoutTimer->stop(); }
    // Arms the reply time-out whether it runs or not (a time-out hook that
    // keeps the head outstanding for another period).
    void startReplyTimeout()
    {
        if (!m_shutDown) m_timeoutTimer->start();
    }
    // Arms the reply time-out afresh while the head is outstanding: a head
    // answered by many data lines waits a whole time-out after each of them.
    void restartReplyTimeout()
    {
        if (m_timeoutTimer->isActive()) m_timeoutTimer->start();
    }
    // Forgets the unit's identity on an open link (it restarts after a
    // firmware stream): the next tick identifies it again.
    void clearIdentified()
    {
        m_identified = false;
        m_bootstrap = false;
    }
    void markTx() { m_txMark = true; }
    bool sendRaw(const QByteArray& bytes) { return !m_shutDown && m_transport && m_transport->send(bytes); }
    // Settles the head: stops the reply time-out and deletes the head.
    void acceptHead();

signals:
    void logLine(const QString& text, int category);
    void linkLabelChanged(DeviceEngine::LinkLabel label);
    void portLabelChanged(const QString& text);
    void lampsChanged(bool rxLit, bool txLit);
    // At the start of every status tick, before anything is polled or sent
    // (surface blinking that must go on while sends are held back).
    void tickStarting(bool linkOpen);
    // After every status tick, with the link state, for the menu items.
    void ticked(bool linkOpen);
    // ResetDeviceInfo ran (link lost, reboot notice): labels to "N/A", view 0.
    void deviceInfoReset();
    void rebooted();
    // An identity reply was accepted: the text after "UID:".
    void identityReply(const QString& unitId);
    // The identity reply named another model; the link is already closed.
    void wrongDevice(const QString& unitId);
    // An accepted reply to a query of the identification chain (the line as
    // dispatched, e.g. "VER:V1.02", "ERR:", "BOOT:1.0").
    void chainReply(const QString& query, const QString& line);
    void bootstrapMode(const QString& bootText);
    // The last query of the chain was answered.
    void identificationComplete();
    // The unit's answer to a serial-number write ("ACK:", "NAK:" or "ERR:...").
    void serialWriteAnswered(const QString& reply);
    void headTimedOut(const QString& head);
    // The unit acknowledged the pending baud word: switch the port now.
    void baudChangeAcked();
    // The unit refused the baud word; the link keeps its rate.
    void baudChangeRefused(const QString& reply);
    // The chain reached its login query (EnginePolicy::LoginAfter). Sending
    // is held while this runs; a panel that logs in later (not inside this
    // signal) calls holdLink() here and releaseLink() when done.
    void loginStep();
    // A reply settled the head and it left the queue (after the reply's
    // parser ran): the command that was the head.
    void headAccepted(const QString& head);
    // The last command left the queue (answered or dropped).
    void queueDrained();
    // The link reported a failure (refused connect, lost connection, a port
    // that will not open).
    void linkError(int code, const QString& text);
    // The link opened (a TCP connect completed, a port opened).
    void linkOpened();
    void linkClosed();
    // Busy marks from the unit: true at XOFF, false at XON.
    void unitBusyChanged(bool busy);

private:
    void setLinkLabel(LinkLabel label);
    void sendHead();
    void sendLine(const QString& line);
    void removeHead();
    void onLinkOpened();
    void onLinkClosed();
    bool modelMatches(const QString& unitId) const;
    Verdict dispatchIdentity(const QString& line);
    Verdict dispatchChain(int index, const QString& line);
    Verdict dispatchSerialWrite(const QString& line);
    void queueChainAfter(int index);
    Verdict dispatchBaudWord(const QString& line);
    void endBaudChange();
    bool rebootRequery(const QString& line);

    EnginePolicy m_policy;
    EngineTransport* m_transport;
    EngineClock* m_clock;
    std::unique_ptr<EngineTimer> m_statusTimer;
    std::unique_ptr<EngineTimer> m_timeoutTimer;
    std::unique_ptr<EngineTimer> m_indicatorTimer;
    QList<DispatchRow> m_panelRows;
    LineInterceptor m_interceptor;
    LineInterceptor m_catcher;
    ByteTap m_byteTap;

    QStringList m_queue;
    LineFramer m_framer;
    QList<QMetaObject::Connection> m_linkConnections;
    bool m_identified = false;
    bool m_bootstrap = false;
    quint16 m_missCount = 0;
    int m_resends = 0;
    std::function<bool()> m_timeoutHook;
    bool m_keepUnanswered = false;
    int m_keepCap = 0;
    int m_kept = 0;
    int m_idleTicks = 0;
    qint64 m_lastRx = -1;
    bool m_rxMark = false;
    bool m_txMark = false;
    bool m_processing = false;
    bool m_chainComplete = false;
    bool m_busy = false;
    bool m_baudPending = false;
    QString m_baudWord;
    int m_held = 0;
    bool m_shutDown = false;
    LinkLabel m_label = LinkLabel::Disconnected;
    QString m_portLabel;
};
