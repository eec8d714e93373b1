#pragma once
// A small element tree for reading colour markup: local names, attributes in
// document order and child elements, with the typed attribute getters the
// colour readers use. Its interface is the subset of the event-style reader's
// kept elements that the colour readers need (every lookup compares the local
// name case-sensitively and takes the first match), so that either can feed
// them.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <vector>

struct _xmlNode;

class TssColorXmlElement {
public:
    explicit TssColorXmlElement(QString localName);

    // Parses a document and answers its root element. Malformed XML, and any
    // document type declaration, raise the program's exception with the
    // parser's message. Entities are not substituted and nothing is loaded
    // from outside.
    // A document that does not parse raises "Invalid <what>: " and why, in
    // the session's language (why alone when `what` is empty).
    static std::unique_ptr<TssColorXmlElement> Parse(const QByteArray& xml,
                                                     const QString& what = QStringLiteral("colour XML"));
    // Copies an element of a libxml2 tree with its attributes and children.
    static std::unique_ptr<TssColorXmlElement> FromNode(const _xmlNode* node);

    const QString& LocalName() const { return m_localName; }
    const std::vector<std::unique_ptr<TssColorXmlElement>>& Children() const { return m_children; }
    int GetChildCount() const { return int(m_children.size()); }
    const TssColorXmlElement* GetChild(int index) const { return m_children.at(std::size_t(index)).get(); }
    TssColorXmlElement& AddChild(std::unique_ptr<TssColorXmlElement> child);
    void AddAttribute(const QString& localName, const QString& value);

    bool HasAttribute(const QString& localName) const;
    // The element's own text, its text and CDATA children joined.
    const QString& Text() const { return m_text; }
    void SetText(const QString& text) { m_text = text; }
    int AttributeCount() const { return int(m_attributes.size()); }
    // The first child of that local name; null when there is none.
    const TssColorXmlElement* FindChild(const QString& localName) const;
    QString GetAttr(const QString& localName, const QString& defaultValue = QString()) const;
    // "1" and "true" are true, any other text false.
    bool GetAttrBool(const QString& localName, bool defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x"; bad text raises EConvertError.
    int GetAttrInt(const QString& localName, int defaultValue) const;
    // "." as decimal point whatever the locale, optional exponent; bad text
    // raises EConvertError.
    double GetAttrFloat(const QString& localName, double defaultValue) const;
    // DrawingML percentage in thousandths of a percent: absent or empty 0, a
    // trailing "%" dropped, magnitudes under 1000 multiplied by 1000.
    int GetAttrPercentage(const QString& localName) const;

private:
    const QString* FindAttribute(const QString& localName) const;

    QString m_localName;
    QString m_text;
    QList<QPair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<TssColorXmlElement>> m_children;
};

// The run-time's text-to-integer rules (optional sign, decimal digits, or
// hexadecimal after "$" or "0x"); raises EConvertError.
int XmlTextToInt(const QString& text);
// "." as decimal point, optional exponent; raises EConvertError.
double XmlTextToFloat(const QString& text);
