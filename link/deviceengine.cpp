#include "link/deviceengine.h"

namespace {
const QString kUid = QStringLiteral("UID:");
const QString kWsn = QStringLiteral("WSN:");

bool isLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}
} // namespace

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
    : QObject(parent), m_policy(policy), m_transport(transport),
      m_clock(clock ? clock : QtEngineClock::instance())
{
    m_statusTimer = m_clock->createTimer(m_policy.StatusTick, false, [this] { StatusTimerTimer(); });
    m_timeoutTimer = m_clock->createTimer(m_policy.ReplyTimeout, true, [this] { TimeoutTimerTimer(); });
    m_indicatorTimer = m_clock->createTimer(m_policy.IndicatorTick, false, [this] { IndicatorTimerTimer(); });
    connect(m_transport, &EngineTransport::received, this, &DeviceEngine::ReceiveData);
    m_statusTimer->start();
    m_indicatorTimer->start();
}

DeviceEngine::~DeviceEngine()
{
    // Timers first: nothing may fire into a half-destroyed engine.
    m_statusTimer.reset();
    m_timeoutTimer.reset();
    m_indicatorTimer.reset();
}

void DeviceEngine::QueueCommand(const QString& text) { m_queue.append(text); }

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
    if (m_transport->isOpen()) return true;
    if (!m_transport->open()) return false;
    // A fresh link starts with a clean miss count; otherwise the misses that
    // closed the last link would close this one at its first time-out.
    m_missCount = 0;
    m_idleTicks = 0;
    return true;
}

void DeviceEngine::Disconnect()
{
    m_transport->close();
    m_rxBuffer.clear();
}

void DeviceEngine::setLinkLabel(LinkLabel label)
{
    if (label == m_label) return;
    m_label = label;
    emit linkLabelChanged(label);
}

void DeviceEngine::stopStatusTimer() { m_statusTimer->stop(); }
void DeviceEngine::startStatusTimer() { m_statusTimer->start(); }

void DeviceEngine::StatusTimerTimer()
{
    const QString portText = m_transport->linkText();
    if (portText != m_portLabel) {
        m_portLabel = portText;
        emit portLabelChanged(portText);
    }

    const bool open = m_transport->isOpen();
    if (open) {
        if (!m_identified) {
            setLinkLabel(LinkLabel::Connecting);
            if (m_queue.isEmpty()) QueueCommand(kUid);
        }
        if (!m_rxMark) {
            if (m_queue.isEmpty() && !m_policy.PollWords.isEmpty()
                && (m_policy.PollInBootstrap || !m_bootstrap)) {
                const bool quiet = m_policy.PollQuietMs <= 0 || m_lastRx < 0
                                   || m_clock->now() - m_lastRx >= m_policy.PollQuietMs;
                if (quiet && ++m_idleTicks >= std::max(1, m_policy.PollEvery)) {
                    m_idleTicks = 0;
                    for (const QString& w : m_policy.PollWords) QueueCommand(w);
                }
            }
            if (!m_queue.isEmpty() && !m_timeoutTimer->isActive()) sendHead();
        }
    } else if (m_identified) {
        m_identified = false;
        m_bootstrap = false;
        ResetDeviceInfo();
    } else {
        setLinkLabel(LinkLabel::Disconnected);
    }
    emit ticked(open);
}

void DeviceEngine::sendHead()
{
    const QString head = m_queue.first();
    m_txMark = true;
    LogDebug(QStringLiteral("Tx: ") + head,
             wordFits(head, m_policy.PollLogWords, m_policy.PollLogRule) ? LogPolling : LogSent);
    m_timeoutTimer->start();
    // Commands and their arguments are ASCII; numbers are formatted with "."
    // by the panels whatever the desktop's locale.
    if (!m_transport->send(head.toLatin1() + m_policy.LineEnd))
        LogDebug(QStringLiteral("Tx Fail"), LogSent);
}

void DeviceEngine::TimeoutTimerTimer()
{
    m_timeoutTimer->stop();
    if (m_queue.isEmpty()) return;
    const QString head = m_queue.first();
    LogDebug(QStringLiteral("Tx Timeout : ") + head, LogSent);
    if (wordFits(head, m_policy.MissWords, WordMatch::Is)) ++m_missCount;
    emit headTimedOut(head);
    if (m_policy.OnTimeout == TimeoutRule::Resend
        && (m_policy.MaxResends < 0 || m_resends < m_policy.MaxResends)) {
        ++m_resends;   // the next idle tick sends the same head again
    } else {
        m_resends = 0;
        m_queue.removeFirst();
    }
    if (m_policy.MissLimit >= 0 && m_missCount > m_policy.MissLimit) Disconnect();
}

void DeviceEngine::IndicatorTimerTimer()
{
    const bool open = m_transport->isOpen();
    emit lampsChanged(open && m_rxMark, open && m_txMark);
    m_rxMark = false;
    m_txMark = false;
}

void DeviceEngine::ReceiveData(const QByteArray& bytes)
{
    // The unit's text ends at a NUL byte, as the receive event always took it.
    const int nul = bytes.indexOf('\0');
    m_rxBuffer += QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
    ProcessRxBuffer();
}

void DeviceEngine::ProcessRxBuffer()
{
    // A parser may run a modal box whose event loop delivers more text; the
    // outer loop picks that up, so lines are never cut twice or out of order.
    if (m_processing) return;
    m_processing = true;
    while (!m_rxBuffer.isEmpty()) {
        m_rxMark = true;
        if (m_policy.AnyByteClearsMisses) m_missCount = 0;
        if (!isLetter(m_rxBuffer.at(0))) {
            m_rxBuffer.remove(0, 1);
            continue;
        }
        const int cr = m_rxBuffer.indexOf(QLatin1Char('\r'));
        if (cr < 0) break;
        const QString line = m_rxBuffer.left(cr);
        m_rxBuffer.remove(0, cr + 1);
        m_lastRx = m_clock->now();
        LogDebug(QStringLiteral("Rx: ") + line,
                 wordFits(line, m_policy.StatusPrefixes, m_policy.StatusRule) ? LogPolling : LogReceived);
        DispatchReply(m_policy.UpperCaseReplies ? line.toUpper() : line);
    }
    m_processing = false;
}

void DeviceEngine::acceptHead()
{
    m_timeoutTimer->stop();
    m_resends = 0;
    if (!m_queue.isEmpty()) m_queue.removeFirst();
}

void DeviceEngine::ResetDeviceInfo()
{
    m_queue.clear();
    m_rxBuffer.clear();
    // A reply awaited for a command that no longer exists would hold back the
    // next "UID:" for up to a whole time-out.
    m_timeoutTimer->stop();
    m_resends = 0;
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
    if (m_policy.IdentChainAtOnce) return;
    if (index + 1 < m_policy.IdentChain.size()) QueueCommand(m_policy.IdentChain.at(index + 1));
    else m_chainComplete = true;
}

Verdict DeviceEngine::dispatchIdentity(const QString& line)
{
    if (!line.startsWith(kUid)) return Verdict::Reject;
    const QString unitId = line.mid(kUid.size());
    m_identified = true;
    m_bootstrap = false;
    setLinkLabel(LinkLabel::Connected);
    emit identityReply(unitId);
    if (!modelMatches(unitId)) {
        m_transport->close();
        emit wrongDevice(unitId);
        return Verdict::Keep;
    }
    if (m_policy.IdentChainAtOnce) {
        for (const QString& q : m_policy.IdentChain) QueueCommand(q);
    } else if (!m_policy.IdentChain.isEmpty()) {
        QueueCommand(m_policy.IdentChain.first());
    }
    if (m_policy.IdentChain.isEmpty()) m_chainComplete = true;
    return Verdict::Accept;
}

Verdict DeviceEngine::dispatchChain(int index, const QString& line)
{
    const QString& query = m_policy.IdentChain.at(index);
    if (line.startsWith(query)) {
        queueChainAfter(index);
        emit chainReply(query, line);
        return Verdict::Accept;
    }
    for (const IdentAlternate& alt : m_policy.IdentAlternates) {
        if (alt.query != query || !line.startsWith(alt.replyPrefix)) continue;
        if (alt.action == IdentAlternate::Bootstrap) {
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
    if (line.startsWith(QLatin1String("ACK:"))) {
        // Identify again, so the new number reaches the launcher through the chain.
        QueueCommand(kUid);
    } else if (!line.startsWith(QLatin1String("NAK:")) && !line.startsWith(QLatin1String("ERR:"))) {
        return Verdict::Reject;
    }
    acceptHead();
    emit serialWriteAnswered(line);
    return Verdict::Keep;   // already settled
}

void DeviceEngine::DispatchReply(const QString& line)
{
    m_missCount = 0;

    if (!m_policy.RebootNotice.isEmpty()
        && wordFits(line, {m_policy.RebootNotice}, m_policy.RebootRule)) {
        LogDebug(QStringLiteral("Rebooted!"), LogEvent);
        m_identified = false;
        m_bootstrap = false;
        ResetDeviceInfo();
        emit rebooted();
        return;
    }

    if (m_interceptor && m_interceptor(line)) {
        acceptHead();
        return;
    }

    if (m_queue.isEmpty()) return;
    if (m_policy.UpperCaseReplies) m_queue.first() = m_queue.first().toUpper();
    const QString head = m_queue.first();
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
            if (v == Verdict::Accept || (v == Verdict::Keep && verdict == Verdict::Reject)) verdict = v;
            if (!m_policy.DispatchEveryRow) break;
        }
    }
    if (!matched && wordFits(line, m_policy.AckReplies, WordMatch::BeginsWith)) verdict = Verdict::Accept;

    if (verdict == Verdict::Accept) acceptHead();
    if (m_chainComplete) {
        m_chainComplete = false;
        emit identificationComplete();
    }
}
