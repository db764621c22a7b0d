/*
 * Drives a line-based command and reply exchange with a unit over an EngineTransport. Commands
 * wait in a queue; the status timer sends the head when the link is idle, the time-out timer
 * watches for its reply, and the indicator timer reports receive and send lamps. Received bytes
 * are cut into lines by the framer, and each line is judged by the current head: "UID:"
 * identification, the identification chain, serial writes, panel rows, a baud change word or a
 * plain acknowledgement. An accepted reply removes the head; a time-out resends it, drops it or
 * reopens the link, depending on EnginePolicy. Handlers may run modal boxes, so ticks and reply
 * processing are guarded against reentry and early destruction.
 */
#include "link/deviceengine.h"

#include "platform/windows/modalguard.h"

namespace {
const QString kUid = QStringLiteral("UID:");
const QString kWsn = QStringLiteral("WSN:");

// LineEnd is appended when the text is sent, so text holding CR, LF or NUL would not go out as one
// line.
bool holdsLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}
} // namespace

// True at the first word that fits. An empty list never fits. "STA:12" fits {"STA:"} under
// BeginsWith but not under Is.
bool wordFits(const QString& text, const QStringList& words, WordMatch rule)
{
    for (const QString& w : words) {
        switch (rule) {
        case WordMatch::Is:
            if (text == w) return true;
            break;
        case WordMatch::BeginsWith:
            if (text.startsWith(w)) return true;
            break;
        case WordMatch::Contains:
            if (text.contains(w)) return true;
            break;
        }
    }
    return false;
}

DeviceEngine::DeviceEngine(const EnginePolicy& policy, EngineTransport* transport,
                           EngineClock* clock, QObject* parent)
    : QObject(parent), m_policy(policy), m_transport(nullptr),
      m_clock(clock ? clock : QtEngineClock::instance())
{
    // The framer gets its rules before any transport is attached, so the first bytes are already
    // cut by the policy's rules.
    m_framer.setRules({m_policy.FlowMarks, m_policy.MaxLineLength, m_policy.NulEndsChunk});
    // A tick may open a box, end the panel or run into code that does: the
    // panel (and this engine with it) outlives the tick.
    m_statusTimer = m_clock->createTimer(m_policy.StatusTick, false, [this] {
        const HoldScope hold(this);
        StatusTimerTimer();
    });
    m_timeoutTimer = m_clock->createTimer(m_policy.ReplyTimeout, true, [this] {
        const HoldScope hold(this);
        TimeoutTimerTimer();
    });
    m_indicatorTimer = m_clock->createTimer(m_policy.IndicatorTick, false, [this] {
        const HoldScope hold(this);
        IndicatorTimerTimer();
    });
    // m_transport starts null, so a transport given here is always wired up; a null one leaves the
    // engine without a link.
    setTransport(transport);
    m_statusTimer->start();
    m_indicatorTimer->start();
}

void DeviceEngine::setTransport(EngineTransport* transport)
{
    // Passing the same transport again keeps its connections and the framer's state.
    if (transport == m_transport) return;
    // The old transport's signals are cut before it is closed, so its close never reaches
    // onLinkClosed. Clearing the framer keeps a partial line from the old link out of the new one.
    for (const auto& c : m_linkConnections) disconnect(c);
    m_linkConnections.clear();
    if (m_transport) m_transport->close();
    m_transport = transport;
    m_framer.clear();
    if (!m_transport) return;
    m_linkConnections << connect(m_transport, &EngineTransport::received, this, &DeviceEngine::ReceiveData)
                      << connect(m_transport, &EngineTransport::connected, this, &DeviceEngine::onLinkOpened)
                      << connect(m_transport, &EngineTransport::disconnected, this, &DeviceEngine::onLinkClosed)
                      << connect(m_transport, &EngineTransport::errorOccurred, this,
                                 [this](int code, const QString& text) {
                                     LogDebug(text.isEmpty() ? QStringLiteral("Link error %1").arg(code) : text,
                                              LogEvent);
                                     emit linkError(code, text);
                                 });
}

void DeviceEngine::setStatusTick(int ms)
{
    m_policy.StatusTick = ms;
    // A new pace starts now, as a timer given a new interval does: a command
    // queued during a slow tick must not wait out the old period. The same
    // pace again leaves the running period alone.
    if (m_statusTimer->interval() == ms) return;
    m_statusTimer->setInterval(ms);
    if (m_statusTimer->isActive()) m_statusTimer->start();
}

// A negative cap counts as 0; the count of kept time-outs starts again.
void DeviceEngine::setKeepUnanswered(bool on, int cap)
{
    m_keepUnanswered = on;
    m_keepCap = std::max(0, cap);
    m_kept = 0;
}

void DeviceEngine::holdLink()
{
    // Holds nest and only the first one stops the time-out. While any hold is active, ticks send
    // nothing and time-outs do nothing. Releasing does not restart the timer: the next idle tick
    // sends the head again.
    if (m_held++ == 0) m_timeoutTimer->stop();
}

void DeviceEngine::releaseLink()
{
    if (m_held > 0) --m_held;
}

void DeviceEngine::onLinkOpened()
{
    // A fresh link starts with a clean miss count; otherwise the misses that
    // closed the last link would close this one at its first time-out.
    m_missCount = 0;
    // The first poll on a new link waits a full PollEvery count, and a busy state left from the
    // old link is dropped.
    m_idleTicks = 0;
    m_busy = false;
    emit linkOpened();
}

void DeviceEngine::onLinkClosed()
{
    // A partial line from the closed link is discarded.
    m_framer.clear();
    m_busy = false;
    emit linkClosed();
}

DeviceEngine::~DeviceEngine()
{
    // Timers first: nothing may fire into a half-destroyed engine.
    m_statusTimer.reset();
    m_timeoutTimer.reset();
    m_indicatorTimer.reset();
}

bool DeviceEngine::QueueCommand(const QString& text)
{
    // The refused text is logged with its marks written out, so the log entry stays on one line.
    if (holdsLineBreak(text)) {
        QString shown = text;
        shown.replace(QLatin1Char('\r'), QStringLiteral("<CR>")).replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
        shown.replace(QChar(0), QStringLiteral("<NUL>"));
        LogDebug(QStringLiteral("Command refused, it holds a line break: ") + shown, LogEvent);
        return false;
    }
    m_queue.append(text);
    return true;
}

bool DeviceEngine::QueueBatch(const QStringList& queries, bool trailingCr, bool keepEmpty)
{
    // The batch is refused as a whole when the list is empty, when any query holds a line break,
    // or when a query is empty and keepEmpty is false.
    if (queries.isEmpty()) return false;
    for (const QString& q : queries)
        if (holdsLineBreak(q) || (q.isEmpty() && !keepEmpty)) return false;
    // {"A:","B:"} with trailingCr becomes the single entry "A:\rB:\r"; sendLine adds LineEnd after
    // it.
    QString entry = queries.join(QLatin1Char('\r'));
    if (trailingCr) entry += QLatin1Char('\r');
    m_queue.append(entry);
    return true;
}

bool DeviceEngine::beginBaudChange(const QString& word)
{
    if (!QueueCommand(word)) return false;
    m_baudPending = true;
    // Stored in upper case, so it matches the head only when the head is upper case too.
    m_baudWord = word.toUpper();
    return true;
}

void DeviceEngine::endBaudChange()
{
    m_baudPending = false;
    m_baudWord.clear();
    // The normal pace returns only when an acknowledgement slowed the tick to BaudSettleTick; the
    // period restarts as it does in setStatusTick.
    if (m_statusTimer->interval() != m_policy.StatusTick) {
        m_statusTimer->setInterval(m_policy.StatusTick);
        if (m_statusTimer->isActive()) m_statusTimer->start();
    }
}

Verdict DeviceEngine::dispatchBaudWord(const QString& line)
{
    if (line.startsWith(QLatin1String("ACK:"))) {
        // The unit answered at the old rate and switches now; the change
        // stays pending until a tick finds the queue empty.
        m_baudWord.clear();
        emit baudChangeAcked();
        m_statusTimer->setInterval(m_policy.BaudSettleTick);
        if (m_statusTimer->isActive()) m_statusTimer->start();
        return Verdict::Accept;
    }
    if (line.startsWith(QLatin1String("NAK:"))) {
        endBaudChange();
        emit baudChangeRefused(line);
        return Verdict::Accept;
    }
    return Verdict::Reject;
}

// drop sees each entry's current index and its text. The order of the entries kept is unchanged,
// and the count removed is returned.
int DeviceEngine::removeQueued(const std::function<bool(int, const QString&)>& drop)
{
    QStringList kept;
    int removed = 0;
    for (int i = 0; i < m_queue.size(); ++i) {
        if (drop(i, m_queue.at(i))) ++removed;
        else kept.append(m_queue.at(i));
    }
    m_queue = kept;
    return removed;
}

bool DeviceEngine::Connect()
{
    // After Shutdown the link is never opened again. An open or opening link counts as success
    // without a second open.
    if (!m_transport || m_shutDown) return false;
    if (m_transport->state() != EngineTransport::State::Closed) return true;
    return m_transport->open();
}

void DeviceEngine::Disconnect()
{
    if (m_transport) m_transport->close();
    m_framer.clear();
}

void DeviceEngine::Shutdown()
{
    // The flag also keeps startStatusTimer, sendHead and sendLine from doing anything afterwards.
    m_shutDown = true;
    m_statusTimer->stop();
    m_timeoutTimer->stop();
    m_indicatorTimer->stop();
    Disconnect();
}

void DeviceEngine::setLinkLabel(LinkLabel label)
{
    if (label == m_label) return;
    m_label = label;
    emit linkLabelChanged(label);
}

void DeviceEngine::stopStatusTimer() { m_statusTimer->stop(); }
void DeviceEngine::startStatusTimer()
{
    if (!m_shutDown) m_statusTimer->start();
}

// Each tick publishes the port text, then works on an open link or handles a closed one; ticked is
// emitted last whatever path was taken.
void DeviceEngine::StatusTimerTimer()
{
    if (!m_transport) return;
    const QString portText = m_transport->linkText();
    if (portText != m_portLabel) {
        m_portLabel = portText;
        emit portLabelChanged(portText);
    }

    const bool open = m_transport->isOpen();
    emit tickStarting(open);
    if (open) {
        // "UID:" is queued only into an empty queue, so it is asked again each time the queue runs
        // dry until an identity reply arrives.
        if (!m_identified && !m_policy.PanelIdentifies) {
            setLinkLabel(LinkLabel::Connecting);
            if (m_queue.isEmpty()) {
                if (m_policy.ResendCountSpansHeads) m_resends = 0;
                m_queue.append(kUid);
            }
        }
        // Nothing is sent while the link is held or while text has arrived since the last
        // indicator tick.
        if (!m_rxMark && !m_held) {
            const bool pollsAllowed = m_policy.PollInBootstrap || !m_bootstrap;
            if (m_queue.isEmpty() && m_baudPending) {
                endBaudChange();   // nothing polled in this tick
            } else if (m_queue.isEmpty() && pollsAllowed && (m_policy.PollSupplier || !m_policy.PollWords.isEmpty())) {
                const bool quiet = m_policy.PollQuietMs <= 0 || m_lastRx < 0
                                   || m_clock->now() - m_lastRx >= m_policy.PollQuietMs;
                if (quiet && ++m_idleTicks >= std::max(1, m_policy.PollEvery)) {
                    m_idleTicks = 0;
                    const QStringList polls = m_policy.PollSupplier ? m_policy.PollSupplier() : m_policy.PollWords;
                    for (const QString& w : polls) QueueCommand(w);
                }
            }
            // A running time-out means the head is still waiting for its reply.
            if (!m_queue.isEmpty() && !m_timeoutTimer->isActive()) sendHead();
        }
    } else if (m_identified) {
        m_identified = false;
        m_bootstrap = false;
        ResetDeviceInfo();
    } else if (m_transport->state() == EngineTransport::State::Connecting) {
        setLinkLabel(LinkLabel::Connecting);
    } else {
        setLinkLabel(LinkLabel::Disconnected);
        if (m_policy.ReopenOnTick) m_transport->open();
    }
    emit ticked(open);
}

void DeviceEngine::sendHead()
{
    if (m_shutDown) return;
    const QString head = m_queue.first();
    m_txMark = true;
    // Poll words are logged as polling, event words as events, and anything else as sent.
    LogDebug(QStringLiteral("Tx: ") + head,
             wordFits(head, m_policy.PollLogWords, m_policy.PollLogRule)       ? LogPolling
             : wordFits(head, m_policy.EventLogWords, WordMatch::Contains) ? LogEvent
                                                                             : LogSent);
    m_timeoutTimer->start();
    sendLine(head);
}

void DeviceEngine::sendLine(const QString& line)
{
    // Commands and their arguments are ASCII; numbers are formatted with "."
    // by the panels whatever the desktop's locale.
    if (!m_transport || m_shutDown || !m_transport->send(line.toLatin1() + m_policy.LineEnd))
        LogDebug(QStringLiteral("Tx Fail"), LogSent);
}

void DeviceEngine::removeHead()
{
    if (m_queue.isEmpty()) return;
    m_queue.removeFirst();
    // queueDrained fires only when the last entry leaves.
    if (m_queue.isEmpty()) emit queueDrained();
}

void DeviceEngine::TimeoutTimerTimer()
{
    m_timeoutTimer->stop();
    // A hook that returns true takes over this time-out completely.
    if (m_timeoutHook && m_timeoutHook()) return;
    if (m_queue.isEmpty() || m_held) return;
    if (m_busy) {
        // A busy unit is still working on the head: wait another period.
        m_timeoutTimer->start();
        return;
    }
    // With the cap at 2, the first two time-outs of a head leave it queued for the next idle tick;
    // the third goes on to the miss count and the resend rule. acceptHead resets m_kept.
    if (m_keepUnanswered && m_kept < m_keepCap) {
        ++m_kept;   // the next idle tick sends the same head again
        return;
    }
    m_kept = 0;
    const QString head = m_queue.first();
    LogDebug(QStringLiteral("Tx Timeout : ") + head, LogSent);
    if (wordFits(head, m_policy.MissWords, WordMatch::Is)
        || wordFits(head, m_policy.MissPrefixes, WordMatch::BeginsWith))
        ++m_missCount;
    emit headTimedOut(head);
    if (m_queue.isEmpty() || m_queue.first() != head) return;   // a handler settled it
    // A negative MaxResends means no limit. With 2, the head is resent twice, and the third
    // time-out removes it.
    if (m_policy.OnTimeout == TimeoutRule::Resend
        && (m_policy.MaxResends < 0 || m_resends < m_policy.MaxResends)) {
        ++m_resends;
        // On a closed link the resend is still counted but not sent; the next tick sends the head.
        if (m_policy.Resend == ResendWhen::AtOnce && isOpen()) {
            m_timeoutTimer->start();
            sendLine(head);
        }
        // NextTick: the next idle tick sends the same head again.
    } else {
        // With ResendCountSpansHeads the count carries over to the next head, so a limit covers a
        // run of heads.
        if (!m_policy.ResendCountSpansHeads) m_resends = 0;
        removeHead();
        if (m_policy.OnTimeout == TimeoutRule::Reopen) {
            Disconnect();
            return;
        }
    }
    // With MissLimit 2, the third counted miss without a reply in between closes the link;
    // DispatchReply sets the count back to 0.
    if (m_policy.MissLimit >= 0 && m_missCount > m_policy.MissLimit) Disconnect();
}

void DeviceEngine::IndicatorTimerTimer()
{
    const bool open = isOpen();
    // Each lamp shows activity within the last period, then starts dark again.
    emit lampsChanged(open && m_rxMark, open && m_txMark);
    m_rxMark = false;
    m_txMark = false;
}

void DeviceEngine::ReceiveData(const QByteArray& bytes)
{
    // While a tap is set, it gets the raw bytes: no framing, busy state, logging or dispatch.
    if (m_byteTap) {
        m_rxMark = true;
        // A copy: the tap may clear itself while it runs.
        const ByteTap tap = m_byteTap;
        tap(bytes);
        return;
    }
    // The callback marks receipt; unitBusyChanged fires only when the busy state changes.
    m_framer.feed(bytes, [this](bool busy) {
        m_rxMark = true;
        if (busy == m_busy) return;
        m_busy = busy;
        emit unitBusyChanged(busy);
    });
    if (const int lost = m_framer.takeOverflow())
        LogDebug(QStringLiteral("Rx overflow: %1 line(s) longer than %2 characters dropped")
                     .arg(lost)
                     .arg(m_policy.MaxLineLength),
                 LogEvent);
    if (const int lost = m_framer.takeBacklogDrops())
        LogDebug(QStringLiteral("Rx overflow: %1 line(s) dropped, %2 characters were waiting")
                     .arg(lost)
                     .arg(LineFramer::kMaxWaitingText),
                 LogEvent);
    ProcessRxBuffer();
}

void DeviceEngine::ProcessRxBuffer()
{
    // A parser may run a modal box whose event loop delivers more text; the
    // outer loop picks that up, so lines are never cut twice or out of order.
    if (m_processing) return;
    m_processing = true;
    for (;;) {
        bool sawText = false;
        const std::optional<QString> line = m_framer.next(&sawText);
        if (sawText) {
            m_rxMark = true;
            // Any text, even part of a line, counts as an answer for the miss count when the
            // policy says so.
            if (m_policy.AnyByteClearsMisses) m_missCount = 0;
        }
        if (!line) break;
        // This time is what the poll quiet check measures from.
        m_lastRx = m_clock->now();
        // A reboot notice in Requery mode is handled here and neither logged nor dispatched.
        if (rebootRequery(*line)) continue;
        LogDebug(QStringLiteral("Rx: ") + *line,
                 wordFits(*line, m_policy.StatusPrefixes, m_policy.StatusRule)      ? LogPolling
                 : wordFits(*line, m_policy.EventLogWords, WordMatch::Contains) ? LogEvent
                                                                                  : LogReceived);
        DispatchReply(m_policy.UpperCaseReplies ? line->toUpper() : *line);
    }
    m_processing = false;
}

bool DeviceEngine::rebootRequery(const QString& line)
{
    // This applies only in Requery mode; other reboot modes reach the reset in DispatchReply.
    if (m_policy.OnReboot != EnginePolicy::RebootKind::Requery || m_policy.RebootNotice.isEmpty()
        || !wordFits(line, {m_policy.RebootNotice}, m_policy.RebootRule))
        return false;
    // The unit restarted: what it sent before is stale, and so is the
    // command it was working on. It is asked who it is again; the panel keeps
    // what it shows until the answers come.
    m_missCount = 0;
    m_framer.clear();
    m_timeoutTimer->stop();
    m_resends = 0;
    // The head is dropped without headAccepted, and "UID:" goes to the end of the queue, after any
    // entries still waiting.
    removeHead();
    m_queue.append(kUid);
    emit rebooted();
    return true;
}

void DeviceEngine::acceptHead()
{
    // The timer stops even when the queue is empty.
    m_timeoutTimer->stop();
    m_resends = 0;
    m_kept = 0;
    if (m_queue.isEmpty()) return;
    const QString head = m_queue.first();
    removeHead();
    // Handlers of headAccepted already see the next entry at the front of the queue.
    emit headAccepted(head);
}

void DeviceEngine::ResetDeviceInfo()
{
    // Clearing the queue emits no queueDrained.
    m_queue.clear();
    m_framer.clear();
    // A reply awaited for a command that no longer exists would hold back the
    // next "UID:" for up to a whole time-out.
    m_timeoutTimer->stop();
    m_resends = 0;
    // A baud change of a lost unit is over.
    if (m_baudPending) endBaudChange();
    setLinkLabel(LinkLabel::Disconnected);
    emit deviceInfoReset();
}

bool DeviceEngine::modelMatches(const QString& unitId) const
{
    switch (m_policy.ModelRule) {
    case ModelMatch::Any: return true;
    case ModelMatch::Equals: return wordFits(unitId, m_policy.ModelId, WordMatch::Is);
    case ModelMatch::StartsWith: return wordFits(unitId, m_policy.ModelId, WordMatch::BeginsWith);
    case ModelMatch::Contains: return wordFits(unitId, m_policy.ModelId, WordMatch::Contains);
    }
    return false;
}

void DeviceEngine::queueChainAfter(int index)
{
    if (m_policy.IdentChainAtOnce) {
        // Everything was asked at once: the last query's answer completes it.
        if (index + 1 == m_policy.IdentChain.size()) m_chainComplete = true;
        return;
    }
    // For the chain {"A:","B:","C:"}, the answer to A: queues B:, the answer to B: queues C:, and
    // the answer to C: completes the chain.
    if (index + 1 < m_policy.IdentChain.size()) m_queue.append(m_policy.IdentChain.at(index + 1));
    else m_chainComplete = true;
}

Verdict DeviceEngine::dispatchIdentity(const QString& line)
{
    if (!line.startsWith(kUid)) return Verdict::Reject;
    // With ModelFieldEnd ',', "UID:X280,123" gives "X280".
    QString unitId = line.mid(kUid.size());
    if (!m_policy.ModelFieldEnd.isNull()) unitId = unitId.section(m_policy.ModelFieldEnd, 0, 0);
    m_identified = true;
    m_bootstrap = false;
    setLinkLabel(LinkLabel::Connected);
    emit identityReply(unitId);
    // Keep leaves the head queued; the next tick finds the link closed while identified and resets
    // everything.
    if (!modelMatches(unitId)) {
        m_transport->close();
        emit wrongDevice(unitId);
        return Verdict::Keep;
    }
    // A failed check rejects the reply: the head stays queued and nothing of the chain is queued.
    if (m_policy.IdentityCheck && !m_policy.IdentityCheck(unitId)) return Verdict::Reject;
    // The follow-ups come after the chain, or after its first query.
    if (m_policy.IdentChainAtOnce) m_queue.append(m_policy.IdentChain);
    else if (!m_policy.IdentChain.isEmpty()) m_queue.append(m_policy.IdentChain.first());
    m_queue.append(m_policy.IdentFollowUps);
    // With no chain, identification completes on this reply.
    if (m_policy.IdentChain.isEmpty()) m_chainComplete = true;
    return Verdict::Accept;
}

Verdict DeviceEngine::dispatchChain(int index, const QString& line)
{
    const QString& query = m_policy.IdentChain.at(index);
    if (line.startsWith(query)) {
        queueChainAfter(index);
        emit chainReply(query, line);
        if (!m_policy.LoginAfter.isEmpty() && query == m_policy.LoginAfter) {
            // The answer is settled before the login runs, so a modal login
            // dialog cannot see the query time out behind it.
            acceptHead();
            // The hold keeps ticks and time-outs away while the login runs; the head is already
            // settled, so the result is Keep.
            holdLink();
            emit loginStep();
            releaseLink();
            return Verdict::Keep;
        }
        return Verdict::Accept;
    }
    for (const IdentAlternate& alt : m_policy.IdentAlternates) {
        if (alt.query != query || !line.startsWith(alt.replyPrefix)) continue;
        if (alt.action == IdentAlternate::Bootstrap) {
            // Bootstrap stops the chain, and polls stop unless PollInBootstrap is set.
            m_bootstrap = true;
            emit chainReply(query, line);
            emit bootstrapMode(line.mid(alt.replyPrefix.size()));
        } else {
            queueChainAfter(index);
            emit chainReply(query, line);
        }
        return Verdict::Accept;
    }
    return Verdict::Reject;
}

Verdict DeviceEngine::dispatchSerialWrite(const QString& line)
{
    // ACK, NAK and ERR all settle the head; only ACK also queues a new "UID:".
    if (line.startsWith(QLatin1String("ACK:"))) {
        // Identify again, so the new number reaches the launcher through the chain.
        m_queue.append(kUid);
    } else if (!line.startsWith(QLatin1String("NAK:")) && !line.startsWith(QLatin1String("ERR:"))) {
        return Verdict::Reject;
    }
    acceptHead();
    emit serialWriteAnswered(line);
    return Verdict::Keep;   // already settled
}

void DeviceEngine::DispatchReply(const QString& line)
{
    // Any complete line counts as an answer to the miss count.
    m_missCount = 0;

    if (rebootRequery(line)) return;
    // Outside Requery mode, a reboot notice resets everything and forgets the identity.
    if (!m_policy.RebootNotice.isEmpty()
        && wordFits(line, {m_policy.RebootNotice}, m_policy.RebootRule)) {
        LogDebug(QStringLiteral("Rebooted!"), LogEvent);
        m_identified = false;
        m_bootstrap = false;
        ResetDeviceInfo();
        emit rebooted();
        return;
    }

    // The catcher takes a line without settling the head; the interceptor takes it and settles the
    // head.
    if (m_catcher && m_catcher(line)) return;
    if (m_interceptor && m_interceptor(line)) {
        acceptHead();
        return;
    }

    // A line with no head waiting is dropped.
    if (m_queue.isEmpty()) {
        if (m_policy.ResendCountSpansHeads) m_resends = 0;
        return;
    }
    // With JudgeOnlyOutstanding, a line that arrives while no send is awaited is dropped.
    if (m_policy.JudgeOnlyOutstanding && !m_timeoutTimer->isActive()) return;
    // The queued head is upper-cased in place, so it compares with the upper-cased line.
    if (m_policy.UpperCaseReplies) m_queue.first() = m_queue.first().toUpper();
    const QString head = m_policy.UpperCaseHeadToPick ? m_queue.first().toUpper() : m_queue.first();
    // Cleared so that only this line's dispatch can raise identificationComplete.
    m_chainComplete = false;

    Verdict verdict = Verdict::Reject;
    bool matched = false;
    if (head == kUid) {
        matched = true;
        verdict = dispatchIdentity(line);
    } else if (const int chainIndex = m_policy.IdentChain.indexOf(head); chainIndex >= 0) {
        matched = true;
        verdict = dispatchChain(chainIndex, line);
    } else if (m_policy.BuiltInSerialWrite && head.startsWith(kWsn)) {
        matched = true;
        verdict = dispatchSerialWrite(line);
    }
    if (!matched) {
        for (const DispatchRow& row : m_panelRows) {
            if (!row.fits(head)) continue;
            matched = true;
            const Verdict v = row.parse ? row.parse(line, head) : Verdict::Reject;
            // Accept beats Keep and Keep beats Reject, so with DispatchEveryRow the rows Keep then
            // Accept give Accept.
            if (v == Verdict::Accept || (v == Verdict::Keep && verdict == Verdict::Reject)) verdict = v;
            if (!m_policy.DispatchEveryRow) break;
        }
    }
    // Only the word that started the change completes it, not another
    // unclaimed command that happens to be answered meanwhile.
    if (!matched && m_baudPending && !m_baudWord.isEmpty() && head == m_baudWord) {
        matched = true;
        verdict = dispatchBaudWord(line);
    }
    if (!matched && wordFits(line, m_policy.AckReplies, WordMatch::BeginsWith)) verdict = Verdict::Accept;

    // A batch of joined queries is settled by its last answer, not its first.
    if (verdict == Verdict::Accept && m_policy.BatchComplete
        && (m_policy.BatchCompleteAnyHead || head.contains(QLatin1Char('\r'))) && !m_policy.BatchComplete(head))
        verdict = Verdict::Keep;
    // Keep and Reject leave the head queued; Keep is used where a handler has already settled it.
    if (verdict == Verdict::Accept) acceptHead();
    // identificationComplete fires only after the head is settled.
    if (m_chainComplete) {
        m_chainComplete = false;
        emit identificationComplete();
    }
}
