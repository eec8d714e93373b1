#pragma once
// Why the system refused a file operation, said in the session's language:
// the C library's texts are English whatever the interface speaks.

#include <QString>

// The reason of `error` (an errno value): the program's own words for what a
// user can act on (a full disk, no right to write, a read-only medium...),
// the system's text for anything else.
QString SystemErrorText(int error);
