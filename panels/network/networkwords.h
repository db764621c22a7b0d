#pragma once
// Small rules of the network units' wire text, shared by the network panels.
#include <QString>

namespace NetworkWords {
// Debug-log category of a line: 3 status polling ("SRQ", and "DRQ" in a
// received line), 2 metadata ("DMS", "CMS", "AMS", "PMR"), else 0 sent or 1
// received; words are looked for anywhere in the line.
int sentCategory(const QString& line);
int receivedCategory(const QString& line);
// The line as the debug log shows it: the password field of "RWC:" and
// "WAL:" (user name, password) replaced by "****".
QString masked(const QString& line);
// "001122AABBCC" as "00:11:22:AA:BB:CC"; another length is shown as it came.
QString macText(const QString& field);
// The reply word: the text before the first ":"; empty without one.
QString replyWord(const QString& line);
} // namespace NetworkWords
