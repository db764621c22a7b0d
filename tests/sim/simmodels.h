#pragma once
// Simulated unit models by name, for vok-sim --model and for tests. A model
// registers itself from its own .cpp in tests/sim/models/:
//
//   static const SimModelRegistrar registrar("lx190", "LX-190 sample rate converter",
//       [](const SimModelOptions& o, QObject* parent) { return new Lx190Unit(o, parent); });
//
// (The kit is linked so such registrars are never dropped by the linker.)
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class SimUnit;

struct SimModelOptions {
    QString uid;         // the identity text after "UID:" (model's default when empty)
    QString ver;         // firmware version (model's default when empty)
    QString ser;         // serial number (model's default when empty)
    QStringList extra;   // further "key=value" options a model may understand
};

namespace SimModels {
using Factory = std::function<SimUnit*(const SimModelOptions& options, QObject* parent)>;

// False when the name is taken already (the first registration stays).
bool registerModel(const QString& name, const QString& summary, Factory factory);
// nullptr for an unknown name.
SimUnit* create(const QString& name, const SimModelOptions& options, QObject* parent = nullptr);
QStringList names();
QString summary(const QString& name);
}

struct SimModelRegistrar {
    SimModelRegistrar(const char* name, const char* summary, SimModels::Factory factory)
    {
        SimModels::registerModel(QString::fromLatin1(name), QString::fromLatin1(summary), std::move(factory));
    }
};
