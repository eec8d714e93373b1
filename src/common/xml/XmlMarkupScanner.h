#pragma once
// Bounds on the work one XML document may ask of libxml2, checked on the text
// before the parser reads it.
//
// libxml2 compares each attribute of an element with every one before it, and
// its tree builder and pull reader walk an element's attribute list once per
// attribute: the work grows with the square of one element's attributes (a
// reply of 200,000 attributes on one element takes minutes), and it is done
// before any handler of the program sees the element. A DTD adds to it: each
// attribute default declared for an element is compared with each attribute
// of every such element, and an entity's text is parsed as markup where it is
// referred to. So the text is scanned first:
//  - an element may hold at most MaxAttributes attributes;
//  - a document may hold, over all its elements with more than FreeAttributes
//    attributes, at most MaxAttributePairs pairs of attributes of one element;
//  - the markup inside an entity's text counts as the document's own;
//  - a DTD may declare no attribute default (ATTLIST) and no parameter entity
//    (which could declare one unseen), and a caller may refuse any DTD.
// Attributes are counted by their "=" signs outside quoted values; in element
// content every "<" starts a new tag whatever came before (markup cannot hold
// one), so text the parser would take for markup after an error is counted
// too. Prolog and DTD are followed exactly: the parser stops at their first
// error (the pull reader at once; the tree parser of XmlTreeParse.h as soon as
// it has read what it holds).
//
// Passing a bound raises EXmlException with a message in the session's
// language.

#include <QStringView>
#include <QtGlobal>

#include <cstdint>
#include <string>

namespace XmlBounds {
constexpr int MaxAttributes = 256;
constexpr int FreeAttributes = 16;
constexpr std::int64_t MaxAttributePairs = std::int64_t(1) << 22;
} // namespace XmlBounds

class TXmlMarkupScanner {
public:
    // With `refuseDocumentType`, any document type declaration (DTD) raises.
    explicit TXmlMarkupScanner(bool refuseDocumentType = false);

    // A text as it will reach the parser in UTF-8 (a declared encoding is not
    // applied to it again). May be given in pieces.
    void ScanText(QStringView text);
    // The bytes of a stream whose encoding the parser detects, from its first
    // bytes and its XML declaration; may be given in pieces. Encodings in
    // which the characters of markup are not plain bytes, or units of two
    // bytes, raise: the scan could not follow them (32-bit units, EBCDIC, and
    // declared encodings such as ISO-2022 or UTF-7).
    void ScanBytes(const char* data, qsizetype size);

private:
    // The scan of element content: start tags and their attributes. Used for
    // the document and, separately, for the text of each entity declared.
    struct TContentScan {
        enum TState : std::uint8_t { Text, AfterLt, Tag, Quoted, Skip };
        TState State = Text;
        char16_t Quote = 0;
        int Attributes = 0;

        bool OnlyWaitsForLt() const { return State == Text || State == Skip; }
        void Step(char16_t c, std::int64_t& pairs);
    };

    enum TMode : std::uint8_t {
        Prolog,            // before the first start tag
        PrologLt,          // after "<"
        PrologBang,        // after "<!"
        PrologBangDash,    // after "<!-"
        Comment,           // inside "<!--", in the prolog or the DTD
        Pi,                // inside "<?", in the prolog or the DTD
        DoctypeKeyword,    // matching "DOCTYPE" after "<!"
        Doctype,           // the declaration before "[" or ">"
        Literal,           // a quoted literal in a declaration
        Subset,            // the internal subset, between declarations
        SubsetLt,          // after "<" there
        SubsetBang,        // after "<!" there: a keyword or "--"
        SubsetBangDash,    // after "<!-" there
        EntityStart,       // after "<!ENTITY"
        EntityName,
        EntityDefinition,  // after the name: a quoted text or an external identifier
        EntityValue,       // inside the quoted text
        EntityCharRef,     // inside "&#...;" in it
        Declaration,       // the rest of a declaration, to its ">"
        DoctypeEnd,        // after "]", to ">"
        Content,           // from the first start tag on
    };

    void Step(char16_t c);
    void StepProlog(char16_t c);
    void StepSubset(char16_t c);
    void StepEntity(char16_t c);
    // After "<!-": a second "-" opens a comment that ends back at `home`;
    // anything else is an error the parser stops at (`otherwise` goes on).
    void AfterBangDash(char16_t c, TMode home, TMode otherwise);
    // A quote opens a literal, which the parser reads as text.
    bool OpensLiteral(char16_t c);
    void EndPi();
    void EndSubsetKeyword(char16_t c);
    void EntityText(char16_t c);
    void FlushCharRef();
    void DetectEncoding(const unsigned char* first, qsizetype size);
    void ScanUnits(const unsigned char* data, qsizetype size);
    void ScanContentBytes(const unsigned char* data, qsizetype size);

    bool m_refuseDocumentType;
    TMode m_mode = Prolog;
    // Where a comment or processing instruction goes back to, and where a
    // literal does.
    TMode m_return = Prolog;
    TMode m_afterLiteral = Prolog;
    TContentScan m_content;
    TContentScan m_entity;
    std::int64_t m_pairs = 0;
    // Position in a keyword being matched, trailing "-" or "?" seen, and the
    // pending quote of the prolog's and the DTD's literals.
    int m_match = 0;
    int m_dashes = 0;
    bool m_question = false;
    char16_t m_quote = 0;
    std::u16string m_keyword;
    std::u16string m_charRef;
    // The XML declaration, collected when a processing instruction opens the
    // document (only for a stream, whose encoding it may name).
    bool m_bytes = false;
    bool m_atStart = true;
    bool m_inDeclaration = false;
    std::u16string m_declaration;
    // The stream's unit: 0 until known, then 1 or 2 bytes.
    int m_width = 0;
    bool m_bigEndian = false;
    std::string m_firstBytes;
    int m_oddByte = -1;
};
