/*
 * Wraps a TCommPortDriver that is created as a Qt child of the transport and given the default
 * line setup in the constructor. Received data goes straight out as the received signal. open()
 * and close() emit connected() and disconnected() only when the state really changes, and a failed
 * Connect is reported with code -1 and the driver's own error text. linkText and secondsPerByte
 * are both worked out from the driver's current settings, and linkText is cached on those
 * settings.
 */
#include "link/serialtransport.h"

#include "platform/serial/commport.h"

SerialTransport::SerialTransport(QObject* parent)
    : EngineTransport(parent), m_port(new TCommPortDriver(this))
{
    m_port->SetPort(1);
    m_port->SetBaudRate(br19200);
    m_port->SetDataBits(db8BITS);
    m_port->SetParity(ptEVEN);
    m_port->SetStopBits(sb1BITS);
    m_port->SetSwFlowControl(true);
    m_port->SetXonXoffChars(17, 19);
    m_port->SetHwFlowControl(false);
    m_port->SetRtsLevel(true);
    m_port->SetDtrLevel(true);
    m_port->SetOutputTimeout(5000);
    connect(m_port, &TCommPortDriver::ReceiveData, this, &EngineTransport::received);
}

SerialTransport::~SerialTransport() = default;

SerialSettings SerialTransport::settings() const
{
    // The values are listed in SerialSettings' member order: port, baud, data bits, parity, stop
    // bits.
    return {m_port->Port(), m_port->BaudRate(), m_port->DataBits(), m_port->Parity(), m_port->StopBits()};
}

void SerialTransport::apply(const SerialSettings& s)
{
    m_port->SetPort(s.port);
    m_port->SetBaudRate(s.baud);
    m_port->SetDataBits(s.dataBits);
    m_port->SetParity(s.parity);
    m_port->SetStopBits(s.stopBits);
}

EngineTransport::State SerialTransport::state() const { return m_port->Connected() ? State::Open : State::Closed; }

bool SerialTransport::open()
{
    // An already open port gives true without a second connected().
    if (m_port->Connected()) return true;
    if (!m_port->Connect()) {
        reportError(-1, m_port->LastError());
        return false;
    }
    emit connected();
    return true;
}

void SerialTransport::close()
{
    if (!m_port->Connected()) return;
    m_port->Disconnect();
    emit disconnected();
}

bool SerialTransport::send(const QByteArray& bytes) { return m_port->SendString(bytes); }

QString SerialTransport::linkText() const
{
    // Asked on every status tick: the text is made again only when the line
    // settings changed.
    const SerialSettings now = settings();
    // The cache is keyed on the five line settings, so a change made through port() directly is
    // still seen on the next tick.
    if (m_linkTextFor && *m_linkTextFor == now) return m_linkText;
    m_linkTextFor = now;
    m_linkText = makeLinkText();
    return m_linkText;
}

QString SerialTransport::makeLinkText() const
{
    static const char parityLetters[] = "NOEMS";
    const int parity = m_port->Parity();
    const QString stop = m_port->StopBits() == sb2BITS     ? QStringLiteral("2")
                         : m_port->StopBits() == sb1HALFBITS ? QStringLiteral("1.5")
                                                           : QStringLiteral("1");
    // mid(4) drops the four-character "\\.\" device prefix, so "\\.\COM4" becomes "COM4". The
    // data-bits code is written as 5 plus its value. A parity code outside 0 to 4 is written as N.
    // Unlike PortStringOf, one and a half stop bits appear as "1.5".
    return m_port->PortName().mid(4) + QLatin1Char(':')
           + QString::number(BaudRateValue(m_port->BaudRate())) + QLatin1Char(',')
           + QString::number(5 + int(m_port->DataBits())) + QLatin1Char(',')
           + QLatin1Char(parity >= 0 && parity <= 4 ? parityLetters[parity] : 'N') + QLatin1Char(',')
           + stop;
}

double SerialTransport::secondsPerByte() const
{
    const int rate = BaudRateValue(m_port->BaudRate());
    // A rate that BaudRateValue gives as 0 or less has no byte time; 0.0 is returned rather than
    // dividing by it.
    if (rate <= 0) return 0.0;
    // start bit + data bits + parity bit + stop bits
    double bits = 1 + 5 + int(m_port->DataBits()) + (m_port->Parity() == ptNONE ? 0 : 1);
    bits += m_port->StopBits() == sb2BITS ? 2.0 : m_port->StopBits() == sb1HALFBITS ? 1.5 : 1.0;
    return bits / rate;
}
