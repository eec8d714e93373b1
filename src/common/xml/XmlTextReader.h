#pragma once
// Forward, node-by-node reading of an XML document pulled from a stream; a
// thin object over libxml2's text reader. External entities and DTDs are
// never loaded (see XmlLibrary.h), and the work a document asks of the parser
// is bounded (see XmlMarkupScanner.h): the bytes are scanned on their way to
// libxml2, and a document over a bound fails its next read.

#include "common/xml/XmlException.h"
#include "common/xml/XmlMarkupScanner.h"

#include <QString>
#include <QUtf8StringView>
#include <exception>
#include <memory>

class QIODevice;
class TXmlShortValues;
struct _xmlTextReader;
struct _xmlParserInputBuffer;

// The node kinds, numbered as libxml2's reader numbers them; any other value
// the library might answer reads as xntNone.
enum TXmlReaderNodeType : int {
    xntNone = 0,
    xntElement = 1,
    xntAttribute = 2,
    xntText = 3,
    xntCDATA = 4,
    xntEntityReference = 5,
    xntEntity = 6,
    xntProcessingInstruction = 7,
    xntComment = 8,
    xntDocument = 9,
    xntDocumentType = 10,
    xntDocumentFragment = 11,
    xntNotation = 12,
    xntWhitespace = 13,
    xntSignificantWhitespace = 14,
    xntEndElement = 15,
    xntEndEntity = 16,
    xntXmlDeclaration = 17,
};

// `len` bytes of UTF-8 as the readers give texts: bytes that are not strict
// UTF-8 give the empty string.
QString XmlUtf8Text(const unsigned char* utf8, qsizetype len);

class TXmlTextReader {
public:
    // Reading starts at the stream's current position. The stream is not
    // owned and must outlive the reader. Raises EArgumentNullException
    // ("Stream") for a null stream.
    explicit TXmlTextReader(QIODevice* stream);
    ~TXmlTextReader();
    TXmlTextReader(const TXmlTextReader&) = delete;
    TXmlTextReader& operator=(const TXmlTextReader&) = delete;

    // Next node; false at the end of the document, and from then on without
    // asking libxml2 again. A document libxml2 rejects raises EXmlException.
    bool Read();
    TXmlReaderNodeType GetNodeType();
    QString GetName();
    // The same without a copy (valid until the next name asked), with what
    // a caller that compares the name with a later one keeps: the address of
    // libxml2's own copy when that stays put for the reader's life (the
    // dictionary's names), otherwise (null address) the UTF-8 bytes, shared.
    const QString& GetNameText(const char*& lasting, QByteArray& utf8);
    QString GetValue();
    // The same texts without a copy: each stays valid until the next call
    // of the same function, for a caller that copies it at once where it
    // is kept.
    const QString& GetNameText();
    const QString& GetValueText();
    // The same texts as libxml2 holds them (UTF-8), without a copy: valid
    // until the next Read or move. For callers that compare or measure a
    // text rather than keep it.
    QUtf8StringView GetNameView();
    QUtf8StringView GetValueView();
    int GetAttributeCount();
    bool GetHasAttributes();
    bool GetIsEmptyElement();
    // Moves onto the attribute with the 0-based index (raises
    // EArgumentOutOfRangeException when there is none); GetName and GetValue
    // then describe it until MoveToElement.
    bool MoveToAttribute(int index);
    bool MoveToElement();

    // The most recent message libxml2 reported (empty until it reports one).
    const QString& LastErrorText() const { return m_lastError; }

private:
    struct NameCache;

    friend struct XmlReaderCallbacks;

    int ReadStream(char* buffer, int len);
    const QString* FindShortValue(const unsigned char* utf8, qsizetype len);
    void StoreError(const char* msg);
    void StoreGenericError(const char* piece);
    // The result rule shared by every integer answer of libxml2.
    bool Answer(int result);
    int Checked(int result);
    int CheckedSlow(int result);
    void RethrowPending();
    [[noreturn, gnu::cold, gnu::noinline]] void RaiseReadFailure();

    QIODevice* m_stream;
    _xmlParserInputBuffer* m_input = nullptr;
    _xmlTextReader* m_reader = nullptr;
    QString m_lastError;
    QString m_genericPiece;
    QString m_longValue;
    bool m_finished = false;
    // An exception raised by the stream inside libxml2's read callback waits
    // here and is raised again once the library call has returned.
    std::exception_ptr m_pending;
    std::unique_ptr<NameCache> m_names;
    std::unique_ptr<TXmlShortValues> m_shortValues;
    TXmlMarkupScanner m_scanner;
};
