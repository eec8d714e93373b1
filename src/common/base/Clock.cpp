/*
 * Returns the current local time, or a fixed one from a global that a mutex guards for both
 * reading and setting.
 */
#include "common/base/Clock.h"

#include <QMutex>

namespace {
QMutex g_lock;
std::optional<QDateTime> g_fixed;
} // namespace

QDateTime TClock::NowDateTime()
{
    QMutexLocker lock(&g_lock);
    return g_fixed ? *g_fixed : QDateTime::currentDateTime();
}

TDateTime TClock::Now()
{
    return QDateTimeToDateTime(NowDateTime());
}

void TClock::SetFixed(std::optional<QDateTime> value)
{
    QMutexLocker lock(&g_lock);
    g_fixed = std::move(value);
}
