#pragma once
// A file whose path a setting or a profile gives, read whole. Such a path is
// typed by a user or an administrator: it may name a pipe or a device (whose
// open or read waits until something writes, maybe for ever), a folder, a
// file far larger than what the setting means, or a file on a network share
// that does not answer. Each is refused with its reason, and the caller never
// waits longer than it asks.

#include <QByteArray>
#include <QString>

#include <chrono>

enum class TNamedFileRefusal : unsigned char {
    None,       // read whole
    Unreadable, // missing, not allowed, or a read that failed (Error says why)
    NotRegular, // a pipe, a device, a socket or a folder
    TooLarge,   // past the bound the caller gives
    NoAnswer,   // the system did not answer within the wait
};

struct TNamedFile {
    TNamedFileRefusal Refusal = TNamedFileRefusal::None;
    int Error = 0; // the errno of an unreadable file
    QByteArray Bytes;

    bool Read() const { return Refusal == TNamedFileRefusal::None; }
    // Why the file was refused, in English, for the details and the log.
    QString Reason() const;
};

// How long a caller on the GUI thread waits for a named file by default.
inline constexpr std::chrono::milliseconds kNamedFileWait{3000};

// Reads `path` on a thread of its own: opened without blocking, checked on the
// open descriptor to be a regular file of at most `maxBytes`, then read. The
// caller waits `wait` at most; a read the system holds (a share that does not
// answer) goes on alone and is dropped when it ends.
TNamedFile ReadNamedFile(const QString& path, qint64 maxBytes, std::chrono::milliseconds wait = kNamedFileWait);
