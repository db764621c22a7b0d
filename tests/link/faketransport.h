#pragma once
// A link for engine tests: records every write, can refuse to open or to send,
// and hands the engine whatever the test feeds it.
#include "link/enginetransport.h"

#include <QByteArrayList>

class FakeTransport : public EngineTransport {
    Q_OBJECT
public:
    using EngineTransport::EngineTransport;
    State state() const override { return m_open ? State::Open : State::Closed; }
    bool open() override
    {
        ++opens;
        m_open = canOpen;
        if (m_open) emit connected();
        return m_open;
    }
    void close() override
    {
        if (!m_open) return;
        m_open = false;
        emit disconnected();
    }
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
