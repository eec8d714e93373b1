/*
 * Keeps, for cells of a pattern's model block, the sets of display texts that let an item stay
 * visible, and turns them into filtered-out rows. Apply has ComputeVisibleItems compare what each
 * filtered cell shows in every item, giving one bit per item, and WriteToHeader then flags all
 * rows of an item alike. Columns are keyed by the packed position of their cell in the first item,
 * so ShiftRows has to rekey them when the block moves. ApplyPatternFilters runs this over a whole
 * workbook and empties a filter that leaves nothing visible.
 */
#include "qst/core/document/QstPatternFilter.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/settings/LogWriter.h"
#include "common/xml/SAXElement.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/document/QstPattern.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/header/ssSheetHeader.h"
#include "spreadsheet/model/selection/ssUndoRedoData.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/ssCellStorage.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

void TQstPatternFilter::ThrowColumnMissing(int col, int row)
{
    throw Exception(LangTextFmt(QstText::PatternFilterColumnMissing, col, row));
}

TBooleanArray::TBooleanArray(int size, bool allSet) : m_size(size)
{
    HX_CHECK(size >= 0);
    // One word more than a multiple of 32 needs, so size 0 still has a word. With `allSet` the
    // bits past the size are set too; the range check in Get hides them, and the count comes from
    // the size, not from the words.
    m_words.assign(size_t(size / 32 + 1), allSet ? 0xFFFFFFFFu : 0u);
    m_setCount = allSet ? size : 0;
}

bool TBooleanArray::Get(int index) const
{
    if (index < 0 || index >= m_size)
        return false;
    // Index 37 is bit 5 of word 1.
    return (m_words[size_t(index / 32)] >> (index % 32)) & 1u;
}

void TBooleanArray::Clear(int index)
{
    // Get is false both out of range and for a clear bit, so the count drops once per bit however
    // often it is cleared.
    if (!Get(index))
        return;
    m_words[size_t(index / 32)] &= ~(1u << (index % 32));
    --m_setCount;
}

void TBooleanArray::Set(int index)
{
    if (index < 0 || index >= m_size || Get(index))
        return;
    m_words[size_t(index / 32)] |= 1u << (index % 32);
    ++m_setCount;
}

void TQstPatternFilterColumn::AddValue(const QString& text, const TssValue* value, TNumberFormat* format)
{
    // Contains folds its text the same way, so "Paris" and "PARIS" are one entry; the first one
    // added keeps its text, value and format.
    const QString key = text.toCaseFolded();
    if (m_values.count(key))
        return;
    TFilterValue& added = m_values[key];
    added.Text = text;
    added.Value = value ? TssValue::Clone(value) : nullptr;
    added.Format = format;
}

std::unique_ptr<TQstPatternFilterColumn> TQstPatternFilterColumn::Clone(TQstPatternFilter* filter,
                                                                        const TssPoint& position) const
{
    auto copy = std::make_unique<TQstPatternFilterColumn>(filter, position);
    // AddValue clones each value again, so the copy outlives this column; the format pointer is
    // shared, as the workbook owns it.
    for (const auto& [key, value] : m_values)
        copy->AddValue(value.Text, value.Value.get(), value.Format);
    return copy;
}

std::vector<const TFilterValue*> TQstPatternFilterColumn::Values() const
{
    // The pointers go into the map's own nodes: adding values leaves them valid, ClearValues or
    // destroying the column does not.
    std::vector<const TFilterValue*> values;
    for (const auto& entry : m_values)
        values.push_back(&entry.second);
    return values;
}

TQstPatternFilter::TQstPatternFilter(IQstFilteredPattern* pattern) : m_pattern(pattern)
{
    HX_CHECK(pattern != nullptr);
}

TQstPatternFilterColumn* TQstPatternFilter::FindColumn(const TssPoint& position) const
{
    auto it = m_columns.find(position.Value);
    return it == m_columns.end() ? nullptr : it->second.get();
}

TQstPatternFilterColumn& TQstPatternFilter::GetColumn(const TssPoint& position) const
{
    TQstPatternFilterColumn* column = FindColumn(position);
    if (!column)
        ThrowColumnMissing(position.GetCol(), position.GetRow());
    return *column;
}

void TQstPatternFilter::InitColumns()
{
    // Accepted values are lost here, even when there turns out to be no sheet or no block.
    m_columns.clear();
    TssSheet* sheet = m_pattern->FilterSheet();
    const TssRect block = m_pattern->FilterBlock();
    if (!sheet || block.IsEmpty())
        return;
    for (int row = block.GetTop(); row <= block.GetBottom(); ++row)
        for (int col = block.GetLeft(); col <= block.GetRight(); ++col) {
            const TssPoint position = ssPoint(col, row);
            // Asked of the merged areas themselves: a cell's merged style flag may lag behind them.
            TssRect merged;
            // The top left cell of a merged area stays a column, since it is the one that shows
            // the text: a merge over B2:C3 gives a column for B2 alone.
            if (sheet->Cells().MergedCells().FindRectContaining(position, merged) && !(merged.TopLeft == position))
                continue;
            m_columns[position.Value] = std::make_unique<TQstPatternFilterColumn>(this, position);
        }
}

std::unique_ptr<TBooleanArray> TQstPatternFilter::ComputeVisibleItems() const
{
    const int items = std::max(0, m_pattern->GetItemCount());
    auto visible = std::make_unique<TBooleanArray>(items, true);
    std::vector<const TQstPatternFilterColumn*> filtered;
    // A column without values sets no condition. Were it kept, Contains would fail for every text
    // and hide all items.
    for (const auto& [key, column] : m_columns)
        if (column->HasValues())
            filtered.push_back(column.get());
    TssSheet* sheet = m_pattern->FilterSheet();
    if (filtered.empty() || !sheet)
        return visible;
    const int height = m_pattern->FilterBlock().RowCount();
    for (int item = 0; item < items; ++item) {
        // Computed in 64 bits, as item times height may pass the int range. With a block on rows 5
        // to 7, a column at row 6 is read for item index 2 at row 6 + 2 * 3 = 12.
        const int64_t offset = int64_t(item) * height;
        for (const TQstPatternFilterColumn* column : filtered) {
            const int64_t row = column->Position().GetRow() + offset;
            QString text;
            // Past the last row no cell is read and the text stays empty, so the item passes only
            // if the empty text is an accepted value.
            if (row <= ssMaxRow) {
                TssMFCCellResult look;
                TssCell(sheet, column->Position().GetCol(), int(row)).GetDisplayInfo(look, text);
            }
            if (!column->Contains(text)) {
                visible->Clear(item);
                break;
            }
        }
    }
    return visible;
}

void TQstPatternFilter::WriteToHeader(const TBooleanArray& visible)
{
    TssSheet* sheet = m_pattern->FilterSheet();
    // Bits computed for another item count would not match the rows, so they are ignored as a
    // whole.
    if (!sheet || visible.Size() != m_pattern->GetItemCount())
        return;
    const TssRect block = m_pattern->FilterBlock();
    const int height = block.RowCount();
    TssSheetHeader& rows = sheet->RowHeader();
    for (int item = 0; item < visible.Size(); ++item) {
        // Visible items are written as well, which brings back rows hidden by an earlier run.
        const bool hidden = !visible.Get(item);
        for (int line = 0; line < height; ++line) {
            const int64_t row = block.GetTop() + int64_t(item) * height + line;
            if (row > ssMaxRow)
                return;
            // The header counts from 0.
            rows.SetFilteredOut(int(row) - 1, hidden);
        }
    }
    if (sheet->Workbook())
        sheet->Workbook()->ShowActiveSheet();
}

bool TQstPatternFilter::Apply()
{
    // With filtering off the row flags are left as they are.
    if (!m_pattern->AllowsFilter())
        return true;
    const std::unique_ptr<TBooleanArray> visible = ComputeVisibleItems();
    WriteToHeader(*visible);
    // A pattern with no items also gives false.
    return visible->SetCount() > 0;
}

void TQstPatternFilter::ClearValues()
{
    // The columns themselves stay and can still be found; with no values left, the next
    // ComputeVisibleItems keeps every item.
    for (auto& [key, column] : m_columns)
        column->ClearValues();
}

void TQstPatternFilter::Assign(const TQstPatternFilter& other)
{
    // Clearing first would destroy the source of a self-assignment.
    if (&other == this)
        return;
    m_columns.clear();
    // Each column is cloned with this filter as its owner, at its old position. The pattern
    // pointer is not taken over, so positions fit only if both blocks start at the same cell.
    for (const auto& [key, column] : other.m_columns)
        m_columns[key] = column->Clone(this, column->Position());
}

std::unique_ptr<TQstPatternFilter> TQstPatternFilter::Clone() const
{
    auto copy = std::make_unique<TQstPatternFilter>(m_pattern);
    copy->Assign(*this);
    return copy;
}

void TQstPatternFilter::ShiftRows(int offset)
{
    if (offset == 0)
        return;
    // A separate map is needed because a new key may equal one not moved yet: shifting by 2 takes
    // row 5 to row 7, where another column may stand.
    std::map<uint32_t, std::unique_ptr<TQstPatternFilterColumn>> moved;
    for (const auto& [key, column] : m_columns) {
        if (!column->HasValues())
            continue;
        const int row = column->Position().GetRow() + offset;
        // A column pushed off the sheet is dropped together with its values.
        if (row < 1 || row > ssMaxRow)
            continue;
        const TssPoint position = ssPoint(column->Position().GetCol(), row);
        moved[position.Value] = column->Clone(this, position);
    }
    // InitColumns reads the block from the pattern, so the pattern must already have moved. When
    // some values did move, only their columns remain and FindColumn gives null for the other
    // cells.
    if (moved.empty()) {
        InitColumns();
        return;
    }
    m_columns = std::move(moved);
}

void ApplyPatternFilters(TssWorkbook& workbook)
{
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        auto* sheet = QstSheetOf(workbook.GetSheet(i));
        for (int p = 0; sheet && p < sheet->GetPatternCount(); ++p) {
            TQstPatternBuilder* pattern = sheet->GetPattern(p);
            TQstPatternFilter* filter = pattern->Filter();
            if (!filter || filter->Apply())
                continue;
            // Clearing alone leaves the rows flagged by the first Apply; the second one rewrites
            // them as visible.
            filter->ClearValues();
            filter->Apply();
            workbook.Log(llWarn, QStringLiteral("Invalid filter for pattern %s cleared."), pattern->Name);
        }
    }
}

TQstPatternSorting::~TQstPatternSorting() = default;

std::unique_ptr<TQstPatternSorting> TQstPatternSorting::Clone() const
{
    auto copy = std::make_unique<TQstPatternSorting>(m_tag);
    // Null entries are copied as null, so indexes into the cells stay the same.
    for (const auto& cells : m_cells)
        copy->m_cells.push_back(cells ? cells->Clone() : nullptr);
    copy->m_sortItems = m_sortItems;
    return copy;
}
