#pragma once
// An XML document pulled from a stream and handed on as events: element
// starts with their attributes, element ends, and each run of character data
// directly inside an element. libxml2's own event interface drives it, without
// the tree its pull reader builds and frees node by node (half the parse of a
// large part). The rules are the pull reader's (XmlTextReader.h): external
// entities and DTDs never loaded, the bytes scanned for the bounds of
// XmlMarkupScanner.h on their way to the parser, a document libxml2 rejects
// raising EXmlException with its message; and the events are what the pull
// reader shows: namespace declarations come first among the attributes, a
// run of text ends at any markup (a CDATA section, a comment, an entity
// reference are not text), an entity's own content is never shown.

#include <QString>

class QIODevice;

struct TXmlEventAttribute {
    const QString* Name;   // qualified
    const QString* Value;
};

class IXmlEventSink {
public:
    virtual ~IXmlEventSink() = default;
    // The strings live until the call returns.
    virtual void StartElement(const QString& qualifiedName, const TXmlEventAttribute* attributes, int count) = 0;
    virtual void EndElement() = 0;
    // A run of character data directly inside the innermost open element.
    virtual void Text(const QString& text) = 0;
    // A long run of character data is growing: once the bytes read so far
    // are decoded it holds at most `length` characters. Called before each
    // piece of a run of a MiB or more is decoded (short runs come whole to
    // Text), so that a sink that bounds texts refuses one, by raising,
    // before it is built.
    virtual void TextGrows(qsizetype /*length*/) {}
    // True once the sink wants no more events: the parse ends there.
    virtual bool Stopped() const = 0;
};

// Reads `stream` from its current position to its end (or until the sink
// stops). An exception raised by the sink leaves the parse as it came. With
// `refuseDocumentType`, a document type declaration (DTD) raises before the
// parser sees it: the entities it could declare cost time in their length at
// each reference, and a document with none can name no entity of its own.
void ParseXmlEvents(QIODevice& stream, IXmlEventSink& sink, bool refuseDocumentType = false);
