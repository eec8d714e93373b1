/*
 * Answers worksheet functions from the sheet, the workbook's host or the contents of a range, and
 * registers them. A callback reads its arguments first and returns the first failure as its
 * result; it then puts its question and turns a negative, false or null answer into an error
 * value. HASH gathers a byte stream from a range and hands it to one of the two hash text
 * functions, which other modules can call too. Registration enters one table under two name
 * prefixes, then the HXMS. names, which take over callbacks already in the repository, so the
 * standard families have to be registered before.
 */
#include "spreadsheet/calc/worksheet_functions/ssFunctionsOmbrel.h"

#include "common/system/StreamCRC32.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/calc/values/ssValueArray.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/calc/worksheet_functions/ssFunctionHelpers.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QtEndian>

#include <bit>

namespace {

// Callers pass the sheet query itself as `found` and the string that the query fills as `text`.
// This works in whatever order the two arguments are evaluated, because `text` is a reference and
// is read only in the body, after the query has run.
TssValuePtr FoundText(bool found, const QString& text)
{
    return found ? TssValue::CreateString(text) : TssValue::CreateError(errNA);
}

TssValuePtr FnConcatList(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    // Argument 0 is the separator, the items start at 1. The first argument that can't be read as
    // text ends the call with its error.
    QString separator;
    if (TssValuePtr failed = ReadTextArgument(arguments, 0, extra, *manager, separator)) return failed;
    QString joined;
    for (int i = 1; i < arguments.Count(); ++i) {
        QString text;
        if (TssValuePtr failed = ReadTextArgument(arguments, i, extra, *manager, text)) return failed;
        // The test is on the index, not on `joined` being empty, so empty items keep their
        // separators: "-", "", "b" gives "-b".
        if (i > 1) joined += separator;
        joined += text;
    }
    // A call with the separator alone returns that separator, not an empty text.
    return TssValue::CreateString(arguments.Count() == 1 ? separator : joined);
}

TssValuePtr FnDisplayText(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    const TReference* ref = SheetReference(*arguments.GetItem(0));
    if (!ref) return TssValue::CreateError(errRef);
    // The value is looked at before the display text, so that an error cell gives the error itself
    // and not a text that shows it.
    const TssValue* value = ResolveArgument(arguments, 0, extra);
    if (value->IsError()) return TssValue::Clone(value);
    uint32_t color = 0;
    QString text;
    // For a range the text is that of its top left cell. The colour comes with the same call and
    // is dropped.
    TssCell(ref->Sheet, ref->TopLeft.GetCol(), ref->TopLeft.GetRow()).GetDisplayTextAndColor(color, text);
    return TssValue::CreateString(text);
}

TssValuePtr FnMoAxis(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    // The function is registered with a minimum of 0 arguments; the offset starts at 0 for a call
    // without one.
    int32_t offset = 0;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 0, extra, *manager, offset)) return failed;
    QString value, name;
    return FoundText(extra.Sheet->GetAxis(offset, false, 0, value, name), name);
}

TssValuePtr FnMoAxisVal(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    int32_t offset = 0;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 0, extra, *manager, offset)) return failed;
    QString value, name;
    // The same query as in FnMoAxis, but with the flag set and the offset in the third place
    // instead of the first. It fills both strings; here the value is the result, there the name.
    return FoundText(extra.Sheet->GetAxis(0, true, offset, value, name), value);
}

TssValuePtr FnMoGetSheetName(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    QString axisValue, group, sheetName;
    int32_t occurrence = 0;
    if (TssValuePtr failed = ReadTextArgument(arguments, 0, extra, *manager, axisValue)) return failed;
    if (TssValuePtr failed = ReadTextArgument(arguments, 1, extra, *manager, group)) return failed;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 2, extra, *manager, occurrence)) return failed;
    // The sheet takes the group before the axis value, the reverse of the order in the formula.
    // Both are strings, so a swap would still compile.
    return FoundText(extra.Sheet->GetAxisSheetName(group, axisValue, occurrence, sheetName), sheetName);
}

TssValuePtr FnMoItemNum(const TssValueList&, TssValueManager*, TssFunctionExtra& extra)
{
    // Item 0 is a valid answer; only a negative number means that there is none.
    const int item = extra.Sheet->GetItemNumber();
    return item < 0 ? TssValue::CreateError(errNA) : TssValue::CreateNumber(item);
}

TssValuePtr FnMoGetSheetNameFromItemNum(const TssValueList& arguments, TssValueManager* manager,
                                        TssFunctionExtra& extra)
{
    int32_t item = 0, master = 0;
    QString group, sheetName;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 0, extra, *manager, item)) return failed;
    if (TssValuePtr failed = ReadTextArgument(arguments, 1, extra, *manager, group)) return failed;
    if (TssValuePtr failed = ReadIntegerArgument(arguments, 2, extra, *manager, master)) return failed;
    // `sheetName` is the output and stands before the last input, `master`.
    return FoundText(extra.Sheet->GetSheetNameOfItem(item, group, sheetName, master), sheetName);
}

TssValuePtr FnPatNum(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    TssSheet* sheet = extra.Sheet;
    // Without an argument the question is about the calling cell. A reference replaces both the
    // sheet and the cell, as it may point to another sheet, and a range counts by its top left
    // cell.
    TssPoint cell = ssPoint(extra.Col, extra.Row);
    if (arguments.Count() > 0) {
        const TReference* ref = SheetReference(*arguments.GetItem(0));
        if (!ref) return TssValue::CreateError(errRef);
        sheet = ref->Sheet;
        cell = ref->TopLeft;
    }
    const int pattern = sheet->GetPatternNumber(cell.GetCol(), cell.GetRow());
    // Pattern numbers start at 1, so 0 is also a cell without a pattern, unlike the item number in
    // FnMoItemNum, where 0 is valid.
    return pattern < 1 ? TssValue::CreateError(errNA) : TssValue::CreateNumber(pattern);
}

// One cell's contribution to the hashed bytes: its kind, then its content.
void AppendHashedValue(QByteArray& stream, const TssValue& value)
{
    // The kind goes first so that values with the same content but different kinds hash
    // differently: an empty cell and an empty text both add this one byte and nothing else.
    stream.append(char(value.Kind()));
    switch (value.Kind()) {
    case TssValueKind::Boolean: stream.append(char(value.GetBoolean() ? 1 : 0)); break;
    case TssValueKind::Number: {
        // The byte order is fixed so that the hash doesn't depend on the machine. The number 1
        // adds the bytes 00 00 00 00 00 00 F0 3F.
        const quint64 bits = qToLittleEndian(std::bit_cast<quint64>(value.AsNumber()));
        stream.append(reinterpret_cast<const char*>(&bits), sizeof bits);
        break;
    }
    case TssValueKind::String:
        for (QChar c : value.GetTextView()) {
            // Each UTF-16 unit adds two bytes, the low one first: "A" adds 41 00.
            const quint16 unit = qToLittleEndian(c.unicode());
            stream.append(reinterpret_cast<const char*>(&unit), sizeof unit);
        }
        break;
    case TssValueKind::Error: stream.append(char(value.GetErrorCode())); break;
    case TssValueKind::Empty:
    case TssValueKind::Reference: break;
    }
}

// The third and fourth arguments of HASH: 0 or 1, or anything between (which counts as 0).
bool ReadHashFlag(const TssValue& value, TssValueManager* manager, bool& flag)
{
    double x = 0;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!manager->TryValueToNumber(value, x) || !(x >= 0 && x <= 1)) return false;
    // Only exactly 1 switches the flag on: 0.5 is accepted and means off.
    flag = x == 1;
    return true;
}

TssValuePtr FnHash(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    const TssValue& range = *arguments.GetItem(0);
    const TReference* ref = SheetReference(range);
    if (!ref) return TssValue::CreateError(errNA);
    // Slots 0 to 2 hold arguments 1 to 3. A slot that stays null was not given, and its default
    // below applies.
    const TssValue* options[3] = {};
    for (int i = 1; i < arguments.Count(); ++i) {
        options[i - 1] = ResolveArgument(arguments, i, extra, false);
        if (options[i - 1]->IsError()) return TssValue::Clone(options[i - 1]);
    }
    bool crc = false, withCellInfo = false, skipEmpty = false;
    // A missing or empty algorithm leaves `crc` false, which means MD5. A name other than the two,
    // compared without regard to case, is #VALUE!.
    if (options[0] && !options[0]->IsEmpty()) {
        QString algorithm;
        if (!manager->ValueToText(*options[0], algorithm)) return TssValue::CreateError(errValue);
        crc = algorithm.compare(QStringLiteral("CRC32"), Qt::CaseInsensitive) == 0;
        if (!crc && algorithm.compare(QStringLiteral("MD5"), Qt::CaseInsensitive) != 0)
            return TssValue::CreateError(errValue);
    }
    if ((options[1] && !ReadHashFlag(*options[1], manager, withCellInfo)) ||
        (options[2] && !ReadHashFlag(*options[2], manager, skipEmpty)))
        return TssValue::CreateError(errValue);
    try {
        QByteArray stream;
        TssValueArrayLease values = manager->GetValueArray(range);
        // The values come column by column, so the index splits into column i / rows and row i %
        // rows: with 3 rows, index 4 is the second column, second row. The division is reached
        // only when there are values.
        const int rows = values->Rect().RowCount();
        for (int i = 0; i < values->Count(); ++i) {
            const TssValue& value = *values->GetValue(i);
            // A skipped cell adds neither its kind nor its cell information. Without cell
            // information, 1, empty, 2 then hashes like 1, 2. An empty text is not skipped.
            if (value.IsEmpty() && skipEmpty) continue;
            AppendHashedValue(stream, value);
            if (withCellInfo)
                ref->Sheet->GetCellHashInfo(
                    ssPoint(values->Rect().GetLeft() + i / rows, values->Rect().GetTop() + i % rows), stream);
        }
        // Nothing was hashed because every cell was skipped: the result is the number 0, not the
        // hash text of zero bytes.
        if (stream.isEmpty()) return TssValue::CreateNumber(0);
        return TssValue::CreateString(crc ? HashTextCRC32(stream) : HashTextMD5(stream));
    } catch (const std::exception&) {
        // A read too deep (TssDeferredEvaluation) passes: the call is made again.
        return TssValue::CreateError(errUnknown);
    }
}

// The value a mail-address hook gives, #N/A without one.
TssValuePtr MailAddress(TssFunctionExtra& extra, bool admin)
{
    // Stays null both when the host offers no functions and when the hook returns no value; either
    // way the result is #N/A.
    TssValuePtr value;
    if (IssHostFunctions* functions = extra.Sheet->Workbook()->Host().Functions())
        value = admin ? functions->AdminMailAddress(extra.Sheet) : functions->ValidMailAddress(extra.Sheet);
    return value ? std::move(value) : TssValue::CreateError(errNA);
}

TssValuePtr FnValidMailAddress(const TssValueList&, TssValueManager*, TssFunctionExtra& extra)
{
    return MailAddress(extra, false);
}

TssValuePtr FnAdminMailAddress(const TssValueList&, TssValueManager*, TssFunctionExtra& extra)
{
    return MailAddress(extra, true);
}

TssValuePtr FnAttachmentSize(const TssValueList& arguments, TssValueManager*, TssFunctionExtra&)
{
    const TReference* ref = SheetReference(*arguments.GetItem(0));
    if (!ref) return TssValue::CreateError(errNA);
    // The size belongs to one cell, so a range is refused instead of being cut down to its top
    // left cell.
    if (ref->IsRange()) return TssValue::CreateError(errValue);
    const int64_t size = ref->Sheet->GetAttachmentSize(ref->TopLeft.GetCol(), ref->TopLeft.GetRow());
    // A size of 0 is a valid result; a negative one means that there is no size to give.
    return size < 0 ? TssValue::CreateError(errValue) : TssValue::CreateNumber(double(size));
}

// Stand-ins for the aggregates whose families are not registered.
TssValuePtr FnSumAlias(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->SumValues(a); }
TssValuePtr FnCountAlias(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->CountNumbers(a); }
TssValuePtr FnCountAAlias(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->CountNonEmpty(a); }
TssValuePtr FnMinAlias(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->MinValue(a); }
TssValuePtr FnMaxAlias(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->MaxValue(a); }
TssValuePtr FnAverageAlias(const TssValueList& a, TssValueManager* m, TssFunctionExtra&) { return m->AverageValues(a); }
// Joins the arguments without a separator; the first one that can't be read as text gives the
// result.
TssValuePtr FnConcatenateAlias(const TssValueList& arguments, TssValueManager* manager, TssFunctionExtra& extra)
{
    QString joined;
    for (int i = 0; i < arguments.Count(); ++i) {
        QString text;
        if (TssValuePtr failed = ReadTextArgument(arguments, i, extra, *manager, text)) return failed;
        joined += text;
    }
    return TssValue::CreateString(joined);
}

// Returns the registered function so that the caller can go on to set more on it, as the loop over
// `own` does with SetVolatile.
TssFunction* RegisterOwn(TssFunctionRepository& repository, const QString& name, TssFunctionCallback callback,
                         int minArgs, int maxArgs, bool alias = false)
{
    TssFunction* function = repository.Register(
        TssFunction::Create(ssCategoryOmbrel, GetFunctionNames(name), callback, true, alias, false));
    function->SetArgCount(minArgs, maxArgs);
    return function;
}

} // namespace

QString HashTextCRC32(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data has to be set before the buffer is opened; QBuffer ignores setData on an open
    // buffer.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    quint32 crc = 0;
    StreamCRC32(buffer, crc);
    // The number is written without leading zeros and padded to two digits only, not to eight: 0xA
    // gives "0A", 0x1F3 gives "1F3".
    return QString::number(crc, 16).toUpper().rightJustified(2, u'0');
}

QString HashTextMD5(const QByteArray& bytes)
{
    // toHex writes lower-case digits, hence toUpper; the 16 bytes give 32 characters.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

void RegisterOmbrelFunctions(TssFunctionRepository& repository)
{
    const struct {
        const char* suffix;
        TssFunctionCallback callback;
        int minArgs;
        int maxArgs;
        bool volatileResult;
        // Rows with this flag are left out under the prefix OMB: of the 12 rows, OMB gets 9 and HX
        // all 12.
        bool hxOnly;
    } own[] = {
        {"CONCATLIST", FnConcatList, 1, ssUnboundedArgs, false, false},
        {"DISPLAYTEXT", FnDisplayText, 1, 1, false, false},
        {"MOAXIS", FnMoAxis, 0, 1, false, false},
        {"MOAXISVAL", FnMoAxisVal, 0, 1, false, false},
        {"MOGETSHEETNAME", FnMoGetSheetName, 1, 3, false, false},
        {"MOITEMNUM", FnMoItemNum, 0, 0, false, false},
        {"MOGETSHEETNAMEFROMITEMNUM", FnMoGetSheetNameFromItemNum, 1, 3, false, true},
        {"PATNUM", FnPatNum, 0, 1, false, false},
        {"HASH", FnHash, 1, 4, false, false},
        {"VALIDMAILADDRESS", FnValidMailAddress, 0, 0, true, false},
        {"ADMAILADDRESS", FnAdminMailAddress, 0, 0, false, true},
        {"PJSIZE", FnAttachmentSize, 1, 1, true, true},
    };
    for (const char* prefix : {"OMB", "HX"}) {
        // Compares the characters; comparing the two pointers would not be reliable.
        const bool hx = QByteArray(prefix) == "HX";
        for (const auto& f : own) {
            if (f.hxOnly && !hx) continue;
            RegisterOwn(repository, QString::fromLatin1(prefix) + QString::fromLatin1(f.suffix), f.callback,
                        f.minArgs, f.maxArgs)
                ->SetVolatile(f.volatileResult);
        }
    }
    const struct {
        const char* name;
        TssFunctionCallback standIn;
    } aliases[] = {
        {"SUM", FnSumAlias}, {"COUNT", FnCountAlias},     {"COUNTA", FnCountAAlias},
        {"MIN", FnMinAlias}, {"MAX", FnMaxAlias},         {"AVERAGE", FnAverageAlias},
        {"CONCATENATE", FnConcatenateAlias},
    };
    for (const auto& a : aliases) {
        const TssFunction* standard = repository.Find(QString::fromLatin1(a.name), flEN);
        RegisterOwn(repository, QStringLiteral("HXMS.") + QString::fromLatin1(a.name),
                    standard ? standard->Callback() : a.standIn, 1, ssUnboundedArgs, true);
    }
}
