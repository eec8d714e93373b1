#pragma once
// Files the user hands to the client (model documents, export files to
// import) and files the client writes for the user (an export, a model's
// document saved under a new name). What is read is untrusted: its size is
// checked before it is read whole, and its bytes go to the server unchanged.
// What is written goes to a temporary file renamed into place, so that a
// failure leaves the old file whole.

#include "common/lang/LanguageStrings.h"

#include <QByteArray>
#include <QString>

// "Impossible de lire le fichier "%s":\r%s" with the file name and the reason.
extern const TLanguageStrings kCannotReadFileText;
// "Impossible de d'écrire le fichier "%s":\r%s" with the file name and the reason.
extern const TLanguageStrings kCannotWriteFileText;

// The largest file whose Base64 text still fits in a request of
// `maxRequestBytes` characters.
qint64 MaxFileBytesForRequest(qint64 maxRequestBytes);

// The whole file when it is a regular, non-empty file of at most `maxBytes`
// bytes; otherwise false with the reason in the current language.
bool ReadFileWithinCap(const QString& fileName, qint64 maxBytes, QByteArray& bytes, QString& reason);

// Writes `bytes` through a temporary file renamed over `fileName` (a link:
// over the file it names), keeping the old file's permissions; false with the
// reason when any step failed (the old file is then untouched). The
// temporary file has no name while it is written; a write killed between
// naming it and the rename leaves a hidden copy that the next write of the
// same file removes (in a folder of the user's own, whose lock it takes).
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes, QString& reason);

// A name a server gave to a file, made safe to propose in a save dialog: its
// last path component, without control characters, and never "." or "..".
// Empty when nothing usable is left.
QString SafeFileBaseName(const QString& serverName);
