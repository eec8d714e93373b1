#pragma once
// Event-style reading of an XML document: the parser's events
// (XmlEventParse.h) become two handler calls per element. A handler may ask to
// keep an element; its whole subtree is then collected (children attached to
// parents) and handed to the end handler, so small self-contained parts of a
// large document are read as trees while the rest streams past. The state stack is free for the derived
// reader to track where it is.

#include "common/base/HxException.h"
#include "common/xml/SAXElement.h"
#include "common/xml/XmlEventParse.h"
#include "common/xml/XmlException.h"

#include <QIODevice>
#include <cstring>
#include <memory>
#include <vector>

namespace MixedSAXReaderDetail {
inline const QString Module = QStringLiteral("Common\\UMixedSAXReader");
constexpr int LineNestedKeep = 388;
constexpr int LineUnbalancedEnd = 412;
constexpr int LineStateStack = 438;
} // namespace MixedSAXReaderDetail

template <typename TState>
class TMixedSAXReader {
public:
    TMixedSAXReader() = default;
    virtual ~TMixedSAXReader()
    {
        m_stateStack.clear();
        while (!m_elementStack.empty()) {
            const OpenElement top = m_elementStack.back();
            m_elementStack.pop_back();
            // Elements inside a kept subtree belong to their parent.
            if (!top.ownedByParent) delete top.element;
        }
    }
    TMixedSAXReader(const TMixedSAXReader&) = delete;
    TMixedSAXReader& operator=(const TMixedSAXReader&) = delete;

    // Reads the whole stream from position 0 and calls the handlers.
    virtual void Parse(QIODevice* stream)
    {
        using namespace MixedSAXReaderDetail;
        m_keptDepth = -1;
        m_keeping = false;
        m_stop = false;
        m_stateStack.clear();
        if (stream == nullptr) throw EArgumentNullException(QStringLiteral("Stream"));
        stream->seek(0);
        Events events(*this);
        ParseXmlEvents(*stream, events, m_refuseDocumentType);
        if (!m_stop && !m_stateStack.empty()) AssertionFailure(Module, LineStateStack);
    }

    // Refuse a document type declaration (see ParseXmlEvents).
    void SetRefuseDocumentType(bool value) { m_refuseDocumentType = value; }

protected:
    // Called for every element once its attributes are read; set keep to
    // collect the element and its subtree.
    virtual void StartElement(TSAXElement* element, bool& keep) = 0;
    // Called at every element's end (at once for an empty element). The
    // element lives only during the call unless it belongs to a kept subtree,
    // whose elements live until the kept element ends.
    virtual bool EndElement(TSAXElement* element) = 0;

    // Texts as the parser reads them, for a reader that bounds them: a long
    // run of text inside the innermost open element as it grows (at most
    // `length` characters once the bytes read are decoded), then every run
    // whole, before the element takes it. Raising refuses the text.
    virtual void TextGrows(qsizetype /*length*/) {}
    virtual void TextRead(const QString& /*text*/) {}
    // The elements open, innermost first (0); null past the root.
    const TSAXElement* OpenElementAt(int fromInnermost) const
    {
        return fromInnermost >= 0 && size_t(fromInnermost) < m_elementStack.size()
                   ? m_elementStack[m_elementStack.size() - 1 - size_t(fromInnermost)].element
                   : nullptr;
    }
    // True inside a kept subtree: its texts live until the kept element ends.
    bool Keeping() const { return m_keeping; }

    std::vector<TState>& StateStack() { return m_stateStack; }
    // Set from a handler to end the parse after the current node.
    void SetStop(bool value) { m_stop = value; }
    bool Stop() const { return m_stop; }

private:
    struct OpenElement {
        TSAXElement* element;
        bool ownedByParent;
    };

    // The parser's events, passed on to the reader.
    class Events final : public IXmlEventSink {
    public:
        explicit Events(TMixedSAXReader& reader) : m_reader(reader) {}
        void StartElement(const QString& qualifiedName, const TXmlEventAttribute* attributes, int count) override
        {
            m_reader.StartNode(qualifiedName, attributes, count, m_first);
            m_first = false;
        }
        void EndElement() override { m_reader.EndNode(); }
        void Text(const QString& text) override
        {
            if (m_reader.m_elementStack.empty()) return;
            m_reader.TextRead(text);
            m_reader.m_elementStack.back().element->SetText(text);
        }
        void TextGrows(qsizetype length) override { m_reader.TextGrows(length); }
        bool Stopped() const override { return m_reader.m_stop; }

    private:
        TMixedSAXReader& m_reader;
        bool m_first = true;
    };

    void StartNode(const QString& qualifiedName, const TXmlEventAttribute* attributes, int count, bool documentElement)
    {
        using namespace MixedSAXReaderDetail;
        std::unique_ptr<TSAXElement> element = TakeElement(qualifiedName);
        element->SetDocumentElement(documentElement);
        for (int i = 0; i < count; ++i) element->AddAttribute(*attributes[i].Name, *attributes[i].Value);
        bool keep = false;
        StartElement(element.get(), keep);
        TSAXElement* raw = element.get();
        bool ownedByParent = false;
        if (keep) {
            if (m_keeping) AssertionFailure(Module, LineNestedKeep);
            m_keptDepth = 0;
            m_keeping = true;
        } else if (m_keeping) {
            ++m_keptDepth;
            m_elementStack.back().element->AddChild(element.release());
            ownedByParent = true;
        }
        m_elementStack.push_back({raw, ownedByParent});
        element.release();
    }

    void EndNode()
    {
        using namespace MixedSAXReaderDetail;
        if (m_elementStack.empty()) AssertionFailure(Module, LineUnbalancedEnd);
        const OpenElement top = m_elementStack.back();
        m_elementStack.pop_back();
        FinishElement(top.element, top.ownedByParent);
    }

    // Elements come and go once per node: those that ended are kept for the
    // next ones (with their strings' and attribute lists' room), up to a bound.
    static constexpr size_t MaxSpareElements = 1024;

    std::unique_ptr<TSAXElement> TakeElement(const QString& qualifiedName)
    {
        // Room made here, so that handing an element back never allocates.
        if (m_spare.capacity() < MaxSpareElements) m_spare.reserve(MaxSpareElements);
        if (m_spare.empty()) return std::make_unique<TSAXElement>(qualifiedName);
        std::unique_ptr<TSAXElement> element = std::move(m_spare.back());
        m_spare.pop_back();
        element->Reuse(qualifiedName, m_spare);
        if (m_spare.size() > MaxSpareElements) m_spare.resize(MaxSpareElements);
        return element;
    }

    // Frees an element, with its subtree, that no parent owns.
    struct Recycler {
        std::vector<std::unique_ptr<TSAXElement>>* spare;
        void operator()(TSAXElement* element) const
        {
            if (spare->size() < MaxSpareElements)
                spare->emplace_back(element);
            else
                delete element;
        }
    };

    // Ends an element that is no longer on the element stack and frees it
    // unless its parent owns it.
    void FinishElement(TSAXElement* element, bool ownedByParent)
    {
        std::unique_ptr<TSAXElement, Recycler> owned(ownedByParent ? nullptr : element, Recycler{&m_spare});
        EndElement(element);
        if (!m_keeping) return;
        --m_keptDepth;
        // Still inside the kept subtree: the element belongs to its parent.
        if (m_keptDepth >= 0) return;
        m_keeping = false;
        m_keptDepth = -1;
    }

    std::vector<OpenElement> m_elementStack;
    std::vector<std::unique_ptr<TSAXElement>> m_spare;
    std::vector<TState> m_stateStack;
    int m_keptDepth = -1;
    bool m_keeping = false;
    bool m_stop = false;
    bool m_refuseDocumentType = false;
};
