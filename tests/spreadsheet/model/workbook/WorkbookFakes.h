#pragma once
// Stand-ins for the layers above the workbook: a tiny formula layer (a
// formula is "=" followed by cell names joined by "+", summed), a recording
// dependency manager, pictures, charts, cell information and a host.

#include "spreadsheet/model/ModelHooks.h"
#include "spreadsheet/model/RefText.h"
#include "spreadsheet/model/TextComparison.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QImage>
#include <QStringList>

#include <algorithm>
#include <map>
#include <set>

struct FakeFormula {
    TssSheet* sheet = nullptr;
    TssPoint cell;
    std::vector<TssPoint> precedents;   // on the same sheet
    QString text;
    uint8_t state = 0;
    static inline int live = 0;
    static inline bool failEvaluation = false;
    static inline int evaluations = 0;

    FakeFormula() { ++live; }
    FakeFormula(const FakeFormula& o) : sheet(o.sheet), cell(o.cell), precedents(o.precedents), text(o.text) { ++live; }
    ~FakeFormula() { --live; }

    static FakeFormula* Of(const TssFormula* f) { return reinterpret_cast<FakeFormula*>(const_cast<TssFormula*>(f)); }
    TssFormula* AsFormula() { return reinterpret_cast<TssFormula*>(this); }

    TssValuePtr Evaluate()
    {
        ++evaluations;
        if (failEvaluation)
            throw Exception(QStringLiteral("evaluation failed"));
        if (state == 1)
            return TssValue::CreateError(errCircle);
        state = 1;
        double sum = 0;
        TssValuePtr result;
        for (const TssPoint& p : precedents) {
            const TssValue* v = sheet->GetCalculatedValue(p.GetCol(), p.GetRow());
            if (v->IsError()) {
                result = TssValue::CreateError(v->GetErrorCode());
                break;
            }
            sum += v->AsNumber();
        }
        state = 0;
        return result ? std::move(result) : TssValue::CreateNumber(sum);
    }
};

inline FakeFormula* ParseFakeFormula(TssSheet* sheet, int col, int row, const QString& text)
{
    auto* f = new FakeFormula;
    f->sheet = sheet;
    f->cell = ssPoint(col, row);
    f->text = text;
    for (const QString& part : text.mid(1).split(QLatin1Char('+'))) {
        int c = 0, r = 0;
        bool ac = false, ar = false;
        if (ParseCellRefText(part.trimmed(), c, r, ac, ar))
            f->precedents.push_back(ssPoint(c, r));
    }
    return f;
}

inline void InstallFakeFormulaHooks()
{
    TssModelHooks& h = EditModelHooks();
    h.FreeFormula = [](TssFormula* f) { delete FakeFormula::Of(f); };
    h.CopyFormula = [](const TssFormula* f, TssSheet* dest, int col, int row) {
        auto* copy = new FakeFormula(*FakeFormula::Of(f));
        copy->sheet = dest;
        copy->cell = ssPoint(col, row);
        return copy->AsFormula();
    };
    h.FormulaCalcState = [](const TssFormula* f) { return FakeFormula::Of(f)->state; };
    h.SetFormulaCalcState = [](TssFormula* f, uint8_t s) { FakeFormula::Of(f)->state = s; };
    h.EvaluateFormula = [](TssFormula* f) { return FakeFormula::Of(f)->Evaluate(); };
    h.FormulaCell = [](const TssFormula* f, TssSheet*& sheet, TssPoint& p) {
        sheet = FakeFormula::Of(f)->sheet;
        p = FakeFormula::Of(f)->cell;
    };
    h.FormulaEditText = [](const TssFormula* f) { return FakeFormula::Of(f)->text; };
    h.RenameFormulaSheet = [](TssFormula* f, const QString& oldName, const QString& newName) {
        FakeFormula::Of(f)->text.replace(oldName + QLatin1Char('!'), newName + QLatin1Char('!'));
    };
    h.ParseCellInput = [](TssSheet* sheet, int col, int row, const QString& text, TssValue*& value,
                          TssFormula*& formula) {
        value = nullptr;
        formula = nullptr;
        if (text.size() >= 2 && text.startsWith(QLatin1Char('='))) {
            formula = ParseFakeFormula(sheet, col, row, text)->AsFormula();
            return;
        }
        if (text.isEmpty())
            return;
        bool ok = false;
        const double x = text.toDouble(&ok);
        value = (ok ? TssValue::CreateNumber(x) : TssValue::CreateString(text)).release();
    };
}

// Knows every registered formula and answers those whose precedents meet the
// changed cells; records what it was asked.
class RecordingDependencyManager : public IDependencyManager {
public:
    void Clear() override
    {
        ++clears;
        formulas.clear();
    }
    void GetDependents(const std::vector<TReference>& refs, std::vector<TssFormula*>& dependents,
                       bool clearOutput) override
    {
        if (clearOutput)
            dependents.clear();
        for (const TReference& r : refs)
            asked.push_back(r);
        for (TssFormula* f : formulas) {
            const FakeFormula* ff = FakeFormula::Of(f);
            const bool reads = std::any_of(refs.begin(), refs.end(), [&](const TReference& r) {
                return r.Sheet == ff->sheet &&
                       std::find(ff->precedents.begin(), ff->precedents.end(), r.TopLeft) != ff->precedents.end();
            });
            if (reads)
                dependents.push_back(f);
        }
    }
    bool HasSeveralDependents(const TReference&) override { return false; }
    void RemoveFormula(TssFormula* f) override { formulas.erase(f); }
    void AddFormula(TssFormula* f) override
    {
        if (f)
            formulas.insert(f);
    }
    void Rebuild() override { ++rebuilds; }
    int32_t GetEntryCount() const override { return int32_t(formulas.size()); }

    std::set<TssFormula*> formulas;
    std::vector<TReference> asked;
    int clears = 0;
    int rebuilds = 0;
};

class FakePicture : public ISheetPicture {
public:
    explicit FakePicture(TssSheet* sheet) : m_sheet(sheet) { ++live; }
    ~FakePicture() override { --live; }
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
    bool IsClickable() const override { return !m_macro.isEmpty(); }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return true; }
    void LoadGraphic(const QString& fileName) override { m_graphic.load(fileName); }
    void SetGraphic(const QImage& graphic) override { m_graphic = graphic; }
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
    const QImage& GetGraphic() const override { throw Exception(QStringLiteral("Use RenderToCanvas")); }
    bool IsClickable() const override { return false; }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return true; }
    QString GetName() const override { return name; }
    void SetName(const QString& n) override { name = n; }
    std::shared_ptr<ISheetChart> CloneToSheet(TssSheet* target, const TNumberFormatMap* map) const override
    {
        auto copy = std::make_shared<FakeChart>(target);
        copy->anchor = anchor;
        copy->name = name;
        copy->seriesRef = seriesRef;
        copy->format = format;
        if (map && format)
            copy->format = map->at(format);
        return copy;
    }
    bool IsTransparent() const override { return false; }
    void RenderToCanvas(QPainter&, const TRect&, double, bool) override {}
    void RenameSheetReferences(const QString& oldName, const QString& newName) override
    {
        if (!SameNameText(oldName, newName))
            seriesRef.replace(oldName + QLatin1Char('!'), newName + QLatin1Char('!'));
    }
    void Invalidate() override { ++invalidations; }
    void ReplaceNumberFormat(const TNumberFormat* oldFormat, TNumberFormat* newFormat) override
    {
        if (format == oldFormat)
            format = newFormat;
    }
    bool SaveToXml(QIODevice&, TssXLSXWriter*, int) override { return true; }
    bool GetHintText(int, int, QString&) override { return false; }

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
    int GetXLSXFormula(const TssCell&, TssXLSXWriter*, QString&) const override { return 0; }
    bool IsExported() const override { return true; }

    QString data;
    TssEditorKind kind;
};

class RecordingHost : public IssWorkbookHost {
public:
    void OnRecalculated(TssWorkbook&) override { ++recalculated; }
    void OnTabChange(TssWorkbook&) override { ++tabChanges; }
    void OnActiveSheetChanged(TssSheet* sheet, bool) override { activeSheets.push_back(sheet); }
    void WriteLog(int level, const QString& text) override { log << QString::number(level) + QLatin1Char(' ') + text; }
    void OnGetAttachmentSize(TssSheet*, const TssPoint&, int64_t& size) override { size = 42; }
    TssEditorKind GetDefaultEditorKind(TssWorkbook&) override { return TssEditorKind::NotEditable; }

    int recalculated = 0;
    int tabChanges = 0;
    std::vector<TssSheet*> activeSheets;
    QStringList log;
};
