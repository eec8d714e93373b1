#include "common/text/XmlDateTime.h"

#include "common/base/HxException.h"

#include <gtest/gtest.h>

namespace {

TDateTime DT(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

TEST(XMLDateTimeToDateTime, KeptInUtc)
{
    struct Case {
        const char* text;
        TDateTime value;
    };
    const Case cases[] = {
        {"2009-07-06T14:30:00Z", DT(2009, 7, 6, 14, 30)},
        {"2009-07-06T14:30:00+02:00", DT(2009, 7, 6, 12, 30)},
        {"2009-07-06T01:30:00+02:00", DT(2009, 7, 5, 23, 30)},
        {"2009-07-06T23:30:00-01:30", DT(2009, 7, 7, 1, 0)},
        {"2009-07-06T14:30:00.25Z", DT(2009, 7, 6, 14, 30, 0, 250)},
        {"2009-07-06T14:30:00.1234567", DT(2009, 7, 6, 14, 30, 0, 123)},
        {"2009-07-06T14:30", DT(2009, 7, 6, 14, 30)},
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

TEST(XMLDateTimeToDateTime, BadTextRaises)
{
    for (const char* bad : {"", "2009-13-01T00:00:00", "2009-02-30", "2009-07-06T25:00:00", "06/07/2009",
                            "2009-07-06T14:30:00+2", "2009-07-06 14:30:00", "\xD9\xA2\xD9\xA0\xD9\xA0\xD9\xA9-07-06"})
        EXPECT_THROW(XMLDateTimeToDateTime(QString::fromUtf8(bad)), EConvertError) << bad;
}

} // namespace
