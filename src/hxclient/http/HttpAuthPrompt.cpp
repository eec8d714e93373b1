#include "hxclient/http/HttpAuthPrompt.h"

#include "common/base/ServiceSlot.h"

namespace {

constinit TServiceSlot<IHttpAuthPrompt> gPrompt;

} // namespace

std::shared_ptr<IHttpAuthPrompt> HttpAuthPrompt()
{
    return gPrompt.Get();
}

void SetHttpAuthPrompt(std::shared_ptr<IHttpAuthPrompt> prompt)
{
    gPrompt.Set(std::move(prompt));
}
