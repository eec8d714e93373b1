/*
 * Pushes one flag per started element, true for the document element, so that the matching
 * EndElement knows when to call the handler with the root.
 */
#include "common/xml/SimpleXmlReader.h"

TSimpleXmlReader::TSimpleXmlReader(THandler handler) : m_handler(std::move(handler)) {}

void TSimpleXmlReader::StartElement(TSAXElement* element, bool& keep)
{
    keep = element->IsDocumentElement();
    StateStack().push_back(keep);
}

bool TSimpleXmlReader::EndElement(TSAXElement* element)
{
    const bool isRoot = StateStack().back();
    StateStack().pop_back();
    if (isRoot && m_handler) m_handler(element);
    return true;
}
