#pragma once
// Conversions between byte strings of a code page and the program's texts.
// Byte strings carry no code page of their own: the caller says which one
// applies. The system's "ANSI" code page is Windows-1252.

#include <QByteArray>
#include <QString>

constexpr int CP_ANSI = 0;      // the system's ANSI code page (Windows-1252 here)
constexpr int CP_1252 = 1252;
constexpr int CP_UTF8 = 65001;

// `count` bytes of `bytes` (-1: all) decoded in `codePage`. Invalid UTF-8 gives
// the empty text; a code page the system does not know gives the empty text.
QString AnsiToWideStringCP(const QByteArray& bytes, int codePage, int count = -1);
// `count` UTF-16 code units of `text` (-1: all) encoded in `codePage`; a
// character the code page cannot hold becomes its replacement byte "?".
QByteArray WideToAnsiStringCP(const QString& text, int codePage, int count = -1);

QString AnsiToStringCP(const QByteArray& bytes, int codePage);
QByteArray StringToAnsiCP(const QString& text, int codePage);
void StringToAnsiCP(const QString& text, int codePage, QByteArray& bytes);

// UTF-8 without a byte-order mark.
QByteArray EncodeUtf8Text(const QString& text);
// Invalid UTF-8 gives the empty text.
QString DecodeUtf8Text(const QByteArray& bytes);
