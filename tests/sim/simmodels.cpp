/*
 * Keeps a table from model name to summary and factory for simulated units, reached only through
 * registry(). Names are lower-cased both when registered and when looked up, so lookups ignore
 * case.
 */
#include "sim/simmodels.h"

#include "sim/simunit.h"

#include <QMap>

namespace {
struct Entry {
    QString summary;
    SimModels::Factory factory;
};

// Built on first use: registrars in other files run during static
// initialisation in no fixed order.
QMap<QString, Entry>& registry()
{
    static QMap<QString, Entry> models;
    return models;
}
}

namespace SimModels {

bool registerModel(const QString& name, const QString& summary, Factory factory)
{
    const QString key = name.toLower();
    // A duplicate name or an empty factory leaves the table unchanged, so the first registration
    // of a name wins.
    if (registry().contains(key) || !factory)
        return false;
    registry().insert(key, {summary, std::move(factory)});
    return true;
}

SimUnit* create(const QString& name, const SimModelOptions& options, QObject* parent)
{
    const auto it = registry().constFind(name.toLower());
    return it == registry().constEnd() ? nullptr : it->factory(options, parent);
}

QStringList names() { return registry().keys(); }

QString summary(const QString& name) { return registry().value(name.toLower()).summary; }

}
