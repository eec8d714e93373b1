#pragma once
// Event-style reading of an XML document: the pull reader's nodes become two
// handler calls per element. A handler may ask to keep an element; its whole
// subtree is then collected (children attached to parents) and handed to the
// end handler, so small self-contained parts of a large document are read as
// trees while the rest streams past. The state stack is free for the derived
// reader to track where it is.

#include "common/base/HxException.h"
#include "common/xml/SAXElement.h"
#include "common/xml/XmlTextReader.h"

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
        TXmlTextReader reader(stream);
        bool firstElement = true;
        while (!m_stop && reader.Read()) {
            switch (reader.GetNodeType()) {
            case xntElement:
                StartNode(reader, firstElement);
                firstElement = false;
                break;
            case xntText:
            case xntSignificantWhitespace:
                if (!m_elementStack.empty()) m_elementStack.back().element->SetText(reader.GetValue());
                break;
            case xntEndElement:
                EndNode(reader);
                break;
            default:
                break;
            }
        }
        if (!m_stop && !m_stateStack.empty()) AssertionFailure(Module, LineStateStack);
    }

protected:
    // Called for every element once its attributes are read; set keep to
    // collect the element and its subtree.
    virtual void StartElement(TSAXElement* element, bool& keep) = 0;
    // Called at every element's end (at once for an empty element). The
    // element lives only during the call unless it belongs to a kept subtree,
    // whose elements live until the kept element ends.
    virtual bool EndElement(TSAXElement* element) = 0;

    std::vector<TState>& StateStack() { return m_stateStack; }
    // Set from a handler to end the parse after the current node.
    void SetStop(bool value) { m_stop = value; }
    bool Stop() const { return m_stop; }

private:
    struct OpenElement {
        TSAXElement* element;
        bool ownedByParent;
        // The start tag's name as the reader gave it: the address of the
        // reader's lasting copy, or else its UTF-8 bytes.
        const char* lastingName;
        QByteArray name;
    };

    void StartNode(TXmlTextReader& reader, bool documentElement)
    {
        using namespace MixedSAXReaderDetail;
        const char* lastingName = nullptr;
        QByteArray name;
        std::unique_ptr<TSAXElement> element = TakeElement(reader.GetNameText(lastingName, name));
        element->SetDocumentElement(documentElement);
        if (reader.GetHasAttributes()) {
            const int count = reader.GetAttributeCount();
            for (int i = 0; i < count; ++i) {
                reader.MoveToAttribute(i);
                const QString& value = reader.GetValueText();
                element->AddAttribute(reader.GetNameText(), value);
            }
            reader.MoveToElement();
        }
        const bool empty = reader.GetIsEmptyElement();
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
        if (empty) {
            element.release();
            FinishElement(raw, ownedByParent);
            return;
        }
        m_elementStack.push_back({raw, ownedByParent, lastingName, std::move(name)});
        element.release();
    }

    void EndNode(TXmlTextReader& reader)
    {
        using namespace MixedSAXReaderDetail;
        if (m_elementStack.empty()) AssertionFailure(Module, LineUnbalancedEnd);
        const OpenElement& top = m_elementStack.back();
        if (!EndMatches(reader, top)) return;
        TSAXElement* const element = top.element;
        const bool ownedByParent = top.ownedByParent;
        m_elementStack.pop_back();
        FinishElement(element, ownedByParent);
    }

    // Whether the end tag under the reader closes the element. Only compared,
    // never kept: the start tag's lasting name or the same bytes match at once;
    // otherwise a plain ASCII name is compared, as the reader holds it, with
    // the element's prefix and local name, and any other goes through the
    // name's text.
    static bool EndMatches(TXmlTextReader& reader, const OpenElement& open)
    {
        const QUtf8StringView name = reader.GetNameView();
        if (open.lastingName != nullptr && name.data() == open.lastingName)
            return true;
        const QUtf8StringView start = open.lastingName != nullptr ? QUtf8StringView(open.lastingName)
                                                                  : QUtf8StringView(open.name);
        if (name.size() == start.size() &&
            (name.isEmpty() || std::memcmp(name.data(), start.data(), size_t(name.size())) == 0))
            return true;
        const TSAXElement& element = *open.element;
        bool ascii = true;
        for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (!ascii) {
            QString prefix, localName;
            SplitQualifiedName(reader.GetName(), prefix, localName);
            return element.LocalName() == localName && element.Prefix() == prefix;
        }
        const char* text = name.data();
        const auto* colon = static_cast<const char*>(std::memchr(text, ':', size_t(name.size())));
        const qsizetype prefixSize = colon ? colon - text : 0;
        const qsizetype localStart = colon ? prefixSize + 1 : 0;
        return element.LocalName() == QLatin1StringView(text + localStart, name.size() - localStart) &&
               element.Prefix() == QLatin1StringView(text, prefixSize);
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
};
