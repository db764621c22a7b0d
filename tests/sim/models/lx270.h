#pragma once
// A simulated LX-270 tone generator: identification (UID, VER, SER, BSV
// answered "BOOT:"), the status poll "SRQ:" with its fixed columns, the
// Control page commands (SCH, SSM, SSQ, SSL, SRS), the baud-rate words (the
// unit answers at the old rate, then listens only at the new one), the
// factory serial-number write, the firmware line download, and one stored
// user sequence that "USQ:" saves, loads and deletes.
//
// Options (vok-sim --option): status=3,0,6,1,2,1,18,1,2,A5,2  dwn=nak
#include "sim/models/serialunit.h"

#include <QMap>

class Lx270Unit : public SerialUnit {
    Q_OBJECT
public:
    explicit Lx270Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // One change record of a channel, as the unit keeps and reports it.
    struct Record {
        int position = 0;
        bool tone = false;
        int amplitude = 0;
        QByteArray frequency;   // as the panel wrote it
    };

    // Status fields, columns 5 to 27 of the "STA:" reply.
    int channels = 3;
    int mode = 0;
    int sequence = 6;
    int loop = 1;
    int rate = 2;
    int width = 1;
    int lineUp = 18;
    int syncMode = 1;
    int syncBoard = 2;
    int outputs = 0xA5;
    int extSync = 2;
    // Replaces the built reply when not empty (garbled replies in tests).
    QByteArray statusOverride;
    QByteArray statusReply() const;

    // The stored user sequence.
    int seqTotal = 0;
    QMap<int, QList<Record>> seqChannels;
    // "ERR:" to the next "USQ:" command whose text starts with this.
    QByteArray seqErrorFor;

    // The rate the unit listens at (bits per second); lines that reach it at
    // another rate are lost, as a real UART garbles them.
    int unitBaud = 19200;
    // The pty's rate at each received line: (line, bits per second).
    QList<QPair<QByteArray, int>> lineRates;
    int portBaud() const;

signals:
    void sequenceStored();

protected:
    void handleLine(const QByteArray& line) override;

private:
    void handleSequence(const QByteArray& value);

    // A save in progress.
    bool m_saving = false;
    int m_saveTotal = 0;
    int m_saveChannel = -1;
    QMap<int, QList<Record>> m_saveChannels;
};
