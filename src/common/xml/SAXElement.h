#pragma once
// One element read by the event-style reader, with its attributes and, inside
// a kept subtree, its child elements. Lookups by name compare the local name
// only, case-sensitively, and take the first match in document order.

#include "common/xml/SAXAttribute.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class TSAXElement {
public:
    explicit TSAXElement(const QString& qualifiedName);
    ~TSAXElement();
    TSAXElement(const TSAXElement&) = delete;
    TSAXElement& operator=(const TSAXElement&) = delete;

    const QString& Prefix() const { return m_prefix; }
    const QString& LocalName() const { return m_localName; }
    // The character content last seen directly inside the element.
    const QString& Text() const { return m_text; }
    void SetText(QString text) { m_text = std::move(text); }
    bool IsDocumentElement() const { return m_documentElement; }
    void SetDocumentElement(bool value) { m_documentElement = value; }

    // The element takes ownership.
    void AddAttribute(TSAXAttribute* attribute);
    void AddAttribute(const QString& qualifiedName, const QString& value);
    void AddChild(TSAXElement* child);
    // Makes the element a fresh one of that name, for the reader to reuse it
    // instead of allocating another; its children, if any, are handed to
    // `spare` for the same purpose.
    void Reuse(const QString& qualifiedName, std::vector<std::unique_ptr<TSAXElement>>& spare);
    TSAXAttribute* GetAttribute(int index) const;
    int GetAttributeCount() const { return m_attributeCount; }
    TSAXElement* GetChild(int index) const;
    int GetChildCount() const { return int(m_children.size()); }

    TSAXAttribute* FindAttribute(const QString& localName) const;
    bool HasAttribute(const QString& localName) const { return FindAttribute(localName) != nullptr; }
    TSAXElement* FindChild(const QString& localName) const;
    QString GetChildText(const QString& localName, const QString& defaultValue) const;

    QString GetAttr(const QString& localName, const QString& defaultValue) const;
    bool GetAttrBool(const QString& localName, bool defaultValue) const;
    int GetAttrInt(const QString& localName, int defaultValue) const;
    int GetAttrHex(const QString& localName, int defaultValue) const;
    // A signed 64-bit decimal integer whose magnitude is taken; 2^32 or more,
    // or a text that is no integer, raises "Xml attribute \"<value>\" out of bounds".
    std::uint32_t GetAttrCardinal(const QString& localName, std::uint32_t defaultValue) const;
    // "." is the decimal point whatever the locale; a text that is no number
    // gives the default.
    double GetAttrFloat(const QString& localName, double defaultValue) const;
    // "left,top,right,bottom"; absent gives the empty rectangle. The four
    // coordinates are kept as given: left(), top(), right(), bottom().
    QRect GetAttrRect(const QString& localName) const;
    // Thousandths of a percent: "50%" and "50" give 50000, "50000" stays.
    int GetAttrPercentage(const QString& localName) const;

    // No attributes and no child elements (the text is not considered).
    bool IsEmpty() const { return m_attributeCount == 0 && m_children.empty(); }

private:
    QString m_prefix;
    QString m_localName;
    QString m_text;
    bool m_documentElement = false;
    // Held by value: an element's attributes cost one allocation, none when
    // it is reused. A reused element keeps its former attributes past the
    // count and overwrites them in place.
    std::vector<TSAXAttribute> m_attributes;
    int m_attributeCount = 0;
    std::vector<std::unique_ptr<TSAXElement>> m_children;
};

// While one lives, the names looked up by name on this thread's elements are
// kept: each attribute and child element a reader asked of an element, with
// the element's name, whether the element had it or not. What a document
// must hold to go through every path of its readers is so read from the
// readers themselves. Instances nest: the innermost keeps the names.
class TSAXNamesAsked {
public:
    enum TKind : uint8_t { Attribute, Child };
    struct TName {
        QString Element;
        QString Name;
        TKind Kind;
        bool operator<(const TName& other) const
        {
            if (Element != other.Element) return Element < other.Element;
            if (Name != other.Name) return Name < other.Name;
            return Kind < other.Kind;
        }
        bool operator==(const TName& other) const = default;
    };
    TSAXNamesAsked();
    ~TSAXNamesAsked();
    TSAXNamesAsked(const TSAXNamesAsked&) = delete;
    TSAXNamesAsked& operator=(const TSAXNamesAsked&) = delete;
    const std::set<TName>& Names() const { return m_names; }
    // Whether one lives on this thread.
    static bool Active();
    // A name a reader reads otherwise than by a lookup (a table of names
    // sorted out in one pass), kept as if it had been asked.
    static void Note(const QString& element, const QString& name, TKind kind);

private:
    TSAXNamesAsked* m_outer;
    std::set<TName> m_names;
};
