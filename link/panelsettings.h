#pragma once
// What a serial panel remembers between runs, in the current user's registry
// under "\SOFTWARE\QUARVEL\VOK\<model>\": the serial settings last confirmed in
// Properties (subkey "com") and the firmware file last chosen (subkey
// "firmware", value "last"). A key that cannot be opened is skipped silently.
#include "link/porttext.h"

#include <QString>

class PanelSettings {
public:
    explicit PanelSettings(const QString& modelKey);

    // "\SOFTWARE\QUARVEL\VOK\<model>\"
    const QString& baseKey() const { return m_base; }

    // Writes "port", "baudrate", "databits", "parity", "stopbits".
    void SaveCommSettings(const SerialSettings& line) const;
    // Reads the five values into line; false when the key is missing (values
    // that are missing or out of range leave line's setting as it is).
    bool LoadCommSettings(SerialSettings& line) const;

    void SaveLastFirmwarePath(const QString& path) const;
    // Empty when the key or the value is missing.
    QString LoadLastFirmwarePath() const;

private:
    QString m_base;
};
