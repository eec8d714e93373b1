#pragma once
// Replaces a file through a temporary copy and a rename, so that a failure
// never leaves a half-written file in its place.

#include <QByteArray>
#include <QString>

#include <functional>

// The program's own secrets (settings with enciphered values, server
// profiles): written with mode 0600, whatever the old file's. False when any
// step fails; the old file is then unchanged. A write killed before its
// rename leaves "name.AbCdEf" beside the file: the owners of these files
// remove such copies under their folder's lock (TStagingFolder::ReplacementsOf).
bool WritePrivateFileAtomically(const QString& path, const QByteArray& bytes);

// A document the user asked for (an export, a saved attachment, a model's
// document): a new file gets the permissions of any new file of the user (the
// umask decides), a replaced one keeps its own; a link is followed to the
// file it names, so that the link stays. False with the system's reason (when
// `reason` is given) when any step failed; the old file is then untouched.
// The copy has no name while it is written; a write killed between naming it
// and the rename leaves a hidden copy (".name.AbCdEf.hxsave") that the next
// write of the same file removes, in a folder of the user's own, whose lock
// it takes.
bool WriteDocumentAtomically(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// The same for a document made piece by piece: `write` puts its bytes into
// the open file `fd` (true when every write went through), so that a long
// document is never held whole. A `write` that gives up (false) leaves no
// file and the old one untouched; `reason` then stays empty unless the
// system failed.
bool WriteDocumentAtomically(const QString& path, const std::function<bool(int fd)>& write, QString* reason = nullptr);
