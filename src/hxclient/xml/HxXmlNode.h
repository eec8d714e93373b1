#pragma once
// A handle on one element of a server-object document (libxml2 tree). It does
// not own anything: it stays valid while its document lives. A null handle
// answers every read with "nothing" and refuses every write.

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

struct _xmlNode;

// The value of an element or attribute: empty (null) when the element holds no
// text or the attribute is missing.
using THxXmlValue = std::optional<QString>;

class THxXmlNode {
public:
    THxXmlNode() = default;
    explicit THxXmlNode(_xmlNode* node) : m_node(node) {}

    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    _xmlNode* Handle() const { return m_node; }

    QString Name() const;
    // The element's own text (its text and CDATA children joined); null when it
    // has none. Entity references are not expanded.
    THxXmlValue Value() const;

    // The first child element of that exact name, or a null node.
    THxXmlNode FindChild(QStringView name) const;
    // The value of the named child; null when the child is missing or empty.
    THxXmlValue ChildValue(QStringView name) const;
    // The child elements in document order (text between them is not a child).
    std::vector<THxXmlNode> ChildElements() const;
    THxXmlValue Attribute(QStringView name) const;

    // Writing. Tabs and line breaks in texts are written as character
    // references so that they survive any white-space handling on the way.
    THxXmlNode AddChild(QStringView name) const;
    // AddChild followed by SetText.
    THxXmlNode AddChildText(QStringView name, const QString& text) const;
    // Replaces the element's content by the text.
    void SetText(const QString& text) const;
    void SetAttribute(QStringView name, const QString& value) const;
    void AddCDataSection(const QString& text) const;

private:
    _xmlNode* WritableNode() const;

    _xmlNode* m_node = nullptr;
};
