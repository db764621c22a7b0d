#include "link/linktransports.h"

#include "link/serialtransport.h"
#include "link/tcptransport.h"
#include "platform/serial/commport.h"

namespace {

// The serial half of a port text, read by the same rules as the panels'
// port-text helpers (which live above this layer).
struct SerialSettings {
    int port = 1;
    TBaudRate rate = br19200;
    TDataBits dataBits = db8BITS;
    TParity parity = ptEVEN;
    TStopBits stopBits = sb1BITS;
};

int portNumberOf(const QString& text)
{
    const int com = text.indexOf(QLatin1String("COM"));
    const int colon = text.indexOf(u':');
    if (com < 0 || colon < com + 3)
        return 1;
    QString digits = text.mid(com + 3, colon - com - 3);
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        return 1;
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 1;
        value = value * 10 + (c.unicode() - u'0');
        if (value > 32767)
            return 1;
    }
    return value;
}

TBaudRate baudRateOf(const QString& text)
{
    const int colon = text.indexOf(u':');
    const int comma = text.indexOf(u',');
    if (colon < 0 || comma < colon)
        return br19200;
    const QString rate = text.mid(colon + 1, comma - colon - 1);
    for (int code = br110; code <= br256000; ++code) {
        if (rate == QString::number(BaudRateValue(TBaudRate(code))))
            return TBaudRate(code);
    }
    return br19200;
}

SerialSettings serialSettingsOf(const QString& text)
{
    SerialSettings s;
    s.port = portNumberOf(text);
    s.rate = baudRateOf(text);
    const int first = text.indexOf(u',');
    if (first >= 0 && first + 1 < text.size()) {
        const char16_t c = text[first + 1].unicode();
        if (c >= u'5' && c <= u'8')
            s.dataBits = TDataBits(c - u'5');
    }
    const int second = first < 0 ? -1 : text.indexOf(u',', first + 1);
    if (second >= 0 && second + 1 < text.size()) {
        switch (text[second + 1].toUpper().unicode()) {
        case u'N': s.parity = ptNONE; break;
        case u'O': s.parity = ptODD; break;
        case u'M': s.parity = ptMARK; break;
        case u'S': s.parity = ptSPACE; break;
        default: s.parity = ptEVEN; break;
        }
    }
    if (!text.isEmpty() && text.back() == u'2')
        s.stopBits = sb2BITS;
    return s;
}

} // namespace

TransportKind kindOfPortText(const QString& portText)
{
    if (portText.startsWith(QLatin1String("COM")))
        return TransportKind::Serial;
    if (portText.startsWith(QLatin1String("LAN")))
        return TransportKind::Network;
    return TransportKind::None;
}

std::unique_ptr<EngineTransport> makeTransportFor(const QString& portText, QObject* parent)
{
    switch (kindOfPortText(portText)) {
    case TransportKind::Serial: {
        const SerialSettings s = serialSettingsOf(portText);
        auto serial = std::make_unique<SerialTransport>(parent);
        TCommPortDriver* port = serial->port();
        port->SetPort(s.port);
        port->SetBaudRate(s.rate);
        port->SetDataBits(s.dataBits);
        port->SetParity(s.parity);
        port->SetStopBits(s.stopBits);
        return serial;
    }
    case TransportKind::Network: {
        auto tcp = std::make_unique<TcpTransport>(parent);
        tcp->setPortText(portText);
        return tcp;
    }
    case TransportKind::None:
        break;
    }
    return nullptr;
}
