/*
 * Simulates the LX-180 on top of LxFamilyUnit. Outside a download, handleLine records each line
 * with the port's current baud rate and drops lines sent at a rate other than unitBaud. It then
 * answers the queries (VER, CHS, MAC, NOP:0, NET:0/1, echoed OPF) itself and passes everything
 * else to the family class, which routes writes through isSettingWord and applySetting. The
 * firmware text, parsed by firmwareMajor and firmwareMinor, chooses the "SRQ:" layout and some
 * write ranges. A "NOP:" write sets networkFlags and the m_acquiring count. netReply reads both,
 * and each "NET:1" counts m_acquiring down.
 */
#include "sim/models/lx180.h"

#include "sim/ptyport.h"

#include <QMap>
#include <QTimer>

// Named, not anonymous: the kit is built as one unit with the other models.
namespace lx180sim {
using namespace lxfamilysim;

// "NOP:" and "NET:" are also queries. handleLine catches only "NOP:0" and "NET:0"/"NET:1", so any
// other value reaches applySetting as a write.
const QList<QByteArray> kSettingWords = {"SMD:", "ISL:", "SAR:", "SYM:", "SYF:", "FSC:", "RSC:", "STE:", "RES:",
                                         "LLK:", "LNK:", "LKS:", "DTL:", "DTT:", "DFT:", "ORT:", "RET:", "DIS:",
                                         "OPF:", "CSB:", "CSC:", "NOP:", "NET:", "B96:", "B19:", "B38:", "B57:",
                                         "B11:"};
// Maps each baud word to its rate. applySetting accepts these words only with an empty value.
const QMap<QByteArray, int> kBaudWords = {
    {"B96:", 9600}, {"B19:", 19200}, {"B38:", 38400}, {"B57:", 57600}, {"B11:", 115200}};
// High nibble of the link byte for each link setting (NONE, 1->2, 1->3, ALL, 1->2 & 3->4).
const int kLinkNibbles[5] = {0, 1, 2, 4, 8};

// The pairs of the group that the pair `tag` (1, 2, 4 or 8) belongs to.
int groupOf(int tag, int nibble)
{
    // Worked cases: with nibble 8 (1->2 & 3->4), tag 4 gives 12 (pairs 3 and 4) and tag 2 gives 3.
    // With nibble 1, tag 4 stays 4 alone. With nibble 2, tags 1, 2 and 4 give 7 and tag 8 stays
    // alone. Nibble 0 keeps the tag alone.
    switch (nibble) {
    case 1: return (tag & 3) ? 3 : tag;
    case 2: return (tag & 7) ? 7 : tag;
    case 4: return 15;
    case 8: return (tag & 3) ? 3 : 12;
    default: return tag;
    }
}

// Four dot-separated decimal octets 0..255.
bool dotted(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4) return false;
    int v = 0;
    for (const QByteArray& p : parts) {
        if (p.size() > 3 || !number(p, 0, 255, v)) return false;
    }
    return true;
}

bool threeDigits(const QByteArray& text, int low, int high)
{
    // The exact length is required, so "005" is taken and "5" is refused.
    int v = 0;
    return text.size() == 3 && number(text, low, high, v);
}
} // namespace lx180sim

Lx180Unit::Lx180Unit(const SimModelOptions& options, QObject* parent)
    : LxFamilyUnit({"LX-180", "V2.000", "001800", "BOOT:B1.00", "ERR:"}, options, parent)
{
    statusWord = "SRQ:";
    // A --ver value replaces the firmware text, which also changes the status layout and the
    // "DFT:" and "NOP:" ranges.
    if (!options.ver.isEmpty()) firmware = options.ver.toLatin1();
    forEachOption(options, [this](const QString& key, const QByteArray& value) {
        if (key == QLatin1String("opf")) echoOutputFormat = value == "echo";
        else if (key == QLatin1String("mac")) macError = value == "err";
        else if (key == QLatin1String("nop")) networkFlags = value.toInt();
        else if (key == QLatin1String("acquire")) acquireQueries = value.toInt();
        else if (key == QLatin1String("drop-after-nop")) dropAfterNopAck = value == "1";
        else if (key == QLatin1String("remote")) remote = value.toInt();
    });
}

int Lx180Unit::firmwareMajor() const
{
    // Reads the second character, so "V2.000" gives 2 and "V1.300" gives 1. Any other text gives
    // -1, which selects neither extended status layout.
    return firmware.size() > 1 && firmware[1] >= '0' && firmware[1] <= '9' ? firmware[1] - '0' : -1;
}

// Reads characters 3..5: "V1.300" gives 300, but "V1.5" gives 5, not 500.
int Lx180Unit::firmwareMinor() const { return firmware.mid(3, 3).toInt(); }

QByteArray Lx180Unit::statusReply() const
{
    using namespace lx180sim;
    if (!statusOverride.isEmpty()) return "SRQ:" + statusOverride;
    // Fields are unpadded decimal, so each one fills a single column only while it stays within
    // 0..9.
    auto d = [](int v) { return QByteArray::number(v); };
    QByteArray out = "SRQ:" + d(switchMode) + ',' + d(inputSelector) + ',' + hex(linkByte, 2) + ','
                     + detectionTime + ',' + detectionLevel + ',' + d(sampleRate) + ',' + d(syncMode) + ','
                     + d(syncFrom) + ',' + d(fullScale) + ',' + d(externalSync) + ',' + d(remote) + ','
                     + d(supplyAlarms) + ',' + d(multichannel) + ',' + d(remoteStartLatched) + ','
                     + d(lossOfLockCritical) + ',' + d(remoteStartPair) + ',' + defaultTime + ',' + overrideTime;
    const int major = firmwareMajor(), minor = firmwareMinor();
    // "V2.000" and "V1.500" add the return time plus bit depths and channel modes. "V1.143" adds
    // only the last two. "V1.142" ends after the override time.
    const bool newest = major == 2 || (major == 1 && minor >= 500);
    const bool middle = major == 1 && minor >= 143 && minor < 500;
    if (newest) out += ',' + returnTime;
    if (newest || middle) out += ',' + dec(bitDepths, 3) + ',' + dec(channelModes, 3);
    return out + ';';
}

QByteArray Lx180Unit::channelReply() const
{
    using namespace lx180sim;
    // Pair p takes detection-disable bits 2p and 2p+1 and output-format bit p. For example,
    // detectionDisable 0x0C shows 3 for the second pair.
    if (!channelOverride.isEmpty()) return "CHS:" + channelOverride;
    QByteArray out = "CHS:";
    for (int p = 0; p < 4; ++p) {
        const Pair& pair = pairs[p];
        out += QByteArray::number(p + 1) + ',' + hex(pair.presence, 2) + ',' + hex(pair.aes, 1) + ','
               + QByteArray::number(pair.selection) + ',' + QByteArray::number(pair.mode) + ','
               + QByteArray::number((detectionDisable >> (2 * p)) & 3) + ','
               + QByteArray::number((outputFormats >> p) & 1) + ';';
    }
    return out;
}

// On 2.x firmware DHCP is bit 1 and AutoIP bit 0. On other firmware bit 0 is DHCP and AutoIP is
// never on. So networkFlags 1 means AutoIP on "V2.000" but DHCP on "V1.300".
bool Lx180Unit::dhcpOn() const { return networkFlags & (firmwareMajor() == 2 ? 2 : 1); }
bool Lx180Unit::autoIpOn() const { return firmwareMajor() == 2 && (networkFlags & 1); }

int Lx180Unit::portBaud() const
{
    // Only a PtyPort reports the client's line rate. Any other port, or none, reports unitBaud, so
    // the rate check in handleLine always passes there.
    auto* pty = qobject_cast<PtyPort*>(port());
    return pty ? pty->lineSettings().baud : unitBaud;
}

QByteArray Lx180Unit::netReply(const QByteArray& first) const
{
    QByteArray a = staticAddress, m = staticMask, g = staticGateway;
    if (first == "1") {
        // For "NET:1" the order is: acquiring (all zero), then DHCP, then AutoIP, then static.
        // "NET:0" always reports the stored static address.
        if (m_acquiring > 0) a = m = g = "0.0.0.0";
        else if (dhcpOn()) a = dhcpAddress, m = dhcpMask, g = dhcpGateway;
        else if (autoIpOn()) a = autoIpAddress, m = "255.255.0.0", g = "0.0.0.0";
    }
    return "NET:" + first + ',' + a + ',' + m + ',' + g;
}

void Lx180Unit::handleLine(const QByteArray& line)
{
    using namespace lx180sim;
    // Firmware lines go straight to the family class, with no rate check and no lineRates entry.
    if (downloading()) {
        LxFamilyUnit::handleLine(line);
        return;
    }
    const int baud = portBaud();
    lineRates.append({line, baud});
    // The line is still recorded in lineRates with the rate it arrived at.
    if (baud != unitBaud) return;   // garbled at the wrong rate

    const QByteArray word = commandWord(line).toUpper();
    const QByteArray value = line.mid(word.size()).trimmed();
    if (isSilentFor(word)) return;

    if (word == "DWN:") {
        int size = 0;
        // The size is checked only when the unit would accept, for example "DWN:0000ABCD" gives
        // 43981. A refusing or silent unit is left to the family class's answer.
        if (download == Download::Accept && !hexNumber(value, 8, 0, 0x7FFFFFFF, size)) {
            reply({"NAK:"});
            return;
        }
        LxFamilyUnit::handleLine(line);
        if (downloading()) {
            downloadSize = size;
            // With a size of 0 the download ends at once, so the next line is read as a command.
            if (size == 0) endDownload();   // nothing will follow
        }
        return;
    }
    if (word == "FPS:") {
        // Bypasses LxFamilyUnit so its settings poll is not answered. Only the base SimUnit
        // handling, such as a scripted reply, sees "FPS:".
        SimUnit::handleLine(line);   // no settings poll: only a script answers it
        return;
    }
    // This check comes after "DWN:" and "FPS:", so a boot-loader unit still takes downloads and
    // scripted "FPS:" answers.
    if (bootstrap) {
        LxFamilyUnit::handleLine(line);   // the boot loader's identification, nothing else
        return;
    }

    if (word == "VER:") reply({"VER:" + firmware});
    else if (word == "CHS:") reply({channelReply()});
    else if (word == "MAC:") reply({macError ? QByteArray("ERR:") : "MAC:" + mac});
    else if (word == "NOP:" && value == "0") reply({"NOP:0," + QByteArray::number(networkFlags)});
    else if (word == "NET:" && (value == "0" || value == "1")) {
        reply({netReply(value)});
        if (value == "1" && m_acquiring > 0) --m_acquiring;
    } else if (word == "OPF:" && echoOutputFormat) {
        int v = 0;
        if (hexNumber(value, 1, 0, 15, v)) outputFormats = v;
        reply({"OPF:" + value});
    } else {
        LxFamilyUnit::handleLine(line);
    }
}

bool Lx180Unit::isSettingWord(const QByteArray& word) const { return lx180sim::kSettingWords.contains(word); }

bool Lx180Unit::applySetting(const QByteArray& word, const QByteArray& value)
{
    using namespace lx180sim;
    int v = 0;
    // Accepts exactly one character within 0..high and stores it in the given field. On a refusal
    // the field is left untouched.
    auto digit = [&](int high, int& field) {
        if (value.size() != 1 || !number(value, 0, high, v)) return false;
        field = v;
        return true;
    };
    if (word == "SMD:") return digit(2, switchMode);
    if (word == "ISL:") return digit(1, inputSelector);
    if (word == "SAR:") return digit(6, sampleRate);
    if (word == "SYM:") return digit(2, syncMode);
    if (word == "SYF:") return digit(1, syncFrom);
    if (word == "FSC:") return digit(2, fullScale);
    if (word == "RSC:") return digit(3, remoteStartPair);
    if (word == "STE:") return digit(1, multichannel);
    if (word == "RES:") return digit(1, remoteStartLatched);
    if (word == "LLK:") return digit(1, lossOfLockCritical);
    if (word == "LNK:") {
        int setting = 0;
        if (!digit(4, setting)) return false;
        const int low = linkByte & 0x0F;
        // low & -low isolates the lowest set bit: a low nibble of 0xC gives tag 4. With no pair
        // bits set, pair 1 is used.
        const int tag = low & -low;   // the lowest pair of the selected group
        const int nibble = kLinkNibbles[setting];
        // Example: linkByte 0x8C with "LNK:1" gives tag 4, nibble 1 and groupOf 4, so the result
        // is 0x14.
        linkByte = nibble << 4 | groupOf(tag ? tag : 1, nibble);
        return true;
    }
    if (word == "LKS:") {
        // Only a single pair is accepted: 1, 2, 4 or 8. v & (v - 1) is non-zero for 3, 5, 6 and 7.
        if (!number(value, 1, 8, v) || (v & (v - 1))) return false;
        const int nibble = linkByte >> 4;
        linkByte = nibble << 4 | groupOf(v, nibble);
        return true;
    }
    if (word == "DTL:") {
        // Full scale 0 allows 39..84, 1 allows 33..78 and 2 allows 27..72. The stored text is
        // padded to two digits.
        const int low = 39 - 6 * fullScale;
        if (value.size() > 2 || !number(value, low, low + 45, v)) return false;
        detectionLevel = dec(v, 2);
        return true;
    }
    if (word == "DTT:" || word == "ORT:" || word == "RET:" || word == "DFT:") {
        const int major = firmwareMajor(), minor = firmwareMinor();
        // "DFT:" may be 000 on 2.x firmware and from 1.114 on. Otherwise all four time words need
        // 002..252, stored as the received three-character text.
        const bool zeroDefault = word == "DFT:" && (major == 2 || (major == 1 && minor >= 114));
        if (!threeDigits(value, zeroDefault ? 0 : 2, 252)) return false;
        (word == "DTT:" ? detectionTime : word == "ORT:" ? overrideTime : word == "RET:" ? returnTime : defaultTime) = value;
        return true;
    }
    if (word == "DIS:") {
        if (!hexNumber(value, 2, 0, 255, v)) return false;
        detectionDisable = v;
        return true;
    }
    if (word == "OPF:") {
        if (!hexNumber(value, 1, 0, 15, v)) return false;
        outputFormats = v;
        return true;
    }
    if (word == "CSB:" || word == "CSC:") {
        if (value.size() > 3 || !number(value, 0, 255, v)) return false;
        (word == "CSB:" ? bitDepths : channelModes) = v;
        return true;
    }
    if (word == "NOP:") {
        // The value must be exactly "0,n", with n up to 3 on 2.x firmware and up to 1 otherwise.
        if (!value.startsWith("0,") || value.size() != 3 || !number(value.mid(2), 0, firmwareMajor() == 2 ? 3 : 1, v))
            return false;
        networkFlags = v;
        // The acquiring count is set only when DHCP or AutoIP ends up on. Otherwise "NET:1"
        // reports the static address at once.
        m_acquiring = (dhcpOn() || autoIpOn()) ? acquireQueries : 0;
        // The unit restarts its network interface: a TCP client is cut off.
        if (dropAfterNopAck) QTimer::singleShot(dropDelayMs, this, [this] { disconnectLink(); });
        return true;
    }
    if (word == "NET:") {
        const QList<QByteArray> parts = value.split(',');
        // Needs exactly three comma-separated dotted addresses. Nothing is stored unless all three
        // pass.
        if (parts.size() != 3 || !dotted(parts[0]) || !dotted(parts[1]) || !dotted(parts[2])) return false;
        staticAddress = parts[0];
        staticMask = parts[1];
        staticGateway = parts[2];
        return true;
    }
    if (kBaudWords.contains(word)) {
        if (!value.isEmpty()) return false;
        // The "ACK:" still goes out at the old rate; the unit listens at the new one.
        unitBaud = kBaudWords.value(word);
        return true;
    }
    return false;
}

// Registers the factory under the name "lx180".
static const SimModelRegistrar lx180Registrar("lx180", "LX-180 eight-channel silence detector (pty or TCP)",
                                         [](const SimModelOptions& o, QObject* parent) -> SimUnit* {
                                             return new Lx180Unit(o, parent);
                                         });
