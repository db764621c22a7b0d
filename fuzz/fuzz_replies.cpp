// The reply tables of every panel family but the first five serial panels
// (those are fed by fuzz_engine's rows and their own tests): K2, TESSEL,
// HLD, HVK-31, the network panels (LX-120, LX-130, LX-290) and LX-210 and
// LX-220, whose replies also carry the LX-220's stored metadata
// configurations. Each panel is built once, offscreen and never shown, on
// a link that takes whatever is sent. A reply goes to the panel's engine as
// the link would hand it over (cut into lines by the engine, then offered
// to the panel's catcher, interceptor and rows as a real unit's is); the
// status tick never runs, so nothing but the replies reaches the panel, and
// no event is processed, so nothing is laid out or painted. The panels keep
// what the replies set from one input to the next, as they do on a link.
//
// Input: the first byte picks the panel; then up to kMaxLines lines (up to
// LF), each "head<TAB>reply": the head is put at the front of the queue as
// sent, then the reply arrives with CR LF. A line without a TAB is one more
// reply to the last head. Only the first kMaxInput bytes are used. As the
// panels keep their state from input to input, two replies per input are
// enough to pair a reply with one it depends on; longer inputs would only
// run the same readers more slowly. Message boxes close at once
// (fuzzmain.cpp).
#include "link/deviceengine.h"
#include "link/faketransport.h"
#include "link/manualclock.h"
#include "panels/hld/hldmon.h"
#include "panels/hvk31/hvk31.h"
#include "panels/k2mixer/k2mixer.h"
#include "panels/network/lx210/lx210.h"
#include "panels/network/lx220/lx220.h"
#include "panels/network/lx120/lx120.h"
#include "panels/network/lx130/lx130.h"
#include "panels/network/lx290/lx290.h"
#include "panels/tessel/tessel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace {

constexpr size_t kMaxInput = 512;
constexpr int kMaxLines = 2;

struct Unit {
    DeviceEngine* engine;
    FakeTransport* link;
    std::function<void()> connect;
};

struct Rig {
    ManualEngineClock clock;
    QList<Unit> units;

    template <class Panel> void add()
    {
        auto* panel = new Panel(nullptr, false, &clock);
        auto* link = new FakeTransport(panel);
        panel->engine()->setTransport(link);
        // The debug window is no reader: the engine's log lines stay out of it.
        QObject::disconnect(panel->engine(), &DeviceEngine::logLine, nullptr, nullptr);
        auto connect = [panel] {
            panel->engine()->Connect();
            // A network unit as it mostly is: logged in with write access
            // and its first load done, so that a version reply shows the
            // version rather than asking for a login again.
            if constexpr (std::is_base_of_v<TNetworkPanel, Panel>) {
                panel->SetWriteAccess(true);
                panel->EndFirstLoad();
            }
        };
        connect();
        units.append({panel->engine(), link, connect});
    }
};

Rig& rig()
{
    static Rig* r = [] {
        auto* made = new Rig;
        made->add<TK2Frm>();
        made->add<TTesselFrm>();
        made->add<THLDFrm>();
        made->add<THVK31Frm>();
        made->add<TLX120Frm>();
        made->add<TLX130Frm>();
        made->add<TLX290EFrm>();
        made->add<TLX210Frm>();
        made->add<TLX220Frm>();
        return made;
    }();
    return *r;
}

} // namespace

// The panels keep what the replies set (and Qt its caches of texts, fonts
// and styles) from one input to the next, so that most inputs end holding
// more blocks than they began with: a leak check after each of them would
// scan the nine panels' whole heap every time. Leaks are looked for once,
// when the run ends, unless the command line asks for -detect_leaks.
extern "C" const char* VokFuzzDefaultFlag() { return "-detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (size > kMaxInput) size = kMaxInput;
    Rig& r = rig();
    const Unit& unit = r.units.at(data[0] % r.units.size());
    DeviceEngine* engine = unit.engine;
    if (!unit.link->isOpen()) unit.connect();

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString head = QStringLiteral("SRQ:");
    int lines = 0;
    for (const QByteArray& record : input.split('\n')) {
        if (++lines > kMaxLines) break;
        QByteArray reply = record;
        if (const qsizetype tab = record.indexOf('\t'); tab >= 0) {
            head = QString::fromLatin1(record.left(tab));
            reply = record.mid(tab + 1);
        }
        // The identity reply is the engine's own (fuzz_engine feeds it); a
        // wrong one here would only raise the panel's wrong-unit box.
        if (head.trimmed().compare(QLatin1String("UID:"), Qt::CaseInsensitive) == 0) continue;
        engine->clearQueue();
        if (!engine->QueueCommand(head)) continue;
        engine->startReplyTimeout();
        engine->ReceiveData(reply + "\r\n");
    }
    engine->clearQueue();
    engine->stopReplyTimeout();
    unit.link->writes.clear();
    return 0;
}
