/*
 * Repeats a block of sheet rows, the Model, as numbered items below one another, and refuses an
 * answer whose key values already stand in another item. Loading reads and checks the ranges, then
 * hands the pattern to its sheet; in answer mode ExpandDesignItems fills in the items the design
 * asks for. Area covers the present items, and the item count is worked out from it, so inserting
 * and deleting must resize Area by whole items. Both also move the patterns below, shift the
 * references in key messages and refresh the print area. Item numbers count from 1, item offsets
 * from 0.
 */
#include "qst/core/document/QstPattern.h"

#include "common/base/HxException.h"
#include "common/base/HxFormat.h"
#include "common/lang/LanguageManager.h"
#include "common/text/NumberText.h"
#include "common/xml/SAXElement.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstTexts.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/names/ssDefinedName.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/selection/ssUndoRedoData.h"
#include "spreadsheet/model/workbook/IssWorkbookEngine.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {
const QString kModule = QStringLiteral("Qst/UQst");

// CheckInput and IsSingleItemBlank share this test. The text is not trimmed, so a string of spaces
// counts as content.
bool IsBlank(const TssValue* value)
{
    return !value || value->IsEmpty() || (value->IsString() && value->GetText().isEmpty());
}

// A range text of the tables part, with or without its sheet; empty when it does not read.
TssRect ReadRange(const QString& text)
{
    QString sheetName;
    TssRect range;
    TssRefFlags flags;
    // The sheet name read here is dropped, since LoadFromXml picks the sheet from its own
    // attribute. Whole columns are let through so that CheckRanges can refuse them with a message
    // that names the pattern.
    if (!text.isEmpty() &&
        (ParseSheetRangeRef(text, sheetName, range, flags) || ParseSheetColumnsRef(text, sheetName, range, flags)))
        return range;
    bool colAbsolute = false, rowAbsolute = false;
    int bang = -1;
    // A single cell is the last form tried. A sheet prefix is cut off up to and including its
    // bang, so "Data!B5" is read as "B5".
    const QString plain = ExtractSheetName(text, sheetName, bang) && bang >= 0 ? text.mid(bang + 1) : text;
    if (!plain.isEmpty() && ParseCellRefToRect(plain, range, colAbsolute, rowAbsolute)) {
        // Both corners are set to the same cell, which makes the range one row by one column.
        range.BottomRight = range.TopLeft;
        return range;
    }
    return TssRect();
}

QString ValueText(const TssValue* value)
{
    if (!value || value->IsEmpty())
        return QString();
    if (value->IsString())
        return value->GetText();
    // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 reads 0.3, not
    // 0.30000000000000004.
    if (value->IsNumber())
        return QString::number(value->AsNumber(), 'g', 15);
    if (value->IsBoolean())
        return value->GetBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Any other kind of value gives an empty text.
    return QString();
}
} // namespace

// ---- key

TQstPatternKey::~TQstPatternKey() = default;
// Constructor and destructor are defined here, where TssFormula is a complete type, because
// destroying the owned formula needs its full definition.
TQstPatternKey::TMessage::TMessage() = default;
TQstPatternKey::TMessage::~TMessage() = default;

void TQstPatternKey::TMessage::Clear()
{
    formula.reset();
    value.reset();
}

// The old content goes first, so a failed parse leaves the message empty and returns false.
// Document text is read in English with invariant settings, which makes a file mean the same under
// any user language; typed text follows the workbook's formula language.
bool TQstPatternKey::TMessage::Set(TssSheet& sheet, const QString& input, QString& error, bool xml)
{
    Clear();
    QString text = input;
    TssWorkbook& workbook = *sheet.Workbook();
    const TFormatSettings invariant = InvariantFormulaSettings();
    TssCellInput parsed = workbook.ParseInput(text, xml ? flEN : workbook.GetFormulaLanguage(), 0, true, error,
                                              xml ? &invariant : nullptr);
    // The parser hands over a raw formula pointer, and the message owns it from here on.
    formula.reset(parsed.Formula);
    value = std::move(parsed.Value);
    return formula || value;
}

// Formula and value are cloned, so shifting the references of one key cannot alter the other.
void TQstPatternKey::TMessage::CopyFrom(const TMessage& other)
{
    formula.reset(other.formula ? other.formula->CreateCopy(nullptr, nullptr) : nullptr);
    value = other.value ? TssValue::Clone(other.value.get()) : nullptr;
}

// Moves by `rows`, negative for upwards, the references that fall in `area`. A constant message
// holds no references and stays as it is.
void TQstPatternKey::TMessage::Shift(TssSheet& sheet, const TssRect& area, int rows)
{
    if (formula && formula->ReferencesArea(&sheet, &sheet, area))
        formula->ShiftReferences(&sheet, &sheet, rows, area);
}

void TQstPatternKey::Clear()
{
    m_message.Clear();
    m_secondMessage.Clear();
    m_components.clear();
}

// Null and duplicates are skipped. GetKeyPoints relies on the list having no duplicates, as it
// compares the number of points found with the number of components.
void TQstPatternKey::AddComponent(TQstComponentDefinition* component)
{
    if (component && !Contains(component))
        m_components.push_back(component);
}

bool TQstPatternKey::Contains(const TQstComponentDefinition* component) const
{
    return std::find(m_components.begin(), m_components.end(), component) != m_components.end();
}

// The copy points to the same component definitions as the source, whereas the messages are
// cloned.
void TQstPatternKey::Assign(const TQstPatternKey& source)
{
    m_components = source.m_components;
    m_message.CopyFrom(source.m_message);
    m_secondMessage.CopyFrom(source.m_secondMessage);
}

void TQstPatternKey::LoadFromXml(const TSAXElement& element)
{
    Clear();
    TQuestionnaire& q = m_pattern.Questionnaire();
    TssSheet& sheet = *static_cast<TssSheet*>(m_pattern.Sheet());
    QString error;
    const auto message = [&](const char* formulaName, const char* valueName, TMessage& into) {
        // A formula child wins over a value child. The document stores the formula without its
        // equals sign, so "A1&B1" is parsed as "=A1&B1".
        if (const TSAXElement* f = element.FindChild(QLatin1String(formulaName))) {
            if (!into.Set(sheet, QLatin1Char('=') + f->Text(), error, true))
                throw Exception(LangTextFmt(QstText::PatternKeyMessageInvalid, m_pattern.Name, f->Text()));
        } else if (const TSAXElement* v = element.FindChild(QLatin1String(valueName))) {
            // The text is kept as a string and not parsed, so "12" stays text.
            into.value = TssValue::CreateString(v->Text());
        }
    };
    message("msgf", "msgv", m_message);
    message("imsgf", "imsgv", m_secondMessage);
    if (const TSAXElement* list = element.FindChild(QStringLiteral("components")))
        for (int i = 0; i < list->GetChildCount(); ++i) {
            // The index points into the questionnaire's component list, so the components must be
            // there before the patterns are read. A missing attribute gives -1 and fails the same
            // check as an index past the end.
            const int index = list->GetChild(i)->GetAttrInt(QStringLiteral("i"), -1);
            if (index < 0 || index >= q.GetComponentCount())
                throw Exception(LangTextFmt(QstText::PatternKeyComponentMissing, m_pattern.Name, index));
            AddComponent(q.GetComponent(index));
        }
}

bool TQstPatternKey::SetMessages(const QString& text, const QString& second, QString& error)
{
    TssSheet& sheet = *static_cast<TssSheet*>(m_pattern.Sheet());
    // An empty text leaves the message it stands for untouched. If either text fails to parse, the
    // whole key is cleared, its components included, so no half-set key remains.
    if ((!text.isEmpty() && !m_message.Set(sheet, text, error)) ||
        (!second.isEmpty() && !m_secondMessage.Set(sheet, second, error))) {
        Clear();
        return false;
    }
    return true;
}

// Finds the key cells within the model, which is the first item. Callers add whole item heights to
// the rows to reach the same cells in other items.
std::vector<TssPoint> TQstPatternKey::GetKeyPoints() const
{
    std::vector<TssPoint> points;
    if (IsEmpty())
        return points;
    TQstSheet* sheet = m_pattern.Sheet();
    for (const TssPoint& p : m_pattern.GetModelCells()) {
        if (Contains(sheet->GetCellComponent(p.GetCol(), p.GetRow())))
            points.push_back(p);
        // Once there are as many points as components the rest of the model need not be visited.
        if (points.size() == m_components.size())
            break;
    }
    return points;
}

TssValuePtr TQstPatternKey::KeyValue(TssSheet& sheet, const TssPoint& point, const TssPoint* edited,
                                     const QString& text, bool& converted) const
{
    converted = true;
    // The edited cell is valued from the typed text, parsed as that cell would parse it, and not
    // from what the sheet holds.
    if (edited && point == *edited) {
        TssCellInput input = sheet.Workbook()->Engine().ParseCellInput(sheet, point.GetCol(), point.GetRow(), text);
        if (input.Formula) {
            // A formula is no key value.
            delete input.Formula;
            // The parser's formula belongs to this method, hence the delete above. Clearing
            // `converted` makes CheckInput let the text pass.
            converted = false;
            return nullptr;
        }
        // This flag tells a text that gave no value from a stored cell that is merely empty: both
        // return null, but the empty cell leaves `converted` true.
        converted = input.Value != nullptr;
        return std::move(input.Value);
    }
    const TssValue* stored = sheet.GetValue(point.GetCol(), point.GetRow());
    return stored ? TssValue::Clone(stored) : nullptr;
}

// Returns true when the text may stand. It gathers the key values of the edited item, with the
// typed text in place of the stored one, then compares them with those of each other item and
// fills `message` on a full match.
bool TQstPatternKey::CheckInput(TssSheet& sheet, int col, int row, const QString& text, QString& message) const
{
    message.clear();
    TQuestionnaire& q = m_pattern.Questionnaire();
    // With a single item there is nothing to clash with, and a cell outside the key cannot create
    // a duplicate. A null text skips the check, but an empty one that is not null goes on to be
    // parsed.
    if (q.Mode() != TQuestionnaire::Answer || text.isNull() || IsEmpty() || m_pattern.GetItemCount() == 1 ||
        !Contains(q.GetCellComponent(&sheet, col, row)))
        return true;
    const int h = m_pattern.ItemHeight();
    // Turned into an offset from 0 so that it multiplies directly: with a height of 2, a key cell
    // on model row 5 and the third item, `current` is 2 and the row is 5 + 2 * 2 = 9.
    const int current = m_pattern.GetItemNumber(row) - 1;
    const std::vector<TssPoint> points = GetKeyPoints();
    const TssPoint edited = ssPoint(col, row);
    std::vector<TssValuePtr> mine;
    for (const TssPoint& p : points) {
        bool converted = true;
        const TssPoint at = ssPoint(p.GetCol(), p.GetRow() + current * h);
        TssValuePtr value = KeyValue(sheet, at, &edited, text, converted);
        // A key with a blank part is incomplete and cannot be a duplicate, so the input passes.
        if (!converted || IsBlank(value.get()))
            return true;
        mine.push_back(std::move(value));
    }
    const uint8_t mode = sheet.Workbook()->TextComparisonMode();
    const auto equal = [mode](const TssValue& a, const TssValue& b) {
        // Texts compare by the workbook's own mode, which decides for instance whether case
        // matters.
        if (a.IsString() && b.IsString())
            return CompareTextByMode(a.GetText(), b.GetText(), mode) == 0;
        // Values of different kinds never match, so the text "1" and the number 1 are two distinct
        // keys.
        if (a.IsString() != b.IsString() || a.IsNumber() != b.IsNumber() || a.IsBoolean() != b.IsBoolean())
            return false;
        return TssValue::Compare(a, b, false, mode) == 0;
    };
    const int count = m_pattern.GetItemCount();
    for (int item = 0; item < count; ++item) {
        if (item == current)
            continue;
        bool same = true;
        for (size_t i = 0; i < points.size() && same; ++i) {
            const TssValue* other = sheet.GetValue(points[i].GetCol(), points[i].GetRow() + item * h);
            // The blank test comes first because it also guards the dereference: an empty cell may
            // give a null pointer.
            same = !IsBlank(other) && equal(*mine[i], *other);
        }
        if (same) {
            // The topmost matching item is the one reported, and its offset lets the message refer
            // to that item's cells.
            message = GetMessageText(sheet, col, row, item);
            return false;
        }
    }
    return true;
}

QString TQstPatternKey::GetMessageText(TssSheet& sheet, int col, int row, int itemOffset) const
{
    // A constant message is the same for every item, so neither position nor offset matters.
    if (m_message.value)
        return ValueText(m_message.value.get());
    if (!m_message.formula)
        return QString();
    // The formula is written for the first item. A copy is moved down to the clashing item, 6 rows
    // for offset 2 and height 3, and the stored formula stays as it was for the next call.
    std::unique_ptr<TssFormula> moved(
        m_message.formula->CreateOffsetCopy(&sheet, 0, TssCell(&sheet, col, row), itemOffset * m_pattern.ItemHeight()));
    TssValuePtr result = sheet.Workbook()->Engine().EvaluateFormula(*moved);
    return ValueText(result.get());
}

void TQstPatternKey::ShiftOnInsert(const TssRect& model, int count, int after)
{
    if (IsEmpty())
        return;
    const int h = model.RowCount();
    // First row under item `after`: for a model on rows 5 to 6 and `after` 3 it is 5 + 3 * 2 = 11,
    // so references to the first three items stay. The sum is made in 64 bits so that it cannot
    // overflow before the limit test.
    const int64_t top = int64_t(model.GetTop()) + int64_t(after) * h;
    // Inserting at the very end of the sheet leaves no rows below whose references could move.
    if (top > ssMaxRow)
        return;
    const TssRect band = ssRect(model.GetLeft(), int(top), model.GetRight(), ssMaxRow);
    TssSheet& sheet = *static_cast<TssSheet*>(m_pattern.Sheet());
    m_message.Shift(sheet, band, count * h);
    m_secondMessage.Shift(sheet, band, count * h);
}

void TQstPatternKey::ShiftOnDelete(const TssRect& deletedRows)
{
    if (IsEmpty())
        return;
    TssSheet& sheet = *static_cast<TssSheet*>(m_pattern.Sheet());
    m_message.Shift(sheet, deletedRows, -deletedRows.RowCount());
    m_secondMessage.Shift(sheet, deletedRows, -deletedRows.RowCount());
}

// ---- pattern

TQstPatternBuilder::TQstPatternBuilder(TQuestionnaire* questionnaire, TQstSheet* sheet)
    : TQstObjectWithProperties(questionnaire, StaticClassName()), m_sheet(sheet),
      m_key(std::make_unique<TQstPatternKey>(*this))
{
    // The filter exists in answer mode only, so code that uses it must test for null first.
    if (questionnaire->Mode() == TQuestionnaire::Answer)
        m_filter = std::make_unique<TQstPatternFilter>(this);
}

TssSheet* TQstPatternBuilder::FilterSheet() const { return m_sheet; }

std::unique_ptr<TssUndoRedoData> TQstPatternBuilder::CreateItemSnapshot(int item) const
{
    // Callers count items from 1, while the undo data wants an offset where 0 is the model.
    return CreateItemUndoData(item - 1);
}

TQstPatternBuilder::~TQstPatternBuilder() = default;

QString TQstPatternBuilder::GetKindName() const { return LangText(QstText::KindPattern); }

// Computed, not stored: an Area of 12 rows with items of 3 rows holds 4 items. Area must therefore
// stay a whole multiple of the item height.
int TQstPatternBuilder::GetItemCount() const { return Area.RowCount() / ItemHeight(); }

// The order matters: the model is checked before its height serves as a divisor, and the initial
// range is known to hold whole items before they are counted.
void TQstPatternBuilder::CheckRanges() const
{
    if (Model.IsEmpty())
        throw EQstOpenError(LangTextFmt(QstText::PatternModelUnreadable, Name));
    if (Model.IsWholeColumns())
        throw EQstOpenError(LangTextFmt(QstText::PatternWholeColumns, Name));
    // Attaching a pattern visits every cell of its model block: a block near a
    // whole sheet would stall the load for minutes.
    if (Model.CellCount() > MaxModelCells)
        throw EQstOpenError(LangTextFmt(QstText::PatternModelTooLarge, Name, Model.CellCount(), MaxModelCells));
    // With items of 3 rows, an initial range of 6 rows gives two items and one of 7 rows is
    // refused.
    if (Initial.IsEmpty() || Initial.RowCount() % ItemHeight() != 0)
        throw EQstOpenError(LangTextFmt(QstText::PatternInitialNotWholeItems, Name,
                                        Initial.IsEmpty() ? 0 : Initial.RowCount(), ItemHeight()));
    // The initial range must begin at the model's top left cell and span the same columns, which
    // makes the model its first item.
    if (Initial.TopLeft != Model.TopLeft || Initial.GetRight() != Model.GetRight())
        throw EQstOpenError(LangTextFmt(QstText::PatternInitialNotOnModel, Name));
    // Refused before a row is filled: the expansion at load costs what the range holds.
    if (Initial.GetBottom() > ssMaxRow)
        throw EQstOpenError(LangTextFmt(QstText::PatternBeyondSheet, Name, int64_t(Initial.RowCount())));
    const int64_t items = Initial.RowCount() / ItemHeight();
    if (items > MaxDesignItems)
        throw EQstOpenError(LangTextFmt(QstText::PatternTooManyItems, Name, items, MaxDesignItems));
    // The first item is the model itself and needs no copy: 100 items of 20 cells count as 99 * 20
    // = 1980 cells to fill.
    if ((items - 1) * Model.CellCount() > MaxDesignCells)
        throw EQstOpenError(
            LangTextFmt(QstText::PatternTooManyCells, Name, (items - 1) * Model.CellCount(), MaxDesignCells));
}

TQstPatternBuilder* TQstPatternBuilder::LoadFromXml(TQuestionnaire& questionnaire, const TSAXElement& element)
{
    TssQstWorkbook& workbook = questionnaire.Workbook();
    const int index = element.GetAttrInt(QStringLiteral("s"), -1);
    auto* sheet = workbook.QstSheet(index);
    if (!sheet)
        throw EQstOpenError(
            LangTextFmt(QstText::PatternSheetMissing, element.GetAttr(QStringLiteral("name"), QString()), index));
    auto pattern = std::make_unique<TQstPatternBuilder>(&questionnaire, sheet);
    pattern->Name = element.GetAttr(QStringLiteral("name"), QString());
    pattern->Model = ReadRange(element.GetAttr(QStringLiteral("range"), QString()));
    const QString initial = element.GetAttr(QStringLiteral("irange"), QString());
    pattern->Initial = ReadRange(initial);
    // A range given but not read (past the sheet's last row, or no range at
    // all) would silently become the model's: the document is not what it says.
    if (pattern->Initial.IsEmpty() && !initial.isEmpty())
        throw EQstOpenError(LangTextFmt(QstText::PatternInitialUnreadable, pattern->Name, initial.left(40)));
    // Without an initial range the pattern starts with one item, the model.
    if (pattern->Initial.IsEmpty())
        pattern->Initial = pattern->Model;
    // Checked before the pattern is attached, so a refused one is destroyed here and never reaches
    // the sheet.
    pattern->CheckRanges();
    pattern->Area = pattern->Initial;
    pattern->AddLine = element.GetAttrBool(QStringLiteral("addline"), false);
    pattern->DelLine = element.GetAttrBool(QStringLiteral("delline"), false);
    pattern->AdjustHeights = element.GetAttrBool(QStringLiteral("adjustheights"), false);
    pattern->SortAllowed = element.GetAttrBool(QStringLiteral("sort"), false);
    pattern->FilterAllowed = element.GetAttrBool(QStringLiteral("filter"), false);
    pattern->AllowEmpty = element.GetAttrBool(QStringLiteral("allowempty"), false);
    // A missing, zero or negative estimate becomes 1, the same floor SetProperty applies.
    pattern->EstimatedCount = std::max(1, element.GetAttrInt(QStringLiteral("estcount"), 1));
    if (const TSAXElement* key = element.FindChild(QStringLiteral("key")))
        pattern->Key().LoadFromXml(*key);
    else
        pattern->Key().Clear();
    pattern->ComputePrintTail();
    // Taken before the move, which leaves `pattern` null. The sheet owns the object afterwards and
    // the caller only borrows the pointer.
    TQstPatternBuilder* attached = pattern.get();
    sheet->AddPattern(std::move(pattern));
    return attached;
}

std::unique_ptr<TQstPatternBuilder> TQstPatternBuilder::Clone(TQstSheet* sheet) const
{
    // The clone stays in the same questionnaire but belongs to the given sheet; its ranges are
    // copied unchanged. It is not attached to that sheet here.
    auto copy = std::make_unique<TQstPatternBuilder>(&Questionnaire(), sheet);
    copy->Model = Model;
    copy->Initial = Initial;
    copy->Area = Area;
    copy->Name = Name;
    copy->AddLine = AddLine;
    copy->DelLine = DelLine;
    copy->AdjustHeights = AdjustHeights;
    copy->SortAllowed = SortAllowed;
    copy->FilterAllowed = FilterAllowed;
    copy->AllowEmpty = AllowEmpty;
    copy->PrintTail = PrintTail;
    copy->EstimatedCount = EstimatedCount;
    copy->Key().Assign(Key());
    if (m_filter && copy->m_filter)
        copy->m_filter->Assign(*m_filter);
    return copy;
}

// Lists cells column by column, and a merged block appears once, by its anchor, so a component on
// merged cells is not met again for each cell.
std::vector<TssPoint> TQstPatternBuilder::GetModelCells() const
{
    std::vector<TssPoint> cells;
    for (int col = Model.GetLeft(); col <= Model.GetRight(); ++col)
        for (int row = Model.GetTop(); row <= Model.GetBottom(); ++row)
            if (TssCell(m_sheet, col, row).IsMergeAnchorOrSingle())
                cells.push_back(ssPoint(col, row));
    return cells;
}

std::unique_ptr<TssUndoRedoData> TQstPatternBuilder::CreateItemUndoData(int itemOffset) const
{
    // A copy is shifted, so Model keeps marking the first item.
    TssRect item = Model;
    item.Offset(0, itemOffset * ItemHeight());
    return TssUndoRedoData::FromRect(m_sheet, item);
}

// The three ranges move together, since Initial and Area must go on starting at the model's first
// row. This changes the pattern's records only; the callers have the sheet move the cells.
void TQstPatternBuilder::MoveRows(int rows)
{
    Model.Offset(0, rows);
    Initial.Offset(0, rows);
    Area.Offset(0, rows);
    if (m_filter)
        m_filter->ShiftRows(rows);
}

void TQstPatternBuilder::CheckRoom(int count) const
{
    // Refused before anything moves: the sheet would refuse it halfway.
    const int64_t added = int64_t(count) * ItemHeight();
    // Area counts as used even where its last rows hold no cells. With 5 rows left and items of 3
    // rows, one more item fits and two do not.
    const int lastUsed = std::max(m_sheet->Cells().GetMaxRow(), Area.GetBottom());
    if (count < 1 || int64_t(lastUsed) + added > ssMaxRow)
        throw Exception(LangTextFmt(QstText::PatternNoRoom, Name, count, lastUsed, ssMaxRow));
}

// `after` is the number of items that stay above the new ones, from 1 up to the item count. That
// range is checked by InsertItemsAt, not here.
void TQstPatternBuilder::InsertItems(int after, int count)
{
    CheckRoom(count);
    const int h = ItemHeight();
    const int rows = count * h;
    // The old extent and count are saved before Area grows: the append test and the print area
    // test below both need them.
    const TssRect before = Area;
    const int items = GetItemCount();
    m_sheet->RepeatRowBlock(Model, count, after, after == items, false);
    Area.SetBottom(Area.GetBottom() + rows);
    for (int i = 0; i < m_sheet->GetPatternCount(); ++i) {
        TQstPatternBuilder* other = m_sheet->GetPattern(i);
        // Only patterns that start lower and lie wholly within these columns move along. With a
        // model in B:D, a lower pattern in C:D moves and one in C:F stays.
        if (other != this && other->Model.GetTop() > Model.GetTop() && other->Model.GetLeft() >= Model.GetLeft() &&
            other->Model.GetRight() <= Model.GetRight())
            other->MoveRows(rows);
    }
    // Every pattern's key is visited, this one's included, since a message may refer to cells
    // below the insertion wherever its pattern lies.
    for (int i = 0; i < m_sheet->GetPatternCount(); ++i)
        m_sheet->GetPattern(i)->Key().ShiftOnInsert(Model, count, after);
    TssPrintArea& printArea = m_sheet->PrintArea();
    // Top counts from 0, so Top + 1 is the first printed row. If the items ended on row 10 and Top
    // is 10, printing starts on row 11, wholly below them, and the area moves down.
    if (!printArea.IsEmpty() && before.GetBottom() < printArea.GetRect().Top + 1)
        printArea.Offset(0, rows);
    if (!printArea.IsEmpty())
        printArea.SetRect(m_sheet->GetPrintRect());
    m_sheet->Workbook()->RebuildValidationIndexes();
    if (AdjustHeights) {
        TssRect source = Model;
        // Row heights come from the item just above the new ones; for `after` 1 that is the model
        // itself.
        source.Offset(0, (after - 1) * h);
        m_sheet->RowHeader().InsertRepeatedItems(source, count);
    }
}

void TQstPatternBuilder::AppendItems(int count) { InsertItems(GetItemCount(), count); }

void TQstPatternBuilder::InsertItemsAt(int after, int count)
{
    TssWorkbook& workbook = *m_sheet->Workbook();
    QElapsedTimer timer;
    timer.start();
    workbook.Lock();
    // Runs on success and on failure alike, so an exception cannot leave the workbook locked.
    const auto finish = [&] {
        workbook.Unlock();
        workbook.Log(3, QStringLiteral("Pattern (%s): total insert at %d took %1.2f ms"), Name, after,
                     double(timer.nsecsElapsed()) / 1e6);
    };
    try {
        // Nothing can be inserted above the first item, because that item is the model.
        if (after < 1 || after > GetItemCount())
            throw Exception(LangTextFmt(QstText::PatternNoItem, Name, after));
        InsertItems(after, count);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TQstPatternBuilder::DeleteLastItems(int count)
{
    // At least one item must remain, as the model is the source of later copies. A count that
    // would remove them all is ignored without an error.
    if (count <= 0 || count >= GetItemCount())
        return;
    const int rows = count * ItemHeight();
    // Worked out before Area shrinks: with an Area on rows 5 to 16, items of 3 rows and a count of
    // 2, rows 11 to 16 go and Area ends on row 10.
    const TssRect deleted = ssRect(Model.GetLeft(), Area.GetBottom() - rows + 1, Model.GetRight(), Area.GetBottom());
    Area.SetBottom(Area.GetBottom() - rows);
    for (int i = 0; i < m_sheet->GetPatternCount(); ++i) {
        TQstPatternBuilder* other = m_sheet->GetPattern(i);
        // The same test as in InsertItems, so a pattern pushed down by an insertion comes back up
        // by as many rows.
        if (other != this && other->Model.GetTop() > Model.GetTop() && other->Model.GetLeft() >= Model.GetLeft() &&
            other->Model.GetRight() <= Model.GetRight())
            other->MoveRows(-rows);
    }
    for (int i = 0; i < m_sheet->GetPatternCount(); ++i)
        m_sheet->GetPattern(i)->Key().ShiftOnDelete(deleted);
    m_sheet->DeleteRows(deleted);
    TssPrintArea& printArea = m_sheet->PrintArea();
    if (!printArea.IsEmpty())
        printArea.SetRect(m_sheet->GetPrintRect());
    m_sheet->Workbook()->RebuildValidationIndexes();
    if (AdjustHeights)
        m_sheet->RowHeader().DeleteItems(deleted);
}

void TQstPatternBuilder::ExpandDesignItems()
{
    HX_ASSERT(Questionnaire().Mode() == TQuestionnaire::Answer && m_sheet->Workbook()->IsLoading(), kModule, __LINE__);
    // The design asks for the model alone, so there is nothing to copy.
    if (Initial.GetBottom() == Model.GetBottom())
        return;
    const int items = Initial.RowCount() / ItemHeight();
    Area = Initial;
    if (AdjustHeights)
        m_sheet->RowHeader().FillRepeatedItems(Model, items - 1);
    // The copies are written over rows the initial range already covers, so patterns and cells
    // below keep their place, unlike in InsertItems.
    m_sheet->FillRowBlock(Model, items - 1);
    // The formats over the model follow its copies; those below, and those
    // already laid out over the items, stay where they are, since no row was
    // inserted.
    const int h = ItemHeight();
    if (Model.GetBottom() < ssMaxRow) {
        // The band is one item high, right under the model, and cut at the sheet's last row. For a
        // model on rows 5 to 6 and four items it is rows 7 to 8, with a shift of 3 * 2 = 6 rows.
        const TssRect below = ssRect(Model.GetLeft(), Model.GetBottom() + 1, Model.GetRight(),
                                     std::min(ssMaxRow, Model.GetBottom() + h));
        m_sheet->MFCTable().ShiftRows(below, (items - 1) * h, true);
        m_sheet->MFCTable().RebuildRuleStorage();
    }
}

// Tells whether the only item still holds no answer. What counts as unanswered depends on the
// component: a check box and a scroll bar hold a value even then.
bool TQstPatternBuilder::IsSingleItemBlank() const
{
    if (Questionnaire().Mode() == TQuestionnaire::Design || GetItemCount() != 1)
        return false;
    for (const TssPoint& p : GetModelCells()) {
        TQstComponentDefinition* c = m_sheet->GetCellComponent(p.GetCol(), p.GetRow());
        // Cells without a component, controls and hyperlinks hold no answer and do not count.
        if (!c || c->IsControl() || c->IsHyperlink())
            continue;
        const TssValue* value = m_sheet->GetValue(p.GetCol(), p.GetRow());
        if (c->GetCellKind() == TssEditorKind::CheckBox) {
            // A check box passes only when it holds FALSE.
            if (!value || !value->IsBoolean() || value->GetBoolean())
                return false;
        } else if (auto* bar = dynamic_cast<TQstComponentScrollBar*>(c)) {
            // A scroll bar passes only at its default position, whatever number that is.
            if (!value || !value->IsNumber() || value->AsNumber() != bar->GetDefaultPosition())
                return false;
        } else if (TssCell(m_sheet, p.GetCol(), p.GetRow()).GetFormula() || !IsBlank(value)) {
            // A formula makes the item count as filled even when its result is empty.
            return false;
        }
    }
    return true;
}

void TQstPatternBuilder::ComputePrintTail()
{
    // Stays -1 unless the print area starts at or above the initial range and reaches past its
    // end. For rows 5 to 10 and an area with Top 0 and Bottom 20 the result is 20 - 10 + 1 = 11.
    PrintTail = -1;
    TssPrintArea& printArea = m_sheet->PrintArea();
    if (printArea.IsEmpty())
        return;
    const TRect area = printArea.GetRect();
    // The print area counts rows from 0, the ranges from 1.
    if (area.Top <= Initial.GetTop() - 1 && Initial.GetBottom() < area.Bottom)
        PrintTail = area.Bottom - Initial.GetBottom() + 1;
}

// The index numbers are shared with SetProperty, which also reports 5 and 7 as changed, so a
// renumbering must be made in both.
void TQstPatternBuilder::GetProperty(TssSheet* sheet, int col, int row, int index, TQstPropertyRecord& record) const
{
    CheckPropertyIndex(index, "GetProperty");
    // The record starts as an editable yes/no line, and the cases below override what differs.
    record.Owner = TQstPropertyRecord::Pattern;
    record.Index = index;
    record.Visible = true;
    record.ReadOnly = false;
    record.Editor = TQstPropertyRecord::Boolean;
    const auto flag = [&](const TLanguageStrings& caption, bool value) {
        record.Caption = LangText(caption);
        record.Value = QstBoolToText(value);
    };
    static constexpr TLanguageStrings AddingPatterns{u"Ajout de motifs", u"Adding patterns"};
    static constexpr TLanguageStrings DeletingPatterns{u"Suppression de motifs", u"Deleting patterns"};
    static constexpr TLanguageStrings AdjustHeightsText{u"Ajuster les hauteurs de ligne", u"Adjust rows height"};
    static constexpr TLanguageStrings SortText{u"Tri autorisé", u"Sort authorized"};
    static constexpr TLanguageStrings FilterText{u"Filtrage autorisé", u"Filtering authorized"};
    static constexpr TLanguageStrings AllowEmptyText{
        u"Autoriser une seule ligne vide malgré les contraintes obligatoires",
        u"Allow a single blank line despite the required constraints"};
    static constexpr TLanguageStrings BaseRange{u"Range initial", u"Base Range"};
    static constexpr TLanguageStrings LineCount{u"Nombre de lignes (est.)", u"Line count (est.)"};
    const TssRefFlags relative;
    switch (index) {
    case 0:
        record.Caption = QStringLiteral("Name");
        record.Editor = TQstPropertyRecord::Name;
        record.Value = Name;
        return;
    case 1:
        record.Caption = QStringLiteral("Range");
        record.Editor = TQstPropertyRecord::FreeText;
        record.Value = RangeRefToStr(Model, relative);
        record.ReadOnly = true;
        return;
    case 2:
        record.Caption = LangText(BaseRange);
        record.Editor = TQstPropertyRecord::FreeText;
        record.Value = RangeRefToStr(Initial, relative);
        record.ReadOnly = true;
        return;
    case 3: return flag(AddingPatterns, AddLine);
    case 4: return flag(DeletingPatterns, DelLine);
    case 5:
        flag(AdjustHeightsText, AdjustHeights);
        // Row height adjustment is locked while filtering is allowed, and filtering is locked
        // until heights adjust. So heights are switched on first and filtering is switched off
        // first.
        record.ReadOnly = FilterAllowed;
        return;
    case 6: return flag(SortText, SortAllowed);
    case 7:
        flag(FilterText, FilterAllowed);
        record.ReadOnly = !AdjustHeights;
        return;
    case 8: return flag(AllowEmptyText, AllowEmpty);
    case 9:
        record.Caption = QStringLiteral("Key");
        record.Editor = TQstPropertyRecord::PatternKey;
        record.Value = QstBoolToText(!Key().IsEmpty());
        record.ReadOnly = true;
        return;
    default:
        record.Caption = LangText(LineCount);
        record.Editor = TQstPropertyRecord::Integer;
        record.Value = QString::number(EstimatedCount);
        return;
    }
    (void)sheet, (void)col, (void)row;
}

// Returns true only when something really changed; setting the present value again gives false.
bool TQstPatternBuilder::SetProperty(TssSheet*, int, int, const TQstPropertyRecord& record, std::vector<int>& changed)
{
    CheckPropertyIndex(record.Index, "SetProperty");
    changed.clear();
    // Read for every index, but only the yes/no properties use it.
    const bool value = QstTextToBool(record.Value);
    const auto set = [&](bool& field) {
        if (field == value)
            return false;
        field = value;
        return true;
    };
    switch (record.Index) {
    case 0: {
        if (record.Value == Name)
            return false;
        // A rename needs a handler, which may refuse the name by clearing `accept`; the old name
        // then stays.
        HX_ASSERT(bool(Questionnaire().OnPatternRename), kModule, __LINE__);
        bool accept = true;
        Questionnaire().OnPatternRename(*this, record.Value, accept);
        if (accept)
            Name = record.Value;
        return accept;
    }
    case 3: return set(AddLine);
    case 4: return set(DelLine);
    case 5:
        if (!set(AdjustHeights))
            return false;
        // The filter line's read-only state hangs on this flag, so it must be shown anew.
        changed.push_back(7);
        return true;
    case 6: return set(SortAllowed);
    case 7: {
        if (value == FilterAllowed)
            return false;
        bool accept = true;
        // The handler is asked only when filtering is switched on; switching it off needs no
        // consent.
        if (value && Questionnaire().OnPatternFilterEnable)
            Questionnaire().OnPatternFilterEnable(*this, record.Value, accept);
        if (!accept) {
            // The refused property reports itself, so that the caller can show its unchanged value
            // again.
            changed.push_back(7);
            return false;
        }
        FilterAllowed = value;
        changed.push_back(5);
        return true;
    }
    case 8: return set(AllowEmpty);
    case 10: {
        int count = 0;
        // A text that is not a whole number changes nothing, while "0" or "-3" is raised to 1.
        if (!TryStrToInt(record.Value.trimmed(), count))
            return false;
        count = std::max(1, count);
        if (count == EstimatedCount)
            return false;
        EstimatedCount = count;
        return true;
    }
    // The ranges and the key, which GetProperty marks read-only, end here unchanged.
    default: return false;
    }
}
