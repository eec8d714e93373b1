/*
 * Routes warning texts to one replaceable process-wide function, or drops them.
 */
#include "common/xml/XmlLog.h"

#include "common/base/ServiceSlot.h"

namespace {

constinit TFunctionSlot<TXmlWarningLog> gLog;

} // namespace

void SetXmlWarningLog(TXmlWarningLog log)
{
    gLog.Set(std::move(log));
}

void XmlLogWarning(const QString& text)
{
    // A local copy, so replacing the slot mid-call cannot destroy the running function.
    if (const TXmlWarningLog log = gLog.Get())
        log(text);
}
