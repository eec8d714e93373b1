#include "hxclient/http/HttpAuthPrompt.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex gPromptLock;
std::shared_ptr<IHttpAuthPrompt> gPrompt;

} // namespace

std::shared_ptr<IHttpAuthPrompt> HttpAuthPrompt()
{
    QMutexLocker locker(&gPromptLock);
    return gPrompt;
}

void SetHttpAuthPrompt(std::shared_ptr<IHttpAuthPrompt> prompt)
{
    QMutexLocker locker(&gPromptLock);
    gPrompt = std::move(prompt);
}
