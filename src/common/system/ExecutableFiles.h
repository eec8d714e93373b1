#pragma once
// Checks for executable content and for the TLS libraries.

#include <QString>

class QIODevice;

// True when `stream` holds a Windows executable image: longer than 60 bytes,
// starting with "MZ", and the 32-bit little-endian offset at 60 pointing at
// "PE\0\0" inside the stream. The stream's position is kept.
bool IsPEImageStream(QIODevice& stream);

// True for content the system would run when asked to open it: a Windows
// image, an ELF image or a "#!" script. The stream's position is kept.
bool IsExecutableStream(QIODevice& stream);

// The two TLS libraries the transports need. The program links them, so with
// an empty folder the answer is true; with a folder, true when both files are
// in it.
bool OpenSSLLibrariesPresent(const QString& folder = QString());
// Their file names.
QString SslLibraryFileName();
QString CryptoLibraryFileName();
