#pragma once
// The cells of a worksheet written straight as UTF-8 bytes: a sheet of a
// million cells would otherwise pass every tag through a UTF-16 buffer, its
// conversion and a stream. The output is the one TSimpleXMLWriter gives for
// the same calls (start tags closed lazily, "/>" for an element left empty,
// the same escaping), without the declaration: the bytes are one element
// placed inside a part that writer made.

#include <QByteArray>
#include <QString>

#include <cstring>
#include <vector>

class TssXLSXByteXml {
public:
    // `expectedSize`: bytes to reserve at once, so that a large sheet grows no buffer step by step.
    explicit TssXLSXByteXml(qsizetype expectedSize = 0);

    // `name` is ASCII and outlives the element (a literal).
    void StartElement(const char* name);
    void StartElement(const QString& name);
    // `value` is ASCII that needs no escaping (numbers, cell references, fixed words).
    void AddPlainAttribute(const char* name, const char* value, qsizetype length);
    void AddPlainAttribute(const char* name, const char* value) { AddPlainAttribute(name, value, qsizetype(strlen(value))); }
    void AddIntAttribute(const char* name, int value);
    void AddAttribute(const QString& name, const QString& value);
    void AddIntAttribute(const QString& name, int value);
    void AddText(const QString& text);
    // <name>text</name>, also when the text is empty, as TSimpleXMLWriter writes it.
    void AddTextElement(const char* name, const QString& text);
    // The same for a text that needs no escaping.
    void AddPlainTextElement(const char* name, const char* text, qsizetype length);
    void EndElement();

    // The bytes; every element must have been ended.
    QByteArray Take();
    // The bytes written so far, handed to `sink(data, size)`; the writer
    // goes on from an empty buffer (elements may stay open).
    template <class TSink>
    void Drain(TSink&& sink)
    {
        if (m_size > 0)
            sink(m_out.constData(), m_size);
        m_size = 0;
    }
    qsizetype Size() const { return m_size; }

private:
    void CloseStartTag();
    // "<name>" and "</name>" of an element written whole, its text between.
    void OpenTextElement(const char* name);
    void CloseTextElement(const char* name);
    void AppendUtf8(const QString& text);
    // Room for `length` more bytes at the end, grown geometrically. The bytes
    // are written in place: QByteArray's own append costs more than the copy.
    char* Room(qsizetype length)
    {
        if (m_size + length > m_out.size())
            Grow(length);
        return m_out.data() + m_size;
    }
    void Grow(qsizetype length);
    void Put(const char* bytes, qsizetype length)
    {
        std::memcpy(Room(length), bytes, size_t(length));
        m_size += length;
    }
    void Put(const char* text) { Put(text, qsizetype(std::strlen(text))); }
    void Put(const QByteArray& bytes) { Put(bytes.constData(), bytes.size()); }
    void Put(char c)
    {
        *Room(1) = c;
        ++m_size;
    }

    struct TElement {
        QByteArray name;
        bool closed = false;
    };
    // Its first m_size bytes are written.
    QByteArray m_out;
    qsizetype m_size = 0;
    std::vector<TElement> m_elements;
    // Reused for every escaped value, so that escaping allocates only once.
    QString m_escaped;
};
