#pragma once
// Texts a unit (or a file, or the network) may send where a panel shows
// what it got: markup, deep nesting, far too long, wrong separators, numbers
// out of any range. As rows of one column, "text"; a panel must show each
// as it came (or cut where its reply layout cuts), never read it as markup.
#include <QString>
#include <QTest>

namespace vok_test {

inline void addHostileTextRows()
{
    QTest::addColumn<QString>("text");
    QString tables;
    // As many as one reply line holds.
    for (int i = 0; i < 200; ++i) tables += QStringLiteral("<table><tr><td>");
    QTest::newRow("markup") << QStringLiteral("QN-R7T5<I>X</I><img src=x>");
    QTest::newRow("nested tables") << tables;
    QTest::newRow("overlong") << QString(3000, QLatin1Char('9'));
    QTest::newRow("wrong separators") << QStringLiteral("1;23|4\t5 ,,");
    QTest::newRow("out of range") << QStringLiteral("-99999999999999999999.9e999");
}

} // namespace vok_test
