/*
 * Keeps one parsed element and answers typed lookups on it. The named getters go through
 * FindAttribute or FindChild, which also report the name to the thread's innermost TSAXNamesAsked
 * if one lives. The first m_attributeCount entries of m_attributes are the element's own; entries
 * after them are left from an earlier use and wait to be overwritten. Getters differ on malformed
 * text: the integer ones raise, the float one falls back to its default.
 */
#include "common/xml/SAXElement.h"

#include "common/base/HxException.h"
#include "common/text/NumberText.h"
#include "common/text/TextUtils.h"

#include <charconv>
#include <limits>

namespace {

// The run-time's Val: optional blanks and sign, digits with "." as the decimal
// point, an optional exponent; nothing else.
bool TryValFloat(const QString& text, double& value)
{
    QByteArray bytes = text.trimmed().toLatin1();
    // Characters with no Latin-1 form may come out replaced or dropped; the length comparison
    // catches the dropped ones, and the character filter below rejects a "?" put in their place.
    if (bytes.isEmpty() || text.trimmed().size() != bytes.size()) return false;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // from_chars accepts a leading "-" but no "+", so the plus is stepped over here.
    if (*first == '+') ++first;
    if (first == last || (*first == '-' && first + 1 == last)) return false;
    // from_chars would read "inf" and "nan", which Val does not.
    for (const char* p = first; p != last; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
    }
    double v = 0;
    const auto res = std::from_chars(first, last, v, std::chars_format::general);
    // The whole text must be consumed: "1.5.2" stops at the second point and "1e" before the "e",
    // so both fail. An out-of-range number such as "1e400" fails through ec. value is written on
    // success alone.
    if (res.ec != std::errc() || res.ptr != last) return false;
    value = v;
    return true;
}

// Names are a few characters and looked up once per attribute read: compared
// here rather than through the library's general comparison.
bool SameName(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Top of a per-thread stack of recorders, linked through m_outer; null when none lives.
thread_local TSAXNamesAsked* t_namesAsked = nullptr;

} // namespace

TSAXNamesAsked::TSAXNamesAsked() : m_outer(t_namesAsked) { t_namesAsked = this; }

// Puts the enclosing recorder back, so instances must be destroyed on the thread that made them
// and in reverse order of construction, as scoped locals are.
TSAXNamesAsked::~TSAXNamesAsked() { t_namesAsked = m_outer; }

bool TSAXNamesAsked::Active() { return t_namesAsked != nullptr; }

// Does nothing when no recorder lives. The set collapses repeats, so a name asked a thousand times
// is kept once per element name and kind.
void TSAXNamesAsked::Note(const QString& element, const QString& name, TKind kind)
{
    if (t_namesAsked)
        t_namesAsked->m_names.insert({element, name, kind});
}

TSAXElement::TSAXElement(const QString& qualifiedName)
{
    SplitQualifiedName(qualifiedName, m_prefix, m_localName);
}

// Children go first, then the attributes, as the owner of a subtree expects.
TSAXElement::~TSAXElement()
{
    m_children.clear();
    m_attributes.clear();
}

void TSAXElement::AddAttribute(TSAXAttribute* attribute)
{
    // Frees the caller's object on every way out, once its strings have been moved into the
    // vector. The pointer passed in must be non-null, come from new, and not be used after the
    // call.
    const std::unique_ptr<TSAXAttribute> owned(attribute);
    if (size_t(m_attributeCount) < m_attributes.size())
        m_attributes[size_t(m_attributeCount)] = std::move(*owned);
    else
        m_attributes.push_back(std::move(*owned));
    ++m_attributeCount;
}

// Overwrites a left-over entry while there is one and grows the vector otherwise, so
// m_attributeCount stays at or below m_attributes.size(). Growth may move the entries: pointers
// got from FindAttribute or GetAttribute must not be kept across an add.
void TSAXElement::AddAttribute(const QString& qualifiedName, const QString& value)
{
    if (size_t(m_attributeCount) < m_attributes.size())
        m_attributes[size_t(m_attributeCount)].Assign(qualifiedName, value);
    else
        m_attributes.emplace_back(qualifiedName, value);
    ++m_attributeCount;
}

void TSAXElement::Reuse(const QString& qualifiedName, std::vector<std::unique_ptr<TSAXElement>>& spare)
{
    // Children are handed over with their own children still attached; those move to a spare list
    // when the child is itself reused.
    for (auto& child : m_children)
        spare.push_back(std::move(child));
    m_children.clear();
    // Resetting the count alone keeps the old strings in place, which is what lets Assign find
    // them already shared.
    m_attributeCount = 0;
    m_text.clear();
    m_documentElement = false;
    SplitQualifiedName(qualifiedName, m_prefix, m_localName);
}

void TSAXElement::AddChild(TSAXElement* child)
{
    m_children.emplace_back(child);
}

TSAXAttribute* TSAXElement::GetAttribute(int index) const
{
    // Checked against the count, not the vector's size, so left-over entries stay out of reach.
    if (index < 0 || index >= GetAttributeCount()) throw EArgumentOutOfRangeException();
    return const_cast<TSAXAttribute*>(&m_attributes[size_t(index)]);
}

TSAXElement* TSAXElement::GetChild(int index) const
{
    if (index < 0 || index >= GetChildCount()) throw EArgumentOutOfRangeException();
    return m_children[size_t(index)].get();
}

TSAXAttribute* TSAXElement::FindAttribute(const QString& localName) const
{
    // Noted before the search, so a name the element lacks is recorded too. Testing the pointer
    // here spares ordinary lookups the call.
    if (t_namesAsked) [[unlikely]]
        TSAXNamesAsked::Note(m_localName, localName, TSAXNamesAsked::Attribute);
    for (int i = 0; i < m_attributeCount; ++i) {
        const TSAXAttribute& a = m_attributes[size_t(i)];
        if (SameName(a.LocalName(), localName)) return const_cast<TSAXAttribute*>(&a);
    }
    return nullptr;
}

TSAXElement* TSAXElement::FindChild(const QString& localName) const
{
    if (t_namesAsked) [[unlikely]]
        TSAXNamesAsked::Note(m_localName, localName, TSAXNamesAsked::Child);
    for (const auto& c : m_children)
        if (SameName(c->LocalName(), localName)) return c.get();
    return nullptr;
}

QString TSAXElement::GetChildText(const QString& localName, const QString& defaultValue) const
{
    const TSAXElement* child = FindChild(localName);
    return child != nullptr ? child->Text() : defaultValue;
}

// The default stands for an absent attribute; one that is present but empty gives its empty value.
QString TSAXElement::GetAttr(const QString& localName, const QString& defaultValue) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    return a != nullptr ? a->Value() : defaultValue;
}

// A present attribute with any text other than "1" or "true" gives false, even when defaultValue
// is true.
bool TSAXElement::GetAttrBool(const QString& localName, bool defaultValue) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    return a != nullptr ? a->AsBoolean() : defaultValue;
}

int TSAXElement::GetAttrInt(const QString& localName, int defaultValue) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    return a != nullptr ? a->AsInteger() : defaultValue;
}

int TSAXElement::GetAttrHex(const QString& localName, int defaultValue) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    return a != nullptr ? a->AsHexInteger() : defaultValue;
}

std::uint32_t TSAXElement::GetAttrCardinal(const QString& localName, std::uint32_t defaultValue) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    if (a == nullptr) return defaultValue;
    std::int64_t v = 0;
    if (TryStrToInt64Dec(a->Value(), v)) {
        // Negating in unsigned arithmetic keeps the lowest 64-bit value from overflowing. "-5"
        // gives 5, "4294967295" is accepted, and "4294967296" falls through to the exception.
        const std::uint64_t magnitude = v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
        if (magnitude <= 0xFFFFFFFFull) return std::uint32_t(magnitude);
    }
    throw Exception(QStringLiteral("Xml attribute \"%1\" out of bounds").arg(a->Value()));
}

double TSAXElement::GetAttrFloat(const QString& localName, double defaultValue) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    if (a == nullptr) return defaultValue;
    double v = 0;
    return TryValFloat(a->Value(), v) ? v : defaultValue;
}

QRect TSAXElement::GetAttrRect(const QString& localName) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    // Built from two corner points so that right() and bottom() are 0; a default QRect would give
    // -1 for both.
    if (a == nullptr) return QRect(QPoint(0, 0), QPoint(0, 0));
    return StrToRectLTRB(a->Value());
}

int TSAXElement::GetAttrPercentage(const QString& localName) const
{
    const TSAXAttribute* a = FindAttribute(localName);
    // An empty value counts as 0, like an absent one, and does not reach StrToInt.
    if (a == nullptr || a->Value().isEmpty()) return 0;
    QString text = a->Value();
    if (text.endsWith(u'%')) text.chop(1);
    const int v = StrToInt(text);
    // The size of the number tells the two notations apart: 999 is taken as percent and becomes
    // 999000, while 1000 is taken as thousandths and stays 1000.
    if (v > -1000 && v < 1000) return v * 1000;
    return v;
}
