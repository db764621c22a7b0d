#pragma once
// The firmware upload of the network units: the file's text lines announced
// by their size ("DWN:%08X"), then, once the unit says "ACK:", streamed as
// fast as the link drains them: whole lines only, while fewer than mark bytes
// wait in the link's send buffer; the link's written() goes on. A unit of an
// old major version then erases, programs and verifies, reported by "DWN:"
// polls ("DWN:state,position,maximum", hex) until state 0.
//
// The panel chooses and checks the file's name, then calls Load (which
// refuses an empty file or one that is no text), queues Request() and gives
// the head "DWN" to DwnReply. A link that closes during the stream or the
// polls ends the upload: aborted().
#include "link/dispatchrow.h"

#include <QObject>
#include <QStringList>

class DeviceEngine;
class EngineTransport;

struct NetworkUploadParams {
    QString filePrefix;            // the standard file name begins with it ("LXD210")
    int pollBelowMajor = 2;        // firmware below this major is followed by "DWN:" polls
    qint64 mark = 16 * 1024;       // send-buffer bytes above which the stream waits
    // Pending events run after every line (a link that takes each line at
    // once, such as a serial port, would otherwise hold the window until the
    // last line is out).
    bool yieldEveryLine = false;
};

class NetworkFirmwareUpload : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, Requested, Streaming, Polling };
    Q_ENUM(Phase)

    NetworkFirmwareUpload(const NetworkUploadParams& params, DeviceEngine* engine, QObject* parent = nullptr);

    const NetworkUploadParams& params() const { return m_params; }
    // The question when the chosen file's name does not begin with the
    // prefix (compared in upper case; these units' questions name it in
    // lower case); empty when it does or the prefix is empty.
    static QString NameQuestion(const QString& path, const QString& prefix);
    // For the next stream (a panel whose link is chosen at run time).
    void setYieldEveryLine(bool on) { m_params.yieldEveryLine = on; }
    Phase phase() const { return m_phase; }
    bool polling() const { return m_phase == Phase::Polling; }
    int lineCount() const { return int(m_lines.size()); }
    int linesSent() const { return m_next; }
    qint64 fileSize() const { return m_size; }
    const QList<QByteArray>& lines() const { return m_lines; }

    // Reads the file's lines and size; false with the reason in *error when
    // it cannot be read, is empty, or is no text (NUL or other control bytes).
    bool Load(const QString& path, QString* error);
    // "DWN:" and the size as eight upper-case hex digits; marks the request.
    QString Request();
    // The row for heads "DWN": "ACK:" to the request starts the stream (the
    // major chooses whether polls follow); progress lines while polling.
    Verdict DwnReply(const QString& line, int fwMajor);
    // The link closed: a stream or poll in progress ends.
    void LinkLost();
    // A request refused or the polls' end read by the panel: back to idle,
    // nothing reported.
    void Finish();

    // The gauge caption of a progress state; empty for a state not listed.
    static QString StateCaption(int state);

signals:
    void streamStarted(int lines);
    void lineSent(int sent, int total);
    // All lines are out; polling: the unit now programs (polls follow).
    void streamed(bool polling);
    void progress(int state, int position, int maximum);
    void completed();
    void aborted();

private:
    void stream();
    void endStream();

    NetworkUploadParams m_params;
    DeviceEngine* m_engine;
    QList<QByteArray> m_lines;
    qint64 m_size = 0;
    int m_next = 0;
    Phase m_phase = Phase::Idle;
    bool m_pollAfter = false;
    bool m_streaming = false;   // inside stream(), which may run events
    QMetaObject::Connection m_written;
};
