#pragma once
// A link for engine tests: records every write, can refuse to open or to send,
// and hands the engine whatever the test feeds it.
#include "link/enginetransport.h"

#include <QByteArrayList>

class FakeTransport : public EngineTransport {
    Q_OBJECT
public:
    using EngineTransport::EngineTransport;
    bool isOpen() const override { return m_open; }
    bool open() override
    {
        ++opens;
        m_open = canOpen;
        return m_open;
    }
    void close() override { m_open = false; }
    bool send(const QByteArray& bytes) override
    {
        if (!m_open || failSends) return false;
        writes.append(bytes);
        return true;
    }
    QString linkText() const override { return QStringLiteral("COM1:19200,8,E,1"); }

    void feed(const QByteArray& bytes) { emit received(bytes); }
    QByteArray wire() const { return writes.join(); }
    QByteArray takeWire()
    {
        const QByteArray w = wire();
        writes.clear();
        return w;
    }

    QByteArrayList writes;
    bool canOpen = true;
    bool failSends = false;
    int opens = 0;

private:
    bool m_open = false;
};
