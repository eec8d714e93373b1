#pragma once
// Forward-only writing of an XML document into a stream, element by element,
// with no tree in memory. Output is UTF-8 with a byte-order mark, on one line.

#include <QString>
#include <cstdint>
#include <vector>

class QIODevice;

// One open element: its written name (with the prefix in force when it was
// started) and whether its start tag is closed.
struct TSimpleXMLElement {
    QString name;
    bool closed = false;
};

class TSimpleXMLWriter {
public:
    // Rewinds the stream, writes the byte-order mark and the declaration. The
    // stream is not owned.
    TSimpleXMLWriter(QIODevice* stream, bool standalone);
    // Writes nothing: output not yet flushed is lost unless Finish ran.
    ~TSimpleXMLWriter() = default;
    TSimpleXMLWriter(const TSimpleXMLWriter&) = delete;
    TSimpleXMLWriter& operator=(const TSimpleXMLWriter&) = delete;

    // Put with a colon before the names of the elements started while it is
    // not empty; callers restore the previous prefix after a run of elements.
    const QString& Prefix() const { return m_prefix; }
    void SetPrefix(const QString& prefix) { m_prefix = prefix; }

    void StartElement(const QString& name);
    void AddAttribute(const QString& name, const QString& value);
    void AddIntAttribute(const QString& name, int value);
    void AddBoolAttribute(const QString& name, bool value);
    void AddFloatAttribute(const QString& name, double value);
    void AddText(const QString& text);
    void EndElement();

    void AddEmptyElement(const QString& name);
    void AddTextElement(const QString& name, const QString& text);
    void AddAttributeElement(const QString& name, const QString& attrName, const QString& value);
    void AddIntAttributeElement(const QString& name, const QString& attrName, int value);
    void AddBoolAttributeElement(const QString& name, const QString& attrName, bool value);
    void AddFloatAttributeElement(const QString& name, const QString& attrName, double value);
    void AddCardinalAttributeElement(const QString& name, const QString& attrName, std::uint32_t value);

    // True and everything written when no element is open; false, and nothing
    // written, otherwise.
    bool Finish();

    // The escaping rules, one pass each; dropped characters are logged.
    static void AppendEscapedText(QString& out, const QString& text);
    static void AppendEscapedAttribute(QString& out, const QString& value);

private:
    QString WrittenName(const QString& name) const;
    void CloseStartTag();
    void Written();
    void Flush(bool all);

    QIODevice* m_stream;
    QString m_pending;
    std::vector<TSimpleXMLElement> m_elements;
    QString m_prefix;
};
