#include "common/xml/XmlLibrary.h"

#include "common/system/OnDemandLibrary.h"

#include <libxml/encoding.h>
#include <libxml/globals.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>

// The entry points the program calls, passed on to libxml2.so.2 loaded at the
// first call: most sessions never parse a document, and the library's
// relocation was paid by every start.
//
// Every entry point with its number of parameters; R marks those that release
// what the library made.
#define HX_LIBXML2_ENTRIES(X, R)             \
    X(__xmlGenericError, 0)                  \
    X(__xmlGenericErrorContext, 0)           \
    X(xmlAddChild, 2)                        \
    X(xmlCharEncCloseFunc, 1)                \
    X(xmlCreatePushParserCtxt, 5)            \
    X(xmlCtxtGetLastError, 1)                \
    X(xmlCtxtReadMemory, 6)                  \
    X(xmlCtxtReadIO, 7)                      \
    X(xmlCtxtUseOptions, 2)                  \
    X(xmlDocDumpFormatMemoryEnc, 5)          \
    X(xmlDocGetRootElement, 1)               \
    X(xmlDocSetRootElement, 2)               \
    X(xmlFindCharEncodingHandler, 1)         \
    R(xmlFreeDoc, 1)                         \
    R(xmlFreeNode, 1)                        \
    R(xmlFreeParserCtxt, 1)                  \
    R(xmlFreeParserInputBuffer, 1)           \
    R(xmlFreeTextReader, 1)                  \
    X(xmlInitParser, 0)                      \
    X(xmlNewCDataBlock, 3)                   \
    X(xmlNewCharRef, 2)                      \
    X(xmlNewDoc, 1)                          \
    X(xmlNewDocNode, 4)                      \
    X(xmlNewDocTextLen, 3)                   \
    X(xmlNewParserCtxt, 0)                   \
    X(xmlNewTextReader, 2)                   \
    X(xmlNodeListGetString, 3)               \
    X(xmlNodeSetContent, 2)                  \
    X(xmlParseChunk, 4)                      \
    X(xmlParserInputBufferCreateIO, 4)       \
    X(xmlSetExternalEntityLoader, 1)         \
    X(xmlSetGenericErrorFunc, 2)             \
    X(xmlSAXVersion, 2)                      \
    X(xmlSetProp, 3)                         \
    X(xmlStopParser, 1)                      \
    X(xmlStrEqual, 2)                        \
    X(xmlStrdup, 1)                          \
    X(xmlStringLenDecodeEntities, 7)         \
    X(xmlTextReaderAttributeCount, 1)        \
    X(xmlTextReaderConstName, 1)             \
    X(xmlTextReaderConstString, 2)           \
    X(xmlTextReaderConstValue, 1)            \
    X(xmlTextReaderHasAttributes, 1)         \
    X(xmlTextReaderIsEmptyElement, 1)        \
    X(xmlTextReaderMoveToAttributeNo, 2)     \
    X(xmlTextReaderMoveToElement, 1)         \
    X(xmlTextReaderNodeType, 1)              \
    X(xmlTextReaderRead, 1)                  \
    X(xmlTextReaderSetErrorHandler, 3)       \
    X(xmlTextReaderSetup, 5)                 \
    X(xmlUnlinkNode, 1)

// The printf-format attribute of libxml2's error-function type does not carry
// into the table's template arguments; the types themselves are unchanged.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace {

const char* SetUpLibxml2(void* handle);

} // namespace

HX_OD_BINDING(Libxml2, "libxml2.so.2", HX_LIBXML2_ENTRIES, SetUpLibxml2)

namespace {

// libxml2's deallocator is a variable holding a function.
xmlFreeFunc* gLibxml2Free = nullptr;

xmlParserInputPtr LoadNothing(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*ctxt*/)
{
    return nullptr;
}

// Before any other call reaches the library, so that no document is ever
// parsed with the default loader, which reads files and URLs.
const char* SetUpLibxml2(void* handle)
{
    if (const char* missing = ResolveOnDemandEntry(handle, "xmlFree", gLibxml2Free))
        return missing;
    gOnDemandEntries.xmlInitParser();
    gOnDemandEntries.xmlSetExternalEntityLoader(LoadNothing);
    return nullptr;
}

void FreeThroughLibxml2(void* memory)
{
    if (memory && Libxml2().Load())
        (*gLibxml2Free)(memory);
}

} // namespace

void InitXmlLibrary()
{
    Libxml2().Require();
}

// What the program's xmlFree(p) calls: the library's deallocator in force.
HX_OD_HIDDEN xmlFreeFunc xmlFree = FreeThroughLibxml2;

#pragma GCC diagnostic pop
