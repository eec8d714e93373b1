/*
 * Lets tests drive a workbook from below, through its engine, and from above, through the objects
 * and host it talks to. The fakes keep plain public state that a test sets beforehand or reads
 * afterwards, and otherwise give fixed answers. The questionnaire host goes further: it creates
 * the workbook's sheets itself, and each sheet keeps a reference to it and works out its answers
 * from the host's current groups and patterns. Changing that state therefore affects the next
 * query, and the host must outlive its sheets.
 */
#pragma once
// The real formula engine with a switch to make its evaluations fail, and
// stand-ins for the layers above the workbook: a recording dependency
// manager, pictures, charts, cell information and a host.

#include "support/spreadsheet/TestWorkbook.h"

#include "spreadsheet/calc/evaluator/ssFormulaEngine.h"
#include "spreadsheet/model/comparison/TextComparison.h"

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

// Compiles and evaluates as every workbook does, unless told to fail: then an
// evaluation raises, as a broken layer below a recalculation would.
class FailingEngine : public TssFormulaEngine {
public:
    FailingEngine() { UseFormulaEngine(); }
    TssValuePtr EvaluateFormula(TssFormula& formula) override
    {
        // The flag is read at each evaluation, so a test can build and calculate a workbook
        // normally first and make only a later recalculation fail.
        if (failEvaluation)
            throw Exception(QStringLiteral("evaluation failed"));
        return TssFormulaEngine::EvaluateFormula(formula);
    }
    bool failEvaluation = false;
};

// A headless workbook on the real engine; `engine` (optional) receives the
// engine the workbook owns.
inline std::unique_ptr<TssWorkbook> MakeWorkbook(IssWorkbookHost* host = nullptr, FailingEngine** engine = nullptr)
{
    auto owned = std::make_unique<FailingEngine>();
    // The raw pointer must be taken before the move below, which leaves `owned` empty. It is good
    // only as long as the workbook keeps the engine.
    if (engine)
        *engine = owned.get();
    return std::make_unique<TssWorkbook>(flEN, host, nullptr, 0, std::move(owned));
}

// Knows every registered formula and answers those whose precedents meet the
// changed cells; records what it was asked.
class RecordingDependencyManager : public IDependencyManager {
public:
    // Forgets the formulas but keeps the recorded questions and the other counter.
    void Clear() override
    {
        ++clears;
        formulas.clear();
    }
    // Finds direct readers only: a formula that reads another formula's result needs a further
    // call with that formula's cell. With `clearOutput` false, the results are appended to what
    // the caller already has.
    void GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                       bool clearOutput) override
    {
        if (clearOutput)
            dependents.clear();
        for (const TReference& r : refs)
            asked.push_back(r);
        for (TssFormula* f : formulas) {
            const std::vector<TReference> precedents = f->GetPrecedents(nullptr);
            // The sheet must match and the precedent range must contain the top left cell of the
            // changed reference. A change at (1, 2) thus finds a formula reading (1, 1) to (1, 3).
            // The search stops at the first hit, so one call adds a formula at most once, however
            // many of its precedents changed.
            const bool reads = std::any_of(refs.begin(), refs.end(), [&](const TReference& r) {
                return std::any_of(precedents.begin(), precedents.end(), [&](const TReference& p) {
                    return p.Sheet == r.Sheet && p.Range().Contains(r.TopLeft);
                });
            });
            if (reads)
                dependents.push_back(f);
        }
    }
    bool HasSeveralDependents(const TReference&) override { return false; }
    // Erasing a formula that isn't registered does nothing.
    void RemoveFormula(TssFormula* f) override { formulas.erase(f); }
    // Null is ignored, and adding the same formula twice keeps one entry.
    void AddFormula(TssFormula* f) override
    {
        if (f)
            formulas.insert(f);
    }
    // Only counts the request; the registered formulas stay as they are.
    void Rebuild() override { ++rebuilds; }
    int32_t GetEntryCount() const override { return int32_t(formulas.size()); }

    // Not owned. The set is ordered by address, so dependents come out in no meaningful order and
    // tests shouldn't rely on one.
    std::set<TssFormula*> formulas;
    // Grows over all calls, in the order asked.
    std::vector<TReference> asked;
    int clears = 0;
    int rebuilds = 0;
};

class FakePicture : public ISheetPicture {
public:
    explicit FakePicture(TssSheet* sheet) : m_sheet(sheet) { ++live; }
    ~FakePicture() override { --live; }
    // Number of pictures now alive, shared by all tests of the program; comparing it before and
    // after an action shows whether pictures were released.
    static inline int live = 0;

    void SetMacro(const QString& text) override { m_macro = text; }
    QString GetMacro() const override { return m_macro; }
    void SetAnchor(const TssDrawingAnchor& anchor) override { m_anchor = anchor; }
    TssDrawingAnchor GetAnchor() const override { return m_anchor; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }
    int GetZOrder() const override { return m_zOrder; }
    void SetZOrder(int z) override { m_zOrder = z; }
    const QImage& GetGraphic() const override { return m_graphic; }
    // A picture reacts to clicks exactly when it has a macro.
    bool IsClickable() const override { return !m_macro.isEmpty(); }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return true; }
    // A file that can't be read leaves a null image, and no error is raised.
    void LoadGraphic(const QString& fileName) override { m_graphic.load(fileName); }
    void SetGraphic(const QImage& graphic) override { m_graphic = graphic; }
    // The copy belongs to `target` but isn't entered in that sheet's picture list here. It is made
    // through the constructor, so `live` counts it too.
    std::shared_ptr<ISheetPicture> Clone(TssSheet* target) const override
    {
        auto copy = std::make_shared<FakePicture>(target);
        copy->m_macro = m_macro;
        copy->m_anchor = m_anchor;
        copy->m_visible = m_visible;
        copy->m_zOrder = m_zOrder;
        copy->m_graphic = m_graphic;
        return copy;
    }
    TssSheet* Sheet() const { return m_sheet; }

private:
    TssSheet* m_sheet;
    QString m_macro;
    TssDrawingAnchor m_anchor;
    bool m_visible = true;
    int m_zOrder = 0;
    QImage m_graphic;
};

class FakeChart : public ISheetChart {
public:
    explicit FakeChart(TssSheet* sheet) : sheet(sheet) {}

    void SetMacro(const QString&) override {}
    QString GetMacro() const override { return QString(); }
    void SetAnchor(const TssDrawingAnchor& a) override { anchor = a; }
    TssDrawingAnchor GetAnchor() const override { return anchor; }
    void SetVisible(bool) override {}
    bool IsVisible() const override { return true; }
    int GetZOrder() const override { return 0; }
    void SetZOrder(int) override {}
    bool IsClickable() const override { return false; }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return true; }
    QString GetName() const override { return name; }
    void SetName(const QString& n) override { name = n; }
    // Everything but the invalidation count is copied, which starts again at 0 for the new chart.
    std::shared_ptr<ISheetChart> CloneToSheet(TssSheet* target, const TNumberFormatMap* map) const override
    {
        auto copy = std::make_shared<FakeChart>(target);
        copy->anchor = anchor;
        copy->name = name;
        copy->seriesRef = seriesRef;
        copy->format = format;
        // A number format may have a counterpart in the target, so the pointer is translated
        // through the map, which must hold it. Without a map the copy shares the source's format,
        // and a chart without a format skips the lookup.
        if (map && format)
            copy->format = map->at(format);
        return copy;
    }
    void RenameSheetReferences(const QString& oldName, const QString& newName) override
    {
        // The exclamation mark is part of the search text, so only a name used as a sheet prefix
        // changes: renaming S to T turns "S!A1" into "T!A1". Names that count as the same leave
        // the reference untouched.
        if (!SameNameText(oldName, newName))
            seriesRef.replace(oldName + QLatin1Char('!'), newName + QLatin1Char('!'));
    }
    void Invalidate() override { ++invalidations; }
    void ReplaceNumberFormat(const TNumberFormat* oldFormat, TNumberFormat* newFormat) override
    {
        // Formats are compared by address, not by content.
        if (format == oldFormat)
            format = newFormat;
    }
    std::int64_t DataCells() const override { return 0; }

    TssSheet* sheet;
    TssDrawingAnchor anchor;
    QString name;
    QString seriesRef;
    const TNumberFormat* format = nullptr;
    int invalidations = 0;
};

class FakeCellInfo : public TssCustomCellInfo {
public:
    explicit FakeCellInfo(QString data, TssEditorKind kind = TssEditorKind::DropDownList)
        : data(std::move(data)), kind(kind)
    {
    }
    // Without data the copy keeps its editor kind but starts with an empty text. The caller
    // receives a newly allocated object.
    TssCustomCellInfo* Clone(bool withData) const override
    {
        return new FakeCellInfo(withData ? data : QString(), kind);
    }
    TssEditorKind GetEditorKind() const override { return kind; }
    TssScrollState GetScrollState() const override { return 0; }
    void SetScrollPressed(int, bool) override {}
    void ResetScrollState() override {}
    TssValuePtr GetDefaultValue() const override { return TssValue::CreateBoolean(false); }
    bool HoldsInput() const override { return true; }
    bool IsLocked() const override { return false; }
    int GetXLSXFormula(const TssCell&, const IssCellExportContext&, QString&) const override { return 0; }
    bool IsExported() const override { return true; }

    QString data;
    TssEditorKind kind;
};

// Serves as host, function provider and event receiver in one object, so a test passes a single
// address and finds all the records in one place.
class RecordingHost : public IssWorkbookHost, public IssHostFunctions, public IssWorkbookEvents {
public:
    IssHostFunctions* Functions() override { return this; }
    IssWorkbookEvents* Events() override { return this; }
    void OnRecalculated(TssWorkbook&) override { ++recalculated; }
    void OnTabChange(TssWorkbook&) override { ++tabChanges; }
    void OnActiveSheetChanged(TssSheet* sheet, bool) override { activeSheets.push_back(sheet); }
    // An entry is the level, a space and the text, for example "2 saved".
    void WriteLog(int level, const QString& text) override { log << QString::number(level) + QLatin1Char(' ') + text; }
    // A fixed number that differs from the -1 of a sheet without a host, so a test can tell that
    // the question arrived here.
    int64_t AttachmentSize(TssSheet*, const TssPoint&) override { return 42; }
    TssEditorKind GetDefaultEditorKind(TssWorkbook&) override { return TssEditorKind::NotEditable; }

    int recalculated = 0;
    int tabChanges = 0;
    // In the order of activation; the sheets aren't owned.
    std::vector<TssSheet*> activeSheets;
    QStringList log;
};

// A questionnaire in answer mode as the own worksheet functions see it:
// multi-tab groups (consecutive sheets, `masters` sheets per item, one axis
// value per item), repeated row patterns, attachments with their bytes and the
// two mail addresses. Sheets of a workbook made with this host answer the
// sheet's questions from it. `throwing` makes every hook raise.
class QuestionnaireHost : public RecordingHost {
public:
    // Describes a run of neighbouring sheets. With firstIndex 1, masters 2 and sheetCount 6,
    // sheets 1 to 6 (counted from 0) form three items of two sheets each. `masters` is used as a
    // divisor and must be at least 1.
    struct Group {
        QString name;
        int firstIndex = 0;   // of the group's first sheet in the workbook
        int masters = 1;
        int sheetCount = 0;
        QStringList axisValues; // one per sheet of the group
    };
    // Repeats a block of `height` rows from firstRow to lastRow, both included. The height is a
    // divisor as well and must not be 0.
    struct Pattern {
        QString sheet;
        int firstRow = 0;
        int height = 1;
        int lastRow = 0;
    };

    class Sheet : public TssSheet {
    public:
        Sheet(TssWorkbook* workbook, QuestionnaireHost& host) : TssSheet(workbook), host(host) {}
        int GetPatternNumber(int, int row) const override
        {
            host.Check();
            if (!host.answerMode) return 0;
            // Repeats are numbered from 1, and 0 means outside any pattern. With firstRow 5,
            // height 3 and lastRow 13, rows 5 to 7 give 1, row 8 gives 2 and row 13 gives 8 / 3 +
            // 1 = 3. The first matching pattern wins.
            for (const Pattern& p : host.patterns)
                if (p.sheet == Name() && row >= p.firstRow && row <= p.lastRow) return (row - p.firstRow) / p.height + 1;
            return 0;
        }
        int GetItemNumber() const override
        {
            host.Check();
            const Group* group = host.GroupOf(this);
            if (!host.answerMode || !group) return -1;
            // Adding `masters` before the division makes items count from 1. With firstIndex 1 and
            // two masters, sheets 1 and 2 give (1 + 2 - 1) / 2 = 1 and 3 / 2 = 1, while sheet 3
            // gives 4 / 2 = 2.
            return (Workbook()->IndexOfSheet(this) + group->masters - group->firstIndex) / group->masters;
        }
        bool GetSheetNameOfItem(int item, const QString& groupName, QString& sheetName, int master) const override
        {
            host.Check();
            const Group* group = host.answerMode ? host.NamedGroup(groupName, this) : nullptr;
            if (!group || item < 1 || master < 0 || master >= group->masters) return false;
            // Items count from 1 but masters from 0. For firstIndex 1 and two masters, item 2 with
            // master 1 is sheet 1 + 1 + 2 = 4. On failure `sheetName` keeps its old content.
            const int index = group->firstIndex + master + (item - 1) * group->masters;
            if (index >= Workbook()->GetSheetCount()) return false;
            sheetName = Workbook()->GetSheet(index)->Name();
            return true;
        }
        QuestionnaireHost& host;
    };

    // Gives the workbook sheets tied to this host, which is how their overrides reach the groups
    // and patterns. It doesn't call Check, so sheets can be added while `throwing` is set.
    TssSheet* CreateSheet(TssWorkbook& workbook) override { return new Sheet(&workbook, *this); }

    // Looks from the sheet's own group to one `groupOffset` places away, and within it by whole
    // items. Unlike the name lookups, it doesn't depend on answerMode.
    std::optional<TssAxisItem> Axis(TssSheet* sheet, int groupOffset, bool wantValue, int itemOffset) override
    {
        Check();
        const Group* own = GroupOf(sheet);
        if (!own) return std::nullopt;
        // GroupOf returns a pointer into the vector, so subtracting the vector's start gives the
        // group's index.
        const qsizetype target = (own - groups.data()) + groupOffset;
        if (target < 0 || target >= qsizetype(groups.size())) return std::nullopt;
        const Group& group = groups[size_t(target)];
        TssAxisItem item{QString(), group.name};
        // A caller that wants only the group's name is served before the checks on sheets and
        // places, which concern the value alone.
        if (!wantValue) return item;
        // Stepping by items works only if each item has all its sheets; five sheets with two
        // masters leave a remainder of 1 and raise.
        if (group.sheetCount % group.masters != 0)
            throw Exception(QStringLiteral("Internal error: (Sheets.Count mod Group.FMasters.Count) <> 0"));
        // One item is `masters` sheets, so a step keeps the same master. With firstIndex 1 and two
        // masters, sheet 3 and itemOffset 1 give 3 - 1 + 2 = 4, the fifth axis value. Steps past
        // either end of the group yield nothing.
        const int place = sheet->Workbook()->IndexOfSheet(sheet) - group.firstIndex + itemOffset * group.masters;
        if (place < 0 || place >= group.sheetCount) return std::nullopt;
        item.Value = group.axisValues.value(place);
        return item;
    }
    std::optional<QString> AxisSheetName(TssSheet* sheet, const QString& groupName, int occurrence,
                                         const QString& axisValue) override
    {
        Check();
        const Group* group = answerMode ? NamedGroup(groupName, sheet) : nullptr;
        if (!group || axisValue.isEmpty()) return std::nullopt;
        for (int i = 0; i < group->sheetCount; ++i) {
            // `occurrence` counts from 0 and drops only on a matching value, since the second test
            // is skipped otherwise. For values a, b, a and occurrence 1, the first a is passed
            // over and the third sheet is returned.
            if (group->axisValues.value(i) != axisValue || occurrence-- > 0) continue;
            return sheet->Workbook()->GetSheet(group->firstIndex + i)->Name();
        }
        return std::nullopt;
    }
    int64_t AttachmentSize(TssSheet* sheet, const TssPoint& cell) override
    {
        Check();
        const auto it = attachments.find({sheet->Name(), cell.Value});
        // An attached empty file gives 0, which stays distinct from -1 for no attachment.
        return it == attachments.end() ? -1 : int64_t(it->second.size());
    }
    // Appends the attached file's bytes to the caller's stream, so a hash over the result changes
    // with the file's content. A cell without an attachment returns the stream unchanged.
    QByteArray CellHashInfo(TssSheet* sheet, const TssPoint& cell, QByteArray stream) override
    {
        Check();
        const auto it = attachments.find({sheet->Name(), cell.Value});
        if (it != attachments.end()) stream.append(it->second);
        return stream;
    }
    // No configured address is reported as a null pointer rather than as an empty string value.
    TssValuePtr ValidMailAddress(TssSheet*) override
    {
        Check();
        return validMail.isEmpty() ? nullptr : TssValue::CreateString(validMail);
    }
    TssValuePtr AdminMailAddress(TssSheet*) override
    {
        Check();
        return adminMail.isEmpty() ? nullptr : TssValue::CreateString(adminMail);
    }

    const Group* GroupOf(const TssSheet* sheet) const
    {
        const int index = sheet->Workbook()->IndexOfSheet(sheet);
        for (const Group& g : groups)
            if (index >= g.firstIndex && index < g.firstIndex + g.sheetCount) return &g;
        return nullptr;
    }
    // The group named by the text, else the only one, else the sheet's own.
    const Group* NamedGroup(const QString& name, const TssSheet* sheet) const
    {
        for (const Group& g : groups)
            if (!name.isEmpty() && g.name.compare(name, Qt::CaseInsensitive) == 0) return &g;
        if (groups.size() == 1) return &groups.front();
        return GroupOf(sheet);
    }
    // Called first in the hooks that answer questions, so a failing host raises before it has
    // produced or altered anything.
    void Check() const
    {
        if (throwing) throw Exception(QStringLiteral("host failure"));
    }

    // When off, pattern numbers are 0, item numbers are -1 and sheet names can't be looked up;
    // attachments and mail addresses still answer.
    bool answerMode = true;
    bool throwing = false;
    std::vector<Group> groups;
    std::vector<Pattern> patterns;
    // The key uses the sheet's name at the time of the query, so an entry no longer applies once
    // its sheet is renamed.
    std::map<std::pair<QString, uint32_t>, QByteArray> attachments; // (sheet name, cell) -> file bytes
    QString validMail;
    QString adminMail;
};
