#pragma once
// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) between byte strings
// and streams. Binary values and files travel through the server protocol in
// this form, and the ciphers print their output with it.

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

QByteArray Base64Encode(QByteArrayView bytes);

// Decodes `text` into `bytes`. False, with `bytes` untouched, when the length
// is not a multiple of 4, a character is outside the alphabet, or "=" stands
// anywhere but at the end of the last group.
bool Base64Decode(QByteArrayView text, QByteArray& bytes);

// The Base64 text of the stream's bytes from its current position to its end.
// Raises Exception when the stream cannot be read.
QByteArray Base64EncodeStream(QIODevice& stream);

// Appends the decoded bytes at the stream's position. The whole text is
// checked before anything is written, so invalid text leaves the stream as
// it was and returns false.
bool Base64DecodeToStream(QByteArrayView text, QIODevice& stream);
