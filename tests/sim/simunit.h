#pragma once
// A simulated unit: cuts what the panel sends into lines, records them and
// answers by a script. Event driven on the GUI thread, no threads, no sleeps.
//
//   PtyPort pty;  pty.registerAsCom(3);
//   SimUnit unit; unit.attach(&pty);
//   unit.setReply("UID:", "UID:LX-190");
//   unit.setHandler("FRQ:", [](const QByteArray&) { return QList<QByteArray>{"ACK:"}; });
//
// A model subclasses it and overrides handleLine(), or just fills the script.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include "sim/unitport.h"

class QTimer;

class SimUnit : public QObject {
    Q_OBJECT
public:
    // Bytes that end a received line (any of them; empty lines are dropped,
    // so CR LF and LF CR both give one line).
    enum Terminator { CR = 0x1, LF = 0x2 };
    Q_DECLARE_FLAGS(Terminators, Terminator)

    using Handler = std::function<QList<QByteArray>(const QByteArray& line)>;

    struct ReceivedLine {
        QByteArray text;  // the line without line-end bytes
        QByteArray raw;   // exactly the bytes it arrived as, line ends included
        qint64 atMs = 0;  // arrival, ms since the unit was created
    };

    explicit SimUnit(QObject* parent = nullptr);
    ~SimUnit() override;

    // Talks through this port from now on (not owned).
    void attach(UnitPort* port);
    UnitPort* port() const;

    // ---- framing
    void setLineTerminators(Terminators which); // default CR | LF
    void setReplyTerminator(const QByteArray& bytes); // default "\r"
    QByteArray replyTerminator() const;

    // ---- script
    // The command word is the text up to and including the first ":" (the
    // whole line when it has none), compared upper-cased.
    void setReply(const QByteArray& word, const QByteArray& reply);
    void setReplies(const QByteArray& word, const QList<QByteArray>& replies);
    void setHandler(const QByteArray& word, Handler handler);
    void clearScript(const QByteArray& word);
    // Answer to unknown words; empty = say nothing. Default none.
    void setDefaultReply(const QByteArray& reply);
    // Say nothing at all, or nothing to one word (the line is still recorded).
    void setSilent(bool silent);
    void setSilent(const QByteArray& word, bool silent);
    bool isSilent() const;
    // Whether a line with this command word would go unanswered.
    bool isSilentFor(const QByteArray& word) const;

    // ---- reply shaping
    void setReplyDelay(int ms);                  // before each answer
    void setChunking(int bytesPerChunk, int gapMs); // 0 = whole line at once
    void setLowerCaseReplies(bool on);

    // ---- actions, now
    void sendLine(const QByteArray& line);  // unsolicited line + reply terminator (e.g. a reboot notice)
    void sendRaw(const QByteArray& bytes);  // exactly these bytes (garbage, NULs, XON/XOFF)
    void sendXoff();                        // 0x13: a panel with XON/XOFF stops sending
    void sendXon();                         // 0x11
    void setReading(bool on);               // off: the panel's output is no longer drained
    void disconnectLink();                  // drop the link (close pty master / TCP client)
    bool reconnectLink();

    // ---- records
    QList<ReceivedLine> received() const;
    QStringList receivedLines() const;
    int countReceived(const QByteArray& word) const;
    QByteArray receivedBytes() const;      // every byte received, in order
    QByteArray sentBytes() const;          // every byte sent, in order
    void clearRecords();
    qint64 elapsedMs() const;

signals:
    void lineReceived(const QString& line);
    void bytesSent(const QByteArray& bytes);

protected:
    // Called for each received line (without its line end). The default
    // answers by the script; a model overrides this for state.
    virtual void handleLine(const QByteArray& line);
    // Sends replies shaped by delay, chunking, case and terminator.
    void reply(const QList<QByteArray>& lines);
    static QByteArray commandWord(const QByteArray& line);

private:
    struct Outgoing {
        int delayMs = 0;
        QByteArray bytes;
    };
    void onReceived(const QByteArray& bytes);
    void enqueue(int delayMs, const QByteArray& bytes);
    void pump();
    void writeNow(const QByteArray& bytes);

    QPointer<UnitPort> m_port;
    Terminators m_terminators = Terminators(CR | LF);
    QByteArray m_replyTerminator = "\r";
    QHash<QByteArray, QList<QByteArray>> m_replies;
    QHash<QByteArray, Handler> m_handlers;
    QSet<QByteArray> m_silentWords;
    QByteArray m_defaultReply;
    bool m_silent = false;
    int m_replyDelay = 0;
    int m_chunkSize = 0;
    int m_chunkGap = 0;
    bool m_lowerCase = false;

    QByteArray m_partial;
    QList<ReceivedLine> m_lines;
    QByteArray m_allReceived;
    QByteArray m_allSent;
    QList<Outgoing> m_outgoing;
    QTimer* m_outTimer = nullptr;
    QElapsedTimer m_clock;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SimUnit::Terminators)
