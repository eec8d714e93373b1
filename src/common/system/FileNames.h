#pragma once
// File names as the file system counts them: in the bytes of their encoded
// form (QFile::encodeName), not in characters. A name of 200 accented letters
// takes 400 bytes, past what a name may take.

#include <QString>
#include <QStringView>

#include <climits>

// The bytes `text` takes once encoded as a file name.
qsizetype EncodedFileNameSize(QStringView text);

// `text` when its encoded form takes at most `room` bytes, else its longest
// start that does, cut between graphemes (an accent stays on its letter, an
// emoji sequence whole), or between characters when not even the first
// grapheme fits; never inside a surrogate pair, whatever the grapheme
// finder says.
QString EncodedFileNameStart(const QString& text, qsizetype room);

// The most a name may take in `folder`, in bytes.
qsizetype FileNameBytesIn(const QString& folder);

// `name` when its encoded form takes at most `maxBytes`, else shortened to
// fit: cut between graphemes before its extension, which it keeps unless that
// is too long to be a type (then the name is cut at its end). Empty when
// nothing fits.
QString FittedFileName(const QString& name, qsizetype maxBytes);

// The name a save dialog proposes for a file made from a document named
// `documentName` (as a server or the document itself names it, with folders
// or without): its last part alone (after either separator), without its
// own extension, control characters or leading dots (never a hidden file),
// with `extension` (".pdf") in its place, fitted into `maxBytes`. Never a
// folder: where the file goes is the user's choice. Empty when no name is left.
QString ProposedFileName(const QString& documentName, const QString& extension, qsizetype maxBytes = NAME_MAX);
