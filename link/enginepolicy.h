#pragma once
// What makes one panel's command engine differ from another's: numbers, words
// and rules. A panel fills one EnginePolicy in its constructor and hands its
// reply parsers to the engine as dispatch rows (dispatchrow.h); the mechanism
// itself (queue, ticks, time-outs, line cutting, dispatch) is shared.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// How a word is compared with a head or a line.
enum class WordMatch { Is, BeginsWith, Contains };

// True when text fits one of words under rule (words empty: false).
bool wordFits(const QString& text, const QStringList& words, WordMatch rule);

// How the identity reply's text after "UID:" is compared with ModelId.
enum class ModelMatch {
    Equals,      // one of ModelId exactly
    StartsWith,  // begins with one of ModelId
    Contains,    // holds one of ModelId anywhere
    Any          // every unit is accepted
};

// What an unanswered head leads to.
enum class TimeoutRule {
    Drop,    // logged and deleted
    Resend,  // logged and sent again, MaxResends times (-1: for ever), then deleted
    Reopen   // logged and deleted, and the link is closed; the next tick opens it again
};

// When a head that timed out goes out again (TimeoutRule::Resend).
enum class ResendWhen {
    NextTick,  // the next idle tick sends it as it sends any head
    AtOnce     // the time-out sends it again itself (no "Tx: " line, no Tx lamp)
};

// A reply other than the query's own word that still answers a query of the
// identification chain.
struct IdentAlternate {
    enum Action {
        Next,       // the chain goes on (e.g. "ERR:" to "SER:")
        Bootstrap   // the unit runs its boot code: the chain stops here
    };
    QString query;
    QString replyPrefix;
    Action action = Next;
};

struct EnginePolicy {
    // Timers, in ms.
    int StatusTick = 250;
    int IndicatorTick = 100;
    int ReplyTimeout = 4000;

    // Identification.
    QStringList ModelId;                 // the unit IDs this panel drives
    ModelMatch ModelRule = ModelMatch::Equals;
    // The model is the identity reply's first field, up to this character
    // ("UID:LX-210,2" names "LX-210"); null: the whole text after "UID:".
    QChar ModelFieldEnd;
    QStringList IdentChain;              // queried after an accepted "UID:"
    bool IdentChainAtOnce = false;       // all queued at once instead of one by one
    // Queried after an accepted "UID:" as well, behind the chain's first
    // query (behind the whole chain when it is queued at once), but answered
    // by the panel's rows like any other head: details a unit may lack or
    // reports in its own form (network settings). Empty: none.
    QStringList IdentFollowUps;
    // Asked with the text after "UID:" once the model fits, before the chain
    // is queued: Accept goes on as usual (the hook may queue queries of its
    // own first); Reject leaves "UID:" at the head to time out, the unit
    // identified but nothing queued (a unit of the family that this panel
    // cannot serve). Null: every fitting unit is accepted.
    std::function<bool(const QString& unitId)> IdentityCheck;
    QList<IdentAlternate> IdentAlternates = {
        {QStringLiteral("VER:"), QStringLiteral("BOOT:"), IdentAlternate::Bootstrap},
        {QStringLiteral("SER:"), QStringLiteral("ERR:"), IdentAlternate::Next},
        {QStringLiteral("BSV:"), QStringLiteral("BOOT:"), IdentAlternate::Next},
        {QStringLiteral("BSV:"), QStringLiteral("ERR:"), IdentAlternate::Next},
    };

    // Polling.
    QStringList PollWords;
    // When set, asked for the polls on an idle tick with an empty queue
    // instead of PollWords (polls that follow the page on show, a start-up
    // sequence); an empty answer queues nothing.
    std::function<QStringList()> PollSupplier;
    int PollEvery = 1;                   // idle ticks with an empty queue per poll cycle
    int PollQuietMs = 0;                 // polls wait this long after the last received line
    bool PollInBootstrap = true;
    // The panel walks the unit's start-up itself (a sequence of queries
    // driven by its own state, answered by its rows): the engine queues no
    // "UID:" of its own and never counts the unit identified, and every idle
    // tick with an empty queue asks PollSupplier for the next command, from
    // the first query on.
    bool PanelIdentifies = false;
    // After the unit acknowledged a new baud rate (DeviceEngine::beginBaudChange)
    // the status tick waits this long once, so the unit has switched before
    // anything is sent at the new rate.
    int BaudSettleTick = 1000;

    // Debug-log categories.
    QStringList PollLogWords;
    WordMatch PollLogRule = WordMatch::Is;
    QStringList StatusPrefixes;
    WordMatch StatusRule = WordMatch::BeginsWith;
    // Lines, sent or received, that hold one of these words anywhere (and are
    // no polling traffic) are logged as other traffic (metadata queries).
    QStringList EventLogWords;

    // Poll misses and time-outs.
    QStringList MissWords;
    // Heads that count as a miss when they begin with one of these (commands
    // with a value whose answer the unit owes as it owes a poll's); beside
    // MissWords, which must match the whole head. Empty: none.
    QStringList MissPrefixes;
    int MissLimit = 2;                   // the port closes when the count exceeds it; -1: never
    TimeoutRule OnTimeout = TimeoutRule::Drop;
    int MaxResends = 0;
    ResendWhen Resend = ResendWhen::NextTick;
    // The resend count runs on from one head to the next: it is cleared only
    // when a reply is accepted (or the queue runs empty, or the unit is
    // identified afresh), so once a head has used up its resends every later
    // head that times out before some reply is accepted is dropped at its
    // first time-out. false: each head has its own resends.
    bool ResendCountSpansHeads = false;
    // A closed link is opened again by the status tick (units that are
    // reconnected after every unanswered command, or whose port may appear
    // later); false: it stays closed until Connect.
    bool ReopenOnTick = false;

    // Reboot notice; empty: the unit sends none.
    QString RebootNotice;
    WordMatch RebootRule = WordMatch::BeginsWith;
    // What the notice does.
    enum class RebootKind {
        Reset,    // "Rebooted!" logged, the unit forgotten, queue and buffer emptied
        Requery   // the line is not logged; the receive buffer is emptied (later
                  // lines too), the head goes, "UID:" is queued; the unit stays
                  // identified and the rest of the queue is kept
    };
    RebootKind OnReboot = RebootKind::Reset;

    // Framing.
    QByteArray LineEnd = QByteArrayLiteral("\r\n");
    bool UpperCaseReplies = true;
    // The head is upper-cased only to pick the row that judges the reply; the
    // queued entry (and what is sent again) stays as it was queued.
    bool UpperCaseHeadToPick = false;
    // A line is judged against the head only while the head is on the wire
    // (sent, its reply time-out running); one that comes while the head still
    // waits to be sent, or while sending is held, answers nothing and is only
    // logged. false: every line is judged against the head.
    bool JudgeOnlyOutstanding = false;
    // XON/XOFF bytes in the received text are the unit's busy marks: they
    // never reach a line, and while the unit is busy an unanswered head waits
    // on for whole time-outs instead of timing out.
    bool FlowMarks = false;
    // The longest line taken from the unit, without its CR. Replies are far
    // shorter than this; a longer line is garbage (a unit that never ends
    // its line, line noise) and is dropped whole, with a note in the log, so
    // it cannot grow the receive buffer.
    int MaxLineLength = 8192;
    // A NUL byte in received data ends that chunk's text, the rest of the
    // chunk dropped with it; false: only NUL bytes are dropped.
    bool NulEndsChunk = true;

    // The identification chain holds at this query: once its reply is
    // accepted the engine asks for the login (loginStep) and sends nothing
    // until the login is done. Empty: no login.
    QString LoginAfter;

    // Replies that settle any head no row claims ("ACK:" done, "NAK:" refused).
    QStringList AckReplies = {QStringLiteral("ACK:"), QStringLiteral("NAK:")};
    // Offer a line to every row whose head fits, not only the first one.
    bool DispatchEveryRow = false;
    // A head that joins several queries with CR is settled only when this
    // says its batch is complete (every query answered); null: the first
    // accepted reply settles it.
    std::function<bool(const QString& head)> BatchComplete;
    // BatchComplete is asked for every head an accepted reply would settle,
    // single commands too (a panel whose own load states hold heads back).
    bool BatchCompleteAnyHead = false;
    // The engine settles "WSN:" heads itself (an "ACK:" identifies the unit
    // again); false: they go to the panel's rows like any other head.
    bool BuiltInSerialWrite = true;
    // Every received byte, even a stray one or part of a line, clears the
    // poll-miss count (not only a whole line reaching the dispatcher).
    bool AnyByteClearsMisses = false;
};
