#pragma once
// The XML side of the fake HXServer's stateful mode: requests' XML parameters
// parsed by libxml2 with the options a careful server uses (no network, no
// entity substitution, no DTD loading, a DOCTYPE refused outright) into a
// small tree the handlers walk, and replies written with Qt's stream writer.

#include <QString>
#include <QStringList>
#include <QXmlStreamWriter>

#include <optional>
#include <utility>
#include <vector>

struct TFakeXmlNode {
    QString Name;
    std::vector<std::pair<QString, QString>> Attributes;
    QString Text; // the concatenated text and CDATA children
    std::vector<TFakeXmlNode> Children;

    // The first child of that name; null when none.
    const TFakeXmlNode* Child(const QString& name) const;
    // The text of the first child of that name; `fallback` when none.
    QString ChildText(const QString& name, const QString& fallback = QString()) const;
    // Every child of that name, in document order.
    std::vector<const TFakeXmlNode*> ChildrenNamed(const QString& name) const;
    std::optional<QString> Attribute(const QString& name) const;
};

// Parses one XML parameter. On failure returns nothing and says why in `why`.
std::optional<TFakeXmlNode> FakeParseXml(const QString& text, QString& why);

// Checks the document element's name and its children's names against
// `expected`, an ordered list: every child must match the next names in
// order, a name with a leading "?" may be missing, a name ending in "*" may
// repeat (and be missing). False with the reason in `why` otherwise.
bool FakeCheckChildren(const TFakeXmlNode& node, const QStringList& expected, QString& why);

// A reply document: the XML declaration, then whatever the caller writes.
class TFakeXmlReply {
public:
    TFakeXmlReply();
    QXmlStreamWriter& W() { return m_writer; }
    // <name>text</name>
    void Element(const QString& name, const QString& text);
    void Element(const QString& name, qint64 value);
    // Ends every element still open and gives the text, without raw TAB or CR.
    QString Text();

private:
    QString m_text;
    QXmlStreamWriter m_writer;
};
