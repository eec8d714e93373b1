#pragma once
// Temporary files of the program: created exclusively, with mode 0600, in the
// user's private temporary folder, never under a name that someone else could
// have guessed and created first.

#include <QString>

// A new, empty file "~XXXXXX.tmp" (a random part chosen by the system) in
// `folder`, which is first made sure to be a private folder of the user (a
// link or a folder of another user is refused). Raises Exception with the
// system's error text when it fails.
QString CreateTempFileName(const QString& folder);
// The same in the private temporary folder of the program.
QString CreateTempFileName();

// A new, empty file that bears a document's own name (what the desktop and
// the program it opens show): `name` without its folder and control
// characters, its extension replaced by `extension` ("document" when nothing
// is left of it), alone in a new folder "~XXXXXX" of the private temporary
// folder, so that no name is ever guessed. Raises Exception with the system's
// error text when it fails; nothing is left behind then.
QString CreateNamedTempFile(const QString& name, const QString& extension);
// Removes such a file and its folder (what else is in the folder stays).
void RemoveNamedTempFile(const QString& path);
// The name CreateNamedTempFile gives the file.
QString NamedTempFileName(const QString& name, const QString& extension);

// The private temporary folder (from the environment), created when missing.
// Raises Exception when it cannot be made safely.
QString PrivateTempFolder();

// Writes the program's embedded resource at `resourcePath` (":/...") into a new
// file from CreateTempFileName(folder) and returns its name. Raises when the
// resource is missing or cannot be written; no file is left behind then.
QString ExtractResourceToTempFile(const QString& resourcePath, const QString& folder);
QString ExtractResourceToTempFile(const QString& resourcePath);
