#include "link/porttext.h"

#include "link/replyfields.h"
#include "platform/serial/commport.h"
#include "platform/serial/comportmap.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Position in this list + 1 is the baud code.
const char* const kRateTexts[] = {"110",   "300",   "600",   "1200",   "2400",
                                  "4800",  "9600",  "14400", "19200",  "38400",
                                  "56000", "57600", "115200", "128000", "256000"};

// What stands between the first "COM" and the first ":". number is false
// when either mark is missing or the text there is no plain decimal number
// (a "+" allowed); value is capped far beyond any port number.
struct PortDigits {
    bool number = false;
    int value = 0;
};

PortDigits PortDigitsOf(const QString& text)
{
    const int com = text.indexOf(QLatin1String("COM"));
    const int colon = text.indexOf(u':');
    if (com < 0 || colon < 0 || colon < com + 3)
        return {};
    QStringView digits = QStringView(text).mid(com + 3, colon - com - 3);
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return {};
    qint64 value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return {};
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<int>::max());
    }
    return {true, int(value)};
}

bool IsComNumber(int value)
{
    return value >= 1 && value <= ComPortMap::kMaxNumber;
}

}  // namespace

qint16 PortNumberOf(const QString& text)
{
    const PortDigits port = PortDigitsOf(text);
    if (!port.number)
        return 1;
    // A number that no COM port has must not fall back to COM1, where
    // another unit may well be listening: 0 names no port, so opening fails.
    return IsComNumber(port.value) ? qint16(port.value) : 0;
}

TBaudRate BaudRateOf(const QString& text)
{
    const int colon = text.indexOf(u':');
    const int comma = text.indexOf(u',');
    if (colon < 0 || comma < 0)
        return br19200;
    const QString rate = comma > colon ? text.mid(colon + 1, comma - colon - 1) : QString();
    for (int i = 0; i < int(std::size(kRateTexts)); ++i) {
        if (rate == QLatin1String(kRateTexts[i]))
            return static_cast<TBaudRate>(i + 1);
    }
    return br19200;
}

TDataBits DataBitsOf(const QString& text)
{
    const int comma = text.indexOf(u',');
    if (comma < 0 || comma + 1 >= text.size())
        return db8BITS;
    switch (text[comma + 1].unicode()) {
    case u'5': return db5BITS;
    case u'6': return db6BITS;
    case u'7': return db7BITS;
    default: return db8BITS;
    }
}

TParity ParityOf(const QString& text)
{
    const QString upper = text.toUpper();
    const int first = upper.indexOf(u',');
    if (first < 0)
        return ptEVEN;
    const int second = upper.indexOf(u',', first + 1);
    if (second < 0 || second + 1 >= upper.size())
        return ptEVEN;
    switch (upper[second + 1].unicode()) {
    case u'N': return ptNONE;
    case u'O': return ptODD;
    case u'M': return ptMARK;
    case u'S': return ptSPACE;
    default: return ptEVEN;
    }
}

TStopBits StopBitsOf(const QString& text)
{
    return (!text.isEmpty() && text.back() == u'2') ? sb2BITS : sb1BITS;
}

QString BaudRateText(TBaudRate rate)
{
    if (rate < br110 || rate > br256000)
        return QString();
    return QLatin1String(kRateTexts[rate - 1]);
}

QString PortStringOf(const QString& portName, TBaudRate rate, TDataBits dataBits,
                     TParity parity, TStopBits stopBits)
{
    static const char kParityLetters[] = {'N', 'O', 'E', 'M', 'S'};
    // The component names its port "\\.\COM4"; the port text keeps "COM4".
    QString text = portName.startsWith(QLatin1String("\\\\.\\")) ? portName.mid(4) : portName;
    text += u':';
    text += BaudRateText(rate);
    text += u',';
    text += QChar(u'5' + (dataBits >= db5BITS && dataBits <= db8BITS ? int(dataBits) : int(db8BITS)));
    text += u',';
    text += QLatin1Char(parity >= ptNONE && parity <= ptSPACE ? kParityLetters[parity] : 'E');
    text += u',';
    text += stopBits == sb2BITS ? u'2' : u'1';
    return text;
}

SerialSettings SerialSettingsOf(const QString& text)
{
    // A number out of range is kept as written, so that the port's refusal
    // to open names it.
    const PortDigits port = PortDigitsOf(text);
    const int number = port.number ? port.value : 1;
    return {number, BaudRateOf(text), DataBitsOf(text), ParityOf(text), StopBitsOf(text)};
}

QString PortStringOf(const TCommPortDriver& port)
{
    return PortStringOf(port.PortName(), port.BaudRate(), port.DataBits(), port.Parity(),
                        port.StopBits());
}

QString HexOf(qint32 value, qint16 width)
{
    QString text = QString::number(static_cast<quint32>(value), 16).toUpper();
    if (text.size() < width)
        text = QString(width - text.size(), u'0') + text;
    return text.left(4);
}

qint32 HexToInt(const QString& text)
{
    return ReplyFields::PlacedHex(text);
}
