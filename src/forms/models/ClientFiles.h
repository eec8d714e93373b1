#pragma once
// Files the user hands to the client (model documents, export files to
// import) and files the client writes for the user (an export, a model's
// document saved under a new name). What is read is untrusted: its size is
// checked before it is read whole, and its bytes go to the server unchanged.
// What is written goes through WriteDocumentAtomically (common/system/AtomicFile.h).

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

// A name a server gave to a file, made safe to propose in a save dialog: its
// last path component, without control characters, and never "." or "..".
// Empty when nothing usable is left.
QString SafeFileBaseName(const QString& serverName);
