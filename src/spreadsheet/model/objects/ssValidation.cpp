/*
 * Checks cells against validation rules and finds the cells that a broken rule blames. A
 * constraint is anchored at one cell and can serve others: formulas and targets are stored as seen
 * from the anchor, and their relative parts move by the asking cell's offset from it. A rule
 * answers 0 when its condition holds, 1 when it is broken and 2 when it cannot be judged. The
 * table owns its constraints and keeps an index from blamed cells to the cells whose rules name
 * them; RebuildTargetIndex must run before target queries can see a change of rules or cells.
 */
#include "spreadsheet/model/objects/ssValidation.h"

#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"
#include "common/text/TextUtils.h"
#include "spreadsheet/calc/evaluator/ssFormulaEvaluator.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/storage/MemorySize.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <algorithm>

namespace {

const QString kValidationModule = QStringLiteral("Spreadsheet/UssValidation");

const TLanguageStrings TargetNamesSheetText{u"La cible %s fait explicitement référence à un nom de feuille.",
                                            u"The target %s refers explicitly to a sheet name."};
const TLanguageStrings NotAFormulaText{u"L'expression n'est pas une formule", u"The expression is not a formula"};

// A condition's result as a truth: booleans as themselves, numbers and the
// empty value by their difference from 0; texts, errors and references fail.
bool IsTrue(const TssValue& value)
{
    if (value.IsBoolean())
        return value.GetBoolean() != 0;
    if (value.IsString() || value.IsError() || value.IsReference())
        return false;
    TssValue zero;
    zero.SetNumber(0);
    return TssValue::Compare(value, zero, false) != 0;
}

// An absolute coordinate stays put: 3 with offset 2 gives 5 when relative and 3 when absolute.
int MovedCoordinate(int value, bool absolute, int offset) { return absolute ? value : value + offset; }

} // namespace

// Targets ---------------------------------------------------------------------

bool TssTargetPointList::Parse(const QString& text, QString& error)
{
    // Pieces that are not cell references are passed over without an error, but one that names a
    // sheet ends the parse with false. The targets read before it are then still in the list, so a
    // caller that wants none must clear it, as Setup does.
    m_items.clear();
    error.clear();
    QStringList pieces;
    SplitText(QStringLiteral(";"), text, pieces, true);
    for (const QString& piece : pieces) {
        QString sheetName;
        TssPoint point;
        bool colAbsolute = false;
        bool rowAbsolute = false;
        if (!ParseSheetCellRef(piece, sheetName, point, colAbsolute, rowAbsolute))
            continue;
        if (!sheetName.isEmpty()) {
            error = LangTextFmt(TargetNamesSheetText, piece);
            return false;
        }
        m_items.push_back(TssTargetPoint{point, colAbsolute, rowAbsolute});
    }
    return true;
}

TssPoint TssTargetPointList::MoveTarget(int index, int colOffset, int rowOffset) const
{
    const TssTargetPoint& target = m_items.at(size_t(index));
    const int col = MovedCoordinate(target.Point.GetCol(), target.ColAbsolute, colOffset);
    const int row = MovedCoordinate(target.Point.GetRow(), target.RowAbsolute, rowOffset);
    // A target moved off the sheet, such as row 2 with offset -5, gives a default point, which
    // callers leave out through IsNull.
    if (!IsValidColRow(col, row))
        return TssPoint{};
    return ssPoint(col, row);
}

// Writes the targets as seen from a cell at the given offset, in the semicolon form that Parse
// reads and with their absolute markers kept. The text may name fewer cells than the list holds,
// since those off the sheet are left out.
QString TssTargetPointList::ToText(int colOffset, int rowOffset) const
{
    QStringList parts;
    for (int i = 0; i < Count(); ++i) {
        const TssPoint p = MoveTarget(i, colOffset, rowOffset);
        if (!p.IsNull())
            parts.push_back(PointToRefStr(p, m_items[size_t(i)].ColAbsolute, m_items[size_t(i)].RowAbsolute));
    }
    return parts.join(u';');
}

bool TssTargetPointList::Contains(const TssPoint& p, int colOffset, int rowOffset) const
{
    for (int i = 0; i < Count(); ++i) {
        if (MoveTarget(i, colOffset, rowOffset) == p)
            return true;
    }
    return false;
}

// Rules -----------------------------------------------------------------------

TssValidationConstraintItem::TssValidationConstraintItem(TssValidationConstraint* owner) : m_owner(owner)
{
    // The owner is later used for its workbook, sheet and anchor without a test, so it must exist
    // and outlive the item.
    HX_ASSERT(owner != nullptr, kValidationModule, __LINE__);
}

TssValidationConstraintItem::~TssValidationConstraintItem() = default;

void TssValidationConstraintItem::Clear()
{
    m_condition.reset();
    m_messageFormula.reset();
    m_messageValue.reset();
    m_targets.Clear();
}

// Takes ownership of both formulas and the value. The old ones are freed before the new ones are
// stored, so a caller must not pass formulas that this item already holds. Target text that names
// a sheet leaves the rule without targets.
void TssValidationConstraintItem::Setup(const QString& targets, TssFormula* condition, TssFormula* messageFormula,
                                        TssValuePtr messageValue)
{
    Clear();
    QString ignored;
    if (!m_targets.Parse(targets, ignored))
        m_targets.Clear();
    m_condition.reset(condition);
    m_messageFormula.reset(messageFormula);
    m_messageValue = std::move(messageValue);
}

bool TssValidationConstraintItem::SetFromText(const QString& conditionText, const QString& messageText,
                                              QString& error, const TssTargetPointList& targets)
{
    // The earlier contents are gone even when the new texts fail. An empty condition or message
    // returns false with no error text.
    Clear();
    error.clear();
    if (conditionText.isEmpty() || messageText.isEmpty())
        return false;
    TssWorkbook* workbook = m_owner->Workbook();
    const TssFnctLanguage language = workbook->GetFormulaLanguage();
    QString text = conditionText;
    TssCellInput condition = workbook->ParseInput(text, language, 0, true, error);
    if (!condition.Formula && !condition.Value)
        return false;
    // A constant such as 5 can be parsed but gives nothing to evaluate for a cell, so only a
    // formula is taken as the condition.
    if (!condition.Formula) {
        error = LangText(NotAFormulaText);
        return false;
    }
    m_condition.reset(condition.Formula);
    text = messageText;
    TssCellInput message = workbook->ParseInput(text, language, ssParseSingleString, true, error);
    // The message may be a fixed value or a formula. If it is neither, the condition stored above
    // is dropped, so that no half-built rule stays behind.
    if (!message.Formula && !message.Value) {
        m_condition.reset();
        return false;
    }
    m_messageFormula.reset(message.Formula);
    m_messageValue = std::move(message.Value);
    m_targets = targets;
    return IsValid();
}

int TssValidationConstraintItem::Check(const TssCell& cell, int colOffset, int rowOffset) const
{
    if (!IsValid())
        return 2;
    // Evaluate takes the row offset before the column offset, the reverse of this method's own
    // parameters. A missing result counts as broken, just as an error value or a text does.
    TssValuePtr result = TssFormulaEvaluator::Evaluate(*m_condition, &cell, false, rowOffset, colOffset);
    return result && IsTrue(*result) ? 0 : 1;
}

QString TssValidationConstraintItem::GetMessage(const TssCell& cell, int colOffset, int rowOffset) const
{
    if (!IsValid())
        return QString();
    TssValueManager& values = m_owner->Workbook()->ValueManager();
    QString text;
    // A fixed message needs no evaluation. A message formula is evaluated for the asking cell, so
    // its text can differ from cell to cell, and no result gives an empty message.
    if (m_messageValue) {
        values.ValueToText(*m_messageValue, text);
        return text;
    }
    TssValuePtr result = TssFormulaEvaluator::Evaluate(*m_messageFormula, &cell, false, rowOffset, colOffset);
    if (result)
        values.ValueToText(*result, text);
    return text;
}

QString TssValidationConstraintItem::ConditionToText(const TssCell& cell, const TFormatSettings& settings,
                                                     TssFnctLanguage language) const
{
    if (!IsValid())
        return QString();
    return m_owner->FormulaToTextWith(cell, m_condition.get(), language, settings);
}

QString TssValidationConstraintItem::MessageToText(const TssCell& cell, const TFormatSettings& settings,
                                                   TssFnctLanguage language) const
{
    if (!IsValid())
        return QString();
    if (m_messageFormula)
        return m_owner->FormulaToTextWith(cell, m_messageFormula.get(), language, settings);
    QString text;
    TssValueManager::ValueToTextWithSettings(*m_messageValue, settings, language, text);
    return text;
}

QString TssValidationConstraintItem::TargetsToText(const TssCell& cell) const
{
    if (!IsValid())
        return QString();
    int dc = 0;
    int dr = 0;
    // The asking cell's distance from the anchor moves the targets, so the text names the cells
    // this rule blames for that cell.
    m_owner->GetOffset(cell, dc, dr);
    return m_targets.ToText(dc, dr);
}

int64_t TssValidationConstraintItem::GetMemorySize() const
{
    int64_t size = InstanceMemorySize(sizeof(*this)) + InstanceMemorySize(sizeof(TssCell));
    if (!IsValid())
        return size;
    size += m_condition->GetMemorySize();
    size += m_messageFormula ? m_messageFormula->GetMemorySize() : TssValue::ObjectMemorySize();
    // Reserved slots are counted whether used or not, since they take memory all the same.
    return size + 6 * int64_t(m_targets.Capacity());
}

bool TssValidationConstraintItem::OnChangedSheet(TssSheet* changedSheet) const
{
    TssSheet* own = m_owner->Sheet();
    // A sheet of the same name counts as the same sheet even when it is another object.
    return own == changedSheet || (changedSheet && SameNameText(own->Name(), changedSheet->Name()));
}

bool TssValidationConstraintItem::ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const
{
    if (m_condition && m_condition->ReferencesArea(sheet, changedSheet, area))
        return true;
    if (m_messageFormula && m_messageFormula->ReferencesArea(sheet, changedSheet, area))
        return true;
    if (!OnChangedSheet(changedSheet))
        return false;
    // The bottom of the area is not tested, because targets below it move along with the rows.
    // With top 5 and columns 2 to 4, a target at row 90, column 3 counts, and one at row 90,
    // column 5 does not.
    return std::any_of(m_targets.Items().begin(), m_targets.Items().end(), [&area](const TssTargetPoint& t) {
        return t.Point.GetRow() >= area.GetTop() && t.Point.GetCol() >= area.GetLeft()
            && t.Point.GetCol() <= area.GetRight();
    });
}

bool TssValidationConstraintItem::ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount,
                                                  const TssRect& area)
{
    bool ok = true;
    if (m_condition)
        ok = m_condition->ShiftReferences(sheet, changedSheet, rowCount, area) && ok;
    // The call stands to the left of ok, so the message formula is shifted even when the condition
    // has failed, and one failure still makes the result false.
    if (m_messageFormula)
        ok = m_messageFormula->ShiftReferences(sheet, changedSheet, rowCount, area) && ok;
    if (!OnChangedSheet(changedSheet))
        return ok;
    // Blamed cells follow the rows they name, whatever their "$" markers; a
    // blamed cell of deleted rows is gone, it never passes to another cell.
    std::vector<TssTargetPoint>& targets = m_targets.Items();
    // rowCount is negative for a deletion: -2 with top 5 drops the targets in rows 5 and 6. This
    // must come before the loop below, which would move row 5 to row 3 and blame a cell the rule
    // never named.
    if (rowCount < 0)
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [&area, rowCount](const TssTargetPoint& t) {
                                         const int row = t.Point.GetRow();
                                         const int col = t.Point.GetCol();
                                         return row >= area.GetTop() && row < area.GetTop() - rowCount &&
                                                col >= area.GetLeft() && col <= area.GetRight();
                                     }),
                      targets.end());
    for (TssTargetPoint& target : targets) {
        const int col = target.Point.GetCol();
        const int row = target.Point.GetRow();
        // Targets above the area or outside its columns stay. After the deletion of rows 5 and 6,
        // a target in row 7 becomes row 5.
        if (row < area.GetTop() || col < area.GetLeft() || col > area.GetRight())
            continue;
        // A target pushed off the sheet ends the shift with false; those before it in the list
        // have already moved.
        if (!IsValidColRow(col, row + rowCount))
            return false;
        target.Point = ssPoint(col, row + rowCount);
    }
    return ok;
}

// Constraints -----------------------------------------------------------------

TssValidationConstraint::TssValidationConstraint(const TssCell& anchor) : TssBasedObject(anchor) {}
TssValidationConstraint::~TssValidationConstraint() = default;

bool TssValidationConstraint::ReferencesArea(TssSheet* sheet, TssSheet* changedSheet, const TssRect& area) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto& item) { return item->ReferencesArea(sheet, changedSheet, area); });
}

bool TssValidationConstraint::ShiftReferences(TssSheet* sheet, TssSheet* changedSheet, int rowCount,
                                              const TssRect& area)
{
    for (const auto& item : m_items) {
        if (!item->ShiftReferences(sheet, changedSheet, rowCount, area))
            return false;
    }
    return true;
}

int64_t TssValidationConstraint::GetMemorySize() const
{
    int64_t size = BaseMemorySize(sizeof(*this));
    for (const auto& item : m_items)
        size += item->GetMemorySize();
    return size;
}

// The constraint owns the new rule. The returned pointer stays good when more rules are added,
// because the vector holds pointers and not the rules themselves.
TssValidationConstraintItem* TssValidationConstraint::AddEmptyItem()
{
    m_items.push_back(std::make_unique<TssValidationConstraintItem>(this));
    return m_items.back().get();
}

bool TssValidationConstraint::AddItem(const QString& conditionText, const QString& messageText, QString& error,
                                      const TssTargetPointList& targets)
{
    // The rule is filled before it joins the list, so a text that fails leaves the existing rules
    // as they were.
    auto item = std::make_unique<TssValidationConstraintItem>(this);
    if (!item->SetFromText(conditionText, messageText, error, targets))
        return false;
    m_items.push_back(std::move(item));
    return true;
}

// Moves rows only, the column offset being 0. With offset 3, a target in row 7 goes to row 10 if
// its row is relative and stays in row 7 if it is absolute.
void TssValidationConstraintItem::MoveRelativeRows(int rowOffset)
{
    if (m_condition)
        m_condition->OffsetReferences(nullptr, 0, rowOffset);
    if (m_messageFormula)
        m_messageFormula->OffsetReferences(nullptr, 0, rowOffset);
    // A blamed cell written relative to the anchor keeps naming the same cell.
    std::vector<TssTargetPoint>& targets = m_targets.Items();
    for (TssTargetPoint& target : targets)
        if (!target.RowAbsolute)
            target.Point = ssPoint(target.Point.GetCol(), target.Point.GetRow() + rowOffset);
}

void TssValidationConstraint::MoveRelativeRows(int rowOffset)
{
    for (const auto& item : m_items)
        item->MoveRelativeRows(rowOffset);
}

// Copies the rules through their text: each is written as seen from this anchor and parsed again,
// so relative references follow the distance between the two anchors. Rules that are not valid are
// skipped, so a rule's index may differ from the source. The list is cleared first, so `other`
// must be another object.
void TssValidationConstraint::CopyFrom(const TssValidationConstraint& other)
{
    m_items.clear();
    const TssWorkbook* workbook = Workbook();
    const TFormatSettings& settings = workbook->FormatSettings();
    const TssFnctLanguage language = workbook->GetFormulaLanguage();
    for (const auto& rule : other.m_items) {
        if (!rule->IsValid())
            continue;
        const QString condition = u'=' + rule->ConditionToText(Anchor(), settings, language);
        QString message = rule->MessageToText(Anchor(), settings, language);
        // The equals sign makes the parser read the text as a formula. A fixed message goes
        // without it and stays a value.
        if (rule->Condition() && !rule->MessageIsValue())
            message.prepend(u'=');
        TssTargetPointList targets;
        QString error;
        targets.Parse(rule->TargetsToText(Anchor()), error);
        AddItem(condition, message, error, targets);
    }
}

int TssValidationConstraint::Check(const TssCell& cell, int& ruleIndex) const
{
    // Names the rule that gave a result of 1 or 2. It stays -1 when the rules hold, and also for
    // the 2 of a constraint without rules.
    ruleIndex = -1;
    if (m_items.empty())
        return 2;
    int dc = 0;
    int dr = 0;
    GetOffset(cell, dc, dr);
    for (size_t i = 0; i < m_items.size(); ++i) {
        const int result = m_items[i]->Check(cell, dc, dr);
        // The first rule with a result other than 0 decides, so the order of the rules chooses
        // whose message is shown.
        if (result != 0) {
            ruleIndex = int(i);
            return result;
        }
    }
    return 0;
}

// Tables ----------------------------------------------------------------------

TssValidationConstraintTable::TssValidationConstraintTable(TssSheet* sheet) : m_sheet(sheet)
{
    HX_ASSERT(sheet != nullptr, kValidationModule, __LINE__);
}

TssValidationConstraintTable::~TssValidationConstraintTable() = default;

// Takes ownership. The target index is not updated here, so the constraint blames no cell until
// cells point at it and RebuildTargetIndex has run.
void TssValidationConstraintTable::Add(std::unique_ptr<TssValidationConstraint> constraint)
{
    m_constraints.push_back(std::move(constraint));
}

TssValidationConstraint* TssValidationConstraintTable::GetItem(int index) const
{
    HX_ASSERT(index >= 0 && index < GetCount(), kValidationModule, __LINE__);
    return m_constraints[size_t(index)].get();
}

void TssValidationConstraintTable::Clear()
{
    // Index entries point at the constraints without owning them, so the index must be emptied
    // along with them.
    m_index.clear();
    m_constraints.clear();
}

// Walks the cells that carry a constraint and lists each one under the targets its rules name from
// there. With the anchor and a relative target both in row 2, the cell in row 5 has dr 3 and is
// listed under row 5.
void TssValidationConstraintTable::RebuildTargetIndex()
{
    m_index.clear();
    TssValidationConstraintStorage& store = m_sheet->Cells().ValidationConstraints();
    store.BeginIterate();
    try {
        TssPoint p;
        TssValidationConstraint* constraint = nullptr;
        while (store.HasNext(p, constraint)) {
            const int dc = p.GetCol() - constraint->Anchor().GetCol();
            const int dr = p.GetRow() - constraint->Anchor().GetRow();
            for (int r = 0; r < constraint->Count(); ++r) {
                const TssTargetPointList& targets = constraint->Item(r).Targets();
                for (int t = 0; t < targets.Count(); ++t) {
                    const TssPoint target = targets.MoveTarget(t, dc, dr);
                    if (target.IsNull())
                        continue;
                    auto& list = m_index[target];
                    // Several rules of a constraint may name the same target. One entry is enough,
                    // because GetTargetError runs the constraint's rules through Check and not one
                    // rule per entry.
                    const bool listed = std::any_of(list.begin(), list.end(), [&](const auto& info) {
                        return info.Point == p && info.Constraint == constraint;
                    });
                    if (!listed)
                        list.push_back(TssValidationConstraintExtensionInfo{p, constraint});
                }
            }
        }
    } catch (...) {
        // The iteration must be ended on this way out too, or the store would be left in the
        // middle of a walk.
        store.EndIterate();
        throw;
    }
    store.EndIterate();
}

const std::vector<TssValidationConstraintExtensionInfo>* TssValidationConstraintTable::IndexEntries(
    const TssPoint& p) const
{
    auto it = m_index.find(p);
    return it == m_index.end() ? nullptr : &it->second;
}

// Returns 1 with the message when a broken rule blames `p`, and 3 when the index lists nothing for
// it. Rules are evaluated at the time of the call; only the choice of cells comes from the index.
// `points` may be null.
int TssValidationConstraintTable::GetTargetError(const TssPoint& p, QString& message,
                                                 std::vector<TssPoint>* points) const
{
    message.clear();
    if (points)
        points->clear();
    const auto* list = IndexEntries(p);
    if (!list)
        return 3;
    for (const TssValidationConstraintExtensionInfo& info : *list) {
        const TssCell cell(m_sheet, info.Point.GetCol(), info.Point.GetRow());
        int rule = -1;
        // Only a broken rule blames a cell. A 0 or a 2 passes on to the next entry, and after a 1
        // `rule` is a valid index.
        if (info.Constraint->Check(cell, rule) != 1)
            continue;
        const TssValidationConstraintItem& item = info.Constraint->Item(rule);
        int dc = 0;
        int dr = 0;
        info.Constraint->GetOffset(cell, dc, dr);
        if (!item.Targets().Contains(p, dc, dr))
            return 0;
        message = item.GetMessage(cell, dc, dr);
        if (points) {
            // Lists the targets of the broken rule that lie on the sheet, `p` itself among them.
            for (int t = 0; t < item.Targets().Count(); ++t) {
                const TssPoint target = item.Targets().MoveTarget(t, dc, dr);
                if (!target.IsNull())
                    points->push_back(target);
            }
        }
        return 1;
    }
    return 0;
}

// Gives the codes of GetTargetError. The message is still built and then dropped, so the call
// costs as much as asking for the text.
int TssValidationConstraintTable::GetTargetState(const TssPoint& p) const
{
    QString message;
    return GetTargetError(p, message, nullptr);
}
