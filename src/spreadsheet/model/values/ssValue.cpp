/*
 * Carries out the life of a tagged value: the factories fill a fresh value through the setters,
 * and the readers, the comparison and the hash branch on its kind. A text payload is either a
 * compact buffer with its length in front, a heap QString that shares a long text, or a pointer to
 * a borrowed QString. The flag bits tell these apart, so flags and payload must change together.
 * Assign turns each form into one the copy owns. Intersection hands out pointers to values that
 * the caller does not own.
 */
#include "spreadsheet/model/values/ssValue.h"

#include "common/base/FloatText.h"
#include "common/base/HxFormat.h"
#include "common/containers/Hashing.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/storage/MemorySize.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {


constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPow53 = 9007199254740992.0;

// The tolerance matters only for numbers within 1E-16 of zero, which count as 0. From 1 upwards
// the smallest fraction a double can hold is about 2.2E-16, already over the limit.
bool FractionIsZero(double x) { return std::fabs(x - std::trunc(x)) <= 1E-16; }

double Fraction(double x) { return x - std::trunc(x); }

// Every whole number up to 2^53 is a double of its own; past it, neighbours
// are merged already.
bool HoldsWholeNumberExactly(double x) { return std::fabs(x) <= kTwoPow53 && x == std::trunc(x); }

} // namespace

// Up to magnitude 1 the absolute 1E-12 rules, above it the relative part: 1000 and 1000 + 5E-10
// are within tolerance, because 1E-12 * 1000 = 1E-9.
bool WithinNumberTolerance(double x, double y)
{
    return std::fabs(x - y) <= std::max(1E-12 * std::min(std::fabs(x), std::fabs(y)), 1E-12);
}

// 2E12 and 2E12 + 0.5 compare equal, being within the tolerance of 2. 2E12 and 2E12 + 1 are as
// close, but both are whole, so the result is -1.
int CompareNumbers(double x, double y)
{
    // The tolerance absorbs the rounding of arithmetic (0.1 + 0.2 against
    // 0.3); two whole numbers are no such result, and from 1E12 on it would
    // merge different identifiers.
    if (x == y || (WithinNumberTolerance(x, y) && !(HoldsWholeNumberExactly(x) && HoldsWholeNumberExactly(y))))
        return 0;
    return x < y ? -1 : 1;
}

// ---- construction and assignment ----

TssValuePtr TssValue::Create() { return std::make_unique<TssValue>(); }

TssValuePtr TssValue::CreateBoolean(bool b)
{
    auto v = std::make_unique<TssValue>();
    v->SetBoolean(b);
    return v;
}

TssValuePtr TssValue::CreateString(const QString& text)
{
    auto v = std::make_unique<TssValue>();
    v->SetString(text);
    return v;
}

TssValuePtr TssValue::CreateNumber(double x)
{
    auto v = std::make_unique<TssValue>();
    v->SetNumber(x);
    return v;
}

TssValuePtr TssValue::CreateError(uint8_t code)
{
    auto v = std::make_unique<TssValue>();
    v->SetError(code);
    return v;
}

TssValuePtr TssValue::CreateCellReference(TssSheet* sheet, const TssPoint& p)
{
    auto v = std::make_unique<TssValue>();
    v->SetCellReference(sheet, p);
    return v;
}

TssValuePtr TssValue::CreateRangeReference(TssSheet* sheet, const TssRect& range)
{
    auto v = std::make_unique<TssValue>();
    v->SetRangeReference(sheet, range);
    return v;
}

TssValuePtr TssValue::Clone(const TssValue* value)
{
    auto v = std::make_unique<TssValue>();
    v->Assign(value);
    return v;
}

void TssValue::Assign(const TssValue* source)
{
    if (source == this)
        return;
    if (!source) {
        Clear();
        return;
    }
    // Copy first: a failed allocation leaves this value as it was.
    Payload payload = source->m_payload;
    uint8_t shared = 0;
    if (source->IsString() && source->m_payload.Text()) {
        char16_t* text = nullptr;
        // Only a borrowed or shared payload points to a QString, so the flags must be tested
        // before this cast. When the text cannot be shared, the branch below makes a compact copy
        // up to the first NUL.
        if (source->m_flags & (kBorrowed | kShared))
            text = NewSharedText(*reinterpret_cast<const QString*>(source->m_payload.Text()));
        if (text) {
            shared = kShared;
        } else {
            const QStringView view = source->GetTextView();
            text = NewOwnedText(view.utf16(), view.size());
        }
        payload.SetText(text);
    } else if (source->IsReference()) {
        payload.SetRef(new TReference(*source->m_payload.Ref()));
    }
    FreePayload();
    m_kind = source->m_kind;
    m_numberKind = source->m_numberKind;
    // The source's quote prefix replaces the one held here. The charged mark is left behind, since
    // the copy has not been counted by a store.
    m_flags = (source->m_flags & kQuotePrefix) | shared;   // the copy owns its payload
    m_textState = source->m_textState;
    m_payload = payload;
}

// Expects a text or reference kind. The fields still name the freed payload afterwards, so the
// caller must overwrite them at once, or the destructor would free it a second time.
void TssValue::FreeOwnedPayload()
{
    if (m_flags & kBorrowed)
        return;
    if (m_kind == TssValueKind::String) {
        if (m_flags & kShared)
            delete reinterpret_cast<QString*>(m_payload.Text());
        else if (char16_t* text = m_payload.Text())
            FreeOwnedText(text);
    } else if (m_kind == TssValueKind::Reference) {
        delete m_payload.Ref();
    }
}

// The block holds two units for the 32-bit length, the text and a closing NUL: "abc" takes 3 + 3 =
// 6 units. The pointer returned is to the first text unit, so it must be released through
// FreeOwnedText, which steps back over the length.
char16_t* TssValue::NewOwnedText(const char16_t* units, qsizetype length)
{
    auto* block = new char16_t[size_t(length) + 3];
    const auto stored = uint32_t(length);
    std::memcpy(block, &stored, sizeof stored);
    std::memcpy(block + 2, units, size_t(length) * sizeof(char16_t));
    block[length + 2] = 0;
    return block + 2;
}

// A text reads up to its first NUL unit, as a C string would.
static qsizetype UnitsBeforeNul(QStringView text)
{
    const char16_t* nul = std::char_traits<char16_t>::find(text.utf16(), size_t(text.size()), u'\0');
    return nul ? qsizetype(nul - text.utf16()) : text.size();
}

char16_t* TssValue::NewSharedText(const QString& text)
{
    // A QString over foreign memory has no capacity of its own.
    const qsizetype size = text.size();
    // Spare capacity may be at most an eighth of the text: 8000 units in a buffer of 9000 are
    // shared, in one of 9001 they are not. A NUL rules sharing out because SharedText is handed on
    // whole, without a cut at the NUL.
    if (size < SharedTextUnits || text.capacity() < size || text.capacity() - size > size / 8
        || QStringView(text).contains(QChar(0)))
        return nullptr;
    return reinterpret_cast<char16_t*>(new QString(text));
}

// A borrowed QString is taken as it is, without the NUL check a shared one has passed, so the cut
// is made on each read.
QStringView TssValue::BorrowedTextView() const
{
    const QStringView text(*reinterpret_cast<const QString*>(m_payload.Text()));
    return text.first(UnitsBeforeNul(text));
}

// ---- setters ----

void TssValue::Clear()
{
    FreePayload();
    m_numberKind = TssNumberKind::None;
}

void TssValue::SetDateTime(double x)
{
    // SetNumber sets the number kind to plain Number, so the date or time kind has to be written
    // after it, here and in the two setters below.
    SetNumber(x);
    m_numberKind = TssNumberKind::DateTime;
}

void TssValue::SetDate(double x)
{
    // 45000.75 is stored as 45000 and -1.5 as -1.
    SetNumber(std::trunc(x));
    m_numberKind = TssNumberKind::Date;
}

void TssValue::SetTime(double x)
{
    // 45000.75 is stored as 0.75. The sign stays, so -1.25 gives -0.25.
    SetNumber(Fraction(x));
    m_numberKind = TssNumberKind::Time;
}

// The copy is made before the old payload goes, so `text` may be a view of this very value, and a
// failed allocation changes nothing. An empty text becomes a null pointer, which is what
// IsNullString tests.
void TssValue::SetTextPayload(QStringView text)
{
    char16_t* buffer = nullptr;
    if (!text.isEmpty())
        buffer = NewOwnedText(text.utf16(), UnitsBeforeNul(text));
    FreePayload();
    m_kind = TssValueKind::String;
    // Boolean, number and error setters leave these bits as they were, so they may be stale here.
    // A leftover borrowed bit would leak the new buffer, and a leftover shared bit would have it
    // deleted as a QString.
    m_flags &= ~(kBorrowed | kShared);
    m_payload.SetText(buffer);
    m_textState = TssNumericTextState::NotTried;
    m_numberKind = TssNumberKind::None;
}

void TssValue::SetString(const QString& text)
{
    char16_t* shared = NewSharedText(text);
    if (!shared) {
        SetTextPayload(text);
        return;
    }
    FreePayload();
    m_kind = TssValueKind::String;
    m_flags = (m_flags & ~kBorrowed) | kShared;
    m_payload.SetText(shared);
    // An earlier numeric reading belonged to the old text and must not be taken for the new one.
    m_textState = TssNumericTextState::NotTried;
    m_numberKind = TssNumberKind::None;
}

void TssValue::BorrowText(const QString& text)
{
    if (text.isEmpty()) {
        // An empty text is not borrowed but stored as a null payload, so the tests for a null
        // string hold for it too.
        SetTextPayload(QStringView());
        return;
    }
    FreePayload();
    m_kind = TssValueKind::String;
    m_flags = (m_flags & ~kShared) | kBorrowed;
    // The payload's pointer stands for the QString itself; only the text's
    // readers (BorrowedTextView, copies) look through it.
    m_payload.SetText(reinterpret_cast<char16_t*>(const_cast<QString*>(&text)));
    m_textState = TssNumericTextState::NotTried;
    m_numberKind = TssNumberKind::None;
}

// `ref` must outlive this value and must not be its own record, as got from GetReference, because
// the old payload is freed first. The const is cast away only to fit the payload; the borrowed bit
// keeps the record from being deleted here.
void TssValue::BorrowReference(const TReference& ref)
{
    FreePayload();
    m_kind = TssValueKind::Reference;
    m_flags = (m_flags & ~kShared) | kBorrowed;
    m_payload.SetRef(const_cast<TReference*>(&ref));
    m_numberKind = TssNumberKind::None;
}

void TssValue::SetCellReference(TssSheet* sheet, const TssPoint& p)
{
    auto* ref = new TReference();
    ref->InitCell(sheet, p);
    FreePayload();
    m_kind = TssValueKind::Reference;
    m_flags &= ~(kBorrowed | kShared);
    m_payload.SetRef(ref);
    m_numberKind = TssNumberKind::None;
}

void TssValue::SetRangeReference(TssSheet* sheet, const TssRect& range)
{
    auto* ref = new TReference();
    ref->Init(sheet, range);
    FreePayload();
    m_kind = TssValueKind::Reference;
    m_flags &= ~(kBorrowed | kShared);
    m_payload.SetRef(ref);
    m_numberKind = TssNumberKind::None;
}

void TssValue::SetNumericTextState(TssNumericTextState state)
{
    if (IsString())
        m_textState = state;
}

// ---- tests and getters ----

bool TssValue::IsIntegral() const
{
    return IsNumber() && std::fabs(m_payload.Number()) < kTwoPow31 && FractionIsZero(m_payload.Number());
}

bool TssValue::IsWholeNumber() const
{
    return IsNumber() && std::fabs(m_payload.Number()) < kTwoPow53 && FractionIsZero(m_payload.Number());
}

bool TssValue::IsZeroOrFalse() const
{
    return (IsNumber() && m_payload.Number() == 0) || (IsBoolean() && m_payload.Byte() == 0);
}

bool TssValue::IsRangeReference() const
{
    // A reference without a sheet or to a single cell is not a range.
    return IsReference() && m_payload.Ref()->Sheet && m_payload.Ref()->TopLeft != m_payload.Ref()->BottomRight;
}

bool TssValue::IsVectorOrScalar() const
{
    if (!IsReference())
        return true;
    const TssRect r = m_payload.Ref()->Range();
    return r.ColCount() == 1 || r.RowCount() == 1;
}

bool TssValue::IsComparableWith(const TssValue& other) const
{
    return !IsError() && !IsReference() && !other.IsError() && !other.IsReference();
}

// A text gives 0 even when it reads as a number; a true boolean gives 1.
double TssValue::AsNumberOrBool() const
{
    if (IsNumber())
        return m_payload.Number();
    if (IsBoolean() && m_payload.Byte())
        return 1;
    return 0;
}

// There is no rounding: 5.5 gives 0, as does a number of magnitude 2^31 or more, which would not
// fit the result.
int32_t TssValue::GetInt32() const { return IsIntegral() ? int32_t(std::floor(m_payload.Number())) : 0; }

QString TssValue::GetText() const
{
    // A shared text is returned as another QString on the same buffer. Borrowed and compact texts
    // are copied, so the result does not depend on the life of this value or of the text it
    // borrows.
    if (IsString() && (m_flags & kShared) && !(m_flags & kBorrowed))
        return SharedText();
    return GetTextView().toString();
}


double TssValue::GetDatePart() const { return std::trunc(AsNumber()); }

double TssValue::GetTimePart() const { return Fraction(AsNumber()); }

TssNumericTextState TssValue::GetNumericTextState() const
{
    return IsString() ? m_textState : TssNumericTextState::NotTried;
}

int TssValue::GetRefColCount() const
{
    if (!IsReference())
        return 1;
    return m_payload.Ref()->GetClippedRect().ColCount();
}

int TssValue::GetRefRowCount() const
{
    if (!IsReference())
        return 1;
    return m_payload.Ref()->GetClippedRect().RowCount();
}

int TssValue::GetErrorTypeNumber() const
{
    // Indexed by error code, with the numbers the worksheet function ERROR.TYPE gives for the
    // standard errors: "#N/A" has code 3 and gives 7. A new error code needs its entry here, or
    // its slot would be 0.
    static const int numbers[ssErrorCodeCount] = {100, 3, 2, 7, 5, 6, 4, 101, 102, 103, 104};
    HX_CHECK(IsError() && m_payload.Byte() < ssErrorCodeCount);
    return numbers[m_payload.Byte()];
}

// ---- comparison and hashing ----

int TssValue::Compare(const TssValue& a, const TssValue& b, bool emptyBeforeText)
{
    return Compare(a, b, emptyBeforeText, GetTextComparisonMode());
}

// An empty value takes the nature of the other side: it equals false, 0 and the empty text. With
// emptyBeforeText, an empty value in `a` comes before the empty text as well.
int TssValue::Compare(const TssValue& a, const TssValue& b, bool emptyBeforeText, uint8_t textMode)
{
    HX_CHECK(a.IsComparableWith(b));
    if (a.IsEmpty()) {
        switch (b.m_kind) {
        case TssValueKind::Empty:
            return 0;
        case TssValueKind::Boolean:
            return b.m_payload.Byte() ? -1 : 0;
        case TssValueKind::Number:
            return CompareNumbers(0, b.m_payload.Number());
        // The check above has ruled out errors and references, so only a text gets here.
        default:
            return (emptyBeforeText || b.m_payload.Text()) ? -1 : 0;
        }
    }
    if (b.IsEmpty())
        return -Compare(b, a, false, textMode);
    // Booleans come after numbers and texts whatever their content, so false is greater than 1000.
    // Two booleans differ by their bytes, 0 or 1.
    if (a.IsBoolean() || b.IsBoolean()) {
        if (!b.IsBoolean())
            return 1;
        if (!a.IsBoolean())
            return -1;
        return int(a.m_payload.Byte()) - int(b.m_payload.Byte());
    }
    if (a.IsNumber() && b.IsNumber())
        return CompareNumbers(a.m_payload.Number(), b.m_payload.Number());
    if (a.IsNumber())
        return -1;
    if (b.IsNumber())
        return 1;
    return CompareTextByMode(a.GetTextView(), b.GetTextView(), textMode);
}

// The number kind counts too: 45000 as a date does not equal 45000 as a plain number. The quote
// prefix takes no part.
bool TssValue::Equals(const TssValue& a, const TssValue* b)
{
    if (!b || a.m_kind != b->m_kind || a.m_numberKind != b->m_numberKind)
        return false;
    switch (a.m_kind) {
    case TssValueKind::Empty:
        return true;
    case TssValueKind::Boolean:
    case TssValueKind::Error:
        return a.m_payload.Byte() == b->m_payload.Byte();
    case TssValueKind::Number:
        return CompareNumbers(a.m_payload.Number(), b->m_payload.Number()) == 0;
    case TssValueKind::String:
        return a.GetTextView() == b->GetTextView();
    case TssValueKind::Reference:
        return *a.m_payload.Ref() == *b->m_payload.Ref();
    }
    return false;
}

uint32_t TssValue::GetHashCode() const
{
    uint32_t h = 0;
    switch (m_kind) {
    case TssValueKind::Empty:
        return 0;
    case TssValueKind::Boolean:
        h = uint32_t(m_payload.Byte()) * 2;
        break;
    case TssValueKind::Number: {
        const double number = m_payload.Number();
        h = MurmurHash3(&number, sizeof(double));
        break;
    }
    case TssValueKind::String:
        if (m_payload.Text()) {
            const QStringView text = GetTextView();
            h = MurmurHash3Utf16(text.utf16(), text.size()) + 1;
        } else {
            // The empty text has no buffer to hash, so it gets a fixed number.
            h = 47;
        }
        break;
    case TssValueKind::Error:
        h = uint32_t(m_payload.Byte()) * 8;
        break;
    case TssValueKind::Reference:
        h = m_payload.Ref()->Hash() & 0x0FFFFFFFu;
        break;
    default:
        throw Exception(Format("Cannot compute hash for value of type %d", int(m_kind)));
    }
    // The number kind is mixed in because Equals tells values apart by it. True has h = 2 and kind
    // 1, so it gives (2 + 256) * 17 + 3 = 4389.
    return (h + uint32_t(m_numberKind) * 256u) * 17u + 3u;
}

// ---- intersection ----

const TssValue* TssValue::GetValueAt(const TssValue* value, int col, int row, bool strict)
{
    if (!value || !value->IsReference())
        return value;
    const TReference& ref = *value->m_payload.Ref();
    if (!ref.Sheet)
        throw Exception(QStringLiteral("TssValue.GetValueAt: invalid reference: ") + ref.ToString());
    TssSheet* sheet = ref.Sheet;
    const auto calculated = [sheet](int c, int r) { return sheet->GetCalculatedValue(c, r); };
    const TssRect r = ref.Range();
    // This must come before the one-row test: a single cell gives its value from anywhere, not
    // just from its own column.
    if (ref.IsCell())
        return calculated(r.GetLeft(), r.GetTop());
    if (r.RowCount() == 1) {
        if (col >= r.GetLeft() && col <= r.GetRight())
            return calculated(col, r.GetTop());
        return SharedValueError();
    }
    if (r.ColCount() == 1) {
        if (row >= r.GetTop() && row <= r.GetBottom())
            return calculated(r.GetLeft(), row);
        return SharedValueError();
    }
    if (!strict && r.Contains(col, row))
        return calculated(col, row);
    return SharedValueError();
}

const TssValue* TssValue::SharedValueError()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static const TssValue shared = [] {
        TssValue v;
        v.SetError(errValue);
        return v;
    }();
    return &shared;
}

const TssValue* TssValue::SharedEmptyValue()
{
    static const TssValue shared;
    return &shared;
}

// ---- memory ----

int TssValue::ObjectMemorySize() { return InstanceMemorySize(kEstimatedObjectBytes); }

int TssValue::GetMemorySize() const
{
    int size = ObjectMemorySize();
    if (IsString() && m_payload.Text())
        size += int(TextLength()) * 2 + 2;
    else if (IsReference())
        size += BlockMemorySize(12);
    return size;
}

// ---- list ----

void TssValueList::ThrowIndexOutOfRange(int index)
{
    // Must not return, because GetItem would go on to index outside the list.
    throw EArgumentOutOfRangeException(Format("List index out of bounds (%d)", index));
}

// A null pointer still takes a slot, so the positions of later arguments do not shift. Otherwise
// the content is moved out and the emptied object is freed on return.
void TssValueList::Add(TssValuePtr value)
{
    if (value)
        Add(std::move(*value));
    else
        AddEmpty();
}


