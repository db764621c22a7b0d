#include "link/porttext.h"

#include "link/replyfields.h"
#include "platform/serial/commport.h"

#include <iterator>

namespace {

// Position in this list + 1 is the baud code.
const char* const kRateTexts[] = {"110",   "300",   "600",   "1200",   "2400",
                                  "4800",  "9600",  "14400", "19200",  "38400",
                                  "56000", "57600", "115200", "128000", "256000"};

// A port number is a plain decimal number (a "+" allowed) that a 16-bit
// port number can hold; anything else is "not a number".
bool ReadPortNumber(const QString& digits, qint16& out)
{
    const std::optional<int> value = ReplyFields::Decimal(digits, ReplyFields::Sign::Plus);
    if (!value || *value > 32767)
        return false;
    out = static_cast<qint16>(*value);
    return true;
}

}  // namespace

qint16 PortNumberOf(const QString& text)
{
    const int com = text.indexOf(QLatin1String("COM"));
    const int colon = text.indexOf(u':');
    if (com < 0 || colon < 0)
        return 1;
    const int from = com + 3;
    if (colon < from)
        return 1;
    qint16 port = 1;
    if (!ReadPortNumber(text.mid(from, colon - from), port))
        return 1;
    return port;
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
    return {PortNumberOf(text), BaudRateOf(text), DataBitsOf(text), ParityOf(text), StopBitsOf(text)};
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
