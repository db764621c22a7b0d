#pragma once
// A network panel's reply words each answered with a hostile text in every
// field, against its own query: what the panel queued on each reply and
// what the unit heard besides those queries tell whether anything (a write
// above all) came of the replies.
#include "link/deviceengine.h"
#include "panels/serial1/common/serialpanelharness.h"

#include <QLabel>
#include <QString>
#include <QStringList>

namespace net_test {

// "<word>:<text>,<text>,..." with `fields` fields.
inline QString hostileReply(const QString& word, const QString& text, int fields = 26)
{
    return word + QLatin1Char(':') + QStringList(fields, text).join(QLatin1Char(','));
}

// The Dolby E panels' metadata status reply of program 1 with `text` as its
// program description, and their metadata control reply of program 1 with
// `text` as its program text; the other fields are good.
inline QString statusWithDescription(const QString& text)
{
    return QStringLiteral("AMS:0,") + text + QStringLiteral(",1B,2,1,0,1,1,2,1,0,1,5,1,1,0,1,1,1,1,2,1,1,0,0,0");
}
inline QString controlWithProgramText(const QString& text)
{
    return QStringLiteral("AMD:0,") + text + QStringLiteral(",1B,2,1,0,1,2,1,1,1,0,0,0,1,1,2,2,2,2,1,0,1,1,0,1");
}

// The text of the label called name below root; "not plain" when it would
// read markup, "missing" when there is none.
inline QString plainLabelText(const QWidget* root, const char* name)
{
    const auto* l = root->findChild<QLabel*>(QLatin1String(name));
    return !l ? QStringLiteral("missing") : l->textFormat() != Qt::PlainText ? QStringLiteral("not plain") : l->text();
}

// Feeds each word's hostile reply against the head "<word>:" through
// feed(head, reply), as NetPanelRig::feed does (the head alone queued and
// sent); gives "queued <line>" for each line the panel queued on a reply
// and "heard <line>" for each line the unit heard that is none of the heads.
template <class Feed>
QStringList cameOfHostileReplies(SimUnit* unit, serial1_test::PanelClock* clock, DeviceEngine* engine, const QStringList& words,
                                 const QString& text, Feed feed)
{
    QStringList out;
    if (!clock->settle()) return {QStringLiteral("the link did not settle")};
    unit->clearRecords();
    QStringList heads;
    for (const QString& w : words) {
        heads << w + QLatin1Char(':');
        feed(heads.last(), hostileReply(w, text));
        for (const QString& l : engine->queue())
            if (l != heads.last()) out << QStringLiteral("queued ") + l;
    }
    if (!clock->settle()) return {QStringLiteral("the link did not settle")};
    for (const QString& l : unit->receivedLines())
        if (!heads.contains(l)) out << QStringLiteral("heard ") + l;
    return out;
}

} // namespace net_test
