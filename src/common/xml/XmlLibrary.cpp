#include "common/xml/XmlLibrary.h"

#include "common/system/OnDemandLibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>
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
    X(xmlCtxtGetLastError, 1)                \
    X(xmlCtxtReadMemory, 6)                  \
    X(xmlDocDumpFormatMemoryEnc, 5)          \
    X(xmlDocGetRootElement, 1)               \
    X(xmlDocSetRootElement, 2)               \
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
    X(xmlParserInputBufferCreateIO, 4)       \
    X(xmlSetExternalEntityLoader, 1)         \
    X(xmlSetGenericErrorFunc, 2)             \
    X(xmlSetProp, 3)                         \
    X(xmlStrEqual, 2)                        \
    X(xmlStrdup, 1)                          \
    X(xmlTextReaderAttributeCount, 1)        \
    X(xmlTextReaderConstName, 1)             \
    X(xmlTextReaderConstValue, 1)            \
    X(xmlTextReaderHasAttributes, 1)         \
    X(xmlTextReaderIsEmptyElement, 1)        \
    X(xmlTextReaderMoveToAttributeNo, 2)     \
    X(xmlTextReaderMoveToElement, 1)         \
    X(xmlTextReaderNodeType, 1)              \
    X(xmlTextReaderRead, 1)                  \
    X(xmlTextReaderSetErrorHandler, 3)       \
    X(xmlUnlinkNode, 1)

// The printf-format attribute of libxml2's error-function type does not carry
// into the table's template arguments; the types themselves are unchanged.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-attributes"

namespace {

struct TLibxml2Entries {
    HX_LIBXML2_ENTRIES(HX_OD_MEMBER, HX_OD_MEMBER)
    // libxml2's deallocator is a variable holding a function.
    xmlFreeFunc* Free = nullptr;
};

TLibxml2Entries gLibxml2;

const char* ResolveLibxml2(void* handle)
{
    TLibxml2Entries& entries = gLibxml2;
    HX_LIBXML2_ENTRIES(HX_OD_RESOLVE, HX_OD_RESOLVE)
    return ResolveOnDemandEntry(handle, "xmlFree", entries.Free);
}

xmlParserInputPtr LoadNothing(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*ctxt*/)
{
    return nullptr;
}

// Before any other call reaches the library, so that no document is ever
// parsed with the default loader, which reads files and URLs.
void InitLibxml2()
{
    gLibxml2.xmlInitParser();
    gLibxml2.xmlSetExternalEntityLoader(LoadNothing);
}

void FreeThroughLibxml2(void* memory)
{
    if (memory && Libxml2().Load())
        (*gLibxml2.Free)(memory);
}

} // namespace

TOnDemandLibrary& Libxml2()
{
    // Never destroyed: calls may still come from other objects' destructors at exit.
    static TOnDemandLibrary* library = new TOnDemandLibrary("libxml2.so.2", ResolveLibxml2, InitLibxml2);
    return *library;
}

void InitXmlLibrary()
{
    Libxml2().Require();
}

#define HX_LIBXML2_FORWARD(name, n) HX_OD_FORWARD(Libxml2(), gLibxml2, name, n)
#define HX_LIBXML2_RELEASE(name, n) HX_OD_RELEASE(Libxml2(), gLibxml2, name, n)
HX_LIBXML2_ENTRIES(HX_LIBXML2_FORWARD, HX_LIBXML2_RELEASE)

// What the program's xmlFree(p) calls: the library's deallocator in force.
HX_OD_HIDDEN xmlFreeFunc xmlFree = FreeThroughLibxml2;

#pragma GCC diagnostic pop
