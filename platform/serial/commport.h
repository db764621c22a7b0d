#pragma once
// The serial-port component every serial panel talks through. Settings as
// COM numbers and baud codes; open, close, send with an output time-out,
// receive events with the bytes in order on the GUI thread.
#include "platform/serial/commtypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

class TCommPortDriver : public QObject {
    Q_OBJECT
public:
    explicit TCommPortDriver(QObject* owner = nullptr);
    ~TCommPortDriver() override;

    // COM number; a new number is taken only while the port is closed.
    int Port() const;
    bool SetPort(int comNumber);
    // "\\.\COM<n>"
    QString PortName() const;
    // Opens a device node directly instead of a COM number (discovery, tests).
    // Empty = use the COM map.
    void SetDevicePath(const QString& path);
    QString DevicePath() const;

    // Line settings take effect at once on an open port.
    TBaudRate BaudRate() const;
    void SetBaudRate(TBaudRate rate);
    TDataBits DataBits() const;
    void SetDataBits(TDataBits bits);
    TParity Parity() const;
    void SetParity(TParity parity);
    TStopBits StopBits() const;
    void SetStopBits(TStopBits bits);

    // Flow control; software and hardware may be on together.
    bool SwFlowControl() const;
    void SetSwFlowControl(bool on);
    char XonChar() const;
    char XoffChar() const;
    void SetXonXoffChars(char xon, char xoff);
    bool HwFlowControl() const;          // RTS/CTS
    void SetHwFlowControl(bool on);
    bool RtsLevel() const;
    void SetRtsLevel(bool on);
    bool DtrLevel() const;
    void SetDtrLevel(bool on);

    // ms a send may go on without writing a byte before it gives up.
    int OutputTimeout() const;
    void SetOutputTimeout(int ms);
    // ms ReadByte waits (200 by default).
    int InputTimeout() const;
    void SetInputTimeout(int ms);

    bool Connect();
    void Disconnect();
    bool Connected() const;
    // Why the last Connect or send failed, for the debug log.
    QString LastError() const;

    // True only when every byte went out.
    bool SendString(const QByteArray& text);
    bool SendData(const char* data, int count);
    bool SendByte(unsigned char byte);
    // Waits up to InputTimeout for one byte; false when none came.
    bool ReadByte(unsigned char& byte);

    // Receive events stop while paused; bytes wait in the port.
    void PausePolling();
    void ContinuePolling();
    // Drops what waits in the input and/or output buffers.
    void FlushBuffers(bool input, bool output);

signals:
    // The received bytes, in order, as they arrived (may hold NUL bytes).
    void ReceiveData(const QByteArray& data);
};
