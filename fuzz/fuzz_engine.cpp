// The command engine's line cutting and dispatch with a unit that sends
// anything: the bytes go in as the transport would hand them over, between
// status ticks and reply time-outs on a hand-driven clock.
//
// Input: the first byte picks the policy's variants (one bit each, below);
// then records of a length byte n and n bytes handed over as one chunk
// (fewer when the input ends), where n = 0 moves the clock on by one status
// tick instead (the first kMaxTicks of them). Only the first kMaxInput bytes
// are used: longer inputs and more ticks only repeat what shorter ones do,
// and would slow the search down.
#include "link/deviceengine.h"
#include "link/faketransport.h"
#include "link/manualclock.h"
#include "link/replyfields.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kTick = 250;
constexpr int kShortLines = 16;
constexpr int kMaxTicks = 24;
constexpr size_t kMaxInput = 512;

EnginePolicy policyFor(uint8_t bits)
{
    EnginePolicy p;
    p.StatusTick = kTick;
    p.IndicatorTick = 100;
    p.ReplyTimeout = 1000;
    p.ModelId = {QStringLiteral("LX-190")};
    p.ModelRule = (bits & 0x40) ? ModelMatch::StartsWith : ModelMatch::Equals;
    p.IdentChain = {QStringLiteral("VER:"), QStringLiteral("SER:"), QStringLiteral("BSV:")};
    p.IdentChainAtOnce = bits & 0x20;
    p.PollWords = {QStringLiteral("SRQ:"), QStringLiteral("MFQ:?")};
    p.PollLogWords = p.PollWords;
    p.StatusPrefixes = {QStringLiteral("STA:")};
    p.MissWords = {QStringLiteral("SRQ:")};
    p.RebootNotice = QStringLiteral("INIT");
    p.FlowMarks = bits & 0x01;
    p.UpperCaseReplies = !(bits & 0x02);
    p.DispatchEveryRow = bits & 0x04;
    if (bits & 0x08) p.MaxLineLength = kShortLines;
    if (bits & 0x10) {
        p.OnTimeout = TimeoutRule::Resend;
        p.Resend = ResendWhen::AtOnce;
        p.MaxResends = 2;
    }
    if (bits & 0x80) p.LoginAfter = QStringLiteral("SER:");
    p.BatchComplete = [](const QString& head) { return head.count(QLatin1Char('\r')) < 2; };
    return p;
}

// Rows in the manner of a panel's: fields read in place and by consuming,
// a reply that queues more commands, one that takes the line itself.
QList<DispatchRow> panelRows(DeviceEngine* engine)
{
    return {
        DispatchRow::is({QStringLiteral("SRQ:")},
                        [](const QString& line, const QString&) {
                            if (!line.startsWith(QLatin1String("STA:"))) return Verdict::Reject;
                            const ReplyFields f(line.mid(4));
                            for (int n = 1; n <= 4; ++n)
                                if (!ReplyFields::Hex(f.Field(n, QLatin1Char(',')))) return Verdict::Keep;
                            (void)ReplyFields::PlacedHex(f.Column(1, 8));
                            (void)ReplyFields::LeadingHex(f.Column(3, 5));
                            return Verdict::Accept;
                        }),
        DispatchRow::beginsWith({QStringLiteral("MFQ:")},
                                [engine](const QString& line, const QString&) {
                                    ReplyFields f(line);
                                    if (f.TakePrefix() != QLatin1String("MFQ:")) return Verdict::Reject;
                                    const int a = f.TakeHexField(QLatin1Char(','));
                                    const int b = f.TakeIntField(QLatin1Char(','));
                                    if (a > 0 && b > 0 && a < 8)
                                        engine->QueueBatch({QStringLiteral("CHS:1?"), f.rest()});
                                    if (a == 2) engine->QueueCommand(f.TakeField(QLatin1Char(',')));
                                    return Verdict::Accept;
                                }),
        DispatchRow::contains({QStringLiteral("?")},
                              [](const QString& line, const QString& head) {
                                  return line.startsWith(head.left(4)) ? Verdict::Accept : Verdict::Reject;
                              }),
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (size > kMaxInput) size = kMaxInput;
    const EnginePolicy policy = policyFor(data[0]);
    ManualEngineClock clock;
    FakeTransport link;
    DeviceEngine engine(policy, &link, &clock);
    engine.setPanelRows(panelRows(&engine));
    engine.setLineInterceptor([&link](const QString& line) {
        if (!line.startsWith(QLatin1String("REQ:"))) return false;
        link.send(line.mid(4).toLatin1());
        return true;
    });
    QObject::connect(&engine, &DeviceEngine::loginStep, &engine,
                     [&engine] { engine.QueueCommand(QStringLiteral("PWD:X")); });
    engine.Connect();
    clock.advance(kTick);

    size_t at = 1;
    int ticks = 0;
    while (at < size) {
        const size_t n = data[at++];
        if (n == 0) {
            if (++ticks > kMaxTicks) continue;
            clock.advance(kTick);
            if (!link.isOpen()) engine.Connect();
            continue;
        }
        const size_t take = n < size - at ? n : size - at;
        link.feed(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(take)));
        at += take;
        // Every whole line is taken at once: what stays is one partial line
        // within the limit.
        const QString left = engine.rxBuffer();
        if (left.contains(QLatin1Char('\r')) || left.size() > policy.MaxLineLength) __builtin_trap();
    }
    clock.advance(policy.ReplyTimeout + kTick);   // what is outstanding times out
    return 0;
}
