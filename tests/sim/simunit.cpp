/*
 * Turns bytes from the attached UnitPort into lines, records each line with its arrival time and
 * answers by the script or by an overriding handleLine(). onReceived() frames the lines, and
 * handleLine() tries a handler, then fixed replies, then the default reply. reply() shapes each
 * answer into delayed and chunked pieces queued in m_outgoing. pump() drains that queue, starting
 * the single-shot timer for a piece with a delay and writing the rest at once through writeNow(),
 * which also records what was sent. The send methods call writeNow() directly and skip the queue.
 */
#include "sim/simunit.h"

#include <QTimer>

SimUnit::SimUnit(QObject* parent) : QObject(parent)
{
    m_clock.start();
    m_outTimer = new QTimer(this);
    m_outTimer->setSingleShot(true);
    connect(m_outTimer, &QTimer::timeout, this, &SimUnit::pump);
}

SimUnit::~SimUnit() = default;

void SimUnit::attach(UnitPort* port)
{
    // Only this unit's connections to the old port are cut, and a half line from the old port is
    // thrown away so it cannot merge with the new port's bytes.
    if (m_port)
        m_port->disconnect(this);
    m_port = port;
    m_partial.clear();
    if (port)
        connect(port, &UnitPort::received, this, &SimUnit::onReceived);
}

UnitPort* SimUnit::port() const { return m_port; }

// An empty set would end no line at all, so it falls back to CR alone.
void SimUnit::setLineTerminators(Terminators which) { m_terminators = which ? which : Terminators(CR); }
void SimUnit::setReplyTerminator(const QByteArray& bytes) { m_replyTerminator = bytes; }
QByteArray SimUnit::replyTerminator() const { return m_replyTerminator; }

void SimUnit::setReply(const QByteArray& word, const QByteArray& reply)
{
    setReplies(word, {reply});
}

void SimUnit::setReplies(const QByteArray& word, const QList<QByteArray>& replies)
{
    // A word holds either fixed replies or a handler, never both: setting one removes the other.
    m_handlers.remove(word.toUpper());
    m_replies.insert(word.toUpper(), replies);
}

void SimUnit::setHandler(const QByteArray& word, Handler handler)
{
    m_replies.remove(word.toUpper());
    m_handlers.insert(word.toUpper(), std::move(handler));
}

void SimUnit::clearScript(const QByteArray& word)
{
    m_replies.remove(word.toUpper());
    m_handlers.remove(word.toUpper());
}

void SimUnit::setDefaultReply(const QByteArray& reply) { m_defaultReply = reply; }
void SimUnit::setSilent(bool silent) { m_silent = silent; }

void SimUnit::setSilent(const QByteArray& word, bool silent)
{
    if (silent)
        m_silentWords.insert(word.toUpper());
    else
        m_silentWords.remove(word.toUpper());
}

bool SimUnit::isSilent() const { return m_silent; }

bool SimUnit::isSilentFor(const QByteArray& word) const
{
    return m_silent || m_silentWords.contains(word.toUpper());
}
void SimUnit::setReplyDelay(int ms) { m_replyDelay = qMax(0, ms); }

void SimUnit::setChunking(int bytesPerChunk, int gapMs)
{
    m_chunkSize = qMax(0, bytesPerChunk);
    m_chunkGap = qMax(0, gapMs);
}

void SimUnit::setLowerCaseReplies(bool on) { m_lowerCase = on; }

QByteArray SimUnit::commandWord(const QByteArray& line)
{
    const qsizetype colon = line.indexOf(':');
    // The colon stays in the word: "FRQ:48000" gives "FRQ:", and "PING" gives "PING".
    return colon < 0 ? line : line.left(colon + 1);
}

void SimUnit::onReceived(const QByteArray& bytes)
{
    m_allReceived.append(bytes);
    for (const char c : bytes) {
        m_partial.append(c);
        const bool ends = (c == '\r' && m_terminators.testFlag(CR)) || (c == '\n' && m_terminators.testFlag(LF));
        if (!ends)
            continue;
        // Example with CR | LF: for "FRQ:1\r\n", the CR ends a line with text "FRQ:1"; the LF that
        // follows yields an empty text, so it is appended to that line's raw bytes instead of
        // making a line.
        QByteArray text = m_partial;
        // Stray line-end bytes around a line (the LF of a CR LF when only CR
        // ends lines) are no part of it.
        while (!text.isEmpty() && (text.front() == '\r' || text.front() == '\n'))
            text.remove(0, 1);
        while (!text.isEmpty() && (text.back() == '\r' || text.back() == '\n'))
            text.chop(1);
        if (text.isEmpty()) {
            if (!m_lines.isEmpty())
                m_lines.last().raw.append(m_partial);
            m_partial.clear();
            continue;
        }
        // The line is recorded before handleLine() runs, so it shows in received() even when the
        // unit stays silent.
        m_lines.append({text, m_partial, m_clock.elapsed()});
        m_partial.clear();
        emit lineReceived(QString::fromLatin1(text));
        handleLine(text);
    }
}

void SimUnit::handleLine(const QByteArray& line)
{
    const QByteArray word = commandWord(line).toUpper();
    // A silent line is recorded but not answered; a handler wins over fixed replies, which win
    // over the default reply.
    if (isSilentFor(word))
        return;
    if (const auto h = m_handlers.constFind(word); h != m_handlers.constEnd()) {
        reply((*h)(line));
        return;
    }
    if (const auto r = m_replies.constFind(word); r != m_replies.constEnd()) {
        reply(*r);
        return;
    }
    if (!m_defaultReply.isEmpty())
        reply({m_defaultReply});
}

void SimUnit::reply(const QList<QByteArray>& lines)
{
    bool first = true;
    for (const QByteArray& line : lines) {
        // The terminator is added before chunking, so it can be split across chunks. Example with
        // delay 50, chunk size 4 and gap 10: "ACK:\r" goes out as "ACK:" after 50 ms and "\r" 10
        // ms later; later lines of the same answer wait the gap, or no time at all when not
        // chunking.
        const QByteArray bytes = (m_lowerCase ? line.toLower() : line) + m_replyTerminator;
        if (m_chunkSize <= 0) {
            enqueue(first ? m_replyDelay : 0, bytes);
            first = false;
            continue;
        }
        for (qsizetype at = 0; at < bytes.size(); at += m_chunkSize) {
            enqueue(first ? m_replyDelay : m_chunkGap, bytes.mid(at, m_chunkSize));
            first = false;
        }
    }
}

void SimUnit::enqueue(int delayMs, const QByteArray& bytes)
{
    m_outgoing.append({delayMs, bytes});
    pump();
}

void SimUnit::pump()
{
    // Pieces leave strictly in order: while the timer runs, nothing is written, even a later piece
    // with no delay. A delayed piece has its delay zeroed when the timer starts, so pump() writes
    // it at once on the timeout.
    while (!m_outgoing.isEmpty() && !m_outTimer->isActive()) {
        Outgoing& next = m_outgoing.first();
        if (next.delayMs > 0) {
            m_outTimer->start(next.delayMs);
            next.delayMs = 0;
            return;
        }
        writeNow(m_outgoing.takeFirst().bytes);
    }
}

void SimUnit::writeNow(const QByteArray& bytes)
{
    // Without a port, bytes are discarded and not recorded as sent.
    if (!m_port || bytes.isEmpty())
        return;
    m_port->write(bytes);
    m_allSent.append(bytes);
    emit bytesSent(bytes);
}

void SimUnit::sendLine(const QByteArray& line) { writeNow(line + m_replyTerminator); }
void SimUnit::sendRaw(const QByteArray& bytes) { writeNow(bytes); }
void SimUnit::sendXoff() { writeNow(QByteArray(1, '\x13')); }
void SimUnit::sendXon() { writeNow(QByteArray(1, '\x11')); }

void SimUnit::setReading(bool on)
{
    if (m_port)
        m_port->setReading(on);
}

void SimUnit::disconnectLink()
{
    // Queued replies are discarded, so none of them reaches a reopened link.
    m_outgoing.clear();
    m_outTimer->stop();
    m_partial.clear();
    if (m_port)
        m_port->drop();
}

bool SimUnit::reconnectLink()
{
    // False when no port is attached.
    return m_port && m_port->reopen();
}

QList<SimUnit::ReceivedLine> SimUnit::received() const { return m_lines; }

QStringList SimUnit::receivedLines() const
{
    QStringList lines;
    for (const ReceivedLine& l : m_lines)
        lines.append(QString::fromLatin1(l.text));
    return lines;
}

int SimUnit::countReceived(const QByteArray& word) const
{
    // Counts by command word, so countReceived("FRQ:") matches both "frq:44100" and "FRQ:48000".
    const QByteArray wanted = word.toUpper();
    int n = 0;
    for (const ReceivedLine& l : m_lines) {
        if (commandWord(l.text).toUpper() == wanted)
            ++n;
    }
    return n;
}

QByteArray SimUnit::receivedBytes() const { return m_allReceived; }
QByteArray SimUnit::sentBytes() const { return m_allSent; }

void SimUnit::clearRecords()
{
    // Only the records are cleared; the partial line and any queued output stay.
    m_lines.clear();
    m_allReceived.clear();
    m_allSent.clear();
}

qint64 SimUnit::elapsedMs() const { return m_clock.elapsed(); }
