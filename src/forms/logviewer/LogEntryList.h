#pragma once
// The server's text log of an action or polling run, read into entries: a
// line "[date-time]" TAB "[level]" TAB message starts an entry, every other
// line continues the message of the entry before it. The text comes from the
// server: nothing in it is trusted, and a line of any length or a log of any
// number of lines is read in one pass.

#include "common/base/ColorValue.h"
#include "common/base/DateTime.h"
#include "common/base/HxException.h"

#include <QString>
#include <QStringView>

#include <vector>

struct THxLogEntry {
    // 1-based position in the list.
    int Number = 0;
    QString Level;
    TDateTime DateTime = 0;
    // The entry's lines joined by CR LF.
    QString Message;
    TColor Color = 0;
};

// An entry start whose date-time does not read: the whole log is refused.
class EHxLogDateError : public Exception {
public:
    using Exception::Exception;
};

class THxLogEntryList {
public:
    // Rebuilds the list from `text`. Raises EHxLogDateError (the list then
    // empty) when an entry's date-time is not "yyyy-MM-dd HH:mm:ss".
    void Parse(QStringView text);

    int Count() const { return static_cast<int>(m_entries.size()); }
    const THxLogEntry& Item(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    const std::vector<THxLogEntry>& Entries() const { return m_entries; }
    // An entry's level is exactly "WARN" or "DIAG".
    bool HasWarnings() const { return m_warnings; }
    void Clear();

    // "yyyy-MM-dd HH:mm:ss" and nothing else; false otherwise.
    static bool ReadDateTime(QStringView text, TDateTime& value);

private:
    std::vector<THxLogEntry> m_entries;
    bool m_warnings = false;
};
