/*
 * Keeps one process-wide pointer to the program's module in an atomic slot, without owning it.
 * Logging loads the pointer once, so the null test and the call use the same value.
 */
#include "common/settings/ApplicationModule.h"

#include <atomic>

namespace {

std::atomic<TOmbModule*> gApplicationModule{nullptr};

} // namespace

TOmbModule* ApplicationModule()
{
    return gApplicationModule.load();
}

void SetApplicationModule(TOmbModule* module)
{
    gApplicationModule.store(module);
}

void ApplicationLog(unsigned char level, const QString& text)
{
    if (TOmbModule* module = ApplicationModule())
        module->Log(level, text);
}
