/*
 * Turns a selected range into tab-separated text and into a versioned little-endian stream, and
 * rebuilds a one-sheet workbook from that stream. The stream holds the version, the 0-based
 * rectangle and the sheet name, then records for values, carried cell information and merged
 * areas, each led by a marker byte. On reading, TFieldReader checks each field against the bytes
 * left and CellInside checks each cell against the rectangle. An unknown version raises to the
 * caller; other unreadable data empties the workbook and is reported through the result and the
 * log. Writer and reader must change together.
 */
#include "spreadsheet/clipboard/ssClipboardStream.h"

#include "common/base/HxException.h"
#include "common/base/Rect.h"
#include "common/text/TextUtils.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QtEndian>

#include <cstring>
#include <memory>

namespace {

constexpr int32_t kVersion = 1;
constexpr uint8_t kValueRecord = 1, kInfoRecord = 2, kMergeRecord = 3;

// The byte order is fixed whatever the machine, and callers name T so that the field's width does
// not depend on the argument's type.
template <typename T>
void Put(QByteArray& out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// The column takes the low 12 bits and the row those above, both 1-based: column 3, row 2 gives 3
// + 2 * 4096 = 8195. A column above 4095 would spill into the row.
uint32_t Packed(int col, int row) { return uint32_t(col) | (uint32_t(row) << 12); }

// The length counts UTF-16 units, not bytes, and no terminator follows: "AB" takes 4 + 4 bytes.
void PutText(QByteArray& out, const QString& text)
{
    Put<int32_t>(out, int32_t(text.size()));
    for (QChar c : text)
        Put<uint16_t>(out, c.unicode());
}

void WriteValue(QByteArray& out, int col, int row, const TssValue& value)
{
    // Tested before the marker goes out, so that a reference leaves no half record; its cell is
    // simply absent from the stream.
    if (value.IsReference())
        return;
    out.append(char(kValueRecord));
    Put<uint32_t>(out, Packed(col, row));
    // Four bytes precede the content, the last of them unused, and ReadValue takes them in the
    // same order. A number's record is thus 1 + 4 + 4 + 8 = 17 bytes, while an empty value ends
    // after these four.
    out.append(char(value.Kind()));
    out.append(char(value.NumberKind()));
    out.append(char(value.QuotePrefix() ? 1 : 0));
    out.append(char(0));
    if (value.IsBoolean())
        out.append(char(value.GetBoolean() ? 1 : 0));
    else if (value.IsNumber())
        Put<double>(out, value.AsNumber());
    else if (value.IsString())
        PutText(out, value.GetText());
    else if (value.IsError())
        out.append(char(value.GetErrorCode()));
}

// Reads the stream's fields, each checked against the bytes left; a field
// that does not fit ends the reading.
class TFieldReader {
public:
    explicit TFieldReader(const QByteArray& data) : m_data(data) {}
    qsizetype Left() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return Left() == 0; }
    template <typename T>
    T Get()
    {
        // Must come before the read, which takes bytes straight from the buffer without a bounds
        // check.
        Need(qsizetype(sizeof(T)));
        T value = qFromLittleEndian<T>(m_data.constData() + m_pos);
        m_pos += qsizetype(sizeof(T));
        return value;
    }
    // A count of UTF-16 units that must fit in what is left.
    QString Text(const char* what)
    {
        const int32_t length = Get<int32_t>();
        // Dividing what is left avoids overflow from doubling the length: with 9 bytes left, 4
        // units pass and 5 do not. The test also comes before the string is allocated.
        if (length < 0 || qsizetype(length) > Left() / 2)
            throw Exception(QStringLiteral("%1 of %2 characters with %3 bytes left")
                                .arg(QLatin1String(what)).arg(length).arg(Left()));
        QString text(length, Qt::Uninitialized);
        for (int32_t i = 0; i < length; ++i)
            text[i] = QChar(Get<uint16_t>());
        return text;
    }
    QByteArray Bytes(int64_t size)
    {
        // Zero is refused too, since the writer makes no information record for an empty stream.
        // The 64-bit size is compared before it is narrowed.
        if (size <= 0 || size > Left())
            throw Exception(QStringLiteral("cell content of %1 bytes with %2 bytes left").arg(size).arg(Left()));
        QByteArray bytes = m_data.mid(m_pos, qsizetype(size));
        m_pos += qsizetype(size);
        return bytes;
    }

private:
    void Need(qsizetype size)
    {
        if (Left() < size)
            throw Exception(QStringLiteral("a field of %1 bytes with %2 bytes left").arg(size).arg(Left()));
    }
    // Held by reference, so the array must outlive the reader.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// A packed cell of the copied rectangle (0-based), or a refusal.
TssPoint CellInside(uint32_t packed, const TRect& rect)
{
    // Undoes Packed: 8195 gives column 3, row 2.
    const int col = int(packed & 0xFFFu);
    const int row = int(packed >> 12);
    // The rectangle is 0-based and the packed cell 1-based, hence the + 1: Left 2 and Right 4
    // admit columns 3 to 5.
    if (col < rect.Left + 1 || col > rect.Right + 1 || row < rect.Top + 1 || row > rect.Bottom + 1)
        throw Exception(QStringLiteral("cell %1,%2 outside the copied cells").arg(col).arg(row));
    return ssPoint(col, row);
}

// The caller has already taken the marker and the cell. The case numbers must stay those that
// Kind() writes.
TssValuePtr ReadValue(TFieldReader& in)
{
    const uint8_t kind = in.Get<uint8_t>();
    const uint8_t numberKind = in.Get<uint8_t>();
    in.Get<uint8_t>(); // quote flag: a non-empty text carries it
    in.Get<uint8_t>();
    switch (kind) {
    case 0:
        return TssValue::Create();
    case 1:
        return TssValue::CreateBoolean(in.Get<uint8_t>() != 0);
    case 2: {
        // Checked before the cast below, so that no number outside the enumeration becomes a
        // display kind.
        if (numberKind > uint8_t(TssNumberKind::Time))
            throw Exception(QStringLiteral("number display kind %1").arg(numberKind));
        TssValuePtr value = TssValue::CreateNumber(in.Get<double>());
        if (numberKind != 0)
            value->SetNumberKind(TssNumberKind(numberKind));
        return value;
    }
    case 3: {
        const QString text = in.Text("a text");
        TssValuePtr value = TssValue::CreateString(text);
        // Derived from the text, not from the flag byte skipped above: any non-empty text gets the
        // prefix, even if its flag was 0.
        value->SetQuotePrefix(!text.isEmpty());
        return value;
    }
    case 4: {
        const uint8_t code = in.Get<uint8_t>();
        if (code >= ssErrorCodeCount)
            throw Exception(QStringLiteral("error code %1").arg(code));
        return TssValue::CreateError(code);
    }
    default:
        throw Exception(QStringLiteral("value kind %1").arg(kind));
    }
}

} // namespace

QString PasteResultName(TssPasteResult result)
{
    // Picked by the enumeration's numeric value, so the names must keep its order; a value past
    // the end gives an empty string.
    static const char* const names[] = {
        "peOk", "peCancel", "peNoReadableFormat", "peWinClipError", "peReadBiffError", "peMultipleSheets",
        "peMultipleSelection", "peMergeMismatch", "peSelectionOverflow", "peDestinationOverflow",
        "peColRowOverflow", "pePBPastePointOutsideInsersectPB", "pePBWidthOverflow",
        "pePBPartialRecordPasteOverflowRecord", "pePBSourceHeightNotMultiple", "pePBPastePointNotTopMost",
        "pePBDestRowIncompatible", "pePBSrcRowIncompatible", "pePBMergeMismatch", "pePBCannotAddLines"};
    const auto index = size_t(result);
    return index < std::size(names) ? QLatin1String(names[index]) : QString();
}

// Until the host turns the carried bytes back into its own information, the
// cell behaves as a plain, unlocked, non-editable cell whose value is exported.
TssCustomCellInfo* TssClipboardCellInfo::Clone(bool withData) const
{
    // The caller owns the copy. Without its data it carries no bytes, and WriteClipboardStream
    // then writes no information record for it.
    auto copy = std::make_unique<TssClipboardCellInfo>();
    if (withData)
        copy->m_stream = m_stream;
    return copy.release();
}
TssEditorKind TssClipboardCellInfo::GetEditorKind() const { return TssEditorKind::NotEditable; }
TssScrollState TssClipboardCellInfo::GetScrollState() const { return 0; }
void TssClipboardCellInfo::SetScrollPressed(int, bool) {}
void TssClipboardCellInfo::ResetScrollState() {}
TssValuePtr TssClipboardCellInfo::GetDefaultValue() const { return nullptr; }
bool TssClipboardCellInfo::HoldsInput() const { return false; }
bool TssClipboardCellInfo::IsLocked() const { return false; }
int TssClipboardCellInfo::GetXLSXFormula(const TssCell&, const IssCellExportContext&, QString&) const { return 0; }
bool TssClipboardCellInfo::IsExported() const { return true; }

QString SelectionToText(TssSheet& sheet, const TRect& selection)
{
    const QChar separator = sheet.Workbook()->FormatSettings().ListSeparator;
    QString text;
    for (int row = selection.Top + 1; row <= selection.Bottom + 1; ++row) {
        for (int col = selection.Left + 1; col <= selection.Right + 1; ++col) {
            TssCell cell(&sheet, col, row);
            int anchorCol = col, anchorRow = row;
            sheet.GetMergeAnchor(col, row, anchorCol, anchorRow);
            const TssCustomCellInfo* info = sheet.Cells().CellInfos().GetCellInfo(col, row);
            // Cells of a merge other than its anchor give an empty field, as do cells not
            // exported, so the text appears once and the columns stay aligned.
            if ((anchorCol == col && anchorRow == row) && (!info || info->IsExported())) {
                uint32_t color = 0;
                QString shown;
                cell.GetDisplayTextAndColor(color, shown);
                text += QuoteCsvField(shown, separator);
            }
            text += u'\t';
        }
        // Each field was followed by a tab, so the row's last one is cut: cells 1 and 2 give 1,
        // tab, 2. The final line break goes the same way below.
        text.chop(1);
        text += QStringLiteral("\r\n");
    }
    text.chop(2);
    // Runs over the finished text, so no-break spaces within cells become plain ones too.
    text.replace(QChar(0x00A0), QChar(u' '));
    return text;
}

QByteArray WriteClipboardStream(TssSheet& sheet, const TRect& selection)
{
    QByteArray out;
    Put<int32_t>(out, kVersion);
    for (int v : {selection.Left, selection.Top, selection.Right, selection.Bottom})
        Put<int32_t>(out, v);
    PutText(out, sheet.Name());
    for (int row = selection.Top + 1; row <= selection.Bottom + 1; ++row) {
        for (int col = selection.Left + 1; col <= selection.Right + 1; ++col) {
            const TssCustomCellInfo* info = sheet.Cells().CellInfos().GetCellInfo(col, row);
            // This withholds only the value; a cell that is not exported can still write its
            // carried bytes below.
            if (!info || info->IsExported()) {
                if (const TssValue* value = sheet.GetValue(col, row))
                    WriteValue(out, col, row, *value);
            }
            // The cast gives null both for a cell without information and for information of
            // another class, and neither gets a record.
            const auto* carried = dynamic_cast<const TssClipboardCellInfo*>(info);
            if (carried && !carried->GetStream().isEmpty()) {
                out.append(char(kInfoRecord));
                Put<uint32_t>(out, Packed(col, row));
                Put<int64_t>(out, carried->GetStream().size());
                out.append(carried->GetStream());
            }
        }
    }
    QList<TssRect> merges;
    sheet.Cells().MergedCells().GetMergesInside(
        ssRect(selection.Left + 1, selection.Top + 1, selection.Right + 1, selection.Bottom + 1), merges);
    for (const TssRect& r : merges) {
        out.append(char(kMergeRecord));
        Put<uint32_t>(out, Packed(r.GetLeft(), r.GetTop()));
        Put<uint32_t>(out, Packed(r.GetRight(), r.GetBottom()));
    }
    return out;
}

// Only the pointer is kept and the bytes are taken in Read, so the device must stay valid until
// then.
bool TssOmbrelClipboardReader::SetStream(QIODevice* stream)
{
    m_stream = stream;
    return stream != nullptr;
}

void TssOmbrelClipboardReader::Read()
{
    TssWorkbook* workbook = GetWorkbook();
    // The old content goes first, even when no stream is set; that case ends as peOk with an empty
    // workbook.
    workbook->Clear();
    m_result = TssPasteResult::peOk;
    m_problem.clear();
    if (!m_stream)
        return;
    const QByteArray data = m_stream->readAll();
    TFieldReader in(data);
    int32_t version = 0;
    // A stream too short for a version joins the unreadable data handled below, whereas a complete
    // but different version, say 2, raises to the caller.
    try {
        version = in.Get<int32_t>();
    } catch (const Exception& e) {
        m_problem = e.Message();
    }
    if (m_problem.isEmpty() && version != kVersion)
        throw Exception(QStringLiteral("Unknown clipboard format version %1").arg(version));
    try {
        // Raised again inside the try so that one handler deals with all unreadable data.
        if (!m_problem.isEmpty())
            throw Exception(m_problem);
        TRect rect;
        rect.Left = in.Get<int32_t>();
        rect.Top = in.Get<int32_t>();
        rect.Right = in.Get<int32_t>();
        rect.Bottom = in.Get<int32_t>();
        // The edges are 0-based, so Right may reach ssMaxCol - 1, which is column ssMaxCol in the
        // cells' 1-based count.
        if (rect.Left < 0 || rect.Top < 0 || rect.Right < rect.Left || rect.Bottom < rect.Top ||
            rect.Right >= ssMaxCol || rect.Bottom >= ssMaxRow)
            throw Exception(QStringLiteral("copied rectangle %1,%2..%3,%4")
                                .arg(rect.Left).arg(rect.Top).arg(rect.Right).arg(rect.Bottom));
        QString name = in.Text("a sheet name");
        // Cut at the first null character before the name is validated.
        if (const qsizetype nul = name.indexOf(QChar(0)); nul >= 0)
            name.truncate(nul);
        if (!TssSheet::IsValidSheetName(name))
            throw Exception(QStringLiteral("sheet name \"%1\"").arg(name));
        TssSheet* sheet = workbook->AddSheet(name);
        sheet->Selection().Clear();
        // The copied rectangle becomes the sheet's only selection, which keeps its extent even
        // where cells had nothing to write.
        sheet->Selection().Add(rect);
        // The stream gives no record count, so it must end exactly after a record. Each pass takes
        // at least the marker byte, so the loop ends.
        while (!in.AtEnd()) {
            const uint8_t marker = in.Get<uint8_t>();
            if (marker == kValueRecord) {
                const TssPoint p = CellInside(in.Get<uint32_t>(), rect);
                sheet->Cells().Values().SetValueAt(p, ReadValue(in));
            } else if (marker == kInfoRecord) {
                const TssPoint p = CellInside(in.Get<uint32_t>(), rect);
                auto info = std::make_unique<TssClipboardCellInfo>();
                info->SetStream(in.Bytes(in.Get<int64_t>()));
                // The sheet's cell information takes the object over through release.
                sheet->Cells().CellInfos().SetItemAt(p, info.release());
            } else if (marker == kMergeRecord) {
                // The corners are read in separate statements because C++ does not fix the order
                // in which arguments are evaluated.
                const TssPoint topLeft = CellInside(in.Get<uint32_t>(), rect);
                const TssPoint bottomRight = CellInside(in.Get<uint32_t>(), rect);
                if (bottomRight.GetCol() < topLeft.GetCol() || bottomRight.GetRow() < topLeft.GetRow())
                    throw Exception(QStringLiteral("an inverted merged area"));
                sheet->Cells().MergedCells().Add(
                    ssRect(topLeft.GetCol(), topLeft.GetRow(), bottomRight.GetCol(), bottomRight.GetRow()));
            } else {
                throw Exception(QStringLiteral("record marker %1").arg(marker));
            }
        }
    } catch (const Exception& e) {
        m_problem = e.Message();
        m_result = TssPasteResult::peNoReadableFormat;
        // Drops the cells read before the failure, so that a damaged stream never leaves a partial
        // sheet.
        workbook->Clear();
        workbook->Log(1, QStringLiteral("Clipboard data not readable: ") + m_problem);
    }
}
