#include "common/text/XmlDateTime.h"

#include "common/base/HxException.h"
#include "common/containers/ThreadSpares.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>
#include <string>

namespace {

// yyyy-mm-dd[Thh:mm[:ss[.fff...]]][Z|(+|-)hh:mm]
const QRegularExpression& XmlPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([0-9]{4})-([0-9]{2})-([0-9]{2}))"
                                                      R"((?:T([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:\.([0-9]+))?)?)?)"
                                                      R"((Z|[+-][0-9]{2}:[0-9]{2})?\s*$)"));
    return re;
}

int Milliseconds(const QString& fraction)
{
    if (fraction.isEmpty()) return 0;
    // Rounded to the millisecond; 999.5 and above stay at 999 so that the
    // second does not change.
    const double ms = QStringLiteral("0.%1").arg(fraction).toDouble() * 1000.0;
    const int r = static_cast<int>(ms + 0.5);
    return r > 999 ? 999 : r;
}

int ZoneOffsetSeconds(const QString& zone)
{
    if (zone.isEmpty() || zone == QStringLiteral("Z")) return 0;
    const int sign = zone.front() == u'-' ? -1 : 1;
    const int hours = zone.mid(1, 2).toInt();
    const int minutes = zone.mid(4, 2).toInt();
    return sign * (hours * 3600 + minutes * 60);
}

[[noreturn]] void Invalid(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid XML date and time").arg(text));
}

// The system's zone, made again only when the TZ variable changes. Asking
// the C library for each date (QDateTime::toLocalTime) has it check the
// zone file anew every time, a file-system call per date of a reply of
// thousands; the rules are the same tz database either way.
struct TSystemZone {
    bool made = false;
    bool hadVariable = false;
    std::string variable;
    QTimeZone zone;
};

const QTimeZone& SystemZone()
{
    TSystemZone& kept = ThreadOwn<TSystemZone>();
    const char* now = std::getenv("TZ");
    if (!kept.made || kept.hadVariable != (now != nullptr) || (now && kept.variable != now)) {
        kept.hadVariable = now != nullptr;
        kept.variable = now ? now : "";
        kept.zone = QTimeZone::systemTimeZone();
        kept.made = true;
    }
    return kept.zone;
}

// The local wall-clock time of a UTC instant.
QDateTime LocalFields(const QDateTime& utc)
{
    const QTimeZone& zone = SystemZone();
    if (!zone.isValid())
        return utc.toLocalTime();
    // Still in UTC, moved by the zone's offset: the date and time read off it
    // are the local ones.
    return utc.addSecs(zone.offsetFromUtc(utc));
}

} // namespace

TDateTime XMLDateTimeToDateTime(const QString& text, bool keepUtc)
{
    const QRegularExpressionMatch m = XmlPattern().match(text);
    if (!m.hasMatch()) Invalid(text);
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // "24:00:00" is the end of the day.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && Milliseconds(m.captured(7)) == 0;
    if (endOfDay) hour = 0;
    const QTime time(hour, minute, second, Milliseconds(m.captured(7)));
    if (!date.isValid() || !time.isValid() || date.year() > 9999) Invalid(text);
    QDateTime utc(endOfDay ? date.addDays(1) : date, time, Qt::UTC);
    utc = utc.addSecs(-ZoneOffsetSeconds(m.captured(8)));
    return QDateTimeToDateTime(keepUtc ? utc : LocalFields(utc));
}
