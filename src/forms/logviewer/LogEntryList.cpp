/*
 * Turns the text of a log into entries in one pass over its lines. Parse keeps the entry being
 * read apart from the finished ones: a line that starts an entry closes the one before it, and
 * continuation lines are added to the open one. Closing moves the entry into the list and gives it
 * its number. The warning flag is set along the way, and any exception empties the list before it
 * goes on to the caller.
 */
#include "forms/logviewer/LogEntryList.h"

#include "forms/logviewer/LogLevelColors.h"

#include <optional>
#include <vector>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QStringView WithoutLeadingBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    return text.mid(i);
}

// The caller must make sure that the whole range lies inside the text. On a false return the value
// may hold the digits read so far.
bool ReadNumber(QStringView text, qsizetype from, qsizetype digits, int& value)
{
    value = 0;
    for (qsizetype i = from; i < from + digits; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The colour of a level; black while the colour table is not made (a
// reader used outside the program, the fuzz target).
TColor LevelColor(const QString& level)
{
    return TLogLevelColors::IsInitialized() ? TLogLevelColors::ColorOf(level) : RGBToColor(0, 0, 0);
}

} // namespace

bool THxLogEntryList::ReadDateTime(QStringView text, TDateTime& value)
{
    // The length is tested first, which makes the fixed positions that follow valid to read.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, 0, 4, year) || !ReadNumber(text, 5, 2, month) || !ReadNumber(text, 8, 2, day)
        || !ReadNumber(text, 11, 2, hour) || !ReadNumber(text, 14, 2, minute) || !ReadNumber(text, 17, 2, second))
        return false;
    TDateTime date = 0;
    TDateTime time = 0;
    // Digits alone do not make a date: 2024-13-45 gets this far, and it is left to the encoders to
    // refuse it. The output is untouched on each false return.
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
        return false;
    // The time moves away from zero on both sides: date 2 with time 0.25 gives 2.25, and date -2
    // gives -2.25.
    value = date + (date < 0 ? -time : time);
    return true;
}

void THxLogEntryList::Clear()
{
    m_entries.clear();
    m_warnings = false;
}

void THxLogEntryList::Parse(QStringView text)
{
    Clear();
    std::optional<THxLogEntry> current;
    // A log names few levels: each entry shares the text and colour of an
    // earlier entry of its level instead of a copy and a look-up of its own
    // (for the first few levels met, so that a log of many stays linear).
    struct TLevelSeen {
        QString Level;
        TColor Color;
    };
    constexpr std::size_t kLevelsShared = 32;
    std::vector<TLevelSeen> levelsSeen;
    const auto levelOf = [&](QStringView level) -> TLevelSeen {
        for (const TLevelSeen& seen : levelsSeen) {
            if (seen.Level == level)
                return seen;
        }
        QString text = level.toString();
        const TColor color = LevelColor(text);
        // Past 32 levels a new one is still looked up, but not remembered, so the search above
        // stays short.
        if (levelsSeen.size() < kLevelsShared)
            levelsSeen.push_back(TLevelSeen{text, color});
        return TLevelSeen{std::move(text), color};
    };
    // Lines before the first entry are dropped. The first text to reach an empty message gets no
    // line break: "a" then "  b" gives "a" CR LF "b", while an empty message then "b" gives just
    // "b".
    const auto append = [&](QStringView continuation) {
        if (!current)
            return;
        const QStringView line = WithoutLeadingBlanks(continuation);
        if (current->Message.isEmpty())
            current->Message = line.toString();
        else {
            current->Message += kLineBreak;
            current->Message += line;
        }
    };
    const auto close = [&] {
        if (!current)
            return;
        m_entries.push_back(std::move(*current));
        // Count already includes the entry just added, so the first one gets number 1.
        m_entries.back().Number = Count();
        current.reset();
    };
    try {
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype end = text.indexOf(u'\n', start);
            const bool last = end < 0;
            if (last)
                end = text.size();
            QStringView line = text.mid(start, end - start);
            if (line.endsWith(u'\r'))
                line.chop(1);
            start = end + 1;
            // A final line break does not open one more, empty line. For "a\n" the second round
            // finds an empty line at position 2 and stops; otherwise the last message would gain a
            // CR LF.
            if (last && line.isEmpty() && start > 1 && text.endsWith(u'\n'))
                break;

            if (line.isEmpty() || line[0] != u'[') {
                append(line);
            } else {
                // Positions counted from 0: the first "]" at i.
                const qsizetype i = line.indexOf(u']');
                if (i <= 0) {
                    append(line);
                } else if (line.size() > i + 3 && line[i + 1] == u'\t' && line[i + 2] == u'[') {
                    const qsizetype j = line.indexOf(u']', i + 3);
                    // With no closing bracket, or nothing between the brackets, the line is
                    // skipped and the entry before it stays open.
                    if (j < 0 || j <= i + 3) {
                        if (last)
                            break;
                        continue;
                    }
                    close();
                    THxLogEntry entry;
                    if (!ReadDateTime(line.mid(1, i - 1), entry.DateTime))
                        throw EHxLogDateError(QStringLiteral("Invalid date-time in the log: \"%1\"")
                                                  .arg(line.mid(1, std::min<qsizetype>(i - 1, 40)).toString()));
                    // In "[2024-01-02 03:04:05]\t[INFO]\tok" i is 20 and j is 27: the level is the
                    // 4 characters from 23, and the message starts at 29.
                    TLevelSeen level = levelOf(line.mid(i + 3, j - i - 3));
                    entry.Level = std::move(level.Level);
                    entry.Color = level.Color;
                    // The minimum covers a line that ends at the level's bracket, where j + 2
                    // would lie past the end.
                    entry.Message = WithoutLeadingBlanks(line.mid(std::min(j + 2, line.size()))).toString();
                    if (entry.Level == QLatin1String("WARN") || entry.Level == QLatin1String("DIAG"))
                        m_warnings = true;
                    current = std::move(entry);
                } else {
                    // The bracketed start is dropped and the rest continues the message: "[x]
                    // more" adds "more".
                    append(line.mid(i + 1));
                }
            }
            if (last)
                break;
        }
        // No later line closes the last entry, so it is closed here.
        close();
    } catch (...) {
        Clear();
        throw;
    }
}
