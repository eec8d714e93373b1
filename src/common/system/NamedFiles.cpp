#include "common/system/NamedFiles.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the reading thread and the waiting caller share; the last of the two
// to let go frees it.
struct TNamedFileRead {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    TNamedFile Result;
};

TNamedFile Unreadable(int error)
{
    TNamedFile file;
    file.Refusal = TNamedFileRefusal::Unreadable;
    file.Error = error;
    return file;
}

TNamedFile Refused(TNamedFileRefusal refusal)
{
    TNamedFile file;
    file.Refusal = refusal;
    return file;
}

// O_NONBLOCK: opening a pipe with no writer, or a device, returns at once
// instead of waiting for the other end; the file's kind is then read from the
// descriptor itself, so that nothing swapped in between is read.
TNamedFile ReadNow(const QByteArray& path, qint64 maxBytes)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Unreadable(errno);
    struct TCloser {
        int Fd;
        ~TCloser() { ::close(Fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return Unreadable(errno);
    if (!S_ISREG(info.st_mode))
        return Refused(TNamedFileRefusal::NotRegular);
    if (info.st_size > maxBytes)
        return Refused(TNamedFileRefusal::TooLarge);
    TNamedFile file;
    // One more byte than the bound: a file that grew since fstat is still caught.
    file.Bytes.resize(qsizetype(info.st_size) + 1);
    qint64 got = 0;
    while (got < file.Bytes.size()) {
        const ssize_t n = ::read(fd, file.Bytes.data() + got, size_t(file.Bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Unreadable(errno);
        if (n == 0)
            break;
        got += n;
        if (got > maxBytes)
            return Refused(TNamedFileRefusal::TooLarge);
        if (got == file.Bytes.size())
            file.Bytes.resize(std::min<qint64>(got * 2, maxBytes + 1));
    }
    file.Bytes.resize(qsizetype(got));
    return file;
}

} // namespace

QString TNamedFile::Reason() const
{
    switch (Refusal) {
    case TNamedFileRefusal::None: return QString();
    case TNamedFileRefusal::Unreadable: return QString::fromLocal8Bit(std::strerror(Error));
    case TNamedFileRefusal::NotRegular: return QStringLiteral("not a regular file (a pipe, a device or a folder)");
    case TNamedFileRefusal::TooLarge: return QStringLiteral("larger than such a file can be");
    case TNamedFileRefusal::NoAnswer: return QStringLiteral("the system did not answer in time");
    }
    return QString();
}

TNamedFile ReadNamedFile(const QString& path, qint64 maxBytes, std::chrono::milliseconds wait)
{
    if (path.isEmpty())
        return Unreadable(ENOENT);
    auto read = std::make_shared<TNamedFileRead>();
    std::thread([read, name = QFile::encodeName(path), maxBytes] {
        TNamedFile result = ReadNow(name, maxBytes);
        const std::lock_guard<std::mutex> locker(read->Lock);
        read->Result = std::move(result);
        read->Finished = true;
        read->Done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> locker(read->Lock);
    if (!read->Done.wait_for(locker, wait, [&read] { return read->Finished; }))
        return Refused(TNamedFileRefusal::NoAnswer);
    return std::move(read->Result);
}
