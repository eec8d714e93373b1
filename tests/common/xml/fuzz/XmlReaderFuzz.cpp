// libFuzzer target: any bytes given to the pull reader and the event-style
// reader either read through or raise the program's exception; never a crash,
// a leak, a hang or an exception of another kind.

#include "common/xml/MixedSAXReader.h"
#include "common/xml/XmlTextReader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

void WalkNodes(QBuffer& buffer)
{
    TXmlTextReader reader(&buffer);
    while (reader.Read()) {
        reader.GetNodeType();
        reader.GetName();
        reader.GetValue();
        if (reader.GetNodeType() != xntElement) continue;
        reader.GetIsEmptyElement();
        if (!reader.GetHasAttributes()) continue;
        const int count = reader.GetAttributeCount();
        for (int i = 0; i < count; ++i) {
            reader.MoveToAttribute(i);
            reader.GetName();
            reader.GetValue();
        }
        reader.MoveToElement();
    }
}

// Keeps every element whose name has an odd length unless a subtree is
// already kept, and reads the kept trees with the typed getters.
class FuzzReader : public TMixedSAXReader<int> {
protected:
    void StartElement(TSAXElement* element, bool& keep) override
    {
        keep = m_keptOpen == 0 && element->LocalName().size() % 2 == 1;
        if (keep || m_keptOpen > 0) ++m_keptOpen;
        StateStack().push_back(0);
    }
    bool EndElement(TSAXElement* element) override
    {
        StateStack().pop_back();
        if (m_keptOpen > 0) --m_keptOpen;
        Inspect(element);
        return true;
    }

private:
    static void Inspect(const TSAXElement* e)
    {
        for (int i = 0; i < e->GetAttributeCount(); ++i) {
            const QString name = e->GetAttribute(i)->LocalName();
            try {
                e->GetAttrInt(name, 0);
            } catch (const Exception&) {
            }
            try {
                e->GetAttrCardinal(name, 0);
            } catch (const Exception&) {
            }
            try {
                e->GetAttrPercentage(name);
            } catch (const Exception&) {
            }
            e->GetAttrFloat(name, 0);
            e->GetAttrBool(name, false);
        }
        for (int i = 0; i < e->GetChildCount(); ++i) Inspect(e->GetChild(i));
    }

    int m_keptOpen = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        WalkNodes(buffer);
    } catch (const Exception&) {
    }
    try {
        FuzzReader reader;
        reader.Parse(&buffer);
    } catch (const Exception&) {
    }
    return 0;
}
