#pragma once
// The serial-port component every serial panel talks through. Settings as
// COM numbers and baud codes; open, close, send with an output time-out,
// receive events with the bytes in order on the GUI thread.
#include "platform/serial/commtypes.h"
#include "platform/windows/modalguard.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QSocketNotifier;

// A new component stands at the settings every form of the suite is designed
// with: COM1, 19200 baud, 8 data bits, even parity, one stop bit, XON/XOFF
// (17/19) on, no RTS/CTS, RTS and DTR held on, 5000 ms output time-out.
// One and a half stop bits are sent as two (CSTOPB); UARTs give 1.5 with
// five data bits.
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
    // The rate brCustom stands for (19200 until set).
    int CustomBaudRate() const;
    void SetCustomBaudRate(int bitsPerSecond);

    bool Connect();
    void Disconnect();
    bool Connected() const;
    // Why the last Connect or send failed, for the debug log.
    QString LastError() const;

    // True only when every byte went out.
    bool SendString(const QByteArray& text);
    bool SendData(const char* data, int count);
    bool SendByte(unsigned char byte);
    // How many bytes the last send wrote (all of them when it succeeded).
    int LastSendCount() const;
    // Waits up to InputTimeout for one byte; false when none came.
    bool ReadByte(unsigned char& byte);

    // Receive events stop while paused; bytes wait in the port.
    void PausePolling();
    void ContinuePolling();
    // Drops what waits in the input and/or output buffers.
    void FlushBuffers(bool input, bool output);
    // Waits until every byte sent has left the port (before its rate
    // changes); false when the port is not open.
    bool Drain();

signals:
    // The received bytes, in order, as they arrived (may hold NUL bytes).
    void ReceiveData(const QByteArray& data);

private:
    void readAvailable();
    bool applyLineSettings();
    void applyModemLines();
    void closePort();
    void portVanished(int error);
    void updateNotifier();
    QString portLabel() const;

    int m_port = 1;
    QString m_devicePath;
    TBaudRate m_baudRate = br19200;
    int m_customBaudRate = 19200;
    TDataBits m_dataBits = db8BITS;
    TParity m_parity = ptEVEN;
    TStopBits m_stopBits = sb1BITS;
    bool m_swFlow = true;
    char m_xonChar = 17;
    char m_xoffChar = 19;
    bool m_hwFlow = false;
    bool m_rts = true;
    bool m_dtr = true;
    int m_outputTimeout = 5000;
    int m_inputTimeout = 200;
    int m_fd = -1;
    QString m_openPath;
    bool m_paused = false;
    int m_lastSendCount = 0;
    QString m_lastError;
    QPointer<QSocketNotifier> m_notifier;
    // The receive event runs inside a scope of it: a notifier dropped
    // meanwhile (the port closed from a receive handler, or from a box it
    // opened) is freed once its event has returned.
    EmissionGuard m_emissions;
};
