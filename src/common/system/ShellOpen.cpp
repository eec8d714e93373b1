#include "common/system/ShellOpen.h"

#include "common/lang/LanguageManager.h"
#include "common/system/SystemErrorText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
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
const TLanguageStrings kNoProgramForAddress{u"Aucun programme de ce bureau n'a pu ouvrir l'adresse \"%s\".",
                                            u"No program of this desktop could open the address \"%s\"."};

// How long the launcher may take to start. Starting is a fork and an exec:
// the bound only keeps a stalled system from holding the caller.
constexpr int kLauncherStartMs = 10000;

struct TLauncherStart {
    bool Started = false;
    int Error = 0; // why it did not start (errno)
    // The pipe that tells the launcher's end once it started; -1 when none.
    int Answer = -1;
    // What was read of a start's answer that came too late to be waited for.
    QByteArray Pending;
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

// Reads up to `size` bytes, waiting at most until `deadline`; how many came.
size_t ReadUntil(int fd, char* bytes, size_t size, const QDeadlineTimer& deadline)
{
    size_t got = 0;
    while (got < size) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        const ssize_t read = ::read(fd, bytes + got, size - got);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        got += static_cast<size_t>(read);
    }
    return got;
}

// Starts `launcher argument` in a process of its own, out of this process's
// family (the user's program outlives us, and no child is left to reap), and
// waits only for it to start. A watcher between the two reports through a
// pipe: 'E' and the errno when the launcher did not start, else 'S', then
// 'X' and its exit status when it ends, however late. Only
// async-signal-safe calls run between fork and exec.
TLauncherStart StartLauncher(const QString& launcher, const QString& argument)
{
    const QByteArray program = QFile::encodeName(launcher);
    const QByteArray encoded = QFile::encodeName(argument);
    char* const argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(encoded.constData()), nullptr};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {false, errno, -1, {}};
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
        // The exec closes the launcher's end of `started`: an end of file
        // there is a start, a byte the errno of a failed exec.
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) {
            const char failed[2] = {'E', static_cast<char>(errno)};
            WriteAll(fds[1], failed, sizeof failed);
            ::_exit(0);
        }
        const pid_t opener = ::fork();
        const int forkError = errno;
        if (opener == 0) {
            ::execv(argv[0], argv);
            const char error = static_cast<char>(errno);
            WriteAll(started[1], &error, 1);
            ::_exit(127);
        }
        ::close(started[1]);
        char error = static_cast<char>(forkError);
        ssize_t got = opener < 0 ? 1 : -1;
        while (opener > 0 && (got = ::read(started[0], &error, 1)) < 0 && errno == EINTR) {
        }
        const char start[2] = {got == 1 ? 'E' : 'S', got == 1 ? error : '\0'};
        WriteAll(fds[1], start, sizeof start);
        int status = 0;
        char code = 127;
        if (opener > 0) {
            while (::waitpid(opener, &status, 0) < 0 && errno == EINTR) {
            }
            code = WIFEXITED(status) ? static_cast<char>(WEXITSTATUS(status)) : 127;
        }
        if (got != 1) {
            const char ended[2] = {'X', code};
            WriteAll(fds[1], ended, sizeof ended);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (first < 0) {
        const int error = errno;
        ::close(fds[0]);
        return {false, error, -1, {}};
    }
    while (::waitpid(first, nullptr, 0) < 0 && errno == EINTR) {
    }
    char answer[2] = {0, 0};
    const size_t got = ReadUntil(fds[0], answer, sizeof answer, QDeadlineTimer(kLauncherStartMs));
    if (got == sizeof answer && answer[0] == 'E') {
        ::close(fds[0]);
        return {false, static_cast<unsigned char>(answer[1]), -1, {}};
    }
    // Started, or too slow to say so: followed either way.
    return {true, 0, fds[0], got == sizeof answer ? QByteArray() : QByteArray(answer, static_cast<qsizetype>(got))};
}

// Follows a started launcher from the event loop of the thread that started
// it: its end is read when it comes, without waiting for it. Owned by the
// application, it goes with it when the launcher outlives the program.
class TLauncherWatch : public QObject {
public:
    // `pending`: what was already read of the answers.
    TLauncherWatch(int answer, const QByteArray& pending, std::function<void(int code)> ended, QObject* parent)
        : QObject(parent), m_answer(answer), m_ended(std::move(ended)),
          m_notifier(answer, QSocketNotifier::Read, this)
    {
        m_got = std::min(sizeof m_bytes, static_cast<size_t>(pending.size()));
        std::copy_n(pending.constData(), m_got, m_bytes);
        // The program's side of the answer (a message box) guards itself.
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, &TLauncherWatch::Read);
    }
    ~TLauncherWatch() override
    {
        m_notifier.setEnabled(false);
        ::close(m_answer);
    }

private:
    void Read()
    {
        const ssize_t read = ::read(m_answer, m_bytes + m_got, sizeof m_bytes - m_got);
        if (read < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (read > 0)
            m_got += static_cast<size_t>(read);
        // The start's answer may still be ahead of the end's.
        if (m_got == sizeof m_bytes && m_bytes[0] == 'S') {
            m_got = 0;
            return;
        }
        if (read > 0 && m_got < sizeof m_bytes)
            return;
        m_notifier.setEnabled(false);
        // The end's status; a late answer that the launcher did not start is a failure too.
        const bool ended = m_got == sizeof m_bytes && (m_bytes[0] == 'X' || m_bytes[0] == 'E');
        const int code = m_bytes[0] == 'X' ? static_cast<unsigned char>(m_bytes[1]) : 127;
        std::function<void(int)> tell = std::move(m_ended);
        deleteLater();
        if (ended && tell)
            tell(code);
    }

    const int m_answer;
    std::function<void(int code)> m_ended;
    QSocketNotifier m_notifier;
    char m_bytes[2] = {0, 0};
    size_t m_got = 0;
};

// Hands `argument` to `launcher`. A launcher that would not start is told
// now; one that ends in failure later is told to `lateFailure` with
// `failed()`, whenever that comes (from the calling thread's event loop,
// which must be the application's).
TShellOpenResult RunLauncher(const QString& launcher, const QString& argument,
                             const std::function<QString()>& failed, TShellOpenFollowUp lateFailure)
{
    TLauncherStart start = StartLauncher(launcher, argument);
    if (!start.Started)
        return TShellOpenResult{kShellNoAssociation, LangTextFmt(kLauncherFailed, launcher, NotStartedReason(start.Error))};
    QCoreApplication* application = QCoreApplication::instance();
    if (!lateFailure || !application || application->thread() != QThread::currentThread()) {
        ::close(start.Answer);
        return TShellOpenResult{};
    }
    new TLauncherWatch(
        start.Answer, start.Pending,
        [failed, lateFailure = std::move(lateFailure)](int code) {
            if (code != 0)
                lateFailure(TShellOpenResult{kShellNoAssociation, failed()});
        },
        application);
    return TShellOpenResult{};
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

TShellOpenResult OpenDocumentWith(const QString& launcher, const QString& path, TShellOpenFollowUp lateFailure)
{
    const TShellOpenResult checked = CheckDocumentToOpen(path);
    if (!checked.Opened())
        return checked;
    if (launcher.isEmpty())
        return TShellOpenResult{kShellNoAssociation, LangText(kNoLauncher)};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return RunLauncher(
        launcher, absolute, [absolute] { return LangTextFmt(kNoProgramFor, absolute); }, std::move(lateFailure));
}

TShellOpenResult OpenDocumentWithDesktop(const QString& path, TShellOpenFollowUp lateFailure)
{
    return OpenDocumentWith(DesktopDocumentLauncher(), path, std::move(lateFailure));
}

TShellOpenResult OpenAddressWith(const QString& launcher, const QUrl& url, TShellOpenFollowUp lateFailure)
{
    if (launcher.isEmpty())
        return TShellOpenResult{kShellNoAssociation, LangText(kNoLauncher)};
    const QString address = url.toString(QUrl::FullyEncoded);
    return RunLauncher(
        launcher, address, [address] { return LangTextFmt(kNoProgramForAddress, address); }, std::move(lateFailure));
}
