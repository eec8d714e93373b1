#pragma once
// The texts shown for the error codes of failed server commands: the server's
// own codes and the client-side codes (above 999999) that the transports make
// up for failures on this side.

#include <QString>
#include <QtGlobal>

// Fills the table (start-up); a second call refills it.
void FillServerMessageTable();
// Frees it (shutdown).
void FreeServerMessageTable();

// The current language's message for `code`, or the empty text when neither
// the table nor the code's range knows it (the caller then shows a generic
// text with the code). Listed transposition codes (22000 to 22999) end with a
// second line sending the user to the details.
QString GetServerErrorText(qint32 code);
