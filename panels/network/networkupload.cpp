/*
 * Loads a firmware text file as lines, builds the "DWN:" request that carries its byte count, and
 * streams the lines over the engine's transport once the unit answers "ACK". Load must come before
 * Request, and Request before DwnReply, because the ACK counts only in the Requested phase. While
 * lines stream, the status timer is stopped, and the written() connection resumes sending whenever
 * pending bytes fall back under the mark. At the end the upload either completes at once or, on
 * older firmware, polls the unit's "DWN" progress replies until their state is 0.
 */
#include "panels/network/networkupload.h"

#include "platform/windows/modalguard.h"

#include "link/deviceengine.h"
#include "link/lineupload.h"
#include "link/replyfields.h"
#include "panels/network/networkwords.h"

#include <QCoreApplication>
#include <QFile>

NetworkFirmwareUpload::NetworkFirmwareUpload(const NetworkUploadParams& params, DeviceEngine* engine,
                                             QObject* parent)
    : QObject(parent), m_params(params), m_engine(engine)
{
}

QString NetworkFirmwareUpload::NameQuestion(const QString& path, const QString& prefix)
{
    UploadParams rule{prefix.toUpper()};
    rule.PrefixShown = prefix.toLower();
    return FirmwareLineUpload::nameWarning(path, rule);
}

bool NetworkFirmwareUpload::Load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file could not be opened: ") + file.errorString();
        return false;
    }
    const QByteArray data = file.readAll();
    if (data.isEmpty()) {
        *error = QStringLiteral("The file is empty.");
        return false;
    }
    // Any control byte other than CR, LF or tab, or a DEL byte, fails the load; a single NUL
    // anywhere rejects the file.
    for (const char c : data) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\r' && c != '\n' && c != '\t') || u == 0x7f) {
            *error = QStringLiteral("The file is not a firmware text file.");
            return false;
        }
    }
    QByteArray text = data;
    // Every line end becomes LF before the split. For example, "A\r\nB\n" becomes "A\nB\n" and
    // splits into "A", "B" and "", and the trailing empty line is then dropped.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    m_lines = text.split('\n');
    if (text.endsWith('\n')) m_lines.removeLast();
    // The request announces the raw file size with its original line ends, not the size of the
    // normalised text.
    m_size = data.size();
    m_next = 0;
    return true;
}

QString NetworkFirmwareUpload::Request()
{
    m_phase = Phase::Requested;
    // The size goes out as eight zero-padded upper-case hex digits: a 300-byte file gives
    // "DWN:0000012C".
    return QStringLiteral("DWN:%1").arg(m_size, 8, 16, QLatin1Char('0')).toUpper();
}

QString NetworkFirmwareUpload::StateCaption(int state)
{
    switch (state) {
    case 1: return QStringLiteral("Verifying...");
    case 2: return QStringLiteral("Erasing...");
    case 3: return QStringLiteral("Programming...");
    case 4: return QStringLiteral("Verifying program...");
    default: return {};
    }
}

Verdict NetworkFirmwareUpload::DwnReply(const QString& line, int fwMajor)
{
    const QString word = NetworkWords::replyWord(line);
    if (word == QLatin1String("ACK") && m_phase == Phase::Requested) {
        // Progress is polled only when the unit's firmware major is below pollBelowMajor.
        m_pollAfter = fwMajor < m_params.pollBelowMajor;
        m_phase = Phase::Streaming;
        m_next = 0;
        // Nothing else goes out while the lines stream; the head is settled
        // here so that no time-out sends it again meanwhile.
        m_engine->acceptHead();
        m_engine->stopStatusTimer();
        m_written = connect(m_engine->transport(), &EngineTransport::written, this, [this] {
            if (m_phase == Phase::Streaming) stream();
        });
        emit streamStarted(lineCount());
        stream();
        return Verdict::Keep;
    }
    if (word == QLatin1String("DWN") && m_phase == Phase::Polling) {
        ReplyFields f(line);
        f.TakePrefix();
        // The hex fields after the prefix are state, position and maximum; a state of 0 ends the
        // upload.
        const int state = f.TakeHexField(QLatin1Char(','));
        const int position = f.TakeHexField(QLatin1Char(','));
        const int maximum = f.TakeHexField(QLatin1Char(','));
        emit progress(state, position, maximum);
        if (state == 0) {
            m_phase = Phase::Idle;
            emit completed();
        }
        return Verdict::Accept;
    }
    return Verdict::Reject;
}

void NetworkFirmwareUpload::stream()
{
    // The loop lets events run, so a written() signal can re-enter here while it is still sending.
    if (m_streaming) return;   // a written() delivered while events run
    m_streaming = true;
    EngineTransport* link = m_engine->transport();
    while (m_phase == Phase::Streaming && m_next < m_lines.size()) {
        if (!link->isOpen()) break;   // LinkLost ends it
        // Sending pauses while more than mark bytes wait; the next written() signal continues from
        // m_next.
        if (link->bytesPending() > m_params.mark) break;   // written() resumes
        if (!link->send(m_lines.at(m_next) + "\r\n")) break;
        m_engine->markTx();
        ++m_next;
        emit lineSent(m_next, lineCount());
        if (m_params.yieldEveryLine) {
            // The panel's events run between lines: it is not freed under
            // this loop, and a closing panel ends the stream.
            ModalScope scope(m_engine);
            if (scope.ownerClosing()) break;
            QCoreApplication::processEvents();
            if (ModalGuard::Closing(m_engine)) break;
        }
    }
    m_streaming = false;
    // A pause or a failed send leaves the phase at Streaming. Only a fully sent file ends the
    // stream here.
    if (m_phase == Phase::Streaming && m_next >= m_lines.size()) endStream();
}

void NetworkFirmwareUpload::endStream()
{
    disconnect(m_written);
    m_phase = m_pollAfter ? Phase::Polling : Phase::Idle;
    m_engine->startStatusTimer();
    emit streamed(m_pollAfter);
    if (!m_pollAfter) emit completed();
}

void NetworkFirmwareUpload::Finish()
{
    disconnect(m_written);
    m_phase = Phase::Idle;
}

void NetworkFirmwareUpload::LinkLost()
{
    // Outside streaming and polling, the phase is only reset: no aborted signal is emitted and the
    // status timer is left as it is.
    if (m_phase != Phase::Streaming && m_phase != Phase::Polling) {
        m_phase = Phase::Idle;
        return;
    }
    disconnect(m_written);
    m_phase = Phase::Idle;
    m_engine->startStatusTimer();
    emit aborted();
}
