#pragma once
// What the line-protocol serial units have in common: they answer "UID:",
// "VER:", "SER:" and "BSV:" (the boot code as "BOOT:"), take the factory
// serial number once ("WSN:" while it is still "000000"), and after "DWN:"
// take every line as firmware until the end-of-file record. A model adds its
// own words and calls answerCommon() for these.
//
// Options every such model understands (vok-sim --option): dwn=nak
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <functional>

class SerialUnit : public SimUnit {
    Q_OBJECT
public:
    QByteArray serial;
    bool refuseDownload = false;   // "NAK:BUSY" to "DWN:"

    bool downloading() const { return m_downloading; }
    // Firmware lines received in the last (or running) download.
    int firmwareLineCount() const { return int(m_firmware.size()); }
    QList<QByteArray> firmwareLines() const { return m_firmware; }

signals:
    void downloadFinished(int lines);

protected:
    struct Identity {
        QByteArray uid;            // default answer to "UID:"
        QByteArray ver;            // default firmware version
        QByteArray serial;         // default serial number
        QByteArray bootVersion;    // answer to "BSV:" (and to "VER:" in bootstrap)
        QByteArray serialRefusal;  // answer to a second "WSN:"
    };
    SerialUnit(const Identity& identity, const SimModelOptions& options, QObject* parent);

    // Calls take(key, value) for each "key=value" of options.extra.
    static void forEachOption(const SimModelOptions& options,
                              const std::function<void(const QString& key, const QByteArray& value)>& take);

    // True when the line went to a running download (the model then does
    // nothing else with it).
    bool takeFirmwareLine(const QByteArray& line);
    // Ends a running download as its end-of-file record would (for units
    // whose firmware has no such record).
    void endDownload();
    // Answers UID, VER, SER, BSV, WSN and DWN; false for any other word.
    // value is the text after the word as the model reads it.
    bool answerCommon(const QByteArray& word, const QByteArray& value);

    // A unit in its boot loader answers "VER:" with its boot version.
    virtual bool inBootstrap() const { return false; }
    // The end-of-file record is in (downloadFinished has been emitted).
    virtual void firmwareComplete() {}

private:
    QByteArray m_uid, m_ver, m_bootVersion, m_serialRefusal;
    bool m_downloading = false;
    QList<QByteArray> m_firmware;
};
