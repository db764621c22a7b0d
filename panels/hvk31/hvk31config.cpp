/*
 * Saves and reads the HVK-31 configuration INI files. Saving loads the existing document, writes
 * the identity keys, every parameter's DeviceValue and every device set name, and saves only when
 * each write succeeded. Reading requires text with a "Device" section and a matching "UID", then
 * takes each parameter value and set name, stopping at the first unusable one and naming its key
 * in problem. The section names come from tables built on first use.
 */
#include "panels/hvk31/hvk31config.h"

#include "platform/store/filecheck.h"
#include "platform/store/inidocument.h"

namespace Hvk31 {

namespace {
const QString kDevice = QStringLiteral("Device");
const QString kValue = QStringLiteral("Value");
// The section names, made once: a file's read looks up every one of them.
template <int Count>
std::array<QString, Count + 1> numberedNames(const char* prefix)
{
    std::array<QString, Count + 1> names;
    // Slot 0 stays empty so a slot's index is its number: paramSection(7) is "Param7".
    for (int n = 1; n <= Count; ++n) names[size_t(n)] = QLatin1String(prefix) + QString::number(n);
    return names;
}
const QString& paramSection(int n)
{
    // Built once, on the first call; n must lie between 1 and kLastParam.
    static const auto names = numberedNames<kLastParam>("Param");
    return names[size_t(n)];
}
const QString& setSection(int n)
{
    static const auto names = numberedNames<kUserSets>("Set");
    return names[size_t(n)];
}
} // namespace

bool SaveConfiguration(const QString& path, const ConfigIdentity& identity, const ParamTable& table,
                       const std::array<QString, 7>& deviceSetNames)
{
    // One read, one write: 261 keys are not rewritten file by file.
    IniDocument doc;
    // A document that cannot be loaded returns false before anything is written.
    if (!doc.load(path)) return false;
    // The && chain stops at the first write that fails, and ok carries that failure into the loops
    // below.
    bool ok = doc.WriteString(kDevice, QStringLiteral("UID"), identity.product)
              && doc.WriteString(kDevice, QStringLiteral("SerialNumber"), identity.serial)
              && doc.WriteString(kDevice, QStringLiteral("Basecode"), identity.basecode)
              && doc.WriteString(kDevice, QStringLiteral("Firmware"), identity.firmware);
    // Testing ok in the loop condition ends the loop at the first failed write, so the file is
    // then never saved.
    for (int n = kFirstParam; ok && n <= kLastParam; ++n) ok = doc.WriteString(paramSection(n), kValue, table[n].DeviceValue);
    for (int n = 1; ok && n <= kUserSets; ++n) ok = doc.WriteString(setSection(n), kValue, deviceSetNames[n]);
    return ok && doc.save(path);
}

ConfigFile ReadConfiguration(const QString& path, const QString& product)
{
    QByteArray bytes;
    // A file that cannot be read within IniDocument::kMaxFileSize gives the default ConfigFile,
    // whose verdict is UnknownType.
    if (!ReadFileBytes(path, IniDocument::kMaxFileSize, &bytes, nullptr)) return ConfigFile();
    return ReadConfigurationBytes(bytes, product);
}

ConfigFile ReadConfigurationBytes(const QByteArray& bytes, const QString& product)
{
    ConfigFile f;
    if (!LooksLikeText(bytes)) return f;
    const IniDocument doc = IniDocument::fromBytes(bytes);
    if (!doc.SectionExists(kDevice)) return f;
    // A missing "UID" reads as an empty string and is compared like any other value.
    if (doc.ReadString(kDevice, QStringLiteral("UID"), QString()) != product) {
        f.verdict = ConfigFile::Verdict::OtherDevice;
        return f;
    }
    // Setting BadValue first makes every early return below report a refused value; only reaching
    // the end turns it into Loaded.
    f.verdict = ConfigFile::Verdict::BadValue;
    for (int n = kFirstParam; n <= kLastParam; ++n) {
        // A parameter the file lacks (a file cut short) is not made "0000":
        // that would be written to the unit with the next upload.
        const std::optional<QString> v = doc.ReadValue(paramSection(n), kValue);
        if (!v) {
            f.problem = paramSection(n) + QStringLiteral(" is missing");
            return f;
        }
        if (!IsWireValue(*v)) {
            f.problem = paramSection(n) + QStringLiteral(" is not four hex digits");
            return f;
        }
        // values[n] is parameter n; values[0] stays empty.
        f.values[n] = *v;
    }
    for (int n = 1; n <= kUserSets; ++n) {
        // A set name the file lacks stays as the panel has it.
        const std::optional<QString> name = doc.ReadValue(setSection(n), kValue);
        if (!name) {
            // setNames[n] stays empty, and the count tells the caller how many names the file
            // lacked.
            ++f.missingSetNames;
            continue;
        }
        if (!IsWireSetName(*name)) {
            f.problem = setSection(n) + QStringLiteral(" is not a set name of at most 15 plain characters");
            return f;
        }
        f.setNames[n] = *name;
    }
    f.verdict = ConfigFile::Verdict::Loaded;
    return f;
}

} // namespace Hvk31
