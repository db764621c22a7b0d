#pragma once
// A simulated LX-190 sample rate converter: identification (UID, VER, SER,
// BSV answered "BOOT:", FPL), the status and settings polls, the setting
// writes (CSD, FRQ, SS1, SS2, MOD), front-panel lock and frequency limit,
// the factory serial-number write and the firmware line download.
//
// Options (vok-sim --option): status=20,00,3E  lock=1  limit=2  dwn=nak
// reboot-after-upload=1
#include "sim/simmodels.h"
#include "sim/simunit.h"

class Lx190Unit : public SimUnit {
    Q_OBJECT
public:
    explicit Lx190Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    // Unit state, readable and settable by tests.
    QByteArray status = "20,00,3E";   // three hex bytes as the unit reports them
    int mode = 0x14;                   // MOD: sync mode + source (AUTO LOCK + VIDEO)
    int frequency = 2;                 // FRQ: 0..6 (48kHz)
    int consumer = 2;                  // CSD: output mode (PROFESSIONAL)
    int input1 = 0;                    // SS1:
    int input2 = 1;                    // SS2:
    int lock = 0;
    int limit = 0;
    QByteArray serial = "001234";
    bool refuseDownload = false;
    bool rebootAfterUpload = false;

    bool downloading() const { return m_downloading; }
    // Firmware lines received in the last (or running) download.
    int firmwareLineCount() const { return m_firmware.size(); }
    QList<QByteArray> firmwareLines() const { return m_firmware; }
    // The settings reply as the unit would send it now.
    QByteArray settingsReply() const;

signals:
    void downloadFinished(int lines);

protected:
    void handleLine(const QByteArray& line) override;

private:
    QByteArray m_uid, m_ver;
    bool m_downloading = false;
    QList<QByteArray> m_firmware;
};
