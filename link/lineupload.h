#pragma once
// Firmware line upload: the checks of the chosen file's name, the file's
// lines, and the stream that sends them after the unit answered "DWN:" with
// "ACK:". The stream is driven by a timer, one line per step with the line
// pause between steps, so the window, the lamps and the receive path keep
// running; the status tick is stopped meanwhile so nothing else goes out.
#include "link/deviceengine.h"

#include <QByteArrayList>
#include <QObject>
#include <QPointer>

#include <functional>

struct UploadParams {
    QString FirmwarePrefix;                       // compared with the file name's first characters
    QString FirmwareExtension = QStringLiteral("DWN");
    int UsbLinePause = 100;                       // ms after each line behind a USB adaptor
    int LinePause = 0;                            // ms after each line otherwise
    // The panel asks whether a USB adaptor carries the upload; false: it
    // never asks and every line is followed by LinePause.
    bool AskUsbAdaptor = true;
    // Each line is logged ("Tx: " and the line, as sent) before it goes out.
    bool LogLines = false;
    // An "ACK:" to "DWN:" that arrives while the lines stream stops the
    // stream before its next line, as failed; false: it is no answer.
    bool AckStopsStream = false;
    // The unit restarts after the stream: its identity is forgotten when
    // the stream ends, so the status tick identifies it again.
    bool ForgetIdentity = false;
    // The announcement carries the file's size in bytes as eight upper-case
    // hex digits ("DWN:00001234" for 4660 bytes); false: a bare "DWN:".
    bool SizedAnnounce = false;
    // The lamp tick stops with the status tick while the lines stream.
    bool StopLampTick = false;
    // The result stays on show this long (ms) after the last line before the
    // stream is over (resultCleared): the ticks stay stopped meanwhile. 0: over at once.
    int ResultHoldMs = 0;
    // The link is closed when the stream is over; the user connects again
    // to the restarted unit.
    bool DisconnectAfter = false;
    // The prefix as the name question writes it, where that differs from
    // FirmwarePrefix (in lower case, say); empty: FirmwarePrefix as it is.
    QString PrefixShown = {};
    // What ends each firmware line on the wire; empty: the commands' line
    // end (EnginePolicy::LineEnd). For units whose loader takes CR LF while
    // their commands end otherwise.
    QByteArray LineEnd = {};
    // Lines the unit must not be sent: a line for which this is true is
    // logged as "xx: " and the line, nothing goes out and no pause follows.
    // Null: every line goes.
    std::function<bool(const QByteArray& line)> SkipLine = {};
};

class FirmwareLineUpload : public QObject {
    Q_OBJECT
public:
    FirmwareLineUpload(const UploadParams& params, DeviceEngine* engine, QObject* parent = nullptr);
    ~FirmwareLineUpload() override;

    const UploadParams& params() const { return m_params; }

    // The question to ask when the file name does not start with the prefix,
    // or when the path does not end with the extension; empty when it passes.
    static QString nameWarning(const QString& path, const UploadParams& params);
    static QString extensionWarning(const QString& path, const UploadParams& params);

    // A firmware file is text: printable ASCII, TAB, CR and LF, at most
    // kMaxLineLength characters a line and at most kMaxLines lines.
    static constexpr int kMaxLineLength = 1024;
    static constexpr int kMaxLines = 1000000;

    // Reads the file's lines (split at CR LF, CR or LF; ends not kept). A file
    // that cannot be read or is no firmware text gives false and the reason;
    // the lines held stay as they were.
    bool loadLines(const QString& path, QString* error = nullptr);
    static QByteArrayList splitLines(const QByteArray& text);
    void setLines(const QByteArrayList& lines) { m_lines = lines; }
    const QByteArrayList& lines() const { return m_lines; }
    // The size in bytes of the file last read by loadLines.
    qint64 fileSize() const { return m_fileSize; }
    void setFileSize(qint64 bytes) { m_fileSize = bytes; }

    // The command that announces the upload: "DWN:", or with SizedAnnounce
    // "DWN:" and the file size.
    QString announceCommand() const;
    // True for a queue head that is this upload's announcement.
    bool isAnnouncement(const QString& head) const;

    // Ignored when the panel never asks (AskUsbAdaptor false).
    void setUsbPacing(bool on) { m_usb = on && m_params.AskUsbAdaptor; }
    bool usbPacing() const { return m_usb; }
    int linePause() const { return m_usb ? m_params.UsbLinePause : m_params.LinePause; }

    // The dispatch row of the head "DWN:".
    DispatchRow dispatchRow();

    // Starts the stream (the unit accepted "DWN:"); does nothing while one runs.
    void StreamFirmwareLines();
    bool streaming() const { return m_streaming; }
    // The last line went out and the result is still on show (ResultHoldMs).
    bool holdingResult() const { return m_holdTimer && m_holdTimer->isActive(); }
    // Stops a running stream without a verdict (the panel is closing).
    void abort();

signals:
    void streamStarted(int lineCount);
    // Before line index (0-based) goes out; rate in lines per second so far.
    void progress(int index, int count, double linesPerSecond);
    // Line index went out, bytes long with its line end.
    void lineSent(int index, int bytes);
    void streamFinished(bool ok);
    // The result was on show for ResultHoldMs: hide it. Raised before the
    // link closes (DisconnectAfter) and the ticks run again.
    void resultCleared(bool ok);
    // The unit refused the upload; the reply line as received.
    void refused(const QString& reply);

private:
    void step();
    void finish(bool ok);
    void release(bool ok);
    void restartTicks();

    UploadParams m_params;
    QPointer<DeviceEngine> m_engine;   // the panel may free the engine first
    std::unique_ptr<EngineTimer> m_timer;
    std::unique_ptr<EngineTimer> m_holdTimer;
    QByteArrayList m_lines;
    qint64 m_fileSize = 0;
    bool m_result = false;
    bool m_usb = false;
    bool m_streaming = false;
    bool m_stop = false;   // the unit acknowledged "DWN:" again mid-stream
    int m_index = 0;
    qint64 m_started = 0;
};
