#include "common/xml/XmlLibrary.h"

#include <libxml/parser.h>

#include <mutex>

namespace {

xmlParserInputPtr LoadNothing(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*ctxt*/)
{
    return nullptr;
}

} // namespace

void InitXmlLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(LoadNothing);
    });
}
