#pragma once
// The log writer: UTF-8 files with a byte-order mark, one time-stamped line per
// text line, written under one process-wide lock so that the lines of several
// threads never interleave.

#include <QByteArray>
#include <QDateTime>
#include <QString>

enum : unsigned char { llInfo = 0, llWarn = 1, llError = 2, llTime = 3, llDebug = 4 };

// "INFO", "WARN", "ERR", "TIME", "DBG"; another level gives its number.
QString LogLevelName(unsigned char level);

// "[dd/MM/yyyy HH:mm:ss]" with the user's regional date and time separators.
QString LogTimeStamp(const QDateTime& when);

// The lines of `text` (LF removed, split at CR, each piece trimmed): the first
// as stamp, TAB, [level], TAB, piece; the others as stamp, TAB, TAB, piece;
// each ending with CR LF. An empty text gives no line.
QByteArray FormatLogLines(unsigned char level, const QString& text);

// Appends (or, without `append`, rewrites) the log file `fileName`. A file that
// did not exist is created with mode 0600 and a byte-order mark, and, when
// `title` is not empty, starts with the title and the operating-system
// description. False when the file cannot be created or opened.
bool AppendLogLine(unsigned char level, const QString& fileName, const QString& text, const QString& title,
                   bool append);
