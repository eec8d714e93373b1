// The server log reader: entry starts, continuation lines, the warnings flag
// and the refusal of an unreadable date, then logs no server should send.
#include "forms/logviewer/LogEntryList.h"
#include "forms/logviewer/LogLevelColors.h"

#include <gtest/gtest.h>

namespace {

// Feeds log text to the parser and compares the entries as pairs of level and message. Read does
// this for most tests and checks the numbering on the way, while the date and colour tests use the
// list directly. An entry starts with a bracketed date, a TAB, a bracketed level and another TAB;
// other lines continue the entry before them. The level colours are shared by the suite and are
// set up before its first test.
struct TShown {
    QString Level;
    QString Message;
};

std::vector<TShown> Read(const QString& text, bool* warnings = nullptr)
{
    THxLogEntryList list;
    list.Parse(text);
    std::vector<TShown> shown;
    for (int i = 0; i < list.Count(); ++i) {
        // Numbers count from 1 while the index counts from 0. EXPECT is used because the fatal
        // ASSERT macros cannot stand in a function that returns a value.
        EXPECT_EQ(list.Item(i).Number, i + 1);
        shown.push_back({list.Item(i).Level, list.Item(i).Message});
    }
    if (warnings)
        *warnings = list.HasWarnings();
    return shown;
}

// Lets EXPECT_EQ compare whole vectors. It must stay in the namespace of TShown, as std::vector
// finds it through its argument type.
bool operator==(const TShown& a, const TShown& b)
{
    return a.Level == b.Level && a.Message == b.Message;
}
// GoogleTest looks this up by name and argument type to print a readable entry when a comparison
// fails.
void PrintTo(const TShown& s, std::ostream* os)
{
    *os << "[" << s.Level.toStdString() << "] " << s.Message.toStdString();
}

class LogEntryListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TLogLevelColors::Initialize(); }
    static void TearDownTestSuite() { TLogLevelColors::Finalize(); }
};

// Ends with the TAB that must stand between date and level, so cases append the level directly.
const QString kStamp = QStringLiteral("[2026-11-20 09:00:00]\t");

TEST_F(LogEntryListTest, EntriesAndTheirContinuationsWithEitherLineBreak)
{
    // Lines are joined with CR LF whatever break the log used, and leading blanks of a
    // continuation are dropped. So "a", an empty line and "b" give a, CR LF, CR LF, b. If the
    // message is still empty no break is put in front, which is why "  text" becomes just "text".
    const struct {
        const char* Name;
        QString Text;
        std::vector<TShown> Expected;
        bool Warnings;
    } cases[] = {
        {"two entries", kStamp + "[INFO]\tstarted\n" + kStamp + "[ERR]\tfailed",
         {{"INFO", "started"}, {"ERR", "failed"}}, false},
        {"a trailing line break adds nothing", kStamp + "[INFO]\tstarted\n", {{"INFO", "started"}}, false},
        {"leading lines without an entry are lost", "orphan\n  more\n" + kStamp + "[INFO]\tfirst",
         {{"INFO", "first"}}, false},
        {"a message over several lines, blanks dropped",
         kStamp + "[SQL]\tselect *\n   from t\n\twhere x = 1", {{"SQL", "select *\r\nfrom t\r\nwhere x = 1"}}, false},
        {"an empty line continues with an empty line", kStamp + "[INFO]\ta\n\nb", {{"INFO", "a\r\n\r\nb"}}, false},
        {"empty level brackets drop the line; the next continue the entry before",
         kStamp + "[INFO]\tfirst\n" + kStamp + "[]\tlost\nafter", {{"INFO", "first\r\nafter"}}, false},
        {"a bracket head without a TAB is cut off and continues",
         kStamp + "[INFO]\tfirst\n[note] kept", {{"INFO", "first\r\nkept"}}, false},
        {"a line of one bracket continues whole", kStamp + "[INFO]\tfirst\n[no closing", {{"INFO", "first\r\n[no closing"}},
         false},
        {"an empty first message takes the next line", kStamp + "[INFO]\t\n  text", {{"INFO", "text"}}, false},
        {"WARN sets the warnings flag", kStamp + "[WARN]\tcareful", {{"WARN", "careful"}}, true},
        {"DIAG sets the warnings flag", kStamp + "[DIAG]\tcheck", {{"DIAG", "check"}}, true},
        {"warn in lower case does not", kStamp + "[warn]\tcareful", {{"warn", "careful"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const char* lineBreak : {"\n", "\r\n"}) {
            // Works on a copy, because the cases are written with LF and both variants start from
            // that text.
            QString text = c.Text;
            text.replace(QStringLiteral("\n"), QString::fromLatin1(lineBreak));
            // Starts with the opposite of the expected value, so the check fails if the flag is
            // never written.
            bool warnings = !c.Warnings;
            EXPECT_EQ(Read(text, &warnings), c.Expected) << (lineBreak[0] == '\r' ? "CR LF" : "LF");
            EXPECT_EQ(warnings, c.Warnings);
        }
    }
}

TEST_F(LogEntryListTest, DateTimeAndColourOfAnEntry)
{
    THxLogEntryList list;
    list.Parse(kStamp + "[ERR]\tfailed\n" + kStamp + "[warn]\tx\n" + kStamp + "[DIAG]\ty");
    ASSERT_EQ(list.Count(), 3);
    // Date and time are encoded apart and added to make one value.
    EXPECT_EQ(list.Item(0).DateTime, EncodeDate(2026, 11, 20) + EncodeTime(9, 0, 0, 0));
    EXPECT_EQ(list.Item(0).Color, RGBToColor(255, 0, 0));
    // Levels are matched by case here too: lower-case warn gets black, as it also leaves the
    // warnings flag unset.
    EXPECT_EQ(list.Item(1).Color, RGBToColor(0, 0, 0));
    EXPECT_EQ(list.Item(2).Color, RGBToColor(171, 88, 204));
}

TEST_F(LogEntryListTest, AnUnreadableDateEmptiesTheWholeList)
{
    // Month 13 and hour 25 have the right shape but no valid value; the others break the shape,
    // down to a single trailing blank.
    for (const char* date : {"2026-13-01 09:00:00", "20/11/2026 09:00", "2026-11-20 25:00:00", "2026-11-20T09:00:00",
                             "", "2026-11-20 09:00:00 "}) {
        SCOPED_TRACE(date);
        THxLogEntryList list;
        // The unreadable entry follows a good one, so the empty list below proves that entries
        // already read are dropped as well.
        EXPECT_THROW(list.Parse(kStamp + "[INFO]\tkept\n[" + QString::fromLatin1(date) + "]\t[INFO]\tbad"),
                     EHxLogDateError);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_FALSE(list.HasWarnings());
    }
}

// Logs no server should send read through, bounded by their own size.
TEST_F(LogEntryListTest, LogsNoServerShouldSendReadThrough)
{
    {
        SCOPED_TRACE("NUL and invalid UTF-8");
        const QByteArray bytes = "[2026-11-20 09:00:00]\t[INFO]\ta\0b\n\xff\xfe[x\x80]\t[\xc3]\t\x01\n";
        const auto shown = Read(QString::fromUtf8(bytes.constData(), bytes.size()));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].Message.startsWith(QStringLiteral("a")));
    }
    {
        SCOPED_TRACE("a 10 MB line");
        const QString line(10 * 1024 * 1024, u'x');
        const auto shown = Read(kStamp + "[INFO]\t" + line + "\n" + line);
        ASSERT_EQ(shown.size(), 1u);
        // The second line continues the first: twice 10,485,760 characters plus CR and LF make
        // 20,971,522.
        EXPECT_EQ(shown[0].Message.size(), 2 * line.size() + 2);
    }
    {
        SCOPED_TRACE("100,000 continuation lines");
        QString text = kStamp + "[INFO]\thead";
        for (int i = 0; i < 100000; ++i)
            text += QStringLiteral("\n  line");
        const auto shown = Read(text);
        ASSERT_EQ(shown.size(), 1u);
        // Every added line brings exactly one break, and the head has none before it.
        EXPECT_EQ(shown[0].Message.count(QStringLiteral("\r\n")), 100000);
    }
    {
        SCOPED_TRACE("100,000 entries");
        QString text;
        for (int i = 0; i < 100000; ++i)
            text += kStamp + QStringLiteral("[TCP]\tpacket\n");
        // The text ends with a line break, which must not add an entry. Read also checks the
        // number of each of the 100,000.
        EXPECT_EQ(Read(text).size(), 100000u);
    }
}

} // namespace
