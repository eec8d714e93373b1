#pragma once
// A text that came from outside (a server's error message, a reply the client
// cannot read) as the error dialog and the log show it: never longer than
// MaxShownServerText characters, and with every control character but TAB and
// the line breaks written as "\xHH", so that a hostile or broken server can
// neither flood the screen and the log nor hide text behind NUL, BEL or ESC.

#include <QString>
#include <QStringView>

// The most characters a shown text has, the "..." that marks a cut one included.
inline constexpr qsizetype MaxShownServerText = 4096;

// `text` escaped and cut as above; a text already shown this way comes back
// unchanged. Reads no more of `text` than it shows.
QString ShownServerText(QStringView text);
