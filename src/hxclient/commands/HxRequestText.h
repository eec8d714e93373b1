#pragma once
// The fields of a request are separated by TABs, so no field may carry one.
// A plain field with a TAB or a line break is refused before anything is
// sent; in an XML field those characters are written as character references
// (or as blanks where XML gives them no meaning).

#include "common/base/HxException.h"

#include <QString>
#include <QStringList>

#include <vector>

class EHxRequestError : public Exception {
public:
    using Exception::Exception;
};

// The parameters of one request, in order.
class THxParameters {
public:
    void Clear() { m_items.clear(); }
    void Add(const QString& text) { m_items.push_back({text, false}); }
    // An XML document sent as one field.
    void AddXml(const QString& xml) { m_items.push_back({xml, true}); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const QString& Text(int index) const { return m_items.at(static_cast<size_t>(index)).Text; }
    bool IsXml(int index) const { return m_items.at(static_cast<size_t>(index)).Xml; }

private:
    struct TItem {
        QString Text;
        bool Xml;
    };
    std::vector<TItem> m_items;
};

bool ContainsFieldBreak(const QString& text);
// A TAB: the one character a plain field cannot hold.
bool ContainsFieldSeparator(const QString& text);
// Raises EHxRequestError naming `what` when `text` holds a TAB.
void CheckPlainField(const QString& text, const QString& what);
QString EscapeXmlField(const QString& xml);
