#pragma once
// The root of the spreadsheet model: the sheets in tab order with their name
// index, the shared tables of the model, locking, the recalculation after
// inputs (by its own manager, TssRecalcManager), the formula engine that runs its cells, and the host through which
// a questionnaire (or a test) answers the workbook's questions and hears its
// events. A workbook is built headless, or
// shown (with a view factory): a shown workbook has a listener, an active
// sheet of its choosing and a view, and starts with a sheet; it announces what
// happens to its sheets to its observers (ssWorkbookObserver.h), which present
// them.

#include "common/base/FormatSettings.h"
#include "common/containers/StringDictionary.h"
#include "spreadsheet/calc/localised_words/ssFnctNames.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/drawingml/ssXLColor.h"
#include "spreadsheet/model/comparison/TextComparison.h"
#include "spreadsheet/model/recalc/ssRecalcManager.h"
#include "spreadsheet/model/storage/ssValueStorage.h"
#include "spreadsheet/model/references/ReferenceHashSet.h"
#include "spreadsheet/model/names/ssDefinedNameDictionary.h"
#include "spreadsheet/model/workbook/IDependencyManager.h"
#include "spreadsheet/model/workbook/IssWorkbookEngine.h"
#include "spreadsheet/model/workbook/ssListener.h"
#include "spreadsheet/model/workbook/IssSheetView.h"
#include "spreadsheet/model/workbook/ssWorkbookObserver.h"
#include "spreadsheet/model/workbook/ssWorkbookHost.h"
#include "spreadsheet/model/styles/ssZoomFonts.h"

#include <QFont>

#include <QString>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TssSheet;
class TssFormula;
class TssStyleCache;
class TssMFCManager;
class TssConditioningManager;
class TssCommentTable;
class TssConditionalLockTable;

// Options of TssWorkbook::ParseInput.
enum : uint8_t {
    // A formula of one constant, possibly signed, is that constant.
    ssParseSignedConstant = 1,
    // A formula of one string literal is that string.
    ssParseSingleString = 2,
};

// How TssWorkbook::RemoveSheet disposes of the sheet.
enum class TssRemoveSheetMode : uint8_t { Detach = 0, Delete = 1, Keep = 2 };

class TssValueManager;

// How far the evaluation of a workbook's formulas has gone into itself: the
// nesting of evaluations through cell reads, and the evaluations of cell
// formulas under way (the outermost one prepares the others). It belongs to
// the workbook, not to the process, so that two workbooks recalculate on two
// threads without seeing each other's depth.
struct TssEvaluationDepth {
    int nesting = 0;
    int atOrigin = 0;
    // While the evaluations above a read too deep unwind: each is left to be
    // computed again.
    bool deferring = false;
};

class TssWorkbook : public IssThemeColorSource {
public:
    // A null host gives the answers of a workbook without one; a view factory
    // makes the workbook shown: tabs, listener, view and a first sheet.
    // `localeId` 0 is the user's default locale. A null engine gives the
    // formula engine of this library (TssFormulaEngine).
    TssWorkbook(TssFnctLanguage language, IssWorkbookHost* host = nullptr, IssSheetViewFactory* shown = nullptr,
                uint16_t localeId = 0, IssWorkbookEnginePtr engine = nullptr);
    ~TssWorkbook() override;
    TssWorkbook(const TssWorkbook&) = delete;
    TssWorkbook& operator=(const TssWorkbook&) = delete;

    virtual QString ClassName() const { return QStringLiteral("TssWorkbook"); }
    IssWorkbookHost& Host() const { return *m_host; }
    IssWorkbookEngine& Engine() const { return *m_engine; }
    void Clear();

    // Sheets.
    int GetSheetCount() const { return int(m_sheets.size()); }
    TssSheet* GetSheet(int index) const;
    int IndexOfSheet(const TssSheet* sheet) const;
    int GetVisibleSheetCount() const;
    TssSheet* FindSheet(const QString& name, TssSheet* defaultSheet = nullptr) const;
    // Appends when `index` is negative or beyond the count.
    TssSheet* AddSheet(const QString& name, int index = -1);
    void SetSheetName(TssSheet* sheet, const QString& name);
    // Detach: the caller owns the sheet; Delete: freed; Keep: freed with the workbook.
    void RemoveSheet(TssSheet* sheet, TssRemoveSheetMode mode);
    const std::vector<std::unique_ptr<TssSheet>>& DetachedSheets() const { return m_detached; }
    // Nothing when the names are the same name; `sheets` null means all sheets.
    void RenameSheetReferences(const QString& oldName, const QString& newName,
                               const std::vector<TssSheet*>* sheets = nullptr);
    // A copy of `source` (of this or another workbook) named `name`, at `index`.
    TssSheet* CopySheet(TssSheet& source, const QString& name, int index = -1);
    // The active sheet: a headless workbook's first sheet; a shown one's is
    // chosen by ActivateSheet and ActivateTab (false when the sheet is the
    // active one, hidden, or not in the workbook) and follows added sheets.
    TssSheet* GetActiveSheet() const;
    bool ActivateSheet(TssSheet* sheet);
    bool ActivateTab(int index);
    // The next visible sheet after `from` (the active sheet when `from` is not
    // in the workbook) in the direction's sign, cyclically; `from` itself when
    // it is the only visible sheet; none without a visible sheet.
    TssSheet* AdjacentVisibleSheet(const TssSheet* from, int direction) const;
    bool SetSheetVisibility(TssSheet* sheet, uint8_t visibility);
    // Asks the presenters to show the active sheet again: what it shows changed.
    void ShowActiveSheet();
    // The host's requests of the view: select the 0-based cell of `sheet`
    // (activated first), hide the comment windows.
    void SelectCell(TssSheet* sheet, int col, int row, bool extend);
    void HideComments();
    void UpdateTabColor(TssSheet* sheet);

    // Observers hear what happens to the sheets; the workbook does not own them.
    void Subscribe(IssWorkbookObserver& observer);
    void Unsubscribe(IssWorkbookObserver& observer);

    // Locking, loading and exporting.
    int Lock();
    int Unlock(TssRecalcMode mode = TssRecalcMode::Pending, bool rebuild = false);
    bool IsLocked() const { return m_lockCount > 0; }
    int LockCount() const { return m_lockCount; }
    void BeginLoading();
    void EndLoading();
    bool IsLoading() const { return m_state & StateLoading; }
    void BeginExport();
    void EndExport() { m_state &= uint8_t(~StateExporting); }
    bool IsExporting() const { return m_state & StateExporting; }
    bool IsRecalculatingAll() const { return m_recalc->IsRecalculatingAll(); }
    bool EventsEnabled() const;
    bool IsShown() const { return m_listener != nullptr; }
    bool IsEditing() const { return m_view && m_view->IsEditing(); }

    // Text, language and shared tables.
    TssFnctLanguage GetFormulaLanguage() const { return m_formulaLanguage; }
    void SetFormulaLanguage(TssFnctLanguage language);
    // How this workbook's texts compare (TextComparison.h): in lookups,
    // criteria, operators, locks and sorted lists.
    uint8_t TextComparisonMode() const { return m_textComparisonMode; }
    void SetTextComparisonMode(uint8_t mode) { m_textComparisonMode = mode; }
    QString GetBooleanText(bool value) const { return GetBooleanName(value, m_formulaLanguage); }

    // The texts the cells' formulas compute, and what they may hold together
    // in characters: a document's load sets the budget to what its own bound
    // on texts leaves once its parts are read. A result that would pass it
    // is #VALUE! in its cell, and the text functions build no text longer
    // than what is left. Emptying the workbook gives the default back.
    // The sheets' value stores count what their cells hold
    // (TssValueStorage): whatever stores, moves or drops a result counts it.
    static constexpr qsizetype DefaultComputedTextBudget = qsizetype(32) << 20;
    void SetComputedTextBudget(qsizetype characters) { m_computedText.Budget = std::max<qsizetype>(characters, 0); }
    qsizetype ComputedTextBudget() const { return m_computedText.Budget; }
    qsizetype ComputedTextHeld() const { return m_chargedText.Held; }
    // The total the value stores of this workbook's sheets add to.
    TssChargedTextTotal& ChargedTextTotal() { return m_chargedText; }
    // What a text built now may hold without passing the budget: the text of
    // the cell being calculated counts as room, its result taking its place.
    qsizetype ComputedTextRoom() const;
    // Whether a text of `length` characters may be built now.
    bool ComputedTextFits(qsizetype length) const
    {
        return length <= m_computedText.Budget - m_chargedText.Held || length <= ComputedTextRoom();
    }
    // A text that did not fit was not built: the cell being calculated is told.
    void NoteComputedTextRefused() { ++m_computedText.Refusals; }
    uint64_t ComputedTextRefusals() const { return m_computedText.Refusals; }
    // The cell whose formula is calculated while it lives; calculations nest
    // (a precedent calculated while its dependent is), each giving back the
    // cell it found.
    class TCalculatedCell {
    public:
        TCalculatedCell(TssWorkbook& workbook, const TssSheet& sheet, TssPoint p)
            : m_workbook(workbook), m_previous(workbook.m_computedText.Calculated)
        {
            workbook.m_computedText.Calculated = {&sheet, p};
        }
        ~TCalculatedCell() { m_workbook.m_computedText.Calculated = m_previous; }
        TCalculatedCell(const TCalculatedCell&) = delete;
        TCalculatedCell& operator=(const TCalculatedCell&) = delete;

    private:
        TssWorkbook& m_workbook;
        struct TCell {
            const TssSheet* Sheet = nullptr;
            TssPoint Point;
        } m_previous;
        friend class TssWorkbook;
    };
    // The result of the cell (col, row) of `sheet`, calculated in a
    // TCalculatedCell: a text that fits is marked to be counted where it is
    // stored, one that does not becomes #VALUE! (false). `refused`: a text
    // was refused while its formula was calculated, which passed the budget
    // all the same.
    bool AdmitComputedText(TssValue& result, bool refused, const TssSheet& sheet, int col, int row);
    // The first cell whose computed text would have passed the budget since
    // the workbook was emptied; `Met` false when none did.
    struct TTextOverflow {
        bool Met = false;
        QString Sheet;
        int Col = 0;
        int Row = 0;
    };
    const TTextOverflow& ComputedTextOverflow() const { return m_computedText.Overflow; }
    const TFormatSettings& FormatSettings() const { return m_formatSettings; }
    // The host reads and writes values with settings of its own choosing.
    void SetFormatSettings(const TFormatSettings& settings) { m_formatSettings = settings; }
    TNumberFormatter& NumberFormatter() { return *m_numberFormatter; }
    TssStyleCache& StyleCache() { return *m_styleCache; }
    TssMFCManager& MFCManager() { return *m_mfcManager; }
    // Row, column and sheet conditionings (evaluated while ConditioningsActive is set).
    TssConditioningManager& ConditioningManager() { return *m_conditioningManager; }
    TssDefinedNameDictionary& DefinedNames() { return m_definedNames; }
    // A sheet-qualified text in that sheet's names; otherwise `sheet`'s names, then the workbook's.
    TssDefinedName* FindDefinedName(const QString& text, TssSheet* sheet) const;
    TssCommentTable& CommentTable() { return *m_commentTable; }
    TssConditionalLockTable& LockTable() { return *m_lockTable; }
    // A formula-or-value text as locks, validation rules and the host read
    // them (not a cell's input): a formula of this workbook without origin,
    // or a value; neither, and `error`, when the text is refused. `text`
    // becomes what was read when an option turns a formula into a value.
    TssCellInput ParseInput(QString& text, TssFnctLanguage language, uint8_t options, bool allowSheetReferences,
                            QString& error, const TFormatSettings* settings = nullptr);
    void RebuildValidationIndexes();
    // Only its low 7 bits count; null outside 0..15.
    TssXLColor* GetThemeColor(int index) override;
    const TssLegacyPalette& Palette() const { return m_palette; }
    TssLegacyPalette& Palette() { return m_palette; }
    uint32_t GetHeaderColor() const { return m_headerColor; }
    void SetHeaderColor(uint32_t color);
    int HeaderFontSize() const { return m_headerFontSize; }
    // The view sizes the header font to the sheet's zoom; the outline numbers keep the paint font's size.
    QFont HeaderFont = HeaderFontOfSize(8);
    QFont HeaderPaintFont = HeaderFontOfSize(8);
    static QFont HeaderFontOfSize(int points)
    {
        QFont font;
        font.setPointSize(points);
        return font;
    }
    // The font to paint `text` with at `zoom` (small text gets a face made for small sizes).
    PssFontRec GetZoomFont(const QString& text, TssFontRec& font, int zoom)
    {
        return m_zoomFonts.GetFontForText(text, font, zoom);
    }
    TFontPtrZoomBucketList& ZoomFonts() { return m_zoomFonts; }
    void Log(int level, const QString& text) { m_host->WriteLog(level, text); }
    template <typename... Args>
    void Log(int level, const QString& format, const Args&... args)
    {
        m_host->WriteLog(level, Format(format, args...));
    }

    // Settings read by the view and the painter.
    bool HighlightActiveCell = false;
    uint8_t SelectionScrollMode = 2;
    int MouseTolerance = 4;
    bool ShowValidationMarks = false;
    bool ConditioningsActive = false;
    uint32_t CommentMarkColor = 0x0000FF;
    uint32_t CellMarkColor = 0x008000;
    uint32_t ValidationMarkColor = 0xFF0000;
    bool ApplyFormatKind = true;

    // Recalculation, done by the workbook's manager (see TssRecalcManager).
    TssRecalcManager& Recalc() { return *m_recalc; }
    IDependencyManager& DependencyManager() { return m_recalc->DependencyManager(); }
    void SetDependencyManager(IDependencyManagerPtr manager) { m_recalc->SetDependencyManager(std::move(manager)); }
    void AddPendingCell(TssSheet* sheet, const TssPoint& p) { m_recalc->AddPendingCell(sheet, p); }
    void ShiftPendingRows(const TssSheet* sheet, const TssRect& band, int delta)
    {
        m_recalc->ShiftPendingRows(sheet, band, delta);
    }
    const TReferenceHashSet& PendingRefs() const { return m_recalc->PendingRefs(); }
    void Recalculate(TssRecalcMode mode, bool rebuild = false) { m_recalc->Recalculate(mode, rebuild); }
    void RecalculatePending(bool rebuild) { m_recalc->RecalculatePending(rebuild); }
    void CollectDependents(const std::vector<TReference>& cells, std::vector<TssFormula*>& formulas)
    {
        m_recalc->CollectDependents(cells, formulas);
    }
    void RecalcFormulas(const std::vector<TssFormula*>& formulas, const std::vector<TReference>& changedCells)
    {
        m_recalc->RecalcFormulas(formulas, changedCells);
    }
    // Empties the value manager's range and criteria caches.
    void ClearCaches();
    bool IsEvaluatingList() const { return m_recalc->IsEvaluatingList(); }
    TssValueManager& ValueManager() { return *m_valueManager; }
    TssEvaluationDepth& EvaluationDepth() { return m_evaluationDepth; }
    // Frees the style records, locks and comments no cell uses any more (after an export).
    void SweepSharedTables();
    void RefreshCharts() { m_recalc->RefreshCharts(); }

    TssListener* Listener() const { return m_listener.get(); }
    IssSheetView* View() const { return m_view.get(); }

private:
    enum : uint8_t { StateLoading = 1, StateExporting = 4 };
    class TFormatterHost;

    void RenameLockReferences(const QString& oldName, const QString& newName, const std::vector<TssSheet*>& sheets);
    // The active sheet changed: the observers show it, then the host hears of it.
    void ActiveSheetChanged();
    template <typename F>
    void Announce(F&& tell)
    {
        // Over a copy, each one asked again: an observer told may make
        // another one leave.
        const std::vector<IssWorkbookObserver*> observers = m_observers;
        for (IssWorkbookObserver* observer : observers)
            if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
                tell(*observer);
    }
    void FreeSheets();
    void InitThemeColors();

    IssWorkbookHost* m_host;
    IssWorkbookEnginePtr m_engine;
    TFormatSettings m_formatSettings;
    // Before the sheets, whose value stores give back to it as they go.
    TssChargedTextTotal m_chargedText;
    std::vector<std::unique_ptr<TssSheet>> m_sheets;
    std::vector<std::unique_ptr<TssSheet>> m_detached;
    std::unique_ptr<TssRecalcManager> m_recalc;
    std::unique_ptr<TssValueManager> m_valueManager;
    TssEvaluationDepth m_evaluationDepth;
    std::unique_ptr<TssStyleCache> m_styleCache;
    std::unique_ptr<TssMFCManager> m_mfcManager;
    std::unique_ptr<TssConditioningManager> m_conditioningManager;
    std::unique_ptr<TFormatterHost> m_formatterHost;
    std::unique_ptr<TNumberFormatter> m_numberFormatter;
    std::unique_ptr<TssConditionalLockTable> m_lockTable;
    std::unique_ptr<TssCommentTable> m_commentTable;
    int m_lockCount = 0;
    uint8_t m_state = 0;
    TStringDictionary<TssSheet*> m_sheetsByName;
    TssFnctLanguage m_formulaLanguage;
    uint8_t m_textComparisonMode = ssTextComparisonDefault;
    TssDefinedNameDictionary m_definedNames;
    TssLegacyPalette m_palette{};
    std::array<TssXLColor, 16> m_themeColors;
    uint32_t m_headerColor = 0xF1EAE3;
    int m_headerFontSize = 8;
    TFontPtrZoomBucketList m_zoomFonts;
    std::unique_ptr<TssListener> m_listener;
    // A shown workbook's; -1 for none (then the first sheet is active).
    int m_activeIndex = -1;
    std::vector<IssWorkbookObserver*> m_observers;
    std::unique_ptr<IssSheetView> m_view;
    struct {
        qsizetype Budget = DefaultComputedTextBudget;
        uint64_t Refusals = 0;
        TTextOverflow Overflow;
        TCalculatedCell::TCell Calculated;
    } m_computedText;
};
