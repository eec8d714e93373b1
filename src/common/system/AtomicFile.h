#pragma once
// Replaces a file through a temporary file and a rename, so that a failure
// never leaves a half-written file in its place.

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` with mode 0600. False when any step fails; the old
// file is then unchanged.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
