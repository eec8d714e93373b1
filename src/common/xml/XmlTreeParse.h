#pragma once
// Parsing an XML text held in memory into a libxml2 tree, as the program
// parses every server reply: the text reaches the parser a piece at a time in
// UTF-8 (a declared encoding is not applied to it again); no network, no DTD
// loaded, no entity substituted; the work the text asks is bounded before the
// parser starts (XmlMarkupScanner.h); after its first error the parser is
// given no more of the text. Callers may watch the tree being built and take
// texts out of it (a file of a hundred megabytes in Base64 is decoded on the
// way rather than kept as one text node).

#include <QStringView>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

struct TXmlDocFree {
    void operator()(_xmlDoc* doc) const;
};
using TXmlDocOwner = std::unique_ptr<_xmlDoc, TXmlDocFree>;

class IXmlTreeHooks {
public:
    virtual ~IXmlTreeHooks() = default;
    // `element` was just added to the tree, inside its parent.
    virtual void ElementAdded(_xmlNode* element) = 0;
    // Text or (`cdata`) a CDATA section directly inside `element`, in UTF-8
    // (a text may come in several pieces): true when the hooks take it, so
    // that the tree does not get it.
    virtual bool TakeText(_xmlNode* element, const char* text, int size, bool cdata) = 0;
};

struct TXmlTreeOptions {
    // One text may pass the parser's limit of 10 MB (a file in Base64). The
    // limits lifted with it are kept otherwise: nesting is bounded here, and
    // a DTD, which could make entities expand without end, is refused.
    bool HugeTexts = false;
    // An exception raised by a hook stops the parse and leaves ParseXmlTree.
    IXmlTreeHooks* Hooks = nullptr;
};

// The document of `text`, never null. A text over a bound raises
// EXmlException; so does one the parser rejects, with the parser's message
// and where it stopped.
TXmlDocOwner ParseXmlTree(QStringView text, const TXmlTreeOptions& options = {});
