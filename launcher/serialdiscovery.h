#pragma once
// How a discovery run's serial walk reads a unit's identity reply.
#include <QString>

// The ID stored for a unit whose "UID:" reply carried id (the text after
// "UID:"). Reference monitors report their model followed by a version, and
// in their boot loader "PV4/..." or "PV10/...": only the model part is kept.
// Meters ("PV-340" .. "PV-380", "PV-VQ...") and every other unit keep the
// whole ID.
QString StoredUnitIDOf(const QString& id);

// Units that cannot tell their serial number (boot loaders, VQ meters): they
// get "XXXXXX" and are never asked "SER:".
bool SerialNumberUnknownFor(const QString& storedId);

constexpr char kNoSerialNumber[] = "XXXXXX";
