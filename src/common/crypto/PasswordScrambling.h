#pragma once
// The form in which server-instance profiles keep a client certificate's
// password on disk: RC4 with the program's key over the password's UTF-16LE
// bytes, then Base64. It hides the password from a casual look, nothing more.

#include <QByteArray>
#include <QString>

// The empty text for an empty password. Raises ECipherKeyError when the
// machine-wide key setting is unusable.
QByteArray ScrambleStoredPassword(const QString& password);

// The empty string for an empty or invalid text (not Base64); the password
// ends at its first NUL character. Raises ECipherKeyError like the scrambling.
QString UnscrambleStoredPassword(const QByteArray& text);
