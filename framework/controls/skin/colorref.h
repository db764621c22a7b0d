#pragma once
// Colour values as the skinned controls store them: 0x00BBGGRR, red in the low
// byte (the byte order of the bitmaps and of the stored colour tables).
#include <QColor>
#include <QtGlobal>

using TColorRef = quint32;

constexpr TColorRef kKeyFuchsia = 0xFF00FF;

inline QColor ColorFromRef(TColorRef c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline TColorRef ColorRefOf(const QColor& c)
{
    return TColorRef(c.red()) | (TColorRef(c.green()) << 8) | (TColorRef(c.blue()) << 16);
}
