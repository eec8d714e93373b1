#pragma once
// The one value type of the spreadsheet engine: what a cell holds without a
// formula, what a formula gives, what functions receive and return. A small
// tagged object that owns its payload (a text buffer or a reference record)
// and deep-copies it. 12 bytes on a 4-byte boundary: booleans, numbers and
// errors need no allocation, and a cell store's node stays small.

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "spreadsheet/model/references/Reference.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class TSAXElement;
class TssValue;

// The one owner of a value handed from one place to another: factories,
// worksheet functions and value lists give and keep values through it.
using TssValuePtr = std::unique_ptr<TssValue>;

enum class TssValueKind : uint8_t { Empty = 0, Boolean = 1, Number = 2, String = 3, Error = 4, Reference = 5 };

// How a number is shown and parsed.
enum class TssNumberKind : uint8_t { None = 0, Number = 1, Percent = 2, DateTime = 3, Date = 4, Time = 5 };

// Error codes: the index into the localised error-name table.
enum TssErrorCode : uint8_t {
    errSyntax = 0,        // "#SYNTAX!"
    errValue = 1,         // "#VALUE!"
    errDiv0 = 2,          // "#DIV/0!"
    errNA = 3,            // "#N/A"
    errName = 4,          // "#NAME?"
    errNum = 5,           // "#NUM!"
    errRef = 6,           // "#REF!"
    errCircle = 7,        // "#CIRCLE!"
    errParam = 8,         // "#PARAM!"
    errUnknown = 9,       // "#UNKNOWN!"
    errNotSupported = 10, // "#NOTSUPPORTED!"
};
constexpr int ssErrorCodeCount = 11;

// State of a text's numeric reading, kept by the value manager.
enum class TssNumericTextState : uint8_t { NotTried = 0, Numeric = 1, NotNumeric = 2 };

class TssValue {
public:
    TssValue() = default;
    TssValue(const TssValue& other) { Assign(&other); }
    // Moves leave the source empty. They sit here, with the number setters
    // and the release of the payload, because formulas move and free a value
    // at every step: an out-of-line call each time cost more than the work.
    TssValue(TssValue&& other) noexcept
        : m_kind(other.m_kind), m_numberKind(other.m_numberKind), m_flags(other.m_flags),
          m_textState(other.m_textState), m_payload(other.m_payload)
    {
        other.m_kind = TssValueKind::Empty;
        other.m_flags &= uint8_t(~kCharged);
        other.m_payload.SetNumber(0);
    }
    TssValue& operator=(const TssValue& other)
    {
        Assign(&other);
        return *this;
    }
    TssValue& operator=(TssValue&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (OwnsPayload())
            FreeOwnedPayload();
        // Every field is written: read all first, so that the copies go whole.
        const TssValueKind kind = other.m_kind;
        const TssNumberKind numberKind = other.m_numberKind;
        const uint8_t flags = other.m_flags;
        const TssNumericTextState textState = other.m_textState;
        const Payload payload = other.m_payload;
        other.m_kind = TssValueKind::Empty;
        other.m_flags &= uint8_t(~kCharged);
        other.m_payload.SetNumber(0);
        m_kind = kind;
        m_numberKind = numberKind;
        m_flags = flags;
        m_textState = textState;
        m_payload = payload;
        return *this;
    }
    ~TssValue()
    {
        if (OwnsPayload())
            FreeOwnedPayload();
    }

    // Constructors of new values.
    static TssValuePtr Create();
    static TssValuePtr CreateBoolean(bool b);
    static TssValuePtr CreateString(const QString& text);
    static TssValuePtr CreateNumber(double x);
    static TssValuePtr CreateError(uint8_t code);
    static TssValuePtr CreateCellReference(TssSheet* sheet, const TssPoint& p);
    static TssValuePtr CreateRangeReference(TssSheet* sheet, const TssRect& range);
    // A null source gives an empty value.
    static TssValuePtr Clone(const TssValue* value);

    // Deep copy; a null source clears. Quote prefix and numeric-text state travel too.
    void Assign(const TssValue* source);

    // Setters free the old payload and leave the quote prefix unchanged.
    void Clear();
    void SetBoolean(bool b)
    {
        FreePayload();
        m_kind = TssValueKind::Boolean;
        m_payload.SetByte(b ? 1 : 0);
        m_numberKind = TssNumberKind::Number;
    }
    void SetNumber(double x)
    {
        // The whole payload is written: no need to clear it first.
        if (OwnsPayload())
            FreeOwnedPayload();
        m_kind = TssValueKind::Number;
        m_payload.SetNumber(x);
        m_numberKind = TssNumberKind::Number;
    }
    void SetDateTime(double x);
    // x truncated toward zero.
    void SetDate(double x);
    // The fraction of x.
    void SetTime(double x);
    // A long text (SharedTextUnits or more) is shared with `text`, not copied.
    void SetString(const QString& text);
    void SetError(uint8_t code)
    {
        FreePayload();
        m_kind = TssValueKind::Error;
        m_payload.SetByte(code);
        m_numberKind = TssNumberKind::None;
    }
    void SetCellReference(TssSheet* sheet, const TssPoint& p);
    void SetRangeReference(TssSheet* sheet, const TssRect& range);
    // A text or a reference read where it lies, without a copy of its own:
    // for a value that lives shorter than what it reads, as the arguments of
    // one call read a formula's constants. Copies own their content; moves
    // keep borrowing. The text reads as SetString would have kept it.
    void BorrowText(const QString& text);
    void BorrowReference(const TReference& ref);
    bool IsBorrowed() const
    {
        return (m_flags & kBorrowed) && (m_kind == TssValueKind::String || m_kind == TssValueKind::Reference);
    }
    // A string keeps number kind None.
    void SetNumberKind(TssNumberKind kind) { m_numberKind = IsString() ? TssNumberKind::None : kind; }
    // Strings only.
    void SetNumericTextState(TssNumericTextState state);
    void SetQuotePrefix(bool prefix) { m_flags = prefix ? (m_flags | kQuotePrefix) : (m_flags & ~kQuotePrefix); }
    // A text a formula computed, counted against its workbook's budget of
    // such texts (TssWorkbook::ComputedTextRoom) from the moment its cell's
    // store holds it until the store replaces or drops it: the store keeps
    // the count. Moves carry the mark and copies do not, so a copied formula
    // is counted when it is calculated. A value a store holds is changed
    // through the store only.
    void MarkChargedText()
    {
        if (IsString())
            m_flags |= kCharged;
    }
    // The characters the value counts against the budget: 0 unless it is a charged text.
    qsizetype ChargedTextLength() const { return (m_flags & kCharged) && IsString() ? TextLength() : 0; }

    TssValueKind Kind() const { return m_kind; }
    TssNumberKind NumberKind() const { return m_numberKind; }
    bool QuotePrefix() const { return m_flags & kQuotePrefix; }

    bool IsEmpty() const { return m_kind == TssValueKind::Empty; }
    bool IsBoolean() const { return m_kind == TssValueKind::Boolean; }
    bool IsNumber() const { return m_kind == TssValueKind::Number; }
    bool IsString() const { return m_kind == TssValueKind::String; }
    bool IsError() const { return m_kind == TssValueKind::Error; }
    bool IsReference() const { return m_kind == TssValueKind::Reference; }
    bool IsNullString() const { return IsString() && !m_payload.Text(); }
    bool IsBlank() const { return IsEmpty() || IsNullString(); }
    bool IsNA() const { return IsError() && m_payload.Byte() == errNA; }
    bool IsStandardError() const { return IsError() && m_payload.Byte() >= 1 && m_payload.Byte() <= 6; }
    // |x| < 2^31 and no fraction (within 1E-16).
    bool IsIntegral() const;
    // |x| < 2^53 and no fraction (within 1E-16).
    bool IsWholeNumber() const;
    bool IsZeroOrFalse() const;
    bool IsRangeReference() const;
    bool IsVectorOrScalar() const;
    bool IsComparableWith(const TssValue& other) const;

    double AsNumber() const { return IsNumber() ? m_payload.Number() : 0.0; }
    double AsNumberOrBool() const;
    int32_t GetInt32() const;
    uint8_t GetBoolean() const { return IsBoolean() ? m_payload.Byte() : 0; }
    // A long text comes shared, without a copy.
    QString GetText() const;
    // The text without a copy; valid while the value is unchanged.
    QStringView GetTextView() const
    {
        if (!IsString() || !m_payload.Text())
            return QStringView();
        if (m_flags & (kBorrowed | kShared))
            return (m_flags & kBorrowed) ? BorrowedTextView() : QStringView(SharedText());
        return QStringView(m_payload.Text(), OwnedTextLength(m_payload.Text()));
    }
    // From this length on a text is held as a QString shared with where it
    // came from and with every copy of the value: a text of megabytes read
    // from a file, copied into a cell or handed to a printer costs no copy
    // of its own. Shorter ones keep the compact owned form.
    static constexpr qsizetype SharedTextUnits = 4096;
    double GetDateTime() const { return AsNumber(); }
    double GetDatePart() const;
    double GetTimePart() const;
    uint8_t GetErrorCode() const { return m_payload.Byte(); }
    // Meaningful for references only (null otherwise).
    const TReference* GetReference() const { return IsReference() ? m_payload.Ref() : nullptr; }
    TssNumericTextState GetNumericTextState() const;
    int GetRefColCount() const;
    int GetRefRowCount() const;
    // 100, 3, 2, 7, 5, 6, 4, 101, 102, 103, 104 by code; the value must be an error.
    int GetErrorTypeNumber() const;

    // Order: empty (equal to 0, false and the empty text) < numbers < texts <
    // booleans. Both values must be comparable (no error, no reference).
    // Texts compare in `textMode` (TextComparison.h); without it, in the mode
    // of the evaluation running on this thread.
    static int Compare(const TssValue& a, const TssValue& b, bool emptyBeforeText, uint8_t textMode);
    static int Compare(const TssValue& a, const TssValue& b, bool emptyBeforeText);
    // Same kind and number kind and the same content (texts case-sensitive,
    // numbers within the comparison tolerance).
    static bool Equals(const TssValue& a, const TssValue* b);
    uint32_t GetHashCode() const;
    // Implicit intersection of a reference with the cell (col, row) being
    // computed; never a new object.
    static const TssValue* GetValueAt(const TssValue* value, int col, int row, bool strict);
    // The default text of a number by its number kind; other values leave the text as it is.
    bool ToText(const TFormatSettings& settings, QString& text);
    // The element form of the questionnaire files ("t", "f", "p", text).
    void LoadFromXml(const TSAXElement& element, const TFormatSettings& settings);
    int GetMemorySize() const;
    // The estimate of the value object alone: model memory estimates count a
    // value as a heap object of 16 bytes, whatever its layout.
    static int ObjectMemorySize();

    // The two values shared by the whole process: the "#VALUE!" error given
    // when an intersection misses, and an empty value. Never freed or changed.
    static const TssValue* SharedValueError();
    static const TssValue* SharedEmptyValue();

private:
    // The kinds whose payload may be owned: only they go to FreeOwnedPayload,
    // which leaves a borrowed one alone. Numbers never look at the flags.
    bool OwnsPayload() const { return m_kind == TssValueKind::String || m_kind == TssValueKind::Reference; }
    // Frees an owned text or reference; the fields stay as they are.
    void FreeOwnedPayload();
    void FreePayload()
    {
        if (OwnsPayload())
            FreeOwnedPayload();
        m_kind = TssValueKind::Empty;
        m_payload.SetNumber(0);
    }
    void SetTextPayload(QStringView text);
    qsizetype TextLength() const { return GetTextView().size(); }
    // An owned text keeps its length in the 4 bytes before its first unit,
    // so that reading it never scans it.
    static qsizetype OwnedTextLength(const char16_t* text)
    {
        uint32_t length;
        std::memcpy(&length, text - 2, sizeof length);
        return qsizetype(length);
    }
    static char16_t* NewOwnedText(const char16_t* units, qsizetype length);
    static void FreeOwnedText(char16_t* text) { delete[] (text - 2); }
    // A borrowed text's payload is the QString it reads.
    QStringView BorrowedTextView() const;
    // A shared text's payload is a QString of the value's own that shares
    // the text; null when `text` cannot be shared (short, a view of foreign
    // memory, a buffer much larger than the text, or a NUL inside it).
    const QString& SharedText() const { return *reinterpret_cast<const QString*>(m_payload.Text()); }
    static char16_t* NewSharedText(const QString& text);

    TssValueKind m_kind = TssValueKind::Empty;
    TssNumberKind m_numberKind = TssNumberKind::None;
    // The quote prefix, and for a text or a reference whether its payload is
    // borrowed (read, not owned: nothing to free, copies own theirs); every
    // setter of a text or reference sets the borrowed bit, other kinds ignore
    // it. For an owned text, whether it is shared (SharedTextUnits). For a
    // text, whether it is charged (MarkChargedText).
    uint8_t m_flags = 0;
    static constexpr uint8_t kQuotePrefix = 1;
    static constexpr uint8_t kBorrowed = 2;
    static constexpr uint8_t kShared = 4;
    static constexpr uint8_t kCharged = 8;
    TssNumericTextState m_textState = TssNumericTextState::NotTried;
    static constexpr size_t kEstimatedObjectBytes = 16;

    // One of a number, a byte (boolean, error code), an owned NUL-terminated
    // text after its length (null for the empty text), an owned reference,
    // or a borrowed text (its QString) or reference, in 8 bytes on a
    // 4-byte boundary. Members go in and out through memcpy, never as a
    // possibly misaligned object; the byte is the first of the 8.
    class Payload {
    public:
        double Number() const { return Get<double>(); }
        uint8_t Byte() const { return uint8_t(m_bytes[0]); }
        char16_t* Text() const { return Get<char16_t*>(); }
        TReference* Ref() const { return Get<TReference*>(); }
        void SetNumber(double x) { Put(x); }
        void SetByte(uint8_t b) { m_bytes[0] = static_cast<unsigned char>(b); }
        void SetText(char16_t* text) { Put(text); }
        void SetRef(TReference* ref) { Put(ref); }

    private:
        template <typename T>
        T Get() const
        {
            static_assert(sizeof(T) <= sizeof(m_bytes));
            T x;
            std::memcpy(&x, m_bytes, sizeof(T));
            return x;
        }
        template <typename T>
        void Put(T x)
        {
            static_assert(sizeof(T) <= sizeof(m_bytes));
            std::memcpy(m_bytes, &x, sizeof(T));
        }

        alignas(4) unsigned char m_bytes[8] = {};
    } m_payload;
};
static_assert(sizeof(TssValue) == 12 && alignof(TssValue) == 4);

// Function arguments: an owning list whose capacity grows one slot at a time.
// The values lie in the list itself: a formula's evaluation refills one list
// for each call it makes, without a heap object per argument. An item's
// address holds until the next Add or Clear.
class TssValueList {
public:
    TssValueList() = default;
    TssValueList(const TssValueList&) = delete;
    TssValueList& operator=(const TssValueList&) = delete;

    int Count() const { return int(m_items.size()); }
    int Capacity() const { return int(m_items.capacity()); }
    // Raises EArgumentOutOfRangeException for an index outside the list.
    TssValue* GetItem(int index) const
    {
        if (index < 0 || index >= Count()) [[unlikely]]
            ThrowIndexOutOfRange(index);
        return &m_items[size_t(index)];
    }
    // The content moves into the list; a null value adds an empty one.
    void Add(TssValuePtr value);
    void Add(TssValue&& value)
    {
        ReserveOneMore();
        m_items.push_back(std::move(value));
    }
    // A new empty value at the end, for the caller to set.
    TssValue& AddEmpty()
    {
        ReserveOneMore();
        return m_items.emplace_back();
    }
    void Clear() { m_items.clear(); }

private:
    [[noreturn]] static void ThrowIndexOutOfRange(int index);
    void ReserveOneMore()
    {
        if (m_items.size() == m_items.capacity())
            m_items.reserve(m_items.size() + 1);
    }

    // Mutable: functions receive the list as const and may still note a
    // text's numeric reading in an argument, as the value manager does.
    mutable std::vector<TssValue> m_items;
};

// Raised by numeric routines on an argument outside their domain; "#NUM!".
class ENumberException : public Exception {
public:
    ENumberException() : Exception(QStringLiteral("#NUM!")) {}
};

// The number comparison of values, the one that every comparison, lookup,
// criterion and rank of numbers goes through: equal within max(1E-12 x the
// smaller magnitude, 1E-12), except that two whole numbers (up to 2^53) are
// equal only when identical. Numbers it orders are in the same order by
// value, so sorting by value refines it; it is no strict weak order itself.
int CompareNumbers(double x, double y);
// The tolerance alone. Among numbers sorted by value, those CompareNumbers
// finds equal to x lie in the run of those within the tolerance of x (not
// every number of that run is equal to x).
bool WithinNumberTolerance(double x, double y);
