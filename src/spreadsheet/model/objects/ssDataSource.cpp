/*
 * Describes where a cell's list of items comes from (a list named by the host, a sheet range, a
 * formula giving a reference, or fixed texts) and produces those items. The kind set by the
 * factory functions tells which fields hold data, and the methods branch on it. AssignItems takes
 * fixed texts directly; otherwise ResolveRange finds the sheet and rectangle to read. Ranges are
 * moved by the cell's offset on each use, whereas ShiftReferences, MoveRelativeRows and
 * RenameSheet rewrite the stored source. A range that no longer fits the sheet is stored as an
 * empty rectangle.
 */
#include "spreadsheet/model/objects/ssDataSource.h"

#include "common/base/HxException.h"
#include "common/containers/StringHashSet.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/comparison/ModelComparers.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/references/Reference.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/MemorySize.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>
#include <unordered_set>

namespace {
const QString kDataSourceModule = QStringLiteral("Spreadsheet/UssDataSource");
} // namespace

TssDataSource::TssDataSource(const TssCell& anchor) : TssBasedObject(anchor) {}
TssDataSource::~TssDataSource() = default;

// For this kind m_text is the name of the list, looked up through the host each time the source is
// resolved.
std::unique_ptr<TssDataSource> TssDataSource::CreateNamed(const TssCell& cell, const QString& name)
{
    auto source = std::make_unique<TssDataSource>(cell);
    source->m_kind = TssDataSourceKind::NamedList;
    source->m_text = name;
    return source;
}

// For this kind m_text is a sheet name; left empty, it stands for the sheet of the cell being
// resolved.
std::unique_ptr<TssDataSource> TssDataSource::CreateRange(const TssCell& cell, const QString& sheetName,
                                                          const TssRect& range, const TssRefFlags& flags)
{
    auto source = std::make_unique<TssDataSource>(cell);
    source->m_kind = TssDataSourceKind::Range;
    source->m_text = sheetName;
    source->m_range = range;
    source->m_flags = flags;
    return source;
}

// Takes ownership of `formula`, which must not be null: the methods below use m_formula for this
// kind without testing it.
std::unique_ptr<TssDataSource> TssDataSource::CreateFormula(const TssCell& cell, TssFormula* formula)
{
    HX_ASSERT(formula != nullptr, kDataSourceModule, __LINE__);
    auto source = std::make_unique<TssDataSource>(cell);
    source->m_kind = TssDataSourceKind::Formula;
    source->m_formula.reset(formula);
    return source;
}

std::unique_ptr<TssDataSource> TssDataSource::CreateFixedList(const TssCell& cell, const QStringList& items)
{
    auto source = std::make_unique<TssDataSource>(cell);
    source->m_kind = TssDataSourceKind::FixedList;
    source->m_items = items;
    return source;
}

// The range coordinates are copied unchanged while the anchor becomes `cell`. The formula is
// copied for that cell's workbook, so both sources can be changed independently.
std::unique_ptr<TssDataSource> TssDataSource::CreateCopy(const TssDataSource& source, const TssCell& cell)
{
    auto copy = std::make_unique<TssDataSource>(cell);
    copy->m_kind = source.m_kind;
    copy->m_text = source.m_text;
    copy->m_range = source.m_range;
    copy->m_flags = source.m_flags;
    copy->m_items = source.m_items;
    if (source.m_formula)
        copy->m_formula.reset(source.m_formula->CreateCopy(cell.GetWorkbook(), nullptr));
    return copy;
}

// Row insertion ---------------------------------------------------------------

bool TssDataSource::IsOnChangedSheet(TssSheet* sheet, TssSheet* changedSheet) const
{
    // A source that names its sheet is matched by that name alone; `sheet` matters only when the
    // name is empty.
    if (!m_text.isEmpty())
        return changedSheet && SameNameText(m_text, changedSheet->Name());
    return sheet == changedSheet
        || (sheet && changedSheet && SameNameText(sheet->Name(), changedSheet->Name()));
}

bool TssDataSource::ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const
{
    switch (m_kind) {
    case TssDataSourceKind::Formula:
        return m_formula->ReferencesArea(sheet, changedSheet, area);
    case TssDataSourceKind::Range:
        // Whole columns already take in every row, so moving rows leaves them as they are.
        if (m_range.IsEmpty() || !IsOnChangedSheet(sheet, changedSheet) || m_range.IsWholeColumns())
            return false;
        // The columns must lie entirely within the area's. As the bottom is not above the top, the
        // row test comes down to the bottom: for an area starting at row 7, rows 5 to 10 count and
        // rows 1 to 6 do not.
        return m_range.GetLeft() >= area.GetLeft() && m_range.GetRight() <= area.GetRight()
            && (m_range.GetTop() >= area.GetTop() || m_range.GetBottom() >= area.GetTop());
    default:
        return false;
    }
}

// Returns whether the source still refers to something; false means that its range is empty or,
// for a formula, is the formula's own answer.
bool TssDataSource::ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount, const TssRect& area)
{
    switch (m_kind) {
    case TssDataSourceKind::Formula:
        return m_formula->ShiftReferences(sheet, changedSheet, rowCount, area);
    case TssDataSourceKind::Range: {
        if (!ReferencesArea(sheet, changedSheet, area))
            return !m_range.IsEmpty();
        int top = m_range.GetTop();
        int bottom = m_range.GetBottom();
        // Each edge moves only if it is at or below the area's top. With the area at row 7 and
        // rowCount 2, rows 5 to 10 become 5 to 12, while rows 8 to 10 become 10 to 12.
        if (top >= area.GetTop())
            top += rowCount;
        if (bottom >= area.GetTop())
            bottom += rowCount;
        // An edge pushed off the sheet loses the whole range rather than trimming it: a top of 3
        // moved by -5 would be -2.
        if (top < 1 || top > ssMaxRow || bottom < 1 || bottom > ssMaxRow)
            m_range = TssRect{};
        else {
            m_range.SetTop(top);
            m_range.SetBottom(bottom);
        }
        return !m_range.IsEmpty();
    }
    default:
        return true;
    }
}

int64_t TssDataSource::GetMemorySize() const
{
    int64_t size = BaseMemorySize(sizeof(*this));
    switch (m_kind) {
    case TssDataSourceKind::NamedList:
    case TssDataSourceKind::Range:
        return size + StringMemorySize(m_text);
    case TssDataSourceKind::Formula:
        return size + m_formula->GetMemorySize();
    case TssDataSourceKind::FixedList:
        size += InstanceMemorySize(sizeof(QStringList)) + 4 * m_items.capacity();
        for (const QString& item : m_items)
            size += StringMemorySize(item);
        return size;
    default:
        return size;
    }
}

void TssDataSource::RenameSheet(const QString& oldName, const QString& newName)
{
    // Only a range keeps a sheet name in m_text; for a named list it is the list's name and must
    // be left alone.
    if (m_kind == TssDataSourceKind::Range && !m_text.isEmpty())
        RenameIfSameName(oldName, newName, m_text);
    else if (m_kind == TssDataSourceKind::Formula)
        m_formula->RenameSheet(oldName, newName);
}

// Items -----------------------------------------------------------------------

bool TssDataSource::ResolveNamed(const TssCell& cell, TSheetDependency& dep, TssSheet*& sheet) const
{
    TssWorkbook* workbook = cell.GetWorkbook();
    // The host may offer no functions, in which case `dep` stays as constructed and the validity
    // test below decides.
    if (IssHostFunctions* functions = workbook->Host().Functions())
        dep = functions->NamedList(cell.GetSheet(), m_text);
    if (!dep.IsValid())
        return false;
    sheet = workbook->FindSheet(dep.SheetName, dep.SheetName.isEmpty() ? cell.GetSheet() : nullptr);
    return sheet != nullptr;
}

// Changes the stored source itself, not just one lookup.
void TssDataSource::MoveRelativeRows(int rowOffset)
{
    if (m_formula)
        m_formula->OffsetReferences(nullptr, 0, rowOffset);
    if (m_kind != TssDataSourceKind::Range || m_range.IsEmpty())
        return;
    TSheetDependency dep;
    // The sheet name is left blank because only the rectangle is taken back; m_text is not
    // affected.
    dep.InitRange(QString(), m_range, m_flags);
    dep = OffsetSheetDependency(dep, nullptr, 0, rowOffset);
    m_range = dep.IsValid() ? dep.Range : TssRect{};
}

// Use `sheet` and `range` only after a true result, since a failure may come after `sheet` has
// been set.
bool TssDataSource::ResolveRange(const TssCell& cell, TssSheet*& sheet, TssRect& range) const
{
    int dc = 0;
    int dr = 0;
    GetOffset(cell, dc, dr);
    TssWorkbook* workbook = cell.GetWorkbook();
    sheet = nullptr;
    switch (m_kind) {
    case TssDataSourceKind::NamedList: {
        TSheetDependency dep;
        // A named list returns straight away, so the clipping and the shape test at the end do not
        // apply to it.
        if (!ResolveNamed(cell, dep, sheet))
            return false;
        range = dep.Range;
        return true;
    }
    case TssDataSourceKind::Range: {
        sheet = workbook->FindSheet(m_text, m_text.isEmpty() ? cell.GetSheet() : nullptr);
        if (!sheet)
            return false;
        TSheetDependency dep;
        dep.InitRange(QString(), m_range, m_flags);
        // Moves the range by the cell's offset, with the flags telling which edges are relative.
        dep = OffsetSheetDependency(dep, nullptr, dc, dr);
        if (!dep.IsValid())
            return false;
        range = dep.Range;
        break;
    }
    case TssDataSourceKind::Formula: {
        // `value` has to stay alive while `ref`, which is obtained from it, is being read.
        TssValuePtr value = EvaluateFormula(cell, m_formula.get(), true);
        const TReference* ref = value ? value->GetReference() : nullptr;
        if (!ref || !ref->Sheet)
            return false;
        sheet = ref->Sheet;
        range = ref->Range();
        break;
    }
    default:
        return false;
    }
    TReference clipped;
    clipped.Init(sheet, range);
    range = clipped.GetClippedRect();
    // Tested after clipping: the list has to be a single row or a single column, so a block of 2
    // by 3 cells is refused.
    return !range.IsEmpty() && (range.ColCount() == 1 || range.RowCount() == 1);
}

bool TssDataSource::AssignItems(const TssCell& cell, QStringList& items, int order) const
{
    // Cleared first, so a failed lookup leaves the caller with an empty list and not the previous
    // items.
    items.clear();
    // Items are told apart and sorted as the workbook compares texts, also
    // when the list is made outside an evaluation.
    const TssWorkbook* workbook = cell.GetWorkbook();
    const TssTextComparisonScope comparison(workbook ? workbook->TextComparisonMode() : ssTextComparisonDefault);
    QStringList found;
    if (m_kind == TssDataSourceKind::FixedList) {
        found = m_items;
    } else {
        TssSheet* sheet = nullptr;
        TssRect range;
        if (!ResolveRange(cell, sheet, range))
            return false;
        const int lastDataRow = sheet->GetLastDataRow();
        // Stops at the last row with data, so a whole-column source does not walk through every
        // row: a range down to row 1000 with data to row 12 is read to row 12. Without a data row
        // the range's own bottom is used.
        const int lastRow = lastDataRow > 0 ? std::min(range.GetBottom(), lastDataRow) : range.GetBottom();
        TssValueManager& values = sheet->Workbook()->ValueManager();
        TStringHashSet kept(HXStringEqualityComparer());
        for (int col = range.GetLeft(); col <= range.GetRight(); ++col) {
            for (int row = range.GetTop(); row <= lastRow; ++row) {
                const TssValue* value = sheet->GetValue(col, row);
                QString text;
                if (!value || !values.ValueToListText(*value, text) || text.isEmpty())
                    continue;
                // Of several texts that count as equal, the first one met is kept. Fixed lists do
                // not pass here and keep their duplicates.
                if (kept.Add(text))
                    found.push_back(text);
            }
        }
    }
    // A positive order sorts ascending, a negative one descending, and 0 keeps the source's order.
    // The sort is stable, so texts comparing equal stay in the order they were found.
    if (order != 0) {
        std::stable_sort(found.begin(), found.end(), [order](const QString& a, const QString& b) {
            const int c = CompareTextByMode(a, b);
            return order > 0 ? c < 0 : c > 0;
        });
    }
    items = std::move(found);
    return true;
}

// The text depends on `cell`: a range is written as moved for that cell, and as an empty string if
// the move makes it invalid.
QString TssDataSource::GetSourceText(const TssCell& cell, const TFormatSettings& settings,
                                     TssFnctLanguage language) const
{
    switch (m_kind) {
    case TssDataSourceKind::NamedList:
        return m_text;
    case TssDataSourceKind::Range: {
        int dc = 0;
        int dr = 0;
        GetOffset(cell, dc, dr);
        TSheetDependency dep;
        dep.InitRange(m_text, m_range, m_flags);
        dep = OffsetSheetDependency(dep, nullptr, dc, dr);
        return dep.IsValid() ? SheetRangeRefToStr(dep.SheetName, dep.Range, dep.Flags) : QString();
    }
    case TssDataSourceKind::Formula:
        return FormulaToTextWith(cell, m_formula.get(), language, settings);
    case TssDataSourceKind::FixedList:
        return CommaDelimitedText(m_items);
    default:
        return QString();
    }
}

int TssDataSource::GetFixedItemCount() const
{
    return m_kind == TssDataSourceKind::FixedList ? int(m_items.size()) : 0;
}

QString TssDataSource::GetFixedItemAt(int index) const
{
    HX_ASSERT(m_kind == TssDataSourceKind::FixedList, kDataSourceModule, __LINE__);
    // The other factories leave m_items empty, so this test also throws for a source that is not a
    // fixed list.
    if (index < 0 || index >= m_items.size())
        throw Exception(ClassName() + QStringLiteral(".GetFixedItemAt: index out of bounds"));
    return m_items.at(index);
}

// All four edges must be relative, so fixing just the first column, as in $A1:A5, is enough to
// give false.
bool TssDataSource::IsFullyRelative() const
{
    switch (m_kind) {
    case TssDataSourceKind::Range:
        return !m_flags.Col1 && !m_flags.Row1 && !m_flags.Col2 && !m_flags.Row2;
    case TssDataSourceKind::Formula:
        return m_formula->HasFullyRelativeReference();
    default:
        return false;
    }
}

// Quotes just the items that need it, so that separators inside an item can be told from those
// between items: x, a b and c"d become x,"a b","c""d".
QString CommaDelimitedText(const QStringList& items)
{
    QStringList parts;
    for (const QString& item : items) {
        // An empty item is written as a pair of quotes to keep it visible between commas. Control
        // characters count like spaces here.
        const bool quote = item.isEmpty() || std::any_of(item.begin(), item.end(), [](QChar c) {
            return c.unicode() <= u' ' || c == u',' || c == u'"';
        });
        if (!quote) {
            parts.push_back(item);
            continue;
        }
        QString inner = item;
        inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        parts.push_back(u'"' + inner + u'"');
    }
    return parts.join(u',');
}
