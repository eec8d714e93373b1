/*
 * Checks how a log message becomes stamped lines and how the log file is created, extended,
 * replaced or given up. The fixture sets three process-wide values (locale, clock and version), so
 * that whole files can be compared byte for byte, and resets them after each case. The first cases
 * look at the formatting alone, the later ones at the same lines as a module or AppendLogLine
 * writes them. The last case lets the clock run and writes from several threads through one
 * module.
 */
#include "common/base/Clock.h"
#include "common/settings/LogWriter.h"
#include "common/settings/MemorySettingsStore.h"
#include "common/settings/OmbModule.h"
#include "common/settings/VersionInfo.h"
#include "common/system/OSDescription.h"
#include "TestFolders.h"
#include "common/text/Collation.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include <thread>
#include <vector>

namespace {

// Month, minute and second have one digit and the hour is past noon, so the stamp shows zero
// padding, day before month and the 24-hour clock.
const QDateTime kWhen(QDate(2019, 3, 12), QTime(14, 5, 9));

class Log : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetUserLocale(QLocale(QLocale::French, QLocale::France));
        TClock::SetFixed(kWhen);
        // The first header line of a log is built from these numbers: 3, 97, 0 and 6478 become
        // 3.97.0b6478.
        SetProgramVersionInfo(TVersionInfo{3, 97, 0, 6478, "Hexwell HXClient"});
    }
    void TearDown() override
    {
        // The three values outlive the fixture object, so a later test in the same process would
        // otherwise start with them.
        TClock::SetFixed(std::nullopt);
        SetUserLocale(QLocale::system());
        SetProgramVersionInfo(std::nullopt);
    }
    TTestFolders folders;
    std::shared_ptr<TMemorySettingsStore> store = std::make_shared<TMemorySettingsStore>();
};

TEST_F(Log, LineFormatLevelsAndContinuationLines)
{
    EXPECT_EQ(FormatLogLines(llWarn, "Invalid XML char: #1"),
              QByteArray("[12/03/2019 14:05:09]\t[WARN]\tInvalid XML char: #1\r\n"));
    // "a", CR, LF, two blanks, "b", CR: three lines, the last one empty.
    EXPECT_EQ(FormatLogLines(llInfo, "a\r\n  b\r"),
              QByteArray("[12/03/2019 14:05:09]\t[INFO]\ta\r\n"
                         "[12/03/2019 14:05:09]\t\tb\r\n"
                         "[12/03/2019 14:05:09]\t\t\r\n"));
    // An empty text gives no line at all, not a stamp with nothing after it.
    EXPECT_EQ(FormatLogLines(llError, ""), QByteArray());
    // The tab in front and the control character behind are both dropped, which leaves the bare
    // "x".
    EXPECT_EQ(FormatLogLines(llTime, "\tx\x01"), QByteArray("[12/03/2019 14:05:09]\t[TIME]\tx\r\n"));
    EXPECT_EQ(FormatLogLines(llDebug, QString::fromUtf8("é")),
              QByteArray("[12/03/2019 14:05:09]\t[DBG]\t\xC3\xA9\r\n"));
    EXPECT_EQ(LogLevelName(llError), "ERR");
    // A level without a name is shown as its number.
    EXPECT_EQ(LogLevelName(9), "9");
}

TEST_F(Log, StampUsesTheRegionalSeparators)
{
    SetUserLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LogTimeStamp(kWhen), "[12.03.2019 14:05:09]");
    SetUserLocale(QLocale(QLocale::Finnish, QLocale::Finland));
    // Finnish also puts dots between hours and minutes, so the time separator has to come from the
    // locale just as the date separator does.
    EXPECT_EQ(LogTimeStamp(kWhen), "[12.03.2019 14.05.09]");
}

TEST_F(Log, FileBytesHeaderAndLines)
{
    TOmbModule module("HXClient", folders.Folders, store);
    const QString logFile = module.GetLogFileName();
    EXPECT_EQ(logFile, folders.Folders.RuntimeDir + "/Ombrel/HXClient.log");
    // Leaves no trace: the expected bytes go from the two header lines straight to "first".
    module.Log(llError, "");
    module.Log(llInfo, "first");
    module.LogFmt(llWarn, "Invalid XML char: #%d", 1);
    module.Log(llError, "two\rlines");
    const QByteArray stamp = "[12/03/2019 14:05:09]\t";
    // The byte order mark stands once, at the very start. Two header lines, the version and the
    // system, come before the first message. The second half of "two\rlines" repeats the stamp but
    // has no level.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + stamp + "[INFO]\tHXClient Version 3.97.0b6478\r\n" + stamp
                                + "[INFO]\t" + GetOSDescription().toUtf8() + "\r\n" + stamp + "[INFO]\tfirst\r\n"
                                + stamp + "[WARN]\tInvalid XML char: #1\r\n" + stamp + "[ERR]\ttwo\r\n" + stamp
                                + "\tlines\r\n";
    EXPECT_EQ(ReadAll(logFile), expected);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(logFile).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An instance started while this one runs keeps its log (a new run once
    // no instance runs: OmbModuleTest).
    TOmbModule second("HXClient", folders.Folders, store);
    EXPECT_EQ(ReadAll(logFile), expected);
}

TEST_F(Log, AppendWithoutTitleAndRewrite)
{
    const QString file = folders.Root.path() + "/plain.log";
    // With an empty title a new file starts with the mark and then the line itself.
    EXPECT_TRUE(AppendLogLine(llInfo, file, "one", "", true));
    EXPECT_TRUE(AppendLogLine(llInfo, file, "two", "title ignored: file exists", true));
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF[12/03/2019 14:05:09]\t[INFO]\tone\r\n"
                                        "[12/03/2019 14:05:09]\t[INFO]\ttwo\r\n"));
    // False as the last argument starts the file afresh: "one" and "two" are gone and the mark is
    // written again.
    EXPECT_TRUE(AppendLogLine(llWarn, file, "three", "", false));
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBF[12/03/2019 14:05:09]\t[WARN]\tthree\r\n"));
    // Missing folders are not created for a log, and the failure comes back as false.
    EXPECT_FALSE(AppendLogLine(llInfo, folders.Root.path() + "/no/such/folder.log", "x", "", true));
    EXPECT_FALSE(AppendLogLine(llInfo, "", "x", "", true));
}

TEST_F(Log, LinkInPlaceOfTheLogIsRemovedButAFolderStays)
{
    const QString ombrel = folders.Folders.RuntimeDir + "/Ombrel";
    const QString target = folders.Root.path() + "/target";
    QDir().mkpath(ombrel);
    QDir().mkpath(target);
    const QString logFile = ombrel + "/HXClient.log";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(logFile).constData()), 0);
    {
        TOmbModule module("HXClient", folders.Folders, store);
        // Making the module is enough to remove the link, before anything is logged. The folder it
        // pointed to stays.
        EXPECT_FALSE(QFileInfo(logFile).isSymLink());
        EXPECT_TRUE(QDir(target).exists());
        module.Log(llInfo, "after the link");
        EXPECT_TRUE(ReadAll(logFile).contains("after the link"));
    }
    // The log of the first half has to go, or mkdir would fail on a name already taken.
    QFile::remove(logFile);
    ASSERT_TRUE(QDir().mkdir(logFile));
    TOmbModule module("HXClient", folders.Folders, store);
    EXPECT_TRUE(QFileInfo(logFile).isDir());
    // Log gives no result, so the loss goes unnoticed by the caller; AppendLogLine on the same
    // path reports it as false.
    module.Log(llInfo, "lost silently");
    EXPECT_FALSE(AppendLogLine(llInfo, logFile, "x", "", true));
}

TEST_F(Log, LinesOfSeveralThreadsNeverInterleave)
{
    // Lets go of the fixture's fixed time, which is why the pattern below accepts any digits in
    // the stamp.
    TClock::SetFixed(std::nullopt);
    TOmbModule module("HXClient", folders.Folders, store);
    constexpr int kThreads = 6;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&module, t] {
            for (int i = 0; i < kLines; ++i)
                module.LogFmt(llDebug, "thread %d line %d first\rthread %d line %d second", t, i, t, i);
        });
    }
    for (auto& t : threads)
        t.join();
    const QStringList lines = QString::fromUtf8(ReadAll(module.GetLogFileName())).split("\r\n", Qt::SkipEmptyParts);
    // Two header lines, then two lines for each call: 2 + 2 * 6 * 50 = 602. This is an ASSERT
    // because the loop below reads lines.at(i + 1), which needs an even count.
    ASSERT_EQ(lines.size(), 2 + 2 * kThreads * kLines);
    const QRegularExpression first(R"(^\[\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\]\t\[DBG\]\tthread (\d) line (\d+) first$)");
    for (int i = 2; i < lines.size(); i += 2) {
        const auto m = first.match(lines.at(i));
        ASSERT_TRUE(m.hasMatch()) << lines.at(i).toStdString();
        // The line after must carry the same thread and line number as its partner, so a line of
        // another thread between the two halves of one call fails here.
        EXPECT_TRUE(lines.at(i + 1).endsWith(QString("\t\tthread %1 line %2 second").arg(m.captured(1), m.captured(2))));
    }
}

} // namespace
