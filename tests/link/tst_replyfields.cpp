// The reply-field reader: consuming a reply from the front, reading fields
// and columns in place, and the checked and lenient number readings.
#include "link/replyfields.h"

#include <QTest>
#include "common/vokqtest.h"

namespace tst_replyfields {

namespace {
// An expected reading: no number is -999 here, which no case yields.
constexpr int kNone = -999;
// Turns an empty optional into kNone, so a failed reading can be compared against a plain int
// column.
int orNone(std::optional<int> v) { return v.value_or(kNone); }
} // namespace

// The Take... calls consume the text from the front, and rest() shows what is left. Field, Column
// and the static number readers read without consuming anything.
class TestReplyFields : public QObject {
    Q_OBJECT
private slots:
    void takePrefix_data();
    void takePrefix();
    void takeField_data();
    void takeField();
    void takeNumberFields_data();
    void takeNumberFields();
    void consumesAReplyInOrder();
    void fieldInPlace_data();
    void fieldInPlace();
    void column_data();
    void column();
    void decimal_data();
    void decimal();
    void hex_data();
    void hex();
    void placedHex_data();
    void placedHex();
    void leadingHex_data();
    void leadingHex();
};

// TakePrefix splits at the first colon only and consumes it. With no colon the prefix is empty and
// the whole text stays in rest.
void TestReplyFields::takePrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("rest");
    QTest::newRow("word") << "VER:2.1,A" << "VER" << "2.1,A";
    QTest::newRow("first colon only") << "NET:1:2" << "NET" << "1:2";
    QTest::newRow("empty word") << ":ABC" << "" << "ABC";
    QTest::newRow("nothing after") << "ACK:" << "ACK" << "";
    QTest::newRow("no colon leaves all") << "GARBAGE" << "" << "GARBAGE";
    QTest::newRow("empty") << "" << "" << "";
}

void TestReplyFields::takePrefix()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, rest);
    ReplyFields r(text);
    QCOMPARE(r.TakePrefix(), prefix);
    QCOMPARE(r.rest(), rest);
}

// TakeField returns the text up to the first given delimiter and consumes the delimiter too.
// Without the delimiter it takes everything, and other separators stay inside the field.
void TestReplyFields::takeField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("rest");
    QTest::newRow("first of several") << "a,b,c" << "a" << "b,c";
    QTest::newRow("empty field") << ",b" << "" << "b";
    QTest::newRow("trailing delimiter") << "a," << "a" << "";
    QTest::newRow("no delimiter takes all") << "abc" << "abc" << "";
    QTest::newRow("other delimiters stay") << "1.2_3,4" << "1.2_3" << "4";
    QTest::newRow("empty") << "" << "" << "";
}

// isEmpty() must agree with rest() being empty after the take.
void TestReplyFields::takeField()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, rest);
    ReplyFields r(text);
    QCOMPARE(r.TakeField(u','), field);
    QCOMPARE(r.rest(), rest);
    QCOMPARE(r.isEmpty(), rest.isEmpty());
}

// Both readers give -1 on failure and need the whole field to parse. Hex takes either letter case
// but no sign or 0x; decimal takes a sign. "80000000" overflows as hex (above 0x7FFFFFFF) but
// reads as 80000000 in decimal.
void TestReplyFields::takeNumberFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("hex");
    QTest::addColumn<int>("decimal");
    QTest::newRow("digits") << "10" << 16 << 10;
    QTest::newRow("hex letters either case") << "1aF" << 0x1AF << -1;
    QTest::newRow("leading zeros") << "0007" << 7 << 7;
    QTest::newRow("empty") << "" << -1 << -1;
    QTest::newRow("blank inside") << "1 2" << -1 << -1;
    QTest::newRow("leading blank") << " 12" << -1 << -1;
    QTest::newRow("trailing garbage") << "12x" << -1 << -1;
    QTest::newRow("0x prefix") << "0x12" << -1 << -1;
    QTest::newRow("negative") << "-5" << -1 << -5;
    QTest::newRow("plus") << "+5" << -1 << 5;
    QTest::newRow("sign alone") << "-" << -1 << -1;
    QTest::newRow("largest") << "7FFFFFFF" << 0x7FFFFFFF << -1;
    QTest::newRow("hex overflow") << "80000000" << -1 << 80000000;
    QTest::newRow("decimal overflow") << "2147483648" << -1 << -1;
    QTest::newRow("overlong") << QString(40, u'9') << -1 << -1;
}

void TestReplyFields::takeNumberFields()
{
    QFETCH(QString, field);
    QFETCH(int, hex);
    QFETCH(int, decimal);
    // Each takes its field and its delimiter, whatever the field held.
    ReplyFields r(field + QStringLiteral(",next"));
    QCOMPARE(r.TakeHexField(u','), hex);
    QCOMPARE(r.rest(), QStringLiteral("next"));
    // A fresh reader is needed because the hex take above already consumed the field.
    r = ReplyFields(field + QStringLiteral(",next"));
    QCOMPARE(r.TakeIntField(u','), decimal);
    QCOMPARE(r.rest(), QStringLiteral("next"));
}

void TestReplyFields::consumesAReplyInOrder()
{
    // A version reply as a network panel reads it: word, fields, and the
    // "."-separated parts of the first field; missing parts read -1.
    ReplyFields reply(QStringLiteral("VER:2.1A.0037,FPGA 3,B"));
    QCOMPARE(reply.TakePrefix(), QStringLiteral("VER"));
    // The first field "2.1A.0037" is read as its own reader, and its parts are hex: 2, 0x1A, 0x37.
    ReplyFields version(reply.TakeField(u','));
    QCOMPARE(version.TakeHexField(u'.'), 2);
    QCOMPARE(version.TakeHexField(u'.'), 0x1A);
    QCOMPARE(version.TakeHexField(u'.'), 0x37);
    QCOMPARE(version.TakeHexField(u'.'), -1);
    QCOMPARE(reply.TakeField(u','), QStringLiteral("FPGA 3"));
    QCOMPARE(reply.TakeField(u','), QStringLiteral("B"));
    QVERIFY(reply.isEmpty());
    // An exhausted reader keeps answering: an empty string for a field and -1 for a number.
    QCOMPARE(reply.TakeField(u','), QString());
    QCOMPARE(reply.TakeIntField(u','), -1);
}

// Fields are counted from 1. n below 1, or past the last field, gives an empty string, and so does
// an empty field between two separators, e.g. field 3 of "1_AB__4".
void TestReplyFields::fieldInPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("field");
    const QString status = QStringLiteral("1_AB__4");
    QTest::newRow("first") << status << 1 << "1";
    QTest::newRow("middle") << status << 2 << "AB";
    QTest::newRow("empty between") << status << 3 << "";
    QTest::newRow("last") << status << 4 << "4";
    QTest::newRow("beyond the last") << status << 5 << "";
    QTest::newRow("zero") << status << 0 << "";
    QTest::newRow("negative") << status << -1 << "";
    QTest::newRow("after a trailing separator") << "1_" << 2 << "";
    QTest::newRow("no separator") << "ABC" << 1 << "ABC";
    QTest::newRow("empty text") << "" << 1 << "";
}

void TestReplyFields::fieldInPlace()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, field);
    const ReplyFields r(text);
    // Field works on a const reader, and rest() is unchanged afterwards, so reading in place
    // consumes nothing.
    QCOMPARE(r.Field(n, u'_'), field);
    QCOMPARE(r.rest(), text);
}

// Columns count from 1, so "STA:" fills columns 1–4 and column 5 starts "1A". A slice running past
// the end of the 12-character text is cut short ("C" from column 12). Column 0, a start past the
// end or a negative width gives an empty string.
void TestReplyFields::column_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("slice");
    // "STA:" then three two-digit fields with one character between.
    QTest::newRow("first field") << 5 << 2 << "1A";
    QTest::newRow("third field") << 11 << 2 << "3C";
    QTest::newRow("cut by the end") << 12 << 4 << "C";
    QTest::newRow("beyond the end") << 20 << 2 << "";
    QTest::newRow("column 1") << 1 << 4 << "STA:";
    QTest::newRow("column 0") << 0 << 2 << "";
    QTest::newRow("negative width") << 5 << -1 << "";
}

void TestReplyFields::column()
{
    QFETCH(int, first);
    QFETCH(int, width);
    QFETCH(QString, slice);
    QCOMPARE(ReplyFields(QStringLiteral("STA:1A_2B_3C")).Column(first, width), slice);
}

// Sign::None refuses any sign, Sign::Plus takes only '+', and Sign::Any takes either. Only ASCII
// digits are read, with no blanks, point or hex letters. Leading zeros do not cause overflow:
// thirty zeros then 7 read as 7.
void TestReplyFields::decimal_data()
{
    using Sign = ReplyFields::Sign;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Sign>("sign");
    QTest::addColumn<int>("value");
    QTest::newRow("digits") << "42" << Sign::None << 42;
    QTest::newRow("zero") << "0" << Sign::None << 0;
    QTest::newRow("overlong zeros") << QString(30, u'0') + "7" << Sign::None << 7;
    QTest::newRow("largest") << "2147483647" << Sign::None << 2147483647;
    QTest::newRow("overflow") << "2147483648" << Sign::None << kNone;
    QTest::newRow("far overflow") << QString(25, u'9') << Sign::None << kNone;
    QTest::newRow("empty") << "" << Sign::Any << kNone;
    QTest::newRow("plus refused") << "+1" << Sign::None << kNone;
    QTest::newRow("plus allowed") << "+1" << Sign::Plus << 1;
    QTest::newRow("minus refused with plus") << "-1" << Sign::Plus << kNone;
    QTest::newRow("minus allowed") << "-1" << Sign::Any << -1;
    // Written as -2147483647 - 1 because 2147483648 does not fit an int literal before negation.
    QTest::newRow("lowest") << "-2147483648" << Sign::Any << int(-2147483647 - 1);
    QTest::newRow("below lowest") << "-2147483649" << Sign::Any << kNone;
    QTest::newRow("sign alone") << "+" << Sign::Any << kNone;
    QTest::newRow("two signs") << "+-1" << Sign::Any << kNone;
    QTest::newRow("leading blank") << " 1" << Sign::Any << kNone;
    QTest::newRow("trailing blank") << "1 " << Sign::Any << kNone;
    QTest::newRow("trailing garbage") << "12ab" << Sign::Any << kNone;
    QTest::newRow("decimal point") << "1.0" << Sign::Any << kNone;
    QTest::newRow("hex digits") << "1F" << Sign::Any << kNone;
    // An Arabic-Indic digit and the typographic minus are refused, so only ASCII '0'–'9', '+' and
    // '-' are recognised.
    QTest::newRow("other script digit") << QString(QChar(0x0663)) << Sign::Any << kNone;
    QTest::newRow("typographic minus") << QString(QChar(0x2212)) + "1" << Sign::Any << kNone;
}

void TestReplyFields::decimal()
{
    QFETCH(QString, text);
    QFETCH(ReplyFields::Sign, sign);
    QFETCH(int, value);
    QCOMPARE(orNone(ReplyFields::Decimal(text, sign)), value);
}

// Letters::Upper refuses lowercase digits, while Letters::Any takes both cases. Values above
// 0x7FFFFFFF, a 0x prefix, a sign, a blank or a letter past F are all refused.
void TestReplyFields::hex_data()
{
    using Letters = ReplyFields::Letters;
    QTest::addColumn<QString>("text");
    QTest::addColumn<Letters>("letters");
    QTest::addColumn<int>("value");
    QTest::newRow("upper") << "1F" << Letters::Upper << 0x1F;
    QTest::newRow("lower refused") << "1f" << Letters::Upper << kNone;
    QTest::newRow("lower allowed") << "1f" << Letters::Any << 0x1F;
    QTest::newRow("largest") << "7FFFFFFF" << Letters::Any << 0x7FFFFFFF;
    QTest::newRow("overlong zeros") << QString(20, u'0') + "FF" << Letters::Any << 0xFF;
    QTest::newRow("overflow") << "80000000" << Letters::Any << kNone;
    QTest::newRow("far overflow") << "FFFFFFFFF" << Letters::Any << kNone;
    QTest::newRow("empty") << "" << Letters::Any << kNone;
    QTest::newRow("0x prefix") << "0x1F" << Letters::Any << kNone;
    QTest::newRow("sign") << "-1" << Letters::Any << kNone;
    QTest::newRow("blank") << "1F " << Letters::Any << kNone;
    QTest::newRow("beyond F") << "1G" << Letters::Any << kNone;
}

void TestReplyFields::hex()
{
    QFETCH(QString, text);
    QFETCH(ReplyFields::Letters, letters);
    QFETCH(int, value);
    QCOMPARE(orNone(ReplyFields::Hex(text, letters)), value);
}

// Each character keeps its positional weight from the right. Anything that is not 0–9 or A–F
// counts as 0 in its place, e.g. "A?C" gives 0xA0C and "1f" gives 0x10. The result wraps at 32
// bits, so "FFFFFFFF" is -1 and the leading 1 of "123456789" falls out, leaving 0x23456789.
void TestReplyFields::placedHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");
    QTest::newRow("upper digits") << "1F" << qint32(0x1F);
    QTest::newRow("lower case is a 0 in its place") << "1f" << qint32(0x10);
    QTest::newRow("garbage keeps its place") << "A?C" << qint32(0xA0C);
    QTest::newRow("empty") << "" << qint32(0);
    QTest::newRow("eight digits wrap") << "FFFFFFFF" << qint32(-1);
    QTest::newRow("nine digits drop the first") << "123456789" << qint32(0x23456789);
}

void TestReplyFields::placedHex()
{
    QFETCH(QString, text);
    QFETCH(qint32, value);
    QCOMPARE(ReplyFields::PlacedHex(text), value);
}

// Leading spaces are skipped and one sign is read, then hex digits in either case up to the first
// other character; "1F ms" gives 31. A space after the sign, or no digits at all, gives 0. The
// value wraps at 32 bits, so "100000001" (0x100000001) gives 1.
void TestReplyFields::leadingHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("value");
    QTest::newRow("digits") << "1F4" << qint32(500);
    QTest::newRow("either case") << "1f4" << qint32(500);
    QTest::newRow("stops at garbage") << "1F ms" << qint32(31);
    QTest::newRow("leading spaces") << "   A" << qint32(10);
    QTest::newRow("sign") << "-A" << qint32(-10);
    QTest::newRow("plus") << "+A" << qint32(10);
    QTest::newRow("space after sign stops") << "- A" << qint32(0);
    QTest::newRow("no digits") << "xyz" << qint32(0);
    QTest::newRow("empty") << "" << qint32(0);
    QTest::newRow("wraps at 32 bits") << "100000001" << qint32(1);
}

void TestReplyFields::leadingHex()
{
    QFETCH(QString, text);
    QFETCH(qint32, value);
    QCOMPARE(ReplyFields::LeadingHex(text), value);
}

VOK_TEST_GUILESS_MAIN(TestReplyFields)
} // namespace tst_replyfields

#include "tst_replyfields.moc"
