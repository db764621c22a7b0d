#pragma once
// A simulated K1 small mixer: identification ("UID:", "VER:", "SER:"), the
// settings string ("RSU:", "WSU:", "DSU:"), the status poll, the factory
// serial-number write and the block firmware download: after "DWN:" with a
// block count the unit asks for blocks of 512 raw bytes itself, by a request
// plan (any order, repeats allowed), and restarts with its banner.
//
// Options (vok-sim --option): boot=1  dwn=nak|silent  plan=1,0,1
// settings=<74 digits>
#include "sim/simmodels.h"
#include "sim/simunit.h"

#include <QMap>

class K1Unit : public SimUnit {
    Q_OBJECT
public:
    explicit K1Unit(const SimModelOptions& options = {}, QObject* parent = nullptr);

    static constexpr int BlockSize = 512;
    static const int FieldCount = 74;
    // How many entries field i (0..73) has: the highest digit it takes + 1.
    static int fieldSize(int field);
    static QByteArray factorySettings();

    // Unit state, readable and settable by tests.
    QByteArray settings;                 // the 74 digits
    QByteArray serial = "0012345";
    QByteArray basecode = "B120";
    QByteArray firmware = "V2.16";
    bool bootstrap = false;
    bool refuseDownload = false;         // refusal (below) to the announcement
    QByteArray refusal = "NAK";
    bool silentDownload = false;         // no answer to the announcement
    // Block numbers asked for, in order; empty: every block from the last to
    // the first, then the first one asked for again. A number past the last
    // block is asked for and the unit then gives up without a banner.
    QList<int> requestPlan;
    // Text before "DWN:" in each request, and the banner after a download.
    QByteArray requestPrefix;
    QByteArray banner = "Quarvel K1 - Serial USB Mixer";
    int rebootDelayMs = 50;
    // The firmware file's size, when known: the last block is exactly the
    // rest of it. Unknown (-1): a short last block ends when the panel goes
    // quiet for a moment.
    qint64 firmwareSize = -1;

    bool downloading() const { return m_downloading; }
    int announcedBlocks() const { return m_announced; }
    // Each block as it arrived, in the order asked for.
    QList<QPair<int, QByteArray>> blocksReceived() const { return m_blocks; }
    // The blocks put together by number (the last copy of a repeated one).
    QByteArray image() const;
    // Bytes that came while no block was awaited during a download.
    QByteArray strayBytes() const { return m_stray; }

signals:
    void blockReceived(int block);
    // The plan has run out (or the unit gave up on a block past the end).
    void downloadFinished(int blocks);

protected:
    void handleLine(const QByteArray& line) override;

private:
    void startDownload(int blocks);
    void requestNext();
    void onRawBytes();
    void endDownload(bool reboot);

    QByteArray m_uid;
    bool m_downloading = false;
    int m_announced = 0;
    QList<int> m_plan;
    int m_planIndex = 0;
    int m_current = -1;
    qsizetype m_blockStart = 0;
    int m_expected = 0;
    QList<QPair<int, QByteArray>> m_blocks;
    QByteArray m_stray;
};
