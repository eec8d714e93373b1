/*
 * Implements a worksheet that owns its cell stores, headers, drawings, linked objects and names,
 * and turns to its workbook for the engine, the dependency manager, the interned tables and the
 * host. SetInput swaps a cell's formula or value, keeps the dependency manager in step and has the
 * dependents recalculated; GetCalculatedValue evaluates a formula that is not up to date and
 * leaves the result in the value store. Assign rebuilds the sheet from another one in a fixed
 * order, with separate paths when the workbooks differ. Cells are 1-based, while header items
 * count from 0.
 */
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/conditioning/ssConditioning.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/progress/WorkTurns.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/geometry/ssTypes.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "spreadsheet/drawingml/Units.h"

#include <algorithm>
#include <unordered_map>


namespace {

const QString kSheetModule = QStringLiteral("Spreadsheet/UssSheet");

// Lets the constructor check the pointer inside its initializer list, before its body runs.
TssWorkbook* CheckedWorkbook(TssWorkbook* workbook)
{
    HX_ASSERT(workbook != nullptr, kSheetModule, __LINE__);
    return workbook;
}

// Shared by IsValidSheetName and SanitizeName, so a name that was sanitized passes the check.
bool IsForbiddenNameChar(QChar c)
{
    switch (c.unicode()) {
    case u'*': case u'/': case u':': case u'?': case u'[': case u'\\': case u']':
        return true;
    default:
        return false;
    }
}

// Gives unzoomed screen pixels. The 64-bit parameter lets callers add an offset and a size before
// the conversion without overflowing an int.
int Px(int64_t emu) { return int(EmuToPixels(emu, ScreenPixelsPerInch())); }

} // namespace

TssSheet::TssSheet(TssWorkbook* workbook)
    : m_workbook(CheckedWorkbook(workbook)),
      m_cells(this),
      m_colHeader(this, false, DefaultColWidth),
      m_rowHeader(this, true, DefaultRowHeight)
{
    m_mfcTable = std::make_unique<TssMFCTable>(this);
    m_conditioningShift = std::make_unique<TssConditioningRowShift>();
    // Both live as long as the sheet, so neither ever leaves the list.
    AddRowShiftTarget(m_mfcTable.get());
    AddRowShiftTarget(m_conditioningShift.get());
}

TssSheet::~TssSheet() = default;

// Settings and geometry ------------------------------------------------------

void TssSheet::SetZoom(int zoom) { m_zoom = ClampZoom(zoom); }

void TssSheet::SetDefaultColWidth(uint16_t size)
{
    if (size != m_colHeader.GetDefaultSize())
        m_colHeader.SetDefaultSize(size);
}

void TssSheet::SetDefaultRowHeight(uint16_t size)
{
    if (size != m_rowHeader.GetDefaultSize())
        m_rowHeader.SetDefaultSize(size);
}

int TssSheet::GetColHeaderHeight() const { return CombineZoom(ColHeaderHeight, m_zoom); }
int TssSheet::GetRowHeaderWidth() const { return CombineZoom(RowHeaderWidth, m_zoom); }

// Only the low seven bits count: 0 and 0x80 select the column header, 1 and 0x81 the row header.
TssSheetHeader& TssSheet::GetHeader(int kind) { return (kind & 0x7F) == 0 ? m_colHeader : m_rowHeader; }

void TssSheet::SetTabColor(uint32_t color)
{
    // The workbook is told of real changes only.
    if (color == m_tabColor)
        return;
    m_tabColor = color;
    m_workbook->UpdateTabColor(this);
}

bool TssSheet::Hide(int reason)
{
    // Each reason is one bit of an 8-bit mask, hence the range 0 to 7. Adding reason 2 to a mask
    // of 1 asks the workbook for 5; a reason already set answers false without asking it.
    if (reason < 0 || reason > 7 || (m_visibility & (1u << reason)))
        return false;
    return m_workbook->SetSheetVisibility(this, uint8_t(m_visibility | (1u << reason)));
}

bool TssSheet::Unhide(int reason)
{
    // The mirror of Hide: removing reason 0 from a mask of 5 asks for 4, so the other reason stays
    // in force. A reason that is not set answers false.
    if (reason < 0 || reason > 7 || !(m_visibility & (1u << reason)))
        return false;
    return m_workbook->SetSheetVisibility(this, uint8_t(m_visibility & ~(1u << reason)));
}

TssListener* TssSheet::GetListener() const { return m_workbook->Listener(); }

int TssSheet::GetPatternNumber(int, int) const { return 0; }

bool TssSheet::GetSheetNameOfItem(int, const QString&, QString&, int) const { return false; }

// Clearing and copying -------------------------------------------------------

void TssSheet::Clear()
{
    // Empties the contents only: zoom, tab colour, visibility and protection keep their values,
    // and Assign overwrites those itself afterwards.
    m_validation.Clear();
    // The rule lists point into the formats held by the cells, so they are emptied before the
    // cells are.
    m_mfcTable->Clear();
    m_cells.Clear();
    m_charts.clear();
    m_pictures.clear();
    m_colHeader.Clear();
    m_rowHeader.Clear();
    m_selection.Clear();
    m_printArea.Clear();
    m_flapCol = 0;
    m_flapRow = 0;
    m_hyperlinks.clear();
    m_dataSources.clear();
    m_definedNames.Clear();
}

TssHyperlink* TssSheet::AddHyperlink(std::unique_ptr<TssHyperlink> link)
{
    // The sheet owns the link. The answered pointer stays good when the vector grows, because
    // growing moves the unique_ptr and not the link itself.
    m_hyperlinks.push_back(std::move(link));
    return m_hyperlinks.back().get();
}

TssDataSource* TssSheet::AddDataSource(std::unique_ptr<TssDataSource> source)
{
    // Owned and answered in the same way as a link in AddHyperlink.
    m_dataSources.push_back(std::move(source));
    return m_dataSources.back().get();
}

void TssSheet::RenameObjectReferences(const QString& oldName, const QString& newName)
{
    for (const auto& link : m_hyperlinks) {
        // Links without a formula are left alone, while the data sources below are all passed the
        // rename.
        if (link->Formula())
            link->RenameSheet(oldName, newName);
    }
    for (const auto& source : m_dataSources)
        source->RenameSheet(oldName, newName);
}

bool TssSheet::IsConditionallyLocked(int col, int row) const
{
    const TssConditionalLock* lock = m_cells.ConditionalLocks().GetConditionalLock(col, row);
    // The cell handle takes a non-const sheet, hence the const_cast in a const method. A cell
    // without a lock counts as not locked.
    return lock && lock->Evaluate(TssCell(const_cast<TssSheet*>(this), col, row), 0, 0);
}

void TssSheet::Assign(TssSheet& source, const std::vector<TssSheet*>* sheets)
{
    // Without this guard the Clear below would empty the very sheet that is to be copied.
    if (&source == this)
        return;
    Clear();
    // The sheet keeps its own name. Both names are needed at the end, when references to the
    // source are turned into references to this sheet.
    const QString sourceName = source.m_name;
    const QString ownName = m_name;

    ScrollPosition = source.ScrollPosition;
    ShowZeros = source.ShowZeros;
    ShowFormulas = source.ShowFormulas;
    HiddenKind = source.HiddenKind;
    m_flapCol = source.m_flapCol;
    m_flapRow = source.m_flapRow;
    ShowHeaders = source.ShowHeaders;
    ShowGrid = source.ShowGrid;
    m_zoom = source.m_zoom;
    ColHeaderHeight = source.ColHeaderHeight;
    RowHeaderWidth = source.RowHeaderWidth;
    m_colHeader.Assign(&source.m_colHeader);
    m_rowHeader.Assign(&source.m_rowHeader);
    Transparent = source.Transparent;
    AllowResizeCols = source.AllowResizeCols;
    AllowResizeRows = source.AllowResizeRows;
    AllowCopyToClipBoard = source.AllowCopyToClipBoard;
    // Goes through the setter, unlike the plain fields around it, so that the workbook hears of
    // the new colour.
    SetTabColor(source.m_tabColor);
    ScrollBars = source.ScrollBars;
    // Hide reasons are not taken over: the copy of a hidden sheet starts with an empty mask.
    m_visibility = 0;
    m_printArea.Assign(source.m_printArea);
    m_protection.Assign(source.m_protection);

    CopyStores(source);
    CopyObjects(source);
    // The copied formats rebuild the rule lists, which point into them.
    m_mfcTable->Assign(*source.m_mfcTable);
    std::vector<TssDefinedName*> names;
    source.m_definedNames.GetNames(names);
    for (const TssDefinedName* name : names) {
        GiveWorkTurn();
        m_definedNames.Add(name->CreateCopy(m_workbook));
    }
    CopyCharts(source);
    CopyPictures(source);
    // Comes last, when the copied formulas, names and charts are all in place. Copying Sheet1 into
    // Sheet2 asks for Sheet1 to be replaced by Sheet2 in the references, with the caller's list of
    // sheets passed along.
    m_workbook->RenameSheetReferences(sourceName, ownName, sheets);
}

// Within one workbook the stores are assigned directly. Between workbooks the styles, number
// formats, comments and locks have to be mapped, since the source's entries point at objects
// interned in its own workbook. Formulas and conditionings are given this sheet as the one they
// now belong to.
void TssSheet::CopyStores(TssSheet& source)
{
    TssCellStorage& src = source.m_cells;
    m_cells.MergedCells().Assign(src.MergedCells());
    if (source.m_workbook == m_workbook)
        m_cells.Styles().Assign(src.Styles());
    else
        CopyStylesFrom(source);
    if (source.m_workbook == m_workbook) {
        m_cells.NumberFormats().Assign(src.NumberFormats());
    } else {
        // Formats are interned per workbook: the copy points at the target's own.
        TNumberFormatter& target = m_workbook->NumberFormatter();
        // A format crosses over as its code text: the source's formatter writes it, and
        // registering that text with the target's formatter answers the instance to store.
        TNumberFormatter& origin = source.m_workbook->NumberFormatter();
        // The iteration has to be ended on both ways out, as converting or registering a format
        // may throw halfway; the exception is then passed on.
        src.NumberFormats().BeginIterate();
        try {
            TssPoint p;
            TNumberFormat* format = nullptr;
            while (src.NumberFormats().HasNext(p, format))
                m_cells.NumberFormats().SetItemAt(p, target.RegisterFormat(format->ToFormatCode(&origin)));
        } catch (...) {
            src.NumberFormats().EndIterate();
            throw;
        }
        src.NumberFormats().EndIterate();
    }
    if (source.m_workbook == m_workbook) {
        m_cells.Comments().Assign(src.Comments());
        m_cells.ConditionalLocks().Assign(src.ConditionalLocks());
    } else {
        CopySharedFrom(source);
    }
    m_cells.CellInfos().Assign(src.CellInfos());
    m_cells.Formulas().Assign(src.Formulas(), this);
    m_cells.Values().Assign(src.Values());
    m_cells.Conditionings().Assign(src.Conditionings(), this);
}

namespace {

// Every entry of `from` stored at the same point of `to`, each item mapped
// through `map` (which answers the target's item for the source's one).
template <typename Store, typename T, typename Map>
void CopyMappedEntries(Store& from, Store& to, Map&& map)
{
    // The entries are collected first and stored only after EndIterate. Thus neither SetItemAt nor
    // the mapping, which may throw, runs while the source store is still being iterated.
    std::vector<std::pair<TssPoint, T*>> entries;
    from.BeginIterate();
    TssPoint p;
    T* item = nullptr;
    while (from.HasNext(p, item))
        entries.emplace_back(p, item);
    from.EndIterate();
    for (const auto& entry : entries)
        to.SetItemAt(entry.first, map(entry.second));
}

// Objects copied one for one; a stored object the sheet does not own is a broken invariant.
template <typename T>
T* Mapped(const std::unordered_map<const T*, T*>& copies, const T* item)
{
    auto it = copies.find(item);
    HX_ASSERT(it != copies.end(), kSheetModule, __LINE__);
    return it->second;
}

// Each object copied for the same cell of `sheet` (kept by `add`), and the
// store entries pointed at the copies.
template <typename Store, typename T, typename Add>
void CopyAnchoredObjects(TssSheet* sheet, const std::vector<std::unique_ptr<T>>& objects, Store& from, Store& to,
                         Add&& add)
{
    // Maps each source object to its single copy, so that sharing survives: a link that three
    // cells point at gives one copy and three entries pointing at it. The objects have to be
    // copied before the entries, because Mapped asserts that it finds each one.
    std::unordered_map<const T*, T*> copies;
    for (const auto& object : objects)
        copies[object.get()] =
            add(T::CreateCopy(*object, TssCell(sheet, object->Anchor().GetCol(), object->Anchor().GetRow())));
    CopyMappedEntries<Store, T>(from, to, [&copies](T* item) { return Mapped(copies, item); });
}

} // namespace

void TssSheet::CopySharedFrom(TssSheet& source)
{
    // Comments and locks are interned per workbook: the copy points at the target's equal instances.
    TssCommentTable& comments = m_workbook->CommentTable();
    // Each entry keeps its cell and only the object it points at is exchanged, so equal comments
    // of the source end up on one instance in the target.
    CopyMappedEntries<TssCommentStorage, TssComment>(source.m_cells.Comments(), m_cells.Comments(),
                                                     [&comments](TssComment* c) { return comments.Intern(*c); });
    TssConditionalLockTable& locks = m_workbook->LockTable();
    CopyMappedEntries<TssConditionalLockStorage, TssConditionalLock>(
        source.m_cells.ConditionalLocks(), m_cells.ConditionalLocks(),
        [&locks](TssConditionalLock* lock) { return locks.Intern(*lock); });
}

void TssSheet::CopyObjects(TssSheet& source)
{
    CopyAnchoredObjects<TssHyperlinkStorage>(this, source.m_hyperlinks, source.m_cells.Hyperlinks(),
                                             m_cells.Hyperlinks(), [this](auto copy) { return AddHyperlink(std::move(copy)); });
    CopyAnchoredObjects<TssDataSourceStorage>(this, source.m_dataSources, source.m_cells.DataSources(),
                                              m_cells.DataSources(), [this](auto copy) { return AddDataSource(std::move(copy)); });
    // Rules follow the pattern of CopyAnchoredObjects by hand, because a rule is first built at
    // its anchor on this sheet and then filled by CopyFrom.
    std::unordered_map<const TssValidationConstraint*, TssValidationConstraint*> rules;
    for (int i = 0; i < source.m_validation.GetCount(); ++i) {
        const TssValidationConstraint* rule = source.m_validation.GetItem(i);
        auto copy = std::make_unique<TssValidationConstraint>(TssCell(this, rule->Anchor().GetCol(),
                                                                      rule->Anchor().GetRow()));
        copy->CopyFrom(*rule);
        // The address is taken before the move hands the rule to the list; moving the unique_ptr
        // does not move the rule, so the address stays right.
        rules[rule] = copy.get();
        m_validation.Add(std::move(copy));
    }
    CopyMappedEntries<TssValidationConstraintStorage, TssValidationConstraint>(
        source.m_cells.ValidationConstraints(), m_cells.ValidationConstraints(),
        [&rules](TssValidationConstraint* r) { return Mapped(rules, r); });
    // Done once, after the rules and the cell entries that point at them are all in place.
    m_validation.RebuildTargetIndex();
}

void TssSheet::CopyStylesFrom(TssSheet& source)
{
    // Records and fonts are interned per workbook: each copied cell points at
    // the target cache's equal record, which gains the cell's reference.
    TssStyleCache& cache = m_workbook->StyleCache();
    TssStylePtrStorage& styles = source.m_cells.Styles();
    // Holds the records by value, so that the font and the count can be changed below without
    // touching the source's records.
    std::vector<std::pair<TssPoint, TssCellStyleRec>> copies;
    styles.BeginIterate();
    TssPoint p;
    TssCellStyleRec* rec = nullptr;
    while (styles.HasNext(p, rec))
        copies.emplace_back(p, *rec);
    styles.EndIterate();
    m_cells.Styles().Clear();
    for (auto& [point, copy] : copies) {
        // The copied record still points at a font of the source's workbook, so the font is
        // exchanged before the record is interned.
        if (copy.Font)
            copy.Font = cache.FindOrAddFontRec(*copy.Font);
        // The copied count speaks of cells in the source, so the record enters the target's cache
        // with none.
        copy.RefCount = 0;
        m_cells.SetStyleRec(point.GetCol(), point.GetRow(), cache.InternStyle(copy, nullptr));
    }
}

void TssSheet::CopyCharts(TssSheet& source)
{
    TNumberFormatMap map;
    const bool otherWorkbook = source.m_workbook != m_workbook;
    if (otherWorkbook) {
        TNumberFormatter& origin = source.m_workbook->NumberFormatter();
        TNumberFormatter& target = m_workbook->NumberFormatter();
        // Translates every format of the source workbook up front, so that each chart clone can
        // look up the target's instance for the one it used.
        for (int i = 0; i < origin.Formats().Count(); ++i) {
            const TNumberFormat* format = origin.Formats().GetItem(i);
            map[format] = target.RegisterFormat(format->ToFormatCode(&origin));
        }
        // This reaches beyond the sheet: the theme colours of the whole target workbook are
        // replaced by the source's.
        for (int i = 0; i < ssThemeColorCount; ++i)
            m_workbook->GetThemeColor(i)->Assign(*source.m_workbook->GetThemeColor(i));
    }
    m_charts.clear();
    for (const ISheetChartPtr& chart : source.m_charts) {
        // Within one workbook there is nothing to translate and the map is null. A chart that
        // answers no clone is left out.
        ISheetChartPtr clone = chart->CloneToSheet(this, otherWorkbook ? &map : nullptr);
        if (!clone)
            continue;
        // Only a clone that now lives under another sheet name needs its references renamed.
        if (!SameNameText(source.m_name, m_name))
            clone->RenameSheetReferences(source.m_name, m_name);
        m_charts.push_back(std::move(clone));
    }
}

// Appends to the list without emptying it, which relies on Assign having called Clear before. A
// picture that answers no clone is left out.
void TssSheet::CopyPictures(TssSheet& source)
{
    // Each sheet owns its pictures, so freeing the source leaves the copy whole.
    for (const ISheetPicturePtr& picture : source.m_pictures)
        if (ISheetPicturePtr clone = picture->Clone(this))
            m_pictures.push_back(std::move(clone));
}

// Cells ----------------------------------------------------------------------

int TssSheet::GetLastDataCol()
{
    // Only formulas and values count, so a cell that has nothing but a format or a comment does
    // not extend the data.
    return std::max(m_cells.Formulas().GetMaxCol(), m_cells.Values().GetMaxCol());
}

int TssSheet::GetLastDataRow()
{
    return std::max(m_cells.Formulas().GetMaxRow(), m_cells.Values().GetMaxRow());
}

void TssSheet::EvaluateInto(TssFormula* formula, TssPoint p)
{
    // Every formula calculated, a precedent read deep inside another included,
    // lets the progress window of a long calculation answer.
    GiveWorkTurn();
    // The result goes into the cell's slot without a value object of its own.
    TssValue result;
    // Lives until the method returns, so it covers the evaluation as well as the admission of the
    // text after it.
    const TssWorkbook::TCalculatedCell calculated(*m_workbook, *this, p);
    // The counter is compared before and after: a difference means that a text was refused
    // somewhere during this evaluation, nested ones included.
    const uint64_t refusals = m_workbook->ComputedTextRefusals();
    // A failed evaluation empties the slot, so the previous result does not linger and the cell
    // reads as the empty value.
    if (!m_workbook->Engine().EvaluateFormulaInto(*formula, result)) {
        m_cells.Values().SetValueAt(p, TssValuePtr());
        return;
    }
    const bool refused = m_workbook->ComputedTextRefusals() != refusals;
    // A refusal is passed on even when the result is no longer a string. Admission may change the
    // result, so it has to come before the result is stored.
    if (refused || result.IsString())
        m_workbook->AdmitComputedText(result, refused, *this, p.GetCol(), p.GetRow());
    m_cells.Values().SetValueAt(p, std::move(result));
}

const TssValue* TssSheet::GetCalculatedValue(int col, int row)
{
    // No short cut through the last data row: a cell below it has neither a
    // formula nor a value, so the look-ups answer the empty value all the
    // same, while the extent may cost a rescan after its last row was emptied
    // (as retyping the bottom cell of a column does on every input).
    // The position is packed once for both look-ups; off the grid there is
    // neither a formula nor a value.
    TssPoint p;
    if (!TryPackPoint(col, row, p))
        return &m_emptyValue;
    return GetCalculatedValueAt(p);
}

const TssValue* TssSheet::GetCalculatedValueAt(TssPoint p)
{
    // The formula is brought up to date first, because its result is then read from the value
    // store like any plain value. The answer is never null and belongs to the store or the sheet,
    // not to the caller.
    if (TssFormula* formula = m_cells.Formulas().GetItemAt(p)) {
        if (formula->CalcState() != ssCalcUpToDate)
            EvaluateInto(formula, p);
    }
    const TssValue* value = m_cells.Values().GetValueAt(p);
    return value ? value : &m_emptyValue;
}

void TssSheet::SetInput(int col, int row, const QString& text, bool& circular)
{
    HX_ASSERT(!m_workbook->IsLoading(), kSheetModule, __LINE__);
    circular = false;
    const TssPoint p = ssPoint(col, row);
    IDependencyManager& dependencies = m_workbook->DependencyManager();

    // Parsing comes before the old contents are touched, so if it throws, the old formula is still
    // in its store and registered.
    TssCellInput input = m_workbook->Engine().ParseCellInput(*this, col, row, text);
    TssFormula* const parsedFormula = input.Formula;
    // The old formula is unregistered while it is still in its store; SetItemAt below replaces it,
    // and the manager must not be left with a pointer to it.
    if (TssFormula* old = m_cells.Formulas().GetFormula(col, row))
        dependencies.RemoveFormula(old);
    m_cells.Values().SetValueAt(p, std::move(input.Value));
    m_cells.Formulas().SetItemAt(p, parsedFormula);
    if (parsedFormula)
        dependencies.AddFormula(parsedFormula);

    if (m_workbook->IsLocked()) {
        // Kept for the outermost unlock, so the input is not lost.
        m_workbook->AddPendingCell(this, p);
        throw Exception(QStringLiteral("SetInput: Workbook locked"));
    }
    TReference cell;
    cell.InitCell(this, p);
    std::vector<TssFormula*> formulas;
    std::vector<TReference> changed;
    m_workbook->CollectDependents({cell}, formulas);
    if (parsedFormula) {
        // The new formula must be calculated even if nothing depends on it. It goes to the front,
        // unless it was already collected, as can happen when it depends on its own cell, and it
        // must not be listed twice.
        if (std::find(formulas.begin(), formulas.end(), parsedFormula) == formulas.end())
            formulas.insert(formulas.begin(), parsedFormula);
    } else {
        // A plain value has no formula to calculate, so the cell itself is reported as changed.
        changed.push_back(cell);
    }
    m_workbook->RecalcFormulas(formulas, changed);
    const TssValue* result = GetValue(col, row);
    // Circularity is read from the outcome: the flag is set when the cell ends up holding the
    // errCircle error. An emptied cell may have no value at all, hence the null test.
    circular = result && result->IsError() && result->GetErrorCode() == errCircle;
}

void TssSheet::ClearInputs(const std::vector<TssPoint>& cells, bool recalculate)
{
    IDependencyManager& dependencies = m_workbook->DependencyManager();
    for (const TssPoint& p : cells) {
        TssFormula* formula = m_cells.Formulas().GetItemAt(p);
        // Cells that are already empty are skipped and cause no recalculation.
        if (!formula && !m_cells.Values().GetValueAt(p))
            continue;
        m_workbook->AddPendingCell(this, p);
        if (formula) {
            // Unregistered before it leaves the store, in the same order as in SetInput.
            dependencies.RemoveFormula(formula);
            m_cells.Formulas().SetItemAt(p, nullptr);
        }
        TssCustomCellInfo* info = m_cells.CellInfos().GetItemAt(p);
        // A cell with its own information falls back to the default value given there; others
        // become empty.
        m_cells.Values().SetValueAt(p, info ? info->GetDefaultValue() : nullptr);
    }
    // One recalculation serves all the cells. If it is not wanted now or the workbook is locked,
    // the cells stay on the pending list.
    if (recalculate && !m_workbook->IsLocked())
        m_workbook->RecalculatePending(false);
}

QString TssSheet::GetCellEditText(int col, int row) const
{
    // A formula is shown instead of its result, so its value is not looked at.
    if (const TssFormula* formula = m_cells.Formulas().GetFormula(col, row))
        return formula->ToTextForWorkbook();
    const TssValue* value = GetValue(col, row);
    if (!value)
        return QString();
    // A text entered with a leading apostrophe gets it back: 007 held as quoted text reads '007 in
    // the editor.
    if (value->IsString())
        return value->QuotePrefix() ? QLatin1Char('\'') + value->GetText() : value->GetText();
    if (value->IsBoolean())
        return m_workbook->GetBooleanText(value->GetBoolean() != 0);
    if (value->IsError())
        return GetErrorName(value->GetErrorCode(), m_workbook->GetFormulaLanguage());
    // The conversion works on a copy, so the stored value cannot be altered by it.
    TssValue copy(*value);
    QString text;
    copy.ToText(m_workbook->FormatSettings(), text);
    return text;
}

TssEditorKind TssSheet::IsCellEditable(int col, int row) const
{
    // Disabled events overrule everything, then the cell's own information decides, and the host's
    // default serves cells without any.
    if (const TssListener* listener = GetListener(); listener && listener->EventsDisabled())
        return TssEditorKind::NotEditable;
    if (const TssCustomCellInfo* info = m_cells.CellInfos().GetCellInfo(col, row))
        return info->GetEditorKind();
    return m_workbook->Host().GetDefaultEditorKind(*m_workbook);
}

bool TssSheet::IsHiddenByCondition(int col, int row) const
{
    // Any one of sheet, column and row is enough. The headers count from 0, hence the minus 1.
    return (m_visibility & ssHiddenByCondition) || m_colHeader.IsHiddenByCondition(col - 1) ||
           m_rowHeader.IsHiddenByCondition(row - 1);
}

void TssSheet::GetMergeAnchor(int col, int row, int& anchorCol, int& anchorRow) const
{
    // Set beforehand, so that a cell off the grid or outside any merge is its own anchor. In a
    // merged B2:C3 the cell (3, 3) answers (2, 2).
    anchorCol = col;
    anchorRow = row;
    TssPoint p;
    TssRect merged;
    if (!TryPackPoint(col, row, p) || p.IsNull())
        return;
    if (m_cells.MergedCells().FindRectContaining(p, merged)) {
        anchorCol = merged.GetLeft();
        anchorRow = merged.GetTop();
    }
}

// Extent and names -----------------------------------------------------------

int TssSheet::UsedExtent(bool withDrawings, bool cols)
{
    int result = cols ? m_cells.GetMaxCol() : m_cells.GetMaxRow();
    if (!withDrawings)
        return result;
    const TssSheetHeader& header = cols ? m_colHeader : m_rowHeader;
    for (int i = 0; i < GetDrawingCount(); ++i) {
        const ISheetDrawingPtr drawing = GetDrawing(i);
        if (!drawing->IsVisible())
            continue;
        // Measured at 100 percent, so that the extent does not depend on the current zoom.
        const TRect r = GetDrawingRect(*drawing, true);
        // The header answers a 0-based index for the drawing's far edge, so one is added: an edge
        // in item 4 makes an extent of at least 5.
        result = std::max(result, header.IndexFromOffset(0, cols ? r.Right : r.Bottom, true) + 1);
    }
    return result;
}

int TssSheet::GetUsedColCount(bool withDrawings) { return UsedExtent(withDrawings, true); }
int TssSheet::GetUsedRowCount(bool withDrawings) { return UsedExtent(withDrawings, false); }

bool TssSheet::IsValidSheetName(const QString& name)
{
    // Only the characters are checked, so the empty name passes here.
    return std::none_of(name.begin(), name.end(), IsForbiddenNameChar);
}

QString TssSheet::SanitizeName(const QString& name)
{
    // Characters are replaced one for one, so the length stays: "a/b:c" becomes "a_b_c". Two
    // different names may therefore become equal.
    QString result = name;
    for (QChar& c : result)
        if (IsForbiddenNameChar(c))
            c = QLatin1Char('_');
    return result;
}

// Drawings -------------------------------------------------------------------

ISheetDrawingPtr TssSheet::GetDrawing(int index) const
{
    const int pictures = int(m_pictures.size());
    if (index < 0 || index >= GetDrawingCount())
        throw Exception(ClassName() + QStringLiteral(".GetDrawing: Index out of bounds"));
    // Pictures come first in the common numbering and charts follow: with two pictures, index 2 is
    // the first chart.
    if (index < pictures)
        return m_pictures[size_t(index)];
    return m_charts[size_t(index - pictures)];
}

// Works in two ways: an absolute drawing is placed by its offsets from the sheet's corner, any
// other by its start cell and the sizes of the columns and rows before it. Each is answered in
// pixels, at 100 percent or at the sheet's zoom.
TRect TssSheet::GetDrawingRect(const ISheetDrawing& drawing, bool at100) const
{
    const TssDrawingAnchor a = drawing.GetAnchor();
    const int z = at100 ? 100 : m_zoom;
    auto C = [z](int x) { return CombineZoom(x, z); };

    if (a.Kind == TssAnchorKind::Absolute || a.From.IsNull()) {
        // The far edges are converted from the summed position and size, so each edge is rounded
        // only once.
        const TRect r{Px(a.FromX), Px(a.FromY), Px(int64_t(a.FromX) + a.Width), Px(int64_t(a.FromY) + a.Height)};
        if (z == 100)
            return r;
        // The position is kept relative to the item it falls in, so that
        // hidden and resized items before it scale as they are drawn.
        auto boundary = [](const TssSheetHeader& h, int edge, int& scaled) {
            const int item = h.FirstIndexReaching(edge);
            scaled = h.GetScaledExtentBetween(0, item);
            return h.GetExtentBetween(0, item);
        };
        int sx = 0;
        int sy = 0;
        // What is left of the position after the items before it. At zoom 200, with a left edge of
        // 70, a boundary of 64 drawn at 128 and a width of 100, dx is 6; the result runs from 128
        // + 12 = 140 to 128 + 212 = 340.
        const int dx = r.Left - boundary(m_colHeader, r.Left, sx);
        const int dy = r.Top - boundary(m_rowHeader, r.Top, sy);
        return TRect{sx + C(dx), sy + C(dy), sx + C(RectWidth(r) + dx), sy + C(RectHeight(r) + dy)};
    }

    const int fromCol = a.From.GetCol() - 1;
    const int fromRow = a.From.GetRow() - 1;
    auto extent = [at100](const TssSheetHeader& h, int from, int to) {
        return at100 ? h.GetExtentBetween(from, to) : h.GetScaledExtentBetween(from, to);
    };
    int left = extent(m_colHeader, 0, fromCol);
    int top = extent(m_rowHeader, 0, fromRow);
    const bool colVisible = m_colHeader.IsVisible(fromCol);
    const bool rowVisible = m_rowHeader.IsVisible(fromRow);
    // A hidden start column has no width to be offset into, so the drawing begins at its edge.
    const int fx = colVisible ? Px(a.FromX) : 0;
    const int fy = rowVisible ? Px(a.FromY) : 0;
    // The part of the start column that lies right of the drawing's left edge; the width of a
    // two-cell drawing begins with it.
    const int colRest = colVisible ? m_colHeader.GetSize(fromCol) - fx : 0;
    const int rowRest = rowVisible ? m_rowHeader.GetSize(fromRow) - fy : 0;
    left += C(fx);
    top += C(fy);

    int width = 0;
    int height = 0;
    if (a.Kind == TssAnchorKind::TwoCell) {
        const int toCol = a.To.GetCol() - 1;
        const int toRow = a.To.GetRow() - 1;
        const int tx = m_colHeader.IsVisible(toCol) ? Px(a.ToX) : 0;
        const int ty = m_rowHeader.IsVisible(toRow) ? Px(a.ToY) : 0;
        // Adds the rest of the start column, the whole columns between and the offset into the end
        // column. With columns of 64 pixels, a start 10 pixels into column 2 and an end 20 pixels
        // into column 4, that is 54 + 64 + 20 = 138 at 100 percent.
        width = extent(m_colHeader, fromCol + 1, toCol) + C(tx + colRest);
        height = extent(m_rowHeader, fromRow + 1, toRow) + C(ty + rowRest);
    } else {
        // Without an end cell the drawing has a size of its own, which hidden or resized columns
        // do not change.
        width = C(Px(a.Width));
        height = C(Px(a.Height));
    }
    return TRect{left, top, left + width, top + height};
}

// Host queries ---------------------------------------------------------------

bool TssSheet::GetAxis(int groupOffset, bool wantValue, int itemOffset, QString& axisValue, QString& axisName)
{
    IssHostFunctions* functions = m_workbook->Host().Functions();
    // A host without functions counts as having no answer; the method is then false and both
    // output texts stay as the caller passed them.
    const std::optional<TssAxisItem> item =
        functions ? functions->Axis(this, groupOffset, wantValue, itemOffset) : std::nullopt;
    if (item) {
        axisValue = item->Value;
        axisName = item->Name;
    }
    return item.has_value();
}

bool TssSheet::GetAxisSheetName(const QString& groupName, const QString& axisValue, int occurrence,
                                QString& sheetName)
{
    IssHostFunctions* functions = m_workbook->Host().Functions();
    // Handled as in GetAxis: without an answer sheetName is left unchanged.
    const std::optional<QString> name =
        functions ? functions->AxisSheetName(this, groupName, occurrence, axisValue) : std::nullopt;
    if (name)
        sheetName = *name;
    return name.has_value();
}

int64_t TssSheet::GetAttachmentSize(int col, int row)
{
    IssHostFunctions* functions = m_workbook->Host().Functions();
    // Answers -1 when the host offers no functions, which keeps that case apart from a size of 0.
    return functions ? functions->AttachmentSize(this, ssPoint(col, row)) : -1;
}

void TssSheet::GetCellHashInfo(const TssPoint& cell, QByteArray& stream)
{
    // The caller's bytes are moved into the call and replaced by what it answers; without host
    // functions they stay untouched.
    if (IssHostFunctions* functions = m_workbook->Host().Functions())
        stream = functions->CellHashInfo(this, cell, std::move(stream));
}
