#include "common/xml/XmlLog.h"

#include <mutex>

namespace {

std::mutex& LogLock()
{
    static std::mutex lock;
    return lock;
}

TXmlWarningLog& LogFunction()
{
    static TXmlWarningLog log;
    return log;
}

} // namespace

void SetXmlWarningLog(TXmlWarningLog log)
{
    std::lock_guard<std::mutex> guard(LogLock());
    LogFunction() = std::move(log);
}

void XmlLogWarning(const QString& text)
{
    TXmlWarningLog log;
    {
        std::lock_guard<std::mutex> guard(LogLock());
        log = LogFunction();
    }
    if (log) log(text);
}
