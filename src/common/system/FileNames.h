#pragma once
// File names as the file system counts them: in the bytes of their encoded
// form (QFile::encodeName), not in characters. A name of 200 accented letters
// takes 400 bytes, past what a name may take.

#include <QString>
#include <QStringView>

// The bytes `text` takes once encoded as a file name.
qsizetype EncodedFileNameSize(QStringView text);

// The longest start of `text` whose encoded form takes at most `room` bytes,
// cut between graphemes (an accent stays on its letter), or between
// characters when not even the first grapheme fits; never inside a
// surrogate pair.
QString EncodedFileNameStart(const QString& text, qsizetype room);

// The most a name may take in `folder`, in bytes.
qsizetype FileNameBytesIn(const QString& folder);

// `name` when its encoded form takes at most `maxBytes`, else shortened to
// fit: cut between graphemes before its extension, which it keeps unless that
// is too long to be a type (then the name is cut at its end). Empty when
// nothing fits.
QString FittedFileName(const QString& name, qsizetype maxBytes);
