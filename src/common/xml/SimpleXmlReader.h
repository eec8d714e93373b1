#pragma once
// The ready-made event-style reader that keeps the whole document and hands
// its root, with every descendant attached, to one handler at the end.

#include "common/xml/MixedSAXReader.h"

#include <functional>

class TSimpleXmlReader : public TMixedSAXReader<bool> {
public:
    using THandler = std::function<void(TSAXElement* root)>;

    explicit TSimpleXmlReader(THandler handler);

protected:
    void StartElement(TSAXElement* element, bool& keep) override;
    bool EndElement(TSAXElement* element) override;

private:
    THandler m_handler;
};
