#include "link/lineupload.h"

#include "platform/windows/modalguard.h"

#include <QFile>
#include <QFileInfo>

namespace {
const QString kDwn = QStringLiteral("DWN:");
// The unit's own dialog texts break lines with LF CR.
const QString kBreak = QStringLiteral("\n\r");
} // namespace

FirmwareLineUpload::FirmwareLineUpload(const UploadParams& params, DeviceEngine* engine, QObject* parent)
    : QObject(parent), m_params(params), m_engine(engine)
{
    // As the engine's ticks: the panel outlives a step of the stream.
    m_timer = engine->clock()->createTimer(0, true, [this] {
        const HoldScope hold(this);
        step();
    });
    if (m_params.ResultHoldMs > 0)
        m_holdTimer = engine->clock()->createTimer(m_params.ResultHoldMs, true, [this] {
            const HoldScope hold(this);
            release(m_result);
        });
}

FirmwareLineUpload::~FirmwareLineUpload()
{
    abort();   // the panel closes mid-stream: the engine (if it lives on) resumes
    m_timer.reset();
    m_holdTimer.reset();
}

QString FirmwareLineUpload::nameWarning(const QString& path, const UploadParams& params)
{
    const QString name = QFileInfo(path).fileName();
    if (name.left(params.FirmwarePrefix.size()).toUpper() == params.FirmwarePrefix) return {};
    return name + QStringLiteral(" has a non-standard file name.") + kBreak
           + QStringLiteral("Quarvel update files for this device start with '")
           + (params.PrefixShown.isEmpty() ? params.FirmwarePrefix : params.PrefixShown)
           + QStringLiteral("'.") + kBreak
           + QStringLiteral("Downloading the wrong file is likely to corrupt the unit.") + kBreak
           + QStringLiteral("Are you sure you wish to continue?");
}

QString FirmwareLineUpload::extensionWarning(const QString& path, const UploadParams& params)
{
    // The last three characters of the path, dot or no dot.
    if (path.right(3).toUpper() == params.FirmwareExtension) return {};
    return QFileInfo(path).fileName() + QStringLiteral(" is an illegal file type.") + kBreak
           + QStringLiteral("Quarvel update files have a *.") + params.FirmwareExtension.toLower()
           + QStringLiteral(" file name.") + kBreak
           + QStringLiteral("Downloading other file types are likely to corrupt the unit.") + kBreak
           + QStringLiteral("Are you sure you wish to continue?");
}

QByteArrayList FirmwareLineUpload::splitLines(const QByteArray& text)
{
    QByteArrayList lines;
    int start = 0;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

bool FirmwareLineUpload::loadLines(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("Cannot open file %1. %2").arg(path, f.errorString());
        return false;
    }
    // Checked while it is read, so that a wrong choice (an image, an archive)
    // is refused at its first bytes instead of after reading all of it.
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](const QString& why) {
        if (error) *error = name + QStringLiteral(" is not a firmware file: ") + why;
        return false;
    };
    const QString tooMany = QStringLiteral("it has more than %1 lines.").arg(kMaxLines);
    QByteArray text;
    qint64 lineCount = 0;   // lines ended so far
    qint64 lineLength = 0;  // characters of the line being read
    bool afterCr = false;
    for (;;) {
        const QByteArray chunk = f.read(64 * 1024);
        if (chunk.isEmpty()) {
            if (f.error() != QFileDevice::NoError) {
                if (error) *error = QStringLiteral("Cannot read file %1. %2").arg(path, f.errorString());
                return false;
            }
            break;
        }
        for (const char ch : chunk) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == '\r' || c == '\n') {
                // CR LF ends one line, not two.
                if (!(c == '\n' && afterCr) && ++lineCount > kMaxLines) return refuse(tooMany);
                afterCr = c == '\r';
                lineLength = 0;
            } else {
                afterCr = false;
                if (c != '\t' && (c < 0x20 || c > 0x7e))
                    return refuse(QStringLiteral("line %1 holds a byte that is not plain text (0x%2).")
                                      .arg(lineCount + 1)
                                      .arg(c, 2, 16, QLatin1Char('0')));
                if (++lineLength > kMaxLineLength)
                    return refuse(QStringLiteral("line %1 is longer than %2 characters.")
                                      .arg(lineCount + 1)
                                      .arg(kMaxLineLength));
                if (lineLength == 1 && lineCount == kMaxLines) return refuse(tooMany);
            }
        }
        text += chunk;
    }
    m_lines = splitLines(text);
    m_fileSize = text.size();
    return true;
}

QString FirmwareLineUpload::announceCommand() const
{
    if (!m_params.SizedAnnounce) return kDwn;
    return kDwn + QStringLiteral("%1").arg(static_cast<qulonglong>(m_fileSize), 8, 16, QLatin1Char('0')).toUpper();
}

bool FirmwareLineUpload::isAnnouncement(const QString& head) const
{
    return m_params.SizedAnnounce ? head.startsWith(kDwn) : head == kDwn;
}

DispatchRow FirmwareLineUpload::dispatchRow()
{
    const WordMatch rule = m_params.SizedAnnounce ? WordMatch::BeginsWith : WordMatch::Is;
    return DispatchRow{rule, {kDwn}, [this](const QString& line, const QString&) {
        if (line.startsWith(QLatin1String("ACK:"))) {
            // A second "ACK:" while lines are going out must not start another
            // stream inside the first: "DWN:" stays the head until the stream
            // ends. Units that say so mean it as "stop": the stream ends failed
            // before its next line.
            if (m_streaming) {
                if (!m_params.AckStopsStream) return Verdict::Reject;
                m_stop = true;
                return Verdict::Keep;
            }
            m_engine->stopReplyTimeout();
            StreamFirmwareLines();
            return Verdict::Keep;
        }
        if (line.startsWith(QLatin1String("NAK:"))) {
            m_engine->acceptHead();   // settled before the panel's message box runs
            emit refused(line);
            return Verdict::Keep;
        }
        return Verdict::Reject;
    }};
}

void FirmwareLineUpload::StreamFirmwareLines()
{
    if (m_streaming) return;
    m_streaming = true;
    m_stop = false;
    m_index = 0;
    m_started = m_engine->clock()->now();
    if (m_holdTimer) m_holdTimer->stop();
    m_engine->markTx();
    m_engine->stopStatusTimer();
    if (m_params.StopLampTick) m_engine->stopIndicatorTimer();
    emit streamStarted(m_lines.size());
    m_timer->setInterval(0);
    m_timer->start();
}

void FirmwareLineUpload::step()
{
    if (!m_streaming || !m_engine) return;
    if (m_stop || m_index >= m_lines.size()) {
        finish(!m_stop);
        return;
    }
    const qint64 elapsed = m_engine->clock()->now() - m_started;
    emit progress(m_index, m_lines.size(), elapsed > 0 ? m_index * 1000.0 / elapsed : 0.0);
    // progress may run the panel's handlers; the stream may be over then.
    if (!m_streaming || !m_engine) return;
    const QByteArray& line = m_lines.at(m_index);
    if (m_params.SkipLine && m_params.SkipLine(line)) {
        m_engine->LogDebug(QStringLiteral("xx: ") + QString::fromLatin1(line), DeviceEngine::LogSent);
        ++m_index;
        m_timer->setInterval(0);
        m_timer->start();
        return;
    }
    if (m_params.LogLines) m_engine->LogDebug(QStringLiteral("Tx: ") + QString::fromLatin1(line), DeviceEngine::LogSent);
    const QByteArray& end = m_params.LineEnd.isEmpty() ? m_engine->policy().LineEnd : m_params.LineEnd;
    if (!m_engine->sendRaw(line + end)) {
        m_engine->LogDebug(QStringLiteral("Tx Fail"), DeviceEngine::LogSent);
        finish(false);
        return;
    }
    emit lineSent(m_index, int(line.size() + end.size()));
    // lineSent may run the panel's handlers; the stream may be over then.
    if (!m_streaming || !m_engine) return;
    ++m_index;
    m_timer->setInterval(linePause());
    m_timer->start();
}

void FirmwareLineUpload::finish(bool ok)
{
    m_timer->stop();
    m_streaming = false;
    // "DWN:" was kept as the head for the stream; a reboot notice may have
    // emptied the queue meanwhile, so only that head is settled here.
    if (!m_engine->queue().isEmpty() && isAnnouncement(m_engine->queue().first())) m_engine->acceptHead();
    if (m_params.ForgetIdentity) m_engine->clearIdentified();
    if (m_holdTimer) {
        // The ticks stay stopped while the result is on show.
        m_result = ok;
        m_holdTimer->start();
        emit streamFinished(ok);
        return;
    }
    if (m_params.DisconnectAfter) m_engine->Disconnect();
    restartTicks();
    emit streamFinished(ok);
}

void FirmwareLineUpload::release(bool ok)
{
    if (!m_engine) return;
    emit resultCleared(ok);
    if (!m_engine) return;
    if (m_params.DisconnectAfter) m_engine->Disconnect();
    restartTicks();
}

void FirmwareLineUpload::restartTicks()
{
    m_engine->startStatusTimer();
    if (m_params.StopLampTick) m_engine->startIndicatorTimer();
}

void FirmwareLineUpload::abort()
{
    if (holdingResult()) {
        m_holdTimer->stop();
        if (m_engine) restartTicks();
        return;
    }
    if (!m_streaming) return;
    m_timer->stop();
    m_streaming = false;
    if (m_engine) restartTicks();
}
