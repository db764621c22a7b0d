#pragma once
// One row of a panel's reply dispatch table: which heads it serves and the
// parser that judges a reply line for such a head.
#include "link/enginepolicy.h"

#include <functional>

enum class Verdict {
    Reject,  // not an answer to the head: the head stays outstanding
    Accept,  // answered: the reply time-out stops and the head is deleted
    Keep     // acted upon, but the head stays (the engine stops the time-out only if told)
};

struct DispatchRow {
    using Parser = std::function<Verdict(const QString& line, const QString& head)>;

    WordMatch rule = WordMatch::Is;
    QStringList heads;
    Parser parse;

    bool fits(const QString& head) const { return wordFits(head, heads, rule); }

    static DispatchRow is(QStringList heads, Parser p) { return {WordMatch::Is, std::move(heads), std::move(p)}; }
    static DispatchRow beginsWith(QStringList heads, Parser p) { return {WordMatch::BeginsWith, std::move(heads), std::move(p)}; }
    static DispatchRow contains(QStringList heads, Parser p) { return {WordMatch::Contains, std::move(heads), std::move(p)}; }
};
