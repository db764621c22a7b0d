// The reply tables of every panel family but the first five serial panels
// (those are fed by fuzz_engine's rows and their own tests): K2, TESSEL,
// HLD, HVK-31, the network panels (LX-120, LX-130, LX-290) and LX-210 and
// LX-220, whose replies also carry the LX-220's stored metadata
// configurations. Each panel is built once, offscreen and never shown, on
// a link that takes whatever is sent; its engine takes the replies as the
// link hands them over and dispatches them to the panel's rows, catcher and
// interceptor as it does with a real unit.
//
// Input: the first byte picks the panel; then lines (up to LF), each
// "head<TAB>reply": the head is queued and sent, then the reply arrives
// with CR LF. A line without a TAB is one more reply to the last head.
// Only the first kMaxInput bytes are used. Message boxes close at once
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

namespace {

constexpr size_t kMaxInput = 1024;

struct Unit {
    DeviceEngine* engine;
    FakeTransport* link;
};

struct Rig {
    ManualEngineClock clock;
    QList<Unit> units;

    template <class Panel> void add()
    {
        auto* panel = new Panel(nullptr, false, &clock);
        auto* link = new FakeTransport(panel);
        panel->engine()->setTransport(link);
        panel->engine()->Connect();
        units.append({panel->engine(), link});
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (size > kMaxInput) size = kMaxInput;
    Rig& r = rig();
    const Unit& unit = r.units.at(data[0] % r.units.size());
    DeviceEngine* engine = unit.engine;
    if (!unit.link->isOpen()) engine->Connect();

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString head = QStringLiteral("SRQ:");
    for (const QByteArray& record : input.split('\n')) {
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
        engine->StatusTimerTimer();
        unit.link->feed(reply + "\r\n");
    }
    engine->clearQueue();
    unit.link->writes.clear();
    return 0;
}
