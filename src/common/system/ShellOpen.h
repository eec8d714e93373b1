#pragma once
// Opening a document with the user's program for its type, through the
// desktop's launcher (xdg-open), and the reason when that cannot be done.
// The codes follow the system shell's: above 32 the document went to the
// launcher; 2 the file is not there, 5 it may not be read, 31 no program can
// open it (no launcher, or one that would not start).

#include <QString>

#include <functional>

class QUrl;

constexpr int kShellFileNotFound = 2;
constexpr int kShellAccessDenied = 5;
constexpr int kShellNoAssociation = 31;
constexpr int kShellOpened = 33;

struct TShellOpenResult {
    int Code = kShellOpened;
    // Why the document was not opened, in the interface language; empty when it was.
    QString Reason;

    bool Opened() const { return Code > 32; }
};

// A failure when `path` is no document a launcher could take (not a file,
// not readable); a result that is Opened() when it is one.
TShellOpenResult CheckDocumentToOpen(const QString& path);

// The desktop's launcher found on the search path; empty when there is none.
QString DesktopDocumentLauncher();

// What a launcher says once it has started: called at most once, from the
// application's event loop, with the reason when it ended without having
// opened what it was given. A launcher may stay until the program it started
// ends: the answer can come at any time, or never.
using TShellOpenFollowUp = std::function<void(const TShellOpenResult& failure)>;

// Hands the local file `path` to `launcher` (a program that takes the file as
// its one argument and starts the user's program for it), detached from this
// process, and returns once it started: what would not start is told now,
// a failure of the launcher afterwards to `lateFailure` (not followed when
// empty, or when not called from the application's thread). An empty
// launcher means none is installed.
TShellOpenResult OpenDocumentWith(const QString& launcher, const QString& path, TShellOpenFollowUp lateFailure = {});

// OpenDocumentWith the desktop's launcher.
TShellOpenResult OpenDocumentWithDesktop(const QString& path, TShellOpenFollowUp lateFailure = {});

// An address (a web or mail address the caller allowed) handed to `launcher`
// as OpenDocumentWith hands a file.
TShellOpenResult OpenAddressWith(const QString& launcher, const QUrl& url, TShellOpenFollowUp lateFailure = {});
