#pragma once
// The firmware intake the simulated network Dolby units share. "DWN:%08X"
// (the file size) begins a download when the unit allows it ("ACK:"; "NAK:"
// when not; "ERR:1" for a size that is not eight hex digits above 0); every
// following line is firmware until the lines with their CR LF make up the
// size or the end record ":00000001FF" arrives. Once the programming is
// started, each empty "DWN:" poll walks the unit's programming states, two
// polls each ("DWN:state,position,maximum", hex), and then ends with
// "DWN:0,0,0", as does a poll with none running.
#include <QByteArray>
#include <QList>

class SimFirmwareIntake {
public:
    // The programming states the polls walk, in order.
    explicit SimFirmwareIntake(const QList<int>& states) : m_states(states) {}

    // The answer to "DWN:" with its value.
    QByteArray answer(const QByteArray& value, bool allowed);
    // Takes a line of a running download; true when it was the last one.
    bool take(const QByteArray& line);
    // The polls from now on walk the programming states.
    void startProgramming() { m_polls = 0; }

    bool downloading() const { return m_left > 0; }
    int size() const { return m_size; }
    QList<QByteArray> lines() const { return m_lines; }

private:
    QByteArray poll();

    QList<int> m_states;
    qint64 m_left = 0;
    int m_size = 0;
    int m_polls = -1;   // polls answered since the programming began; -1: none running
    QList<QByteArray> m_lines;
};
