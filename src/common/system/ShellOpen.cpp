#include "common/system/ShellOpen.h"

#include "common/lang/LanguageManager.h"
#include "common/system/SystemErrorText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const TLanguageStrings kFileNotFound{u"Le fichier \"%s\" n'existe pas.", u"The file \"%s\" does not exist."};
const TLanguageStrings kAccessDenied{u"Le fichier \"%s\" ne peut pas être lu.", u"The file \"%s\" cannot be read."};
const TLanguageStrings kIsFolder{u"\"%s\" est un dossier, pas un fichier.", u"\"%s\" is a folder, not a file."};
const TLanguageStrings kNotRegularFile{u"\"%s\" n'est pas un fichier ordinaire (un tube ou un périphérique) : il n'est pas lu.",
                                       u"\"%s\" is no regular file (a pipe or a device): it is not read."};
const TLanguageStrings kNoLauncher{
    u"Aucun programme n'est installé pour ouvrir les documents (xdg-open, du paquet xdg-utils, est introuvable).",
    u"No program is installed to open documents (xdg-open, from the xdg-utils package, cannot be found)."};
const TLanguageStrings kLauncherFailed{u"Le programme \"%s\" n'a pas pu être lancé : %s",
                                       u"The program \"%s\" could not be started: %s"};

const TLanguageStrings kNotAProgram{u"ce n'est pas un programme exécutable", u"it is not an executable program"};
const TLanguageStrings kNoSuchProgram{u"le programme n'existe pas", u"the program does not exist"};
const TLanguageStrings kNoResources{u"le système manque de ressources pour lancer un programme",
                                    u"the system lacks the resources to start a program"};

const TLanguageStrings kNoProgramFor{u"Aucun programme de ce bureau n'a pu ouvrir le fichier \"%s\".",
                                     u"No program of this desktop could open the file \"%s\"."};

// How long the launcher has to say that it found no program. A desktop's
// launcher hands the file on and ends at once; a bare one runs the program it
// found in its own place, and is then left to it.
constexpr int kLauncherAnswerMs = 2000;

struct TLauncherOutcome {
    enum { Done, Failed, StillRunning, NotStarted } Kind = Done;
    int Error = 0; // why it did not start (errno)
};

// Why a program did not start, in the user's words.
QString NotStartedReason(int error)
{
    switch (error) {
    case ENOEXEC: return LangText(kNotAProgram);
    case ENOENT: return LangText(kNoSuchProgram);
    case EAGAIN:
    case ENOMEM:
    case EMFILE:
    case ENFILE: return LangText(kNoResources);
    default: return SystemErrorText(error);
    }
}

void WriteAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// Starts `launcher document` in a process of its own, out of this process's
// family (the user's program outlives us, and no child is left to reap), and
// waits at most `waitMs` for the launcher's end. A watcher between the two
// reports through a pipe: 'E' and the errno when the launcher did not start,
// 'X' and its exit status when it ended. Only async-signal-safe calls run
// between fork and exec.
TLauncherOutcome RunLauncher(const QString& launcher, const QString& document, int waitMs)
{
    const QByteArray program = QFile::encodeName(launcher);
    const QByteArray argument = QFile::encodeName(document);
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(argument.constData()), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {TLauncherOutcome::NotStarted, errno};
    const pid_t first = ::fork();
    if (first == 0) {
        ::close(fds[0]);
        if (::fork() != 0)
            ::_exit(0); // the watcher goes on as an orphan
        ::setsid();
        // Neither the watcher nor the user's program holds our terminal or
        // the pipes of whoever started us.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execv(argv[0], argv);
            const char failed[2] = {'E', static_cast<char>(errno)};
            WriteAll(fds[1], failed, sizeof failed);
            ::_exit(127);
        }
        int status = 0;
        char code = 127;
        if (opener > 0) {
            while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) {
            }
            code = WIFEXITED(status) ? static_cast<char>(WEXITSTATUS(status)) : 127;
        }
        const char ended[2] = {'X', code};
        WriteAll(fds[1], ended, sizeof ended);
        ::_exit(0);
    }
    ::close(fds[1]);
    if (first < 0) {
        const int error = errno;
        ::close(fds[0]);
        return {TLauncherOutcome::NotStarted, error};
    }
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    TLauncherOutcome outcome{TLauncherOutcome::StillRunning, 0};
    char answer[2] = {0, 0};
    size_t got = 0;
    QDeadlineTimer deadline(waitMs);
    while (got < sizeof answer) {
        pollfd waiting{fds[0], POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t read = ::read(fds[0], answer + got, sizeof answer - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += static_cast<size_t>(read);
    }
    ::close(fds[0]);
    if (got < sizeof answer)
        return outcome; // still at work: the program it runs is the user's now
    if (answer[0] == 'E')
        return {TLauncherOutcome::NotStarted, static_cast<unsigned char>(answer[1])};
    return {answer[1] == 0 ? TLauncherOutcome::Done : TLauncherOutcome::Failed, 0};
}

} // namespace

QString DesktopDocumentLauncher()
{
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

TShellOpenResult CheckDocumentToOpen(const QString& path)
{
    const QFileInfo file(path);
    // What is there, when it is no file, is said as it is: a folder or a
    // device is not missing.
    if (!path.isEmpty() && file.exists() && file.isDir())
        return TShellOpenResult{kShellFileNotFound, LangTextFmt(kIsFolder, path)};
    if (!path.isEmpty() && file.exists() && !file.isFile())
        return TShellOpenResult{kShellFileNotFound, LangTextFmt(kNotRegularFile, path)};
    if (path.isEmpty() || !file.isFile())
        return TShellOpenResult{kShellFileNotFound, LangTextFmt(kFileNotFound, path)};
    if (!file.isReadable())
        return TShellOpenResult{kShellAccessDenied, LangTextFmt(kAccessDenied, path)};
    return TShellOpenResult{};
}

TShellOpenResult OpenDocumentWith(const QString& launcher, const QString& path)
{
    const TShellOpenResult checked = CheckDocumentToOpen(path);
    if (!checked.Opened())
        return checked;
    if (launcher.isEmpty())
        return TShellOpenResult{kShellNoAssociation, LangText(kNoLauncher)};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const TLauncherOutcome outcome = RunLauncher(launcher, absolute, kLauncherAnswerMs);
    switch (outcome.Kind) {
    case TLauncherOutcome::NotStarted:
        return TShellOpenResult{kShellNoAssociation,
                                LangTextFmt(kLauncherFailed, launcher, NotStartedReason(outcome.Error))};
    case TLauncherOutcome::Failed:
        return TShellOpenResult{kShellNoAssociation, LangTextFmt(kNoProgramFor, absolute)};
    case TLauncherOutcome::Done:
    case TLauncherOutcome::StillRunning: break;
    }
    return TShellOpenResult{};
}

TShellOpenResult OpenDocumentWithDesktop(const QString& path)
{
    return OpenDocumentWith(DesktopDocumentLauncher(), path);
}
