/*
 * Checks how XMLDateTimeToDateTime turns ISO 8601 text into a TDateTime. With true as the second
 * argument the result stays in UTC and is compared with fixed values; without it the result is
 * local time and is compared with Qt's conversion of the same instant, so no expected value
 * depends on the machine's zone. A scope object switches TZ to try several zones, and malformed
 * text has to raise EConvertError.
 */
#include "common/text/XmlDateTime.h"

#include "common/base/HxException.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// A TDateTime counts days with the time of day as the fraction, so the two parts are simply added:
// noon adds 0.5.
TDateTime Stamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

TEST(XMLDateTimeToDateTime, KeptInUtc)
{
    struct Case {
        const char* text;
        TDateTime value;
    };
    // An offset is subtracted and may change the day: 01:30+02:00 is 23:30 the day before. Digits
    // past the millisecond are cut (.1234567 gives 123 ms), text without an offset is taken as it
    // stands, and 24:00 is the next day's midnight, 40001 after 40000.
    const Case cases[] = {
        {"2009-07-06T14:30:00Z", Stamp(2009, 7, 6, 14, 30)},
        {"2009-07-06T14:30:00+02:00", Stamp(2009, 7, 6, 12, 30)},
        {"2009-07-06T01:30:00+02:00", Stamp(2009, 7, 5, 23, 30)},
        {"2009-07-06T23:30:00-01:30", Stamp(2009, 7, 7, 1, 0)},
        {"2009-07-06T14:30:00.25Z", Stamp(2009, 7, 6, 14, 30, 0, 250)},
        {"2009-07-06T14:30:00.1234567", Stamp(2009, 7, 6, 14, 30, 0, 123)},
        {"2009-07-06T14:30", Stamp(2009, 7, 6, 14, 30)},
        {"2009-07-06", 40000},
        {"2009-07-06T24:00:00Z", 40001},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(XMLDateTimeToDateTime(QString::fromLatin1(c.text), true), c.value) << c.text;
}

TEST(XMLDateTimeToDateTime, LocalTime)
{
    const QDateTime utc(QDate(2009, 1, 15), QTime(12, 0), Qt::UTC);
    const TDateTime expected = QDateTimeToDateTime(utc.toLocalTime());
    EXPECT_DOUBLE_EQ(XMLDateTimeToDateTime(QStringLiteral("2009-01-15T13:00:00+01:00")), expected);
}

// Sets TZ for the test's length (the C library and the conversion both read it).
class TZoneScope {
public:
    explicit TZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TZoneScope()
    {
        // qgetenv gives an empty array for an unset variable too, so m_had decides between putting
        // the old value back and removing TZ.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The local time is the C library's for every instant, in zones with summer
// time, half-hour and quarter-hour offsets, and across each change of the
// variable: the zone is looked up once, not once per date.
TEST(XMLDateTimeToDateTime, LocalTimeAsTheSystemGivesIt)
{
    const char* const instants[] = {
        "2024-03-31T00:59:59Z", "2024-03-31T01:00:00Z", "2024-10-27T00:59:59Z", "2024-10-27T01:00:00Z",
        "2024-04-06T15:59:59Z", "2024-04-06T16:00:00Z", "2024-11-03T05:59:59Z", "2024-11-03T06:00:00Z",
        "1970-01-01T00:00:00Z", "1985-07-01T12:00:00Z", "2009-07-06T14:30:00.250+02:00", "2038-01-19T03:14:08Z",
        "2099-06-30T22:15:00Z", "2024-02-29T23:30:00-05:00"};
    for (const char* zone : {"Europe/Paris", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"}) {
        // Without this zone in the system's database there is no sound expected value, so it is
        // skipped.
        if (!QTimeZone(zone).isValid())
            continue;
        const TZoneScope scope(zone);
        for (const char* instant : instants) {
            const QString text = QString::fromLatin1(instant);
            const QDateTime utc = QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
            ASSERT_TRUE(utc.isValid()) << instant;
            EXPECT_DOUBLE_EQ(XMLDateTimeToDateTime(text), QDateTimeToDateTime(utc.toLocalTime()))
                << zone << " " << instant;
        }
    }
}

TEST(XMLDateTimeToDateTime, BadTextRaises)
{
    // A one-digit offset, a blank in place of the T and digits outside ASCII are refused too.
    for (const char* bad : {"", "2009-13-01T00:00:00", "2009-02-30", "2009-07-06T25:00:00", "06/07/2009",
                            "2009-07-06T14:30:00+2", "2009-07-06 14:30:00", "\xD9\xA2\xD9\xA0\xD9\xA0\xD9\xA9-07-06"})
        EXPECT_THROW(XMLDateTimeToDateTime(QString::fromUtf8(bad)), EConvertError) << bad;
}

} // namespace
