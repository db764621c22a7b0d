#pragma once
// Command lines of the network units, built from typed values: a word, ":"
// and fields separated by ",". Numbers come from integers, so a field is
// always what the unit expects; a text field that holds a control character
// or a "," would break the line or shift the unit's fields, so it is refused
// and the builder says why (error()); a refused builder gives no line.
#include <QString>
#include <QStringList>

class CommandBuilder {
public:
    explicit CommandBuilder(const QString& word) : m_word(word) {}

    CommandBuilder& number(qint64 value);          // decimal
    CommandBuilder& hex(qint64 value, int width = 0);   // upper-case hexadecimal, zero-padded to width
    // what names the field in the message ("User name", "Password").
    CommandBuilder& text(const QString& value, const QString& what);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // "WORD:" and the fields; empty when a field was refused.
    QString line() const;

    // Why a text cannot be a field: empty when it can.
    static QString textProblem(const QString& value, const QString& what);

private:
    QString m_word;
    QStringList m_fields;
    QString m_error;
};

// The static address editor's twelve parts (address, mask, gateway, four
// parts each): the NET write, or why it cannot go (a part empty, not a
// number or above 255).
struct StaticAddress {
    static QString problem(const QStringList& parts);
    // "NET:a.b.c.d,m.m.m.m,g.g.g.g"; empty when problem() is not empty.
    static QString command(const QStringList& parts);
};
