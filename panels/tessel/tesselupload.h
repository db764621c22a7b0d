#pragma once
// The TESSEL panel's three uploads from the System page, each a transfer of
// its own driven by timers and the link's signals on the engine's clock:
//   main firmware    "DWN:", then the lines of a *.dwn file with CR LF,
//                    150 ms apart, lines the unit must not get skipped;
//   expansion card   "UPX:", then at 57600 baud one line at a time, each
//                    answered by one byte ('A' next, 'E' again);
//   Dolby decoder    per file "UPD:n,c,size", "UPD:RDY", the raw bytes one
//                    per write, the verdict "UPD:OK" or "UPD:ERR"; one *.mod
//                    file or, for older cards, a folder of five files.
// An announcement the unit leaves unanswered is sent again every reply
// time-out up to a cap; then the upload fails.
#include "link/dispatchrow.h"
#include "link/engineclock.h"

#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class DeviceEngine;
class FirmwareLineUpload;
class SerialLinkControl;
class SerialTransport;
class QLabel;
class TTesselFrm;
class TzGauge;
struct UploadParams;

class TesselUploads : public QObject {
    Q_OBJECT
public:
    enum Kind { KindFirmware = 1, KindFpga = 2, KindDolby = 3 };

    explicit TesselUploads(TTesselFrm* panel);
    ~TesselUploads() override;

    // ---- rules
    // A main-firmware line the unit must not get: its first "f" is its 4th
    // character and its first "8" or its first "9" its 5th.
    static bool SkipsFirmwareLine(const QByteArray& line);
    // "(rate bps). m min s seconds remaining." after "Uploading... ";
    // "..." for the time while the rate is 0.
    static QString ProgressText(qint64 rate, qint64 remaining);
    // "UPD:" + file number + "," + file count + "," + size in 8 hex digits.
    static QString DolbyAnnouncement(int index, int count, qint64 size);
    // Older firmware and cards take the decoder as a folder of five files.
    static bool DolbyNeedsFolder(int firmwareNumber, int cardType, int cardVersion);
    static const QStringList& DolbyFileSet();
    // How long the unit may take to give its verdict on a file of this size.
    static int DolbyVerdictMs(qint64 size);
    // The file-name and extension rules of an upload kind.
    static UploadParams FileRules(int kind);
    // Writes per step of the Dolby byte stream (one byte each); a step per ms.
    static constexpr int kBytesPerStep = 64;
    // Tries to open the port at the expansion card's rate before giving up.
    static constexpr int kReopenTries = 3;
    static constexpr int kReopenPauseMs = 500;

    // ---- remembered files (value "last_firmware", "last_FPGA", "last_Dolby")
    QString LoadLastFirmwarePath(int kind) const;
    void SaveLastFirmwarePath(const QString& path, int kind) const;

    // ---- starts (the System page's buttons)
    void UploadFirmware();
    void UploadFPGA();
    void UpdateDolbyButtonClick();

    // Stops a transfer without a verdict (the panel is closing).
    void abort();

    // The dispatch rows of "DWN:", "UPX:" and "UPD:".
    QList<DispatchRow> rows();

    // ---- state
    int rateTicks() const { return RateTicks; }
    qint64 uploadRate() const { return UploadRate; }
    qint64 bytesSent() const { return BytesSent; }
    bool fpgaRunning() const { return m_fpgaRunning; }
    bool dolbyRunning() const { return m_dolbyActive; }
    bool dolbyBytesSent() const { return DolbyBytesSent; }
    int dolbyFileIndex() const { return DolbyFileIndex; }
    int dolbyFileCount() const { return DolbyFileCount; }
    int fpgaErrors() const { return m_fpgaErrors; }

    // Parts on the System page.
    QLabel* lblUpdateFpga;
    QLabel* UpdateFpgaLabel;
    QLabel* lblUpdateFpgaName;
    TzGauge* pbFpgaProgress;
    QLabel* lblUpdateDolby;
    QLabel* UpdateDolbyLabel;
    QLabel* lblUpdateDolbyFileName;
    TzGauge* pbDolbyProgress;
    QLabel* Label43;

signals:
    // A transfer is over (the expansion card's or the decoder's; the main
    // firmware's is the line upload's streamFinished).
    void transferEnded(int kind, bool ok);

private:
    // Shared start and the file choice with its name questions.
    void startUpload(int state);
    void abandon(bool showTrying);
    QString chooseFile(int kind);
    bool loadFirmwareText(const QString& path, QByteArrayList& lines, qint64& size);
    void lockDebugLine(bool locked);
    void restoreAfterRefusal();
    void rateTick();
    void showProgress(QLabel* label);
    Verdict refusal(const QString& reply);
    void announcementLost(const QString& head);

    // Main firmware.
    void onStreamStarted();
    void onLineSent(int bytes);
    void onStreamFinished();

    // Expansion card.
    void SendFpgaFile();
    void tryOpenFast();
    void sendFpgaLine();
    void fpgaBytes(const QByteArray& bytes);
    void fpgaReadTimeout();
    void endFpga(bool ok);

    // Dolby decoder.
    void StartDolbyUpload();
    void SendDolbyFile();
    void dolbyStep();
    void dolbyBytesDone();
    void dolbyVerdictLost();
    void EndDolbyUpload(bool ok);
    Verdict dolbyReply(const QString& line);

    TTesselFrm* m_panel;
    QPointer<DeviceEngine> m_engine;
    QPointer<SerialLinkControl> m_port;
    std::unique_ptr<FirmwareLineUpload> m_loader;   // the checks of a *.dwn text

    int RateTicks = 0;
    qint64 UploadRate = 0;
    qint64 BytesSent = 0;
    qint64 m_remaining = 0;
    int m_stateBefore = 4;
    // A file was chosen and its announcement queued: its "ACK:" starts the transfer.
    bool m_firmwareArmed = false;
    bool m_fpgaArmed = false;

    // Expansion card.
    QByteArrayList m_fpgaLines;
    qint64 m_fpgaSize = 0;
    bool m_fpgaRunning = false;
    int m_fpgaIndex = 0;
    int m_fpgaErrors = 0;
    int m_fpgaMisses = 0;
    int m_reopenTries = 0;
    bool m_fpgaFailed = false;
    QByteArray m_fpgaPending;
    std::unique_ptr<EngineTimer> m_readTimer;
    std::unique_ptr<EngineTimer> m_reopenTimer;

    // Dolby decoder.
    bool m_dolbyActive = false;
    bool DolbyBytesSent = false;
    bool m_dolbyFailed = false;
    bool m_dolbyPaused = false;
    int DolbyFileIndex = 0;
    int DolbyFileCount = 1;
    QString DolbyFolder;
    QString m_dolbyFile;
    QByteArray m_dolbyData;
    qint64 m_dolbyPos = 0;
    std::unique_ptr<EngineTimer> m_dolbyTimer;
    std::unique_ptr<EngineTimer> m_verdictTimer;
};
