/*
 * Each worksheet text function is a small body that reads converted arguments and answers a value,
 * or null for #VALUE!. CallTextInto runs a body: it resolves the arguments, lets the first error
 * win, hands them over in a TTextCall and moves the TTextAnswer into the result. T bypasses that
 * path through FnT, because it must see its argument unresolved. Bodies that join, repeat or
 * splice ask Fits before they build the text, and TextResult checks the length again on the way
 * out. SEARCH also keeps a few parsed wildcard patterns between calls, lent out per thread.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsText.h"

#include "common/containers/ThreadSpares.h"
#include "common/text/CodePage.h"
#include "common/text/TextUtils.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/calc/values/RegexMatcher.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionsMath.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QLocale>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <memory>

namespace {

// One call of a text function: its arguments read at the calling cell, the
// first few read once by CallText.
struct TTextCall {
    // Covers the longest fixed argument list in the table, the four of REPLACE and SUBSTITUTE;
    // only CONCATENATE can go beyond it, and Arg then resolves the later ones a second time.
    static constexpr int Resolved = 4;

    const TssValueList& Arguments;
    TssValueManager* Manager;
    TssFunctionExtra& Extra;
    // Null when the caller resolved nothing, as in FnT; otherwise an array of Resolved entries in
    // which the slots of absent arguments are null, so optional arguments need Has before Arg.
    const TssValue* const* Values;

    bool Has(int index) const { return index < Arguments.Count(); }
    const TssValue* Arg(int index) const
    {
        return index < Resolved && Values ? Values[index] : ResolveArgument(Arguments, index, Extra);
    }
    bool Text(int index, QString& text) const { return Manager->ValueToText(*Arg(index), text); }
    // The argument's text without a copy when it is one; `storage` holds a converted value.
    bool TextView(int index, QStringView& view, QString& storage) const
    {
        // The view points either into the argument's value or into `storage`, so the caller must
        // keep `storage` alive and unchanged for as long as it uses the view.
        const TssValue* value = Arg(index);
        if (value->IsString()) {
            view = value->GetTextView();
            return true;
        }
        if (!Manager->ValueToText(*value, storage)) return false;
        view = storage;
        return true;
    }
    // Whether a text of `length` characters may be built.
    bool Fits(qsizetype length) const { return TextLengthFits(length, Manager->Workbook()); }
    bool Integer(int index, int32_t& n) const { return Manager->TryValueToInteger(*Arg(index), n); }
    bool Number(int index, double& x) const { return Manager->TryValueToNumber(*Arg(index), x); }
    // An optional count or position.
    bool Integer(int index, int32_t& n, int32_t absent) const
    {
        // An absent argument succeeds with the default, while one that is present but does not
        // convert still fails, so a bad count is never mistaken for a missing one.
        n = absent;
        return !Has(index) || Integer(index, n);
    }
};

// What a body answers: its value, or nothing (null) for #VALUE!. A value
// made in place costs no value object of its own.
struct TTextAnswer {
    TssValue result;
    bool failed = false;

    // Lets a body write `return nullptr` for #VALUE!; the literal picks this overload rather than
    // the pointer one.
    TTextAnswer(std::nullptr_t) : failed(true) {}
    TTextAnswer(TssValuePtr value) : failed(!value)
    {
        if (value) result = std::move(*value);
    }
    TTextAnswer(TssValue&& value) : result(std::move(value)) {}
};

using TTextBody = TTextAnswer (*)(const TTextCall& call);

// Every argument is read at the calling cell first; the first error among
// them is the result.
template <TTextBody Body>
void CallTextInto(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra, TssValue& result)
{
    // Zeroed so that slots past the argument count stay null instead of holding stray pointers.
    const TssValue* values[TTextCall::Resolved] = {};
    for (int i = 0; i < arguments.Count(); ++i) {
        const TssValue* value = ResolveArgument(arguments, i, extra);
        if (value->IsError()) {
            // Stops at the leftmost error, before the body runs, so bodies never have to test
            // their resolved arguments for errors.
            result.Assign(value);
            return;
        }
        if (i < TTextCall::Resolved) values[i] = value;
    }
    TTextAnswer answer = Body(TTextCall{arguments, manager, extra, values});
    if (answer.failed)
        result.SetError(errValue);
    else
        result = std::move(answer.result);
}

// The registration row of a text function: both callbacks.
template <TTextBody Body>
TFamilyFunctionRow TextRow(const char* name, int minArgs, int maxArgs)
{
    // The same body serves both callbacks: one writes into a value the caller supplies, the other
    // wraps it to return a new value. Passing the body as a template argument gives each function
    // its own plain callback.
    return {name, CallIntoNewValue<CallTextInto<Body>>, minArgs, maxArgs, false, false, CallTextInto<Body>};
}

// A plain number, as NumberValue gives it.
TTextAnswer NumberAnswer(double x)
{
    TssValue value;
    // An infinity or NaN becomes #NUM!, which is an answer of its own and not the null that would
    // turn into #VALUE!.
    if (std::isfinite(x))
        value.SetNumber(x);
    else
        value.SetError(errNum);
    return value;
}

TTextAnswer TextResult(QStringView text)
{
    // Tests only the general length limit; the workbook is consulted through Fits, which bodies
    // that lengthen text call beforehand.
    if (!TextLengthFits(text.size())) return nullptr;
    // The value copies the text: a borrowing string spares a second copy.
    TssValue value;
    // The raw string does not own its characters, and callers often pass a local that dies on
    // return, so it must not be kept beyond this function.
    value.SetString(QString::fromRawData(text.data(), text.size()));
    return value;
}

// ---- character codes ----

TTextAnswer Char(const TTextCall& c)
{
    int32_t code = 0;
    if (!c.Integer(0, code) || code < 1 || code > 255) return nullptr;
    // Of the control codes only tab, line feed and carriage return pass: CHAR(10) gives a line
    // feed, CHAR(7) gives #VALUE!.
    if (code < 32 && code != 9 && code != 10 && code != 13) return nullptr;
    return TextResult(AnsiToWideStringCP(QByteArray(1, char(code)), CP_ANSI));
}

TTextAnswer Code(const TTextCall& c)
{
    QString text;
    if (!c.Text(0, text) || text.isEmpty()) return nullptr;
    const QByteArray bytes = WideToAnsiStringCP(text, CP_ANSI, 1);
    if (bytes.isEmpty()) return nullptr;
    // The cast keeps bytes from 128 up positive where char is signed: byte 0xE9 gives 233, not
    // -23.
    return NumberAnswer(uint8_t(bytes[0]));
}

TTextAnswer Clean(const TTextCall& c)
{
    QString text;
    if (!c.Text(0, text)) return nullptr;
    // Drops tabs and line breaks along with the other codes below 32; the space, code 32, stays.
    text.removeIf([](QChar ch) { return ch.unicode() < 32; });
    return TextResult(text);
}

// ---- joining and comparing ----

TTextAnswer Concatenate(const TTextCall& c)
{
    QStringList parts;
    qsizetype length = 0;
    for (int i = 0; i < c.Arguments.Count(); ++i) {
        QString text;
        if (!c.Text(i, text)) return nullptr;
        length += text.size();
        // Tested on the running total, before the part is stored, so an oversized result stops the
        // loop early and is never joined.
        if (!c.Fits(length)) return nullptr;
        parts.append(std::move(text));
    }
    return TextResult(parts.join(QString()));
}

TTextAnswer Exact(const TTextCall& c)
{
    QString a, b;
    if (!c.Text(0, a) || !c.Text(1, b)) return nullptr;
    // Compares the converted texts unit by unit, so case counts, and a number equals a text that
    // reads the same as its converted form.
    return TssValue::CreateBoolean(a == b);
}

// ---- searching ----

TTextAnswer Find(const TTextCall& c)
{
    QString what, within;
    int32_t start = 1;
    if (!c.Text(0, what) || !c.Text(1, within) || !c.Integer(2, start, 1)) return nullptr;
    if (start < 1) return nullptr;
    // Comes before the test of start against the length, so an empty search text is found even in
    // an empty text.
    if (what.isEmpty()) return NumberAnswer(1);
    if (start > within.size()) return nullptr;
    // The search begins at start, but the answer counts from the beginning of the text:
    // FIND("b","abcb",3) looks from offset 2, finds offset 3 and gives 4.
    const qsizetype at = within.indexOf(what, start - 1, Qt::CaseSensitive);
    if (at < 0) return nullptr;
    return NumberAnswer(double(at + 1));
}

bool IsWildcardPattern(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c == u'*' || c == u'?'; });
}

// A wildcard text met lately, with its pattern, so that a column of
// formulas searching for one text reads it once.
struct TWildcardEntry {
    QString text;
    // Null until the entry is first filled; Of skips such an entry, so its empty text cannot match
    // by accident.
    std::unique_ptr<TWildcardPattern> pattern;
};

// The few wildcard texts met last on a thread.
struct TWildcardEntries {
    std::array<TWildcardEntry, 4> entries;
    // Counts replacements; taken modulo the array size it picks the next slot in turn. Hits do not
    // change it, so the entry filled longest ago goes first, however often it was used.
    size_t replaced = 0;

    const TWildcardPattern& Of(QStringView text)
    {
        for (TWildcardEntry& entry : entries)
            if (entry.pattern && entry.text == text) return *entry.pattern;
        TWildcardEntry& entry = entries[replaced++ % entries.size()];
        // Cleared before the text changes: if building the new pattern throws, the entry is left
        // empty instead of pairing the new text with the old pattern.
        entry.pattern.reset();
        entry.text = text.toString();
        entry.pattern = std::make_unique<TWildcardPattern>(text);
        return *entry.pattern;
    }
};

// The offset of the first match of the wildcard pattern, case-sensitive.
bool FindWildcard(QStringView pattern, QStringView text, qsizetype& offset)
{
    // The loan must last until Find returns, because Of gives a reference into the lent entries.
    const TThreadSpares<TWildcardEntries>::TLoan entries;
    return entries->Of(pattern).Find(text, offset);
}

TTextAnswer Search(const TTextCall& c)
{
    QString whatText, withinText;
    QStringView what, within;
    int32_t start = 1;
    if (!c.TextView(0, what, whatText) || !c.TextView(1, within, withinText) || !c.Integer(2, start, 1))
        return nullptr;
    // Unlike Find, the range of start is tested before the empty search text, which then answers
    // start itself.
    if (start < 1 || start > within.size()) return nullptr;
    if (what.isEmpty()) return NumberAnswer(start);
    qsizetype at = -1;
    if (IsWildcardPattern(what)) {
        qsizetype offset = 0;
        // The pattern sees only the text from start on, so its offset is shifted back: for "b?" in
        // "abcbd" from 3 it searches "cbd", finds 1, and 2 + 1 makes offset 3, position 4.
        if (FindWildcard(what, within.mid(start - 1), offset)) at = start - 1 + offset;
    } else {
        at = within.indexOf(what, start - 1, Qt::CaseInsensitive);
    }
    if (at < 0) return nullptr;
    return NumberAnswer(double(at + 1));
}

// ---- extracting ----

TTextAnswer Left(const TTextCall& c)
{
    QString text;
    int32_t count = 1;
    if (!c.Text(0, text) || !c.Integer(1, count, 1) || count < 0) return nullptr;
    // A count beyond the length takes the whole text, and 0 gives an empty one; Right behaves the
    // same from the other end.
    return TextResult(text.left(count));
}

TTextAnswer Right(const TTextCall& c)
{
    QString text;
    int32_t count = 1;
    if (!c.Text(0, text) || !c.Integer(1, count, 1) || count < 0) return nullptr;
    return TextResult(text.right(count));
}

TTextAnswer Mid(const TTextCall& c)
{
    QString text;
    int32_t start = 0, count = 0;
    if (!c.Text(0, text) || !c.Integer(1, start) || !c.Integer(2, count)) return nullptr;
    if (start < 1 || count < 0) return nullptr;
    // A start past the end is an empty text, not an error; a count that runs past the end is cut,
    // so MID("abcd",3,10) gives "cd".
    if (start > text.size()) return TextResult(QString());
    return TextResult(text.mid(start - 1, count));
}

TTextAnswer Len(const TTextCall& c)
{
    QString storage;
    QStringView text;
    if (!c.TextView(0, text, storage)) return nullptr;
    // Counts UTF-16 units, so a character outside the basic plane counts as two; the other
    // functions measure positions and lengths in the same units.
    return NumberAnswer(double(text.size()));
}

TTextAnswer T(const TTextCall& c)
{
    // Takes the raw argument rather than Arg, so a reference arrives as a reference and not as a
    // value picked for the calling cell.
    const TssValue* value = c.Arguments.GetItem(0);
    if (const TReference* ref = value->GetReference()) {
        if (!ref->Sheet) return TssValue::CreateError(errRef);
        const TssRect r = ref->Range();
        // Only the top left cell of a range matters.
        value = ref->Sheet->GetCalculatedValue(r.GetLeft(), r.GetTop());
    }
    // Errors pass through here because no earlier check has caught them; numbers, booleans and
    // empty values fall to the empty text below.
    if (value->IsString() || value->IsError()) return TssValue::Clone(value);
    return TssValue::CreateString(QString());
}

// T takes its argument whole: no intersection, so no error check first.
TssValuePtr FnT(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    // Values can be null because T reads Arguments directly and never calls Arg.
    TTextAnswer answer = T(TTextCall{arguments, manager, extra, nullptr});
    return std::make_unique<TssValue>(std::move(answer.result));   // T always answers
}

// ---- replacing ----

TTextAnswer Replace(const TTextCall& c)
{
    QString text, replacement;
    int32_t start = 0, count = 0;
    if (!c.Text(0, text) || !c.Integer(1, start) || !c.Integer(2, count) || !c.Text(3, replacement)) return nullptr;
    if (start < 1 || count < 0) return nullptr;
    const qsizetype head = std::min<qsizetype>(start - 1, text.size());
    // Widened before adding, so a large start plus a large count does not overflow 32 bits.
    // REPLACE("abcdef",3,2,"X") has head 2 and tailFrom 4, giving "abXef"; a start past the end
    // puts both at the length, which appends.
    const qsizetype tailFrom = std::min<qsizetype>(qsizetype(start) - 1 + count, text.size());
    if (!c.Fits(head + replacement.size() + (text.size() - tailFrom))) return nullptr;
    return TextResult(text.left(head) + replacement + text.mid(tailFrom));
}

TTextAnswer Rept(const TTextCall& c)
{
    QString text;
    int32_t count = 0;
    if (!c.Text(0, text) || !c.Integer(1, count) || count < 0) return nullptr;
    if (text.isEmpty() || count == 0) return TextResult(QString());
    // The product is formed in 64 bits, and tested before repeated() would allocate the text.
    if (!c.Fits(int64_t(text.size()) * count)) return nullptr;
    return TextResult(text.repeated(count));
}

TTextAnswer Substitute(const TTextCall& c)
{
    QString textStorage, oldStorage, replacementStorage;
    QStringView text, old, replacement;
    if (!c.TextView(0, text, textStorage) || !c.TextView(1, old, oldStorage) ||
        !c.TextView(2, replacement, replacementStorage))
        return nullptr;
    int32_t instance = 0;
    // Zero stands for "replace all" and arises only from an absent argument; an explicit instance
    // must be at least 1.
    if (c.Has(3) && (!c.Integer(3, instance) || instance < 1)) return nullptr;
    // Also protects the search loop below, which advances by the length of the old text and would
    // never move on with an empty one.
    if (old.isEmpty()) return TextResult(text);
    // The offsets of old_text left to right, without overlapping (only the
    // asked one with an instance).
    QVarLengthArray<qsizetype, 64> at;
    int64_t seen = 0;
    // Returns whether to go on scanning. With instance 2 the first match only raises seen to 1,
    // the second is recorded and ends the scan; without an instance each match is recorded.
    auto take = [&](qsizetype offset) {
        if (instance > 0 && ++seen < instance) return true;
        at.append(offset);
        return instance == 0;
    };
    // A single unit is compared directly, which spares a search call for each match.
    if (old.size() == 1) {
        const char16_t* units = text.utf16();
        const char16_t unit = old.front().unicode();
        for (qsizetype i = 0; i < text.size(); ++i)
            if (units[i] == unit && !take(i)) break;
    } else {
        // Resumes after the whole match, so "aa" occurs once in "aaa".
        for (qsizetype from = text.indexOf(old); from >= 0; from = text.indexOf(old, from + old.size()))
            if (!take(from)) break;
    }
    // Also reached when the asked instance lies beyond the last occurrence: the text comes back
    // unchanged.
    if (at.isEmpty()) return TextResult(text);
    // The difference may be negative, hence signed arithmetic. Replacing "-" by "--" in "a-b-c"
    // gives 5 + 2 * (2 - 1) = 7. The buffer gets exactly this size, so the copies below must add
    // up to it.
    const int64_t length = int64_t(text.size()) + int64_t(at.size()) * (replacement.size() - old.size());
    if (!c.Fits(length)) return nullptr;
    QVarLengthArray<QChar, 256> result(length);
    QChar* out = result.data();
    qsizetype from = 0;
    for (const qsizetype offset : at) {
        out = std::copy(text.begin() + from, text.begin() + offset, out);
        out = std::copy(replacement.begin(), replacement.end(), out);
        // `from` marks the first unit not yet copied; offsets are ascending and do not overlap, so
        // each gap is copied once and the tail follows the loop.
        from = offset + old.size();
    }
    std::copy(text.begin() + from, text.end(), out);
    return TextResult(QStringView(result.constData(), result.size()));
}

// ---- case and blanks ----

TTextAnswer Lower(const TTextCall& c)
{
    QString text;
    if (!c.Text(0, text)) return nullptr;
    // Uses the default locale, so the mapping can depend on the language, as for the Turkish i;
    // Proper maps each unit without a locale.
    return TextResult(QLocale().toLower(text));
}

TTextAnswer Upper(const TTextCall& c)
{
    QString text;
    if (!c.Text(0, text)) return nullptr;
    return TextResult(QLocale().toUpper(text));
}

TTextAnswer Proper(const TTextCall& c)
{
    QString text;
    if (!c.Text(0, text)) return nullptr;
    bool afterLetter = false;
    for (QChar& ch : text) {
        const bool letter = ch.isLetter();
        // A letter is capitalized after anything that is not a letter, digits and apostrophes
        // included: "it's 2nd" becomes "It'S 2Nd".
        ch = letter && !afterLetter ? ch.toUpper() : ch.toLower();
        afterLetter = letter;
    }
    return TextResult(text);
}

TTextAnswer Trim(const TTextCall& c)
{
    QString text;
    if (!c.Text(0, text)) return nullptr;
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= 32) ++begin;
    while (end > begin && text[end - 1].unicode() <= 32) --end;
    QString result;
    result.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        // Keeps the first space of a run and drops the rest. Only true spaces collapse here, while
        // the ends lose every unit up to 32, so an inner tab survives and an outer one does not.
        if (i > begin && text[i] == u' ' && text[i - 1] == u' ') continue;
        result += text[i];
    }
    return TextResult(result);
}

// ---- numbers and texts ----

// ROUND's rule at a negative number of digits.
double RoundAtNegativeDigits(double x, double digits)
{
    // Fractional digits are cut toward zero, so -1.5 acts as -1. With -2, p is 100 and 1270 goes
    // through 12.7 and 13 to 1300.
    const double p = std::pow(10.0, -MathCeil(digits));
    const double q = RoundHalfUp(std::fabs(x) / p);
    // With very negative digits p is infinite and q is 0; their product would be NaN, so zero is
    // answered directly.
    const double r = q == 0 ? 0 : q * p;
    return x < 0 ? -r : r;
}

// The value rendered with a format code parsed by the workbook's formatter;
// null when the code does not parse or the rendering fails.
TTextAnswer Render(TssValueManager* manager, const TssValue& value, QString code)
{
    TNumberFormatter& formatter = manager->Workbook()->NumberFormatter();
    TNumberFormat format(formatter);
    if (!format.Parse(code)) return nullptr;
    TssValuePtr v = TssValue::Clone(&value);
    double x = 0;
    // A text that reads as a number is formatted as that number, so numeric format codes apply to
    // it as well.
    if (v->IsString() && manager->TryValueToNumber(*v, x)) v = TssValue::CreateNumber(x);
    if (format.IsTextFormat()) {
        // An empty value shows as "0" under a text format.
        QString plain = QStringLiteral("0");
        if (!v->IsEmpty()) manager->ValueToText(*v, plain);
        v = TssValue::CreateString(plain);
    }
    QString text;
    uint32_t color = 0;
    if (!formatter.FormatWithFormat(*v, format, text, color)) return nullptr;
    return TextResult(text);
}

// The magnitude with exactly `decimals` decimals, rounded half away from zero
// on its 15-significant-digit decimal text (as the number formatter rounds),
// the integer digits grouped by thousands when `separator` is not null.
QString FixedText(double magnitude, int decimals, QChar point, QChar separator)
{
    // "d.dddddddddddddde+X": 15 significant digits and the exponent.
    const QString e = QString::number(magnitude, 'e', 14);
    // Joins the digit before the point with the 14 after it. The magnitude must be finite and not
    // negative, since a sign would shift these fixed positions.
    const QString significant = e.left(1) + e.mid(2, 14);
    const int exponent = e.mid(e.indexOf(u'e') + 1).toInt();
    // All digits from 10^max(exponent, 0) down to 10^-(decimals + 1).
    const int intDigits = std::max(exponent + 1, 1);
    // Holds one digit more than is shown, to decide the rounding. For 1234.565 with 2 decimals the
    // exponent is 3, intDigits 4, and the seven digits are 1234565; the last 5 rounds up, giving
    // 1,234.57.
    QString digits(intDigits + decimals + 1, u'0');
    for (int i = 0; i < significant.size(); ++i) {
        // Below 1 the exponent is negative and shifts the digits right: 0.05 has exponent -2, so
        // its 5 lands at index 2, after two zeros.
        const int at = intDigits - 1 - exponent + i;
        if (at >= 0 && at < digits.size()) digits[at] = significant[i];
    }
    const bool up = digits.back() >= u'5';
    digits.chop(1);
    // Carries through nines and may add a leading digit: 9.99 with 1 decimal turns 99 into 100,
    // shown as 10.0.
    for (int i = int(digits.size()) - 1; up && i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
            if (i == 0) digits.prepend(u'1');
            continue;
        }
        digits[i] = QChar(digits[i].unicode() + 1);
        break;
    }
    // Measured after the carry, which may have lengthened the integer part.
    const qsizetype whole = digits.size() - decimals;
    QString text;
    for (qsizetype i = 0; i < whole; ++i) {
        if (i > 0 && !separator.isNull() && (whole - i) % 3 == 0) text += separator;
        text += digits[i];
    }
    if (decimals > 0) text += point + digits.mid(whole);
    return text;
}

TTextAnswer Fixed(const TTextCall& c)
{
    double x = 0, decimals = 2;
    bool noCommas = false;
    if (!c.Number(0, x)) return nullptr;
    if (c.Has(1) && !c.Number(1, decimals)) return nullptr;
    if (c.Has(2) && !c.Manager->TryValueToBoolean(*c.Arg(2), noCommas)) return nullptr;
    if (decimals >= 128) return nullptr;
    // Negative decimals round to the left of the point here; places then becomes 0, so no decimals
    // are shown.
    if (decimals < 0) x = RoundAtNegativeDigits(x, decimals);
    const TFormatSettings& settings = c.Manager->Settings();
    const int places = decimals > 0 ? int(MathFloor(decimals)) : 0;
    const QString text = FixedText(std::fabs(x), places, settings.DecimalSeparator,
                                   noCommas ? QChar() : settings.ThousandSeparator);
    // Looks for a nonzero digit in the rendered text, so -0.001 with 2 decimals gives 0.00 without
    // a minus sign.
    const bool zero = std::none_of(text.begin(), text.end(), [](QChar ch) { return ch > u'0' && ch <= u'9'; });
    return TextResult(x < 0 && !zero ? u'-' + text : text);
}

TTextAnswer Text(const TTextCall& c)
{
    QString code;
    if (!c.Text(1, code)) return nullptr;
    // An exception from parsing or rendering the format code ends as #VALUE! and does not leave
    // the function.
    try {
        return Render(c.Manager, *c.Arg(0), code);
    } catch (const std::exception&) {
        return nullptr;
    }
}

TTextAnswer Value(const TTextCall& c)
{
    const TssValue* value = c.Arg(0);
    double x = 0;
    // A boolean is refused outright, before any conversion is tried.
    if (value->IsBoolean() || !c.Manager->TryValueToNumber(*value, x)) return nullptr;
    return NumberAnswer(x);
}

} // namespace

// The argument counts must match the bodies: a body reads its required arguments without asking
// Has, and checks only the optional ones. T has a plain row with FnT alone, so it is not resolved
// by CallTextInto.
void RegisterTextFunctions(TssFunctionRepository& repository)
{
    RegisterFamilyTable(repository, ssCategoryText,
                            {
                                TextRow<Char>("CHAR", 1, 1),
                                TextRow<Clean>("CLEAN", 1, 1),
                                TextRow<Code>("CODE", 1, 1),
                                TextRow<Concatenate>("CONCATENATE", 1, ssUnboundedArgs),
                                TextRow<Exact>("EXACT", 2, 2),
                                TextRow<Find>("FIND", 2, 3),
                                TextRow<Fixed>("FIXED", 1, 3),
                                TextRow<Left>("LEFT", 1, 2),
                                TextRow<Len>("LEN", 1, 1),
                                TextRow<Lower>("LOWER", 1, 1),
                                TextRow<Mid>("MID", 3, 3),
                                TextRow<Proper>("PROPER", 1, 1),
                                TextRow<Replace>("REPLACE", 4, 4),
                                TextRow<Rept>("REPT", 2, 2),
                                TextRow<Right>("RIGHT", 1, 2),
                                TextRow<Search>("SEARCH", 2, 3),
                                TextRow<Substitute>("SUBSTITUTE", 3, 4),
                                {"T", FnT, 1, 1},
                                TextRow<Text>("TEXT", 2, 2),
                                TextRow<Trim>("TRIM", 1, 1),
                                TextRow<Upper>("UPPER", 1, 1),
                                TextRow<Value>("VALUE", 1, 1),
                            });
}

bool TextLengthFits(qsizetype length, TssWorkbook* workbook)
{
    // The general limit comes first and applies without a workbook too; a refusal here is not
    // noted on the workbook.
    if (!TextLengthFits(length))
        return false;
    if (!workbook || workbook->ComputedTextFits(length))
        return true;
    // Records the refusal on the workbook, so asking about a length has a side effect when the
    // workbook turns it down.
    workbook->NoteComputedTextRefused();
    return false;
}
