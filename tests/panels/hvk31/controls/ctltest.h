#pragma once
// What the control-set tests share: rectangles as test data and in failure
// messages.
#include "panels/hvk31/controls/ctlart.h"

#include <QMetaType>
#include <QString>
#include <QTest>

Q_DECLARE_METATYPE(hvkctl::TRect)

namespace hvkctl {
inline char* toString(const TRect& r)
{
    return QTest::toString(QString("(%1, %2, %3, %4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom));
}
} // namespace hvkctl
