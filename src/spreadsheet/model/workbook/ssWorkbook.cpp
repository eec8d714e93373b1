/*
 * Keeps a workbook's sheets in step with what refers to them: the map of names, the dependency
 * index, the active position, the shared locks and the observers. A change to the sheets or their
 * names first invalidates the recalculation manager's full index, then alters the list or the map,
 * then announces itself. Longer changes run between Lock and Unlock; the outermost Unlock
 * recalculates, and the error paths unlock with mode None so that the count stays balanced. A
 * workbook built without a view factory goes through the same code, but gets no listener, view or
 * first sheet.
 */
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/model/mfc/ssMFCManager.h"
#include "spreadsheet/model/conditioning/ssConditioningManager.h"

#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/calc/values/ssValueManager.h"

#include "common/base/HxException.h"
#include "common/containers/SharedComparers.h"
#include "common/lang/LanguageManager.h"
#include "common/text/LocaleFormats.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/geometry/ssTypes.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/objects/ssConditionalLock.h"
#include "spreadsheet/model/objects/ssValidation.h"
#include "spreadsheet/calc/tokenizer/TokenList.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

const QString kModule = QStringLiteral("Spreadsheet/UssSheet");

const TLanguageStrings kSheetNamePrefix{u"Feuil", u"Sheet"};
// A document's sheets are named by its author: a name is said as the user reads it.
const TLanguageStrings kSheetNameEmpty{u"Une feuille doit avoir un nom", u"A sheet must have a name"};
const TLanguageStrings kSheetNameTaken{u"Deux feuilles ne peuvent pas porter le même nom \"%s\"",
                                       u"Two sheets cannot have the same name \"%s\""};

// The standard SpreadsheetML indexed palette (indexes 8..63), red in the low byte.
constexpr TssLegacyPalette kStandardPalette = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x000080, 0x008000,
    0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080, 0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC,
    0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC, 0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080,
    0x808000, 0xFF0000, 0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,
    0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696, 0x663300, 0x669933,
    0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333};

// One host serves every workbook created without its own; it is made on first use.
IssWorkbookHost& DefaultHost()
{
    static IssWorkbookHost host;
    return host;
}

// Ends the iteration on the throwing path as well, so a failing `visit` does not leave the storage
// in the middle of a walk.
template <typename F>
void ForEachFormula(TssSheet& sheet, F&& visit)
{
    TssFormulaStorage& store = sheet.Cells().Formulas();
    store.BeginIterate();
    try {
        TssPoint p;
        TssFormula* formula = nullptr;
        while (store.HasNext(p, formula))
            visit(formula);
    } catch (...) {
        store.EndIterate();
        throw;
    }
    store.EndIterate();
}

} // namespace

// Default answers of a host -------------------------------------------------

bool IssWorkbookHost::DrawingClicked(TssWorkbook& workbook, ISheetDrawing&) { return workbook.EventsEnabled(); }

// The caller takes ownership: AddSheet puts the result straight into a unique_ptr.
TssSheet* IssWorkbookHost::CreateSheet(TssWorkbook& workbook) { return new TssSheet(&workbook); }

// The formatter's plain text of a value, until the value manager answers it.
class TssWorkbook::TFormatterHost : public INumberFormatterHost {
public:
    explicit TFormatterHost(const TssWorkbook& workbook) : m_workbook(workbook) {}
    QString ValueToText(const TssValue& value) const override
    {
        if (value.IsBoolean())
            return m_workbook.GetBooleanText(value.GetBoolean() != 0);
        if (value.IsError())
            return GetErrorName(value.GetErrorCode(), m_workbook.GetFormulaLanguage());
        if (!value.IsNumber())
            return value.GetText();
        // ToText may change the value it writes: a date of 3000000 lies past the last writable
        // day, so its kind becomes Number. Working on a copy keeps the caller's value as it was.
        TssValue copy(value);
        QString text;
        copy.ToText(m_workbook.FormatSettings(), text);
        return text;
    }

private:
    const TssWorkbook& m_workbook;
};

// Construction ---------------------------------------------------------------

TssWorkbook::TssWorkbook(TssFnctLanguage language, IssWorkbookHost* host, IssSheetViewFactory* shown,
                         uint16_t localeId, IssWorkbookEnginePtr engine)
    : m_host(host ? host : &DefaultHost()),
      m_engine(engine ? std::move(engine) : std::make_unique<TssLibraryFormulaEngine>()),
      m_sheetsByName(CaseInsensitiveStringEqualityComparer()),
      m_formulaLanguage(language)
{
    GetUserFormatSettings(m_formatSettings);
    // A no-break space as thousands separator, wide or narrow (today's French
    // locales give the narrow one), is the plain space a user types.
    if (m_formatSettings.ThousandSeparator == QChar(0x00A0) || m_formatSettings.ThousandSeparator == QChar(0x202F))
        m_formatSettings.ThousandSeparator = QLatin1Char(' ');
    m_recalc = std::make_unique<TssRecalcManager>(*this);
    m_valueManager = std::make_unique<TssValueManager>(this);
    // The cache gets a function rather than a list because sheets come and go after construction.
    // Sheets kept after their removal are included, since their cells remain in the workbook's
    // hands.
    m_styleCache = std::make_unique<TssStyleCache>(this, [this] {
        TssCellStorageList storages;
        for (const auto* list : {&m_sheets, &m_detached})
            for (const auto& sheet : *list)
                storages.push_back(&sheet->Cells());
        return storages;
    });
    m_mfcManager = std::make_unique<TssMFCManager>(this);
    m_conditioningManager = std::make_unique<TssConditioningManager>(this);
    // Made before the formatter, which is handed its raw pointer.
    m_formatterHost = std::make_unique<TFormatterHost>(*this);
    m_numberFormatter = std::make_unique<TNumberFormatter>(m_formatterHost.get(), localeId, false);
    m_lockTable = std::make_unique<TssConditionalLockTable>(this);
    m_commentTable = std::make_unique<TssCommentTable>(this);
    m_palette = kStandardPalette;
    m_headerFontSize = m_host->GetHeaderFontSize();
    InitThemeColors();
    // An unshown workbook is complete here and starts with no sheet at all, so GetActiveSheet must
    // wait for the first AddSheet.
    if (!shown)
        return;
    m_listener = std::make_unique<TssListener>(*this);
    AddSheet(LangText(kSheetNamePrefix) + QLatin1Char('1'));
    // The view subscribes as it is made and takes the sheets as they are.
    m_view.reset(shown->CreateView(*this));
    ShowActiveSheet();
}

void TssWorkbook::InitThemeColors()
{
    static const uint8_t accents[6][3] = {{79, 129, 189}, {192, 80, 77},  {155, 187, 89},
                                          {128, 100, 162}, {75, 172, 198}, {247, 150, 70}};
    // The six accents fill slots 4 to 9; the other slots are left as they were.
    for (int i = 0; i < 6; ++i)
        m_themeColors[size_t(4 + i)].SetRGB(accents[i][0], accents[i][1], accents[i][2]);
}

// Teardown follows a fixed order. The lock count is raised directly, not through Lock, so no
// observer is told. The view goes while the sheets still exist, and the shared lock and comment
// tables are emptied after the sheets whose cells use them.
TssWorkbook::~TssWorkbook()
{
    // Locked, so that nothing is recalculated while the sheets go.
    ++m_lockCount;
    m_view.reset();
    // The index goes first: freeing a formula takes it out of the index, which
    // reads its sheet's names, and those go with the sheets.
    m_recalc->ClearIndex(true);
    FreeSheets();
    m_lockTable->Clear();
    m_commentTable->Clear();
}

// The recalculation manager drops its full order before the formulas go with their sheets. Both
// the listed sheets and those kept by RemoveSheet are freed, so pointers to either kind end here.
void TssWorkbook::FreeSheets()
{
    m_recalc->ForgetFullOrder();
    m_sheets.clear();
    m_detached.clear();
}

void TssWorkbook::Clear()
{
    Lock();
    try {
        m_recalc->InvalidateFullIndex();
        m_activeIndex = -1;
        ClearCaches();
        m_definedNames.Clear();
        // Announced before FreeSheets, so observers can let go of sheets that still exist. The
        // active index is already -1 by then, which makes GetActiveSheet answer the first sheet.
        Announce([](IssWorkbookObserver& o) { o.OnSheetsCleared(); });
        m_recalc->ClearIndex(false);
        FreeSheets();
        m_lockTable->Clear();
        m_commentTable->Clear();
        m_styleCache->Reset();
        m_mfcManager->ResetStyleCache();
        m_conditioningManager->Clear();
        m_zoomFonts.Clear();
        m_sheetsByName.Clear();
        // The sheets took their texts' count along.
        m_computedText = {};
    } catch (...) {
        Unlock(TssRecalcMode::None);
        throw;
    }
    Unlock(TssRecalcMode::None);
}

// Sheets ---------------------------------------------------------------------

TssSheet* TssWorkbook::GetSheet(int index) const
{
    if (index < 0 || index >= GetSheetCount())
        throw EArgumentOutOfRangeException(Format("%s.GetSheet: index %d out of bounds", ClassName(), index));
    return m_sheets[size_t(index)].get();
}

int TssWorkbook::IndexOfSheet(const TssSheet* sheet) const
{
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].get() == sheet)
            return int(i);
    return -1;
}

int TssWorkbook::GetVisibleSheetCount() const
{
    return int(std::count_if(m_sheets.begin(), m_sheets.end(), [](const auto& s) { return s->IsVisible(); }));
}

// `defaultSheet` answers only an empty name; an unknown name gives null. Up to eight sheets are
// compared one by one, and from nine on the name map is used, so the map must be kept current with
// every naming and removal.
TssSheet* TssWorkbook::FindSheet(const QString& name, TssSheet* defaultSheet) const
{
    if (name.isEmpty())
        return defaultSheet;
    if (m_sheets.size() < 9) {
        for (const auto& sheet : m_sheets)
            if (SameNameText(sheet->Name(), name))
                return sheet.get();
        return nullptr;
    }
    TssSheet* found = nullptr;
    m_sheetsByName.TryGetValue(name, found);
    return found;
}

TssSheet* TssWorkbook::AddSheet(const QString& name, int index)
{
    if (name.isEmpty())
        throw Exception(LangText(kSheetNameEmpty));
    // Owned from the start, so a name refused by SetSheetName frees the new sheet before the list
    // has changed.
    std::unique_ptr<TssSheet> sheet(m_host->CreateSheet(*this));
    HX_ASSERT(sheet && sheet->Workbook() == this, kModule, __LINE__);
    SetSheetName(sheet.get(), name);
    // A position outside the list means the end: with three sheets, both -1 and 7 become 3.
    if (index < 0 || index > GetSheetCount())
        index = GetSheetCount();
    TssSheet* added = sheet.get();
    m_recalc->InvalidateFullIndex();
    m_sheets.insert(m_sheets.begin() + index, std::move(sheet));
    // A shown workbook's new sheet is the active one, without the events of
    // an activation.
    if (IsShown())
        m_activeIndex = index;
    Announce([index](IssWorkbookObserver& o) { o.OnSheetAdded(index); });
    return added;
}

void TssWorkbook::SetSheetName(TssSheet* sheet, const QString& name)
{
    HX_ASSERT(sheet != nullptr, kModule, __LINE__);
    if (name.isEmpty())
        throw Exception(LangText(kSheetNameEmpty));
    const QString oldName = sheet->Name();
    // When the new name counts as the same as the old one, the only entry it could meet in the map
    // is the sheet's own, so the search for a clash is skipped.
    if (!SameNameText(oldName, name)) {
        TssSheet* other = nullptr;
        if (m_sheetsByName.TryGetValue(name, other) && other != sheet)
            throw Exception(LangTextFmt(kSheetNameTaken, name));
    }
    // The map is touched only after the checks above, so a refused name leaves both the sheet and
    // its old entry intact. The old key has to go before the name field changes, and the new
    // spelling is then added even if only its case differs.
    if (!oldName.isEmpty())
        m_sheetsByName.Remove(oldName);
    m_recalc->InvalidateFullIndex();
    sheet->SetNameField(name);
    m_sheetsByName.Add(name, sheet);
    // A sheet being added is named before it is in the list, and only such a
    // sheet has no name yet: it is not looked for among thousands of sheets.
    if (oldName.isEmpty())
        return;
    if (const int index = IndexOfSheet(sheet); index >= 0)
        Announce([index](IssWorkbookObserver& o) { o.OnSheetRenamed(index); });
}

// Takes a sheet out of the list and, by `mode`, frees it, hands it to the caller or keeps it among
// the detached sheets. A sheet that is not in the list is ignored.
void TssWorkbook::RemoveSheet(TssSheet* sheet, TssRemoveSheetMode mode)
{
    const int index = IndexOfSheet(sheet);
    if (index < 0)
        return;
    Lock();
    try {
        m_recalc->InvalidateFullIndex();
        m_sheetsByName.Remove(sheet->Name());
        // The sheet's formulas leave the dependency index and its cells the
        // pending set, so nothing points into a sheet that has gone.
        ForEachFormula(*sheet, [this](TssFormula* f) { m_recalc->DependencyManager().RemoveFormula(f); });
        m_recalc->DropPendingOn(sheet);
        // Ownership is moved out before the erase, so the sheet outlives its place in the list and
        // can still be passed to the observers. In the remaining mode it is freed at the end of
        // the try block, before the final Unlock recalculates.
        std::unique_ptr<TssSheet> owned = std::move(m_sheets[size_t(index)]);
        m_sheets.erase(m_sheets.begin() + index);
        // The active sheet stays active; in place of a removed one, the sheet
        // that took its place (or the last).
        if (m_activeIndex > index)
            --m_activeIndex;
        else if (m_activeIndex == index)
            m_activeIndex = m_sheets.empty() ? -1 : std::min(index, GetSheetCount() - 1);
        // Observers find the list and the active index already adjusted. With sheet 3 active,
        // removing sheet 1 makes the index 2; with three sheets and the last one active, removing
        // it makes the index 1.
        Announce([&](IssWorkbookObserver& o) { o.OnSheetRemoved(*sheet, index); });
        if (mode == TssRemoveSheetMode::Detach) {
            // Its new owner may keep it longer than the workbook lives.
            sheet->Cells().Values().LeaveTotal();
            (void)owned.release();
        } else if (mode == TssRemoveSheetMode::Keep) {
            m_detached.push_back(std::move(owned));
        }
    } catch (...) {
        Unlock(TssRecalcMode::None);
        throw;
    }
    Unlock(TssRecalcMode::Full);
}

// Rewrites what refers to the sheet by name; the sheet's own name is SetSheetName's work. Null
// `sheets` means every listed sheet, while a given list limits the change to those sheets. The
// workbook's own defined names are renamed in both cases.
void TssWorkbook::RenameSheetReferences(const QString& oldName, const QString& newName,
                                        const std::vector<TssSheet*>* sheets)
{
    if (SameNameText(oldName, newName))
        return;
    std::vector<TssSheet*> targets;
    if (sheets) {
        targets = *sheets;
    } else {
        for (const auto& s : m_sheets)
            targets.push_back(s.get());
    }
    Lock();
    try {
        m_recalc->InvalidateFullIndex();
        m_definedNames.RenameSheet(oldName, newName);
        for (TssSheet* sheet : targets) {
            sheet->DefinedNames().RenameSheet(oldName, newName);
            for (const ISheetChartPtr& chart : sheet->Charts())
                chart->RenameSheetReferences(oldName, newName);
            ForEachFormula(*sheet, [&](TssFormula* f) { f->RenameSheet(oldName, newName); });
            sheet->RenameObjectReferences(oldName, newName);
        }
        RenameLockReferences(oldName, newName, targets);
    } catch (...) {
        Unlock(TssRecalcMode::None);
        throw;
    }
    Unlock(TssRecalcMode::Full);
}

void TssWorkbook::RenameLockReferences(const QString& oldName, const QString& newName,
                                       const std::vector<TssSheet*>& sheets)
{
    // Locks are shared: a renamed lock is a new interned lock, and only the
    // cells of the renamed sheets move to it.
    std::unordered_map<TssConditionalLock*, TssConditionalLock*> renamed;
    // The first pass only marks the locks whose operands name the old sheet, with null as a
    // placeholder. Their copies are made in a second loop, because Intern may add to the table
    // being read here.
    for (TssConditionalLock* lock : m_lockTable->GetAllLocks()) {
        bool names = false;
        for (const TssConditionOperand* operand : {&lock->First(), &lock->Second()})
            names = names || (operand->Formula && operand->Formula->ReferencesSheet(oldName));
        if (names)
            renamed[lock] = nullptr;
    }
    if (renamed.empty())
        return;
    for (auto& [lock, copy] : renamed)
        copy = m_lockTable->Intern(*lock->CreateRenamedCopy(oldName, newName));
    for (TssSheet* sheet : sheets) {
        TssConditionalLockStorage& store = sheet->Cells().ConditionalLocks();
        // The moves are collected during the walk and applied after EndIterate, so the storage is
        // not modified while it is being iterated.
        std::vector<std::pair<TssPoint, TssConditionalLock*>> moves;
        store.BeginIterate();
        TssPoint p;
        TssConditionalLock* lock = nullptr;
        while (store.HasNext(p, lock)) {
            auto it = renamed.find(lock);
            if (it != renamed.end())
                moves.emplace_back(p, it->second);
        }
        store.EndIterate();
        for (const auto& move : moves)
            store.SetItemAt(move.first, move.second);
    }
}

// AddSheet has the name checked before anything is copied. If Assign then fails, the partly filled
// copy is removed again and the error passed on.
TssSheet* TssWorkbook::CopySheet(TssSheet& source, const QString& name, int index)
{
    TssSheet* copy = AddSheet(name, index);
    try {
        copy->Assign(source);
    } catch (...) {
        RemoveSheet(copy, TssRemoveSheetMode::Delete);
        throw;
    }
    return copy;
}

// Needs at least one sheet. An unshown workbook's AddSheet does not set the active index, so the
// first sheet answers while it is -1.
TssSheet* TssWorkbook::GetActiveSheet() const
{
    HX_ASSERT(!m_sheets.empty(), kModule, __LINE__);
    if (m_activeIndex >= 0 && m_activeIndex < GetSheetCount())
        return m_sheets[size_t(m_activeIndex)].get();
    return m_sheets.front().get();
}

bool TssWorkbook::ActivateSheet(TssSheet* sheet)
{
    // The test for an empty list must precede GetActiveSheet, which asserts that there is a sheet.
    if (!IsShown() || !sheet || m_sheets.empty() || sheet == GetActiveSheet() || !sheet->IsVisible())
        return false;
    const int index = IndexOfSheet(sheet);
    if (index < 0)
        return false;
    m_activeIndex = index;
    ActiveSheetChanged();
    return true;
}

// Works by position and, unlike ActivateSheet, does not ask whether the sheet there is visible.
bool TssWorkbook::ActivateTab(int index)
{
    if (!IsShown() || index == m_activeIndex || index < 0 || index >= GetSheetCount())
        return false;
    m_activeIndex = index;
    ActiveSheetChanged();
    return true;
}

TssSheet* TssWorkbook::AdjacentVisibleSheet(const TssSheet* from, int direction) const
{
    if (direction == 0 || GetVisibleSheetCount() == 0)
        return nullptr;
    const int step = direction > 0 ? 1 : -1;
    const int count = GetSheetCount();
    int index = IndexOfSheet(from);
    if (index < 0)
        index = IndexOfSheet(GetActiveSheet());
    // Adding `count` before the remainder keeps a step back from sheet 0 positive: with four
    // sheets, (0 - 1 + 4) % 4 is 3. The last of the `count` steps returns to the start, so a sheet
    // that is the only visible one is its own neighbour.
    for (int n = 0; n < count; ++n) {
        index = (index + step + count) % count;
        if (m_sheets[size_t(index)]->IsVisible())
            return m_sheets[size_t(index)].get();
    }
    return nullptr;
}

// False means that nothing was stored: no sheet, the same flags, or an attempt to hide the last
// visible sheet of a shown workbook. An unshown workbook stores the flags without that limit and
// announces nothing.
bool TssWorkbook::SetSheetVisibility(TssSheet* sheet, uint8_t visibility)
{
    if (!sheet || visibility == sheet->GetVisibility())
        return false;
    if (!IsShown()) {
        sheet->StoreVisibility(visibility);
        return true;
    }
    const int index = IndexOfSheet(sheet);
    const bool hiding = visibility & (ssHiddenByUser | ssHiddenByCondition);
    const bool wasVisible = index >= 0 && sheet->IsVisible();
    if (hiding && wasVisible && GetVisibleSheetCount() <= 1)
        return false;
    sheet->StoreVisibility(visibility);
    // The flags can change without the sheet appearing or disappearing: one hidden by the user and
    // now by a condition too stays hidden, so nobody is told.
    if (index < 0 || wasVisible == !hiding)
        return true;
    // A hidden active sheet gives way to the next visible one, without the
    // events of an activation.
    if (hiding && m_activeIndex == index) {
        // Searches to the right and wraps: with four sheets and the third hidden, positions 3, 0
        // and 1 are tried. One of them is visible, as hiding the last visible sheet was refused
        // above.
        for (int i = 1; i < GetSheetCount(); ++i) {
            const int next = (index + i) % GetSheetCount();
            if (m_sheets[size_t(next)]->IsVisible()) {
                m_activeIndex = next;
                break;
            }
        }
    }
    Announce([index](IssWorkbookObserver& o) { o.OnSheetVisibilityChanged(index); });
    ShowActiveSheet();
    return true;
}

void TssWorkbook::ShowActiveSheet()
{
    if (!m_sheets.empty())
        Announce([](IssWorkbookObserver& o) { o.OnShowActiveSheet(); });
}

void TssWorkbook::SelectCell(TssSheet* sheet, int col, int row, bool extend)
{
    if (!m_view || !sheet || !sheet->IsVisible())
        return;
    // The sheet is activated first because OnSelectCell carries only a column and a row, not a
    // sheet.
    if (sheet != GetActiveSheet())
        ActivateSheet(sheet);
    Announce([&](IssWorkbookObserver& o) { o.OnSelectCell(col, row, extend); });
}

void TssWorkbook::HideComments()
{
    Announce([](IssWorkbookObserver& o) { o.OnHideComments(); });
}

void TssWorkbook::UpdateTabColor(TssSheet* sheet)
{
    if (const int index = IndexOfSheet(sheet); index >= 0)
        Announce([index](IssWorkbookObserver& o) { o.OnTabColorChanged(index); });
}

// A second subscription of the same observer has no effect, so it is told once and one Unsubscribe
// is enough. Only its address is kept: it must unsubscribe before it is destroyed.
void TssWorkbook::Subscribe(IssWorkbookObserver& observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), &observer) == m_observers.end())
        m_observers.push_back(&observer);
}

void TssWorkbook::Unsubscribe(IssWorkbookObserver& observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), &observer), m_observers.end());
}

void TssWorkbook::ActiveSheetChanged()
{
    Announce([](IssWorkbookObserver& o) { o.OnActiveSheetChanged(); });
    // Observers have been told in any case; the host hears of the change only when there is a view
    // and the workbook is neither muted nor locked.
    if (!m_view || !EventsEnabled())
        return;
    if (IssWorkbookEvents* events = m_host->Events()) {
        events->OnTabChange(*this);
        events->OnActiveSheetChanged(GetActiveSheet(), true);
    }
}

// Locking, loading and exporting ---------------------------------------------

int TssWorkbook::Lock()
{
    // The pending set is kept: inputs recorded before this lock still wait
    // for their recalculation.
    ++m_lockCount;
    Announce([](IssWorkbookObserver& o) { o.OnLocked(); });
    return m_lockCount;
}

// Only the call that brings the count to zero recalculates, and with its own mode. After two
// Locks, the first Unlock returns 1 and its mode goes unused; the second returns 0 and
// recalculates. A call with the count already at zero leaves it there but still recalculates.
int TssWorkbook::Unlock(TssRecalcMode mode, bool rebuild)
{
    if (m_lockCount > 0)
        --m_lockCount;
    const int count = m_lockCount;
    try {
        if (count == 0)
            Recalculate(mode, rebuild);
    } catch (...) {
        // Observers heard OnLocked, so they are told of the unlocking even when the recalculation
        // fails.
        Announce([](IssWorkbookObserver& o) { o.OnUnlocked(); });
        throw;
    }
    Announce([](IssWorkbookObserver& o) { o.OnUnlocked(); });
    return count;
}

qsizetype TssWorkbook::ComputedTextRoom() const
{
    // The text already charged to the cell being calculated is counted as free, since the new
    // result replaces it. With a budget of 1000, 980 held and 50 of them in that cell, the room is
    // 70.
    qsizetype room = m_computedText.Budget - m_chargedText.Held;
    if (const TssSheet* sheet = m_computedText.Calculated.Sheet)
        if (const TssValue* own = sheet->GetValueAt(m_computedText.Calculated.Point))
            room += own->ChargedTextLength();
    return std::max<qsizetype>(room, 0);
}

bool TssWorkbook::AdmitComputedText(TssValue& result, bool refused, const TssSheet& sheet, int col, int row)
{
    const bool fits = !result.IsString() || ComputedTextFits(result.GetTextView().size());
    // Only the first overflow is recorded, with its sheet's name and cell; later ones leave it
    // unchanged. A result that arrives refused is recorded even if it fits.
    if ((refused || !fits) && !m_computedText.Overflow.Met)
        m_computedText.Overflow = {true, sheet.Name(), col, row};
    // A text that does not fit is replaced by an error value, so the cell still receives a result.
    // The answer tells whether `result` was kept, whatever `refused` said.
    if (fits)
        result.MarkChargedText();
    else
        result.SetError(errValue);
    return fits;
}

void TssWorkbook::BeginLoading()
{
    m_recalc->InvalidateFullIndex();
    m_state |= StateLoading;
    Announce([](IssWorkbookObserver& o) { o.OnLoadingChanged(true); });
}

void TssWorkbook::EndLoading()
{
    m_recalc->InvalidateFullIndex();
    m_state &= uint8_t(~StateLoading);
    // Rebuilt before the announcement, so observers that hear of the end of loading find the
    // validation indexes current.
    RebuildValidationIndexes();
    Announce([](IssWorkbookObserver& o) { o.OnLoadingChanged(false); });
}

void TssWorkbook::BeginExport()
{
    HX_ASSERT(!IsExporting(), kModule, __LINE__);
    m_state |= StateExporting;
}

// A workbook without a listener counts as unmuted, but a lock silences the events of either kind.
bool TssWorkbook::EventsEnabled() const { return !(m_listener && m_listener->EventsDisabled()) && !IsLocked(); }

// Text, language and shared tables -------------------------------------------

void TssWorkbook::SetFormulaLanguage(TssFnctLanguage language)
{
    if (language == m_formulaLanguage)
        return;
    m_formulaLanguage = language;
    ShowActiveSheet();
}

TssDefinedName* TssWorkbook::FindDefinedName(const QString& text, TssSheet* sheet) const
{
    return FindScopedDefinedName(text, sheet ? &sheet->DefinedNames() : nullptr, &m_definedNames,
                                 [this](const QString& sheetName) -> const TssDefinedNameDictionary* {
                                     TssSheet* named = FindSheet(sheetName);
                                     return named ? &named->DefinedNames() : nullptr;
                                 });
}

TssXLColor* TssWorkbook::GetThemeColor(int index)
{
    // Only the low seven bits count, so 132 reads slot 4. An index past the last colour gives
    // null, which callers must expect; any other result points into the workbook's own table.
    index &= 0x7F;
    return index < ssThemeColorCount ? &m_themeColors[size_t(index)] : nullptr;
}

void TssWorkbook::SetHeaderColor(uint32_t color)
{
    if (color == m_headerColor)
        return;
    m_headerColor = color;
    ShowActiveSheet();
}

// Shared tables and input -----------------------------------------------------

void TssWorkbook::SweepSharedTables()
{
    m_styleCache->SweepUnusedStyles();
    m_lockTable->PurgeUnused();
    m_commentTable->SweepUnusedComments();
}

// Covers the listed sheets only; detached ones keep the index they have.
void TssWorkbook::RebuildValidationIndexes()
{
    for (const auto& sheet : m_sheets)
        sheet->ValidationRules().RebuildTargetIndex();
}

namespace {

const TLanguageStrings SheetNameInFormulaText{u"Cette formule fait explicitement référence à un nom de feuille.",
                                              u"This formula makes explicit reference to a sheet name."};
const TLanguageStrings InvalidFormulaText{u"Cette formule est invalide.", u"This formula is invalid"};

} // namespace

// Gives a value, a formula, or neither with `error` filled in. `text` is also an output: the two
// constant shortcuts rewrite it to the form the cell should show, so callers must read it again
// afterwards.
TssCellInput TssWorkbook::ParseInput(QString& text, TssFnctLanguage language, uint8_t options,
                                     bool allowSheetReferences, QString& error, const TFormatSettings* settings)
{
    const TFormatSettings& used = settings ? *settings : m_formatSettings;
    TssCellInput result;
    error.clear();
    // A lone "=" is too short to be a formula and is read as a plain value, like any text that
    // does not begin with "=".
    if (text.size() < 2 || !text.startsWith(u'=')) {
        result.Value = TssValueManager::ParseTextWithSettings(text, used, false, language);
        return result;
    }
    TTokenList tokens;
    tokens.Tokenize(text, used);
    if (!allowSheetReferences && tokens.HasSheetQualifiedReferences()) {
        error = LangText(SheetNameInFormulaText);
        return result;
    }
    // With this option, ="abc" is stored as the string abc, and no formula is created.
    if ((options & ssParseSingleString) && tokens.IsValid() && tokens.IsSingleString()) {
        text = tokens.GetSingleString();
        result.Value = TssValue::CreateString(text);
        return result;
    }
    // With this option, =-5 is reduced to -5 and then read as if it had been typed that way, so
    // the number rules of `used` decide its value.
    if ((options & ssParseSignedConstant) && tokens.IsValid() && tokens.IsSignedConstant()) {
        text = tokens.ToText(used, false);
        if (text.startsWith(u'='))
            text.remove(0, 1);
        result.Value = TssValueManager::ParseTextWithSettings(text, used, false, language);
        return result;
    }
    // Held by a unique_ptr so that a throwing or failed compilation frees it. Only a compiled
    // formula is released into the raw pointer of the result, which the caller then owns.
    auto formula = std::make_unique<TssFormula>(this);
    formula->Compile(&tokens, language);
    if (!formula->IsCompiled()) {
        error = LangText(InvalidFormulaText);
        return result;
    }
    result.Formula = formula.release();
    return result;
}

void TssWorkbook::ClearCaches()
{
    if (m_valueManager)
        m_valueManager->ClearCaches();
    // Values are about to change: thresholds over them are made again.
    if (m_mfcManager)
        m_mfcManager->ResetStatistics();
}
