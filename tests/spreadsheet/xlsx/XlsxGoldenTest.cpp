// Whole packages of representative workbooks, byte for byte against reviewed
// goldens: any change of the writer's output shows here, part by part.
// Goldens are rewritten only by make_goldens.sh (HX_MAKE_GOLDENS=1).

#include "XlsxTestSupport.h"
#include "support/spreadsheet/GoldenFailures.h"

#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/WorkbookFakes.h"

#include <QImage>
#include <QSaveFile>

#include <cstdlib>
#include <functional>
#include <limits>
#include <map>

namespace {

// On when the variable is set, not empty and does not begin with '0'. So "1" and "yes" turn it on,
// while "0" and "" leave the tests comparing.
bool MakingGoldens()
{
    const char* v = std::getenv("HX_MAKE_GOLDENS");
    return v && *v && *v != '0';
}

// Serves as its own function table, so one object answers both interfaces. Builders fill lists
// directly. A name that is not in it yields a default TSheetDependency, which is what the
// "Unknown" source in BuildValidations gets.
class GoldenHost : public IssWorkbookHost, public IssHostFunctions {
public:
    IssHostFunctions* Functions() override { return this; }
    TSheetDependency NamedList(TssSheet*, const QString& name) override
    {
        const auto it = lists.find(name);
        return it != lists.end() ? it->second : TSheetDependency();
    }
    std::map<QString, TSheetDependency> lists;
};

// What a golden workbook is made of: the workbook, its host and what the
// questionnaire adds to the export.
struct GoldenBook {
    // The body runs after the members are built, so the workbook already exists when the formula
    // engine is put in place, and no builder has entered a formula yet.
    GoldenBook() { UseFormulaEngine(); }
    // Must stay above workbook. The workbook is constructed with this object's address, and
    // members are destroyed in reverse order, so the host outlives it.
    GoldenHost host;
    TssWorkbook workbook{flEN, &host};
    // Entries added here hold plain pointers to sheets of the workbook above, so they are only
    // meaningful together with this book.
    TssXSLXQstExportInfos infos;
    TssSheet* Add(const QString& name) { return workbook.AddSheet(name); }
};

// A cell whose content the host replaces in the package by a formula naming
// another sheet by its exported name.
class ExportedFormulaInfo : public PlainCellInfo {
public:
    explicit ExportedFormulaInfo(QString sheetName) : m_sheetName(std::move(sheetName)) {}
    // The flag makes no difference: a copy is a new object carrying the same sheet name.
    TssCustomCellInfo* Clone(bool) const override { return new ExportedFormulaInfo(m_sheetName); }
    bool IsLocked() const override { return true; }
    // The stored name is the one used in the model. Passing it through the context turns it into
    // the exported one, so for "Other" in BuildCells the formula names "Other data", cell A1,
    // followed by *2. The text carries no leading equals sign.
    int GetXLSXFormula(const TssCell&, const IssCellExportContext& context, QString& formula) const override
    {
        formula = SheetPointRefToStr(context.ExportSheetName(m_sheetName), ssPoint(1, 1), false, false) +
                  QStringLiteral("*2");
        return 1;
    }

private:
    QString m_sheetName;
};

// Sits on a cell that does hold a number, 2 in BuildCells, so the golden records what the writer
// does with a value that its cell info declares not exported.
class HiddenValueInfo : public PlainCellInfo {
public:
    TssCustomCellInfo* Clone(bool) const override { return new HiddenValueInfo; }
    bool IsLocked() const override { return true; }
    bool IsExported() const override { return false; }
};

// Column 1 takes numbers, booleans and errors, column 2 texts, column 3 formulas and column 4 cell
// infos. Rows follow the order of the arrays, so an entry added in the middle moves the ones after
// it.
void BuildCells(GoldenBook& b)
{
    TssSheet* s = b.Add(QStringLiteral("Data"));
    TssSheet* other = b.Add(QStringLiteral("Other"));
    // Only the export sees the new name. The sheet is still "Other" in the model, which is why the
    // formulas below are entered with Other! and the golden shows how they are rewritten.
    b.infos.SheetRenames.Add(QStringLiteral("Other"), QStringLiteral("Other data"));
    SetNumber(other, 1, 1, 7);
    SetText(other, 2, 1, QStringLiteral("same"));
    // Values at the edges of a double. 0.1 + 0.2 needs 17 digits to read back as the same number,
    // 123456789012345678 is stored as 123456789012345680, and 5e-324 is the smallest positive
    // value. NaN and the infinities have no numeric form in XML spreadsheets.
    const double numbers[] = {2.5,
                              0.1 + 0.2,
                              -1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              123456789012345678.0,
                              5e-324};
    for (int i = 0; i < int(std::size(numbers)); ++i)
        SetNumber(s, 1, i + 1, numbers[i]);
    TssValueStorage& values = s->Cells().Values();
    // Rows 9 to 12 carry on below the eight numbers. A ninth number in the array would land in row
    // 9 and be overwritten here.
    values.SetValue(1, 9, TssValue::CreateBoolean(true));
    values.SetValue(1, 10, TssValue::CreateBoolean(false));
    values.SetValue(1, 11, TssValue::CreateError(errDiv0));
    values.SetValue(1, 12, TssValue::CreateError(errCircle));
    // Literals are split after \x01 and \x1F because b and c are hex digits and would be read into
    // the escape. Excel allows 32767 characters in a cell: 40000 is well past that, and 32766 plus
    // an emoji of two UTF-16 units puts the limit between the halves of the pair. The _x005F_ text
    // looks like the format's own escapes, and "same" also stands on the other sheet.
    const QString texts[] = {QStringLiteral("  two  "),
                             QStringLiteral("<a & \"b\">"),
                             QStringLiteral("a\x01" "b\x1F" "c"),
                             QStringLiteral("a\r\nb\tc"),
                             QStringLiteral("_x005F_ _x0041_ _x41_"),
                             QString(40000, QLatin1Char('z')),
                             QString(32766, QLatin1Char('y')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
                             QString::fromUtf8("x\xF0\x9F\x98\x80y \xC3\xA9t\xC3\xA9"),
                             QStringLiteral("same"),
                             QStringLiteral("12")};
    for (int i = 0; i < int(std::size(texts)); ++i)
        SetText(s, 2, i + 1, texts[i]);
    // Row 10 is the text "12", the entry that could be mistaken for a number. It has to remain the
    // tenth in the array for this line to hit it.
    values.GetValue(2, 10)->SetQuotePrefix(true);
    // The formulas differ in the type of their result. With A1 at 2.5 the first gives 5,
    // Other!A1+1 gives 8, the concatenation gives "xy", 1/0 an error, and Other!B1 the text
    // "same".
    SetInput(s, 3, 1, QStringLiteral("=A1*2"));
    SetInput(s, 3, 2, QStringLiteral("=HXMS.SUM(A1,1)"));
    SetInput(s, 3, 3, QStringLiteral("=OMBPATNUM()"));
    SetInput(s, 3, 4, QStringLiteral("=Other!A1+1"));
    SetInput(s, 3, 5, QStringLiteral("=\"x\"&\"y\""));
    SetInput(s, 3, 6, QStringLiteral("=1/0"));
    SetInput(s, 3, 7, QStringLiteral("=Other!B1"));
    TssCustomCellInfoStorage& infos = s->Cells().CellInfos();
    SetNumber(s, 4, 1, 1);
    infos.SetCellInfo(4, 1, new ExportedFormulaInfo(QStringLiteral("Other")));
    SetNumber(s, 4, 2, 2);
    infos.SetCellInfo(4, 2, new HiddenValueInfo);
    SetNumber(s, 4, 3, 3);
    infos.SetCellInfo(4, 3, new UnlockedInfo);
    // Unlike the cell above it, this one has an info but no value, so there is nothing but the
    // unlocked state to write for it.
    infos.SetCellInfo(4, 4, new UnlockedInfo);
    // Far cells: the last column and a row past the 16-bit range.
    SetNumber(s, ssMaxCol, 1, 1);
    SetText(s, 1, 70000, QStringLiteral("far"));
}

// Starts from a copy of the default record, so a callback states only what differs from it and the
// cached default stays as it was. The callback also receives the cache, because a font has to be
// found or added there before the record can refer to it.
TssCellStyleRec* Styled(TssWorkbook& workbook, const std::function<void(TssCellStyleRec&, TssStyleCache&)>& change)
{
    TssStyleCache& cache = workbook.StyleCache();
    TssCellStyleRec rec = *cache.GetDefaultRec();
    change(rec, cache);
    return cache.InternStyle(rec, nullptr);
}

void BuildStyles(GoldenBook& b)
{
    TssSheet* s = b.Add(QStringLiteral("Styles"));
    TssWorkbook& w = b.workbook;
    TNumberFormatter& formatter = w.NumberFormatter();
    const char* const formats[] = {"#,##0.00", "0.000", "\"[x]\"0", "#,##0", "0.00E+00", "# ?/?", "dd/mm/yyyy hh:mm",
                                   "[Red]-0.0;0.0", "@"};
    // One counter runs through the three loops below: the nine format codes take rows 1 to 9, the
    // built-in formats 10 to 17 and the number kinds 18 to 21.
    int row = 1;
    for (const char* code : formats) {
        SetNumber(s, 1, row, 1234.5);
        s->Cells().NumberFormats().SetNumberFormat(1, row++, formatter.RegisterFormat(QString::fromLatin1(code)));
    }
    for (int i = 0; i < 8; ++i) {
        SetNumber(s, 1, row, 0.5 + i);
        // An index without a built-in format gives null. The number is then left unformatted, but
        // the row is still used up, so later rows do not shift.
        if (TNumberFormat* f = formatter.GetBuiltinFormat(i))
            s->Cells().NumberFormats().SetNumberFormat(1, row, f);
        ++row;
    }
    // Here the kind is set on the value itself and no number format is given to the cell. 0.25
    // reads sensibly as a percentage, 25%, and as a time, a quarter of a day or 06:00.
    for (const TssNumberKind kind : {TssNumberKind::Percent, TssNumberKind::DateTime, TssNumberKind::Date, TssNumberKind::Time}) {
        SetNumber(s, 1, row, 0.25);
        s->Cells().Values().GetValue(1, row)->SetNumberKind(kind);
        ++row;
    }
    // The position in this list decides the row and the text of the cells, so the first change
    // stands in row 1 as "styled 0". The sheet "Again" relies on that first entry too, so new
    // changes belong at the end.
    const std::vector<std::function<void(TssCellStyleRec&, TssStyleCache&)>> changes{
        [](TssCellStyleRec& r, TssStyleCache& c) { r.Font = c.FindOrAddFont(QStringLiteral("Arial"), fsBold, 0x0000FF, 0, 12, 0); },
        [](TssCellStyleRec& r, TssStyleCache& c) {
            r.Font = c.FindOrAddFont(QStringLiteral("Liberation Serif"), fsItalic | fsUnderline | fsStrikeOut, ssAutoColor, 0, 9, 1);
        },
        [](TssCellStyleRec& r, TssStyleCache& c) { r.Font = c.FindOrAddFont(QStringLiteral("Arial"), 0, 0x123456, 45, 10, 0); },
        [](TssCellStyleRec& r, TssStyleCache&) { r.BackgroundColor = 0x00FF00; },
        [](TssCellStyleRec& r, TssStyleCache&) {
            // Three kinds of fill are covered here: the entry before has a background without a
            // pattern, this one a pattern with both colours, and the next one a pattern with no
            // colours set.
            r.FillPattern = fsDarkGray;
            r.PatternColor = 0xFF0000;
            r.BackgroundColor = 0x00FFFF;
        },
        [](TssCellStyleRec& r, TssStyleCache&) { r.FillPattern = fsGray125; },
        [](TssCellStyleRec& r, TssStyleCache&) {
            // Four edges with four different line styles, of which only the second and fourth get
            // a colour. The other two keep the colour of the default record.
            r.Borders.Edges[0].LineStyle = lsThin;
            r.Borders.Edges[1].LineStyle = lsDouble;
            r.Borders.Edges[1].Color = 0x0000FF;
            r.Borders.Edges[2].LineStyle = lsMediumDashed;
            r.Borders.Edges[3].LineStyle = lsHair;
            r.Borders.Edges[3].Color = 0x808080;
        },
        [](TssCellStyleRec& r, TssStyleCache&) { r.Borders.Edges[2].LineStyle = lsNone; },
        [](TssCellStyleRec& r, TssStyleCache&) {
            r.HorzAlign = haCenter;
            r.VertAlign = vaTop;
            r.WrapText = 1;
        },
        [](TssCellStyleRec& r, TssStyleCache&) {
            r.HorzAlign = haRight;
            r.VertAlign = vaBottom;
            r.Indent = 2;
        },
        [](TssCellStyleRec& r, TssStyleCache&) { r.HorzAlign = haJustify; r.VertAlign = vaJustify; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TssCellStyleRec* rec = Styled(w, changes[i]);
        // A styled cell with a value and one without; the same style twice.
        SetText(s, 2, int(i) + 1, QStringLiteral("styled %1").arg(i));
        s->Cells().SetStyleRec(2, int(i) + 1, rec);
        s->Cells().SetStyleRec(3, int(i) + 1, rec);
    }
    // A style with a format and a quote prefix on the same cell.
    SetText(s, 4, 1, QStringLiteral("q"));
    s->Cells().Values().GetValue(4, 1)->SetQuotePrefix(true);
    // Builds a record equal to the plain background entry in the list above, now on a cell that
    // also has a quote prefix and, from the next line, a number format. These are kept in separate
    // places in the model and meet only in the written cell style.
    s->Cells().SetStyleRec(4, 1, Styled(w, [](TssCellStyleRec& r, TssStyleCache&) { r.BackgroundColor = 0x00FF00; }));
    s->Cells().NumberFormats().SetNumberFormat(4, 1, formatter.RegisterFormat(QStringLiteral("0.000")));
    // Neither of these two cells has a value. This one is only unlocked, while the next also has a
    // style, so the unlocked state has to be combined with wrapping.
    s->Cells().CellInfos().SetCellInfo(4, 2, new UnlockedInfo);
    s->Cells().CellInfos().SetCellInfo(4, 3, new UnlockedInfo);
    s->Cells().SetStyleRec(4, 3, Styled(w, [](TssCellStyleRec& r, TssStyleCache&) { r.WrapText = 1; }));
    // A second sheet asks for styles the first one listed already.
    TssSheet* again = b.Add(QStringLiteral("Again"));
    SetText(again, 1, 1, QStringLiteral("styled 0"));
    // The change is applied afresh instead of reusing the earlier pointer, so finding the existing
    // style is left to the cache and the writer.
    again->Cells().SetStyleRec(1, 1, Styled(w, changes[0]));
    SetNumber(again, 1, 2, 3);
    again->Cells().NumberFormats().SetNumberFormat(1, 2, formatter.RegisterFormat(QStringLiteral("0.000")));
}

void BuildLayout(GoldenBook& b)
{
    TssSheet* s = b.Add(QStringLiteral("Layout"));
    for (int col = 1; col <= 6; ++col)
        SetNumber(s, col, 2, col);
    TssSheetHeader& cols = s->ColHeader();
    // Columns 1 and 2 are equal neighbours, which the format can describe with one entry, while
    // column 3 differs. The columns after them vary in visibility and outline level instead of
    // size.
    cols.SetSize(1, 64);
    cols.SetSize(2, 64);
    cols.SetSize(3, 30);
    cols.SetVisible(4, false);
    cols.SetOutlineLevel(5, 1);
    cols.SetOutlineLevel(6, 2);
    cols.SetCollapsed(6, true);
    // The deepest level is set separately from the levels themselves and has to agree with them: 2
    // for the columns here, 1 for the rows below.
    cols.SetMaxOutlineLevel(2);
    TssSheetHeader& rows = s->RowHeader();
    rows.SetSize(1, 33);
    rows.SetVisible(3, false);
    rows.SetOutlineLevel(4, 1);
    rows.SetOutlineLevel(5, 1);
    rows.SetCollapsed(5, true);
    rows.SetMaxOutlineLevel(1);
    // Row 9 has no cells at all, so its height is the only reason for the row to appear in the
    // package.
    rows.SetSize(9, 40);
    s->SetDefaultRowHeight(22);
    s->SetDefaultColWidth(90);
    s->SetZoom(85);
    s->SetFlapCol(1);
    s->SetFlapRow(2);
    s->SetTabColor(0x336699);
    s->ShowGrid = false;
    s->ShowZeros = false;
    s->ShowFormulas = true;
    s->ShowHeaders = false;
    TssMergedCellsStorage& merged = s->Cells().MergedCells();
    // Both areas lie below the numbers in row 2, so the merged cells hold no values. The first
    // covers two rows and two columns, A4:B5, the second a single row, C6:E6.
    merged.Add(TssRect{ssPoint(1, 4), ssPoint(2, 5)});
    merged.Add(TssRect{ssPoint(3, 6), ssPoint(5, 6)});
    TssXLSXSheetProtection& protection = s->Protection();
    protection.Enabled = true;
    // A fixed sequence, 1, 8, 15 and so on, cut to a byte. A random salt would change the package
    // on every run and no golden could match it.
    for (size_t i = 0; i < protection.Salt.size(); ++i)
        protection.Salt[i] = uint8_t(i * 7 + 1);
    protection.HashValue = QStringLiteral("bWFkZSB1cCBoYXNo");
    protection.SpinCount = 1000;
    protection.Options = 0x5A5;
    // A counterpart to the sheet above: apart from one number and the column flap it keeps the
    // defaults, so the golden also shows what is written when nothing was set.
    TssSheet* plain = b.Add(QStringLiteral("Plain"));
    SetNumber(plain, 1, 1, 1);
    plain->SetFlapCol(2);
}

// The dictionary decides where the name lives: the workbook's own or that of one sheet. The sheet
// inside the reference is given by its model name, so any rename is left to the export.
void AddReferenceName(TssDefinedNameDictionary& names, const QString& name, const QString& sheet, const TssRect& range,
                      bool scoped = false)
{
    auto defined = TssDefinedName::Create();
    defined->SetName(name);
    defined->SetScoped(scoped);
    TSheetDependency dependency;
    dependency.InitRange(sheet, range, TssRefFlags{1, 1, 1, 1});
    defined->SetReference(dependency);
    names.Add(std::move(defined));
}

void BuildNames(GoldenBook& b)
{
    TssSheet* data = b.Add(QStringLiteral("Data"));
    TssSheet* other = b.Add(QStringLiteral("Other"));
    SetNumber(data, 1, 1, 1);
    // The key differs from the sheet name "Other" in case, so the golden records how renames are
    // matched. Beta and the sheet's own alpha both point at this sheet.
    b.infos.SheetRenames.Add(QStringLiteral("other"), QStringLiteral("Other 2026"));
    TssDefinedNameDictionary& names = b.workbook.DefinedNames();
    AddReferenceName(names, QStringLiteral("Alpha"), QStringLiteral("Data"), TssRect{ssPoint(1, 1), ssPoint(2, 3)});
    AddReferenceName(names, QStringLiteral("Beta"), QStringLiteral("Other"), TssRect{ssPoint(3, 5), ssPoint(3, 5)});
    auto constant = TssDefinedName::Create();
    constant->SetName(QStringLiteral("Rate"));
    constant->SetConstant(TssValue::CreateNumber(0.25));
    names.Add(std::move(constant));
    auto text = TssDefinedName::Create();
    text->SetName(QStringLiteral("Greeting"));
    text->SetConstant(TssValue::CreateString(QStringLiteral("say \"hi\"")));
    names.Add(std::move(text));
    // Neither a reference nor a constant is set, so this name has no content to export.
    auto empty = TssDefinedName::Create();
    empty->SetName(QStringLiteral("Nothing"));
    names.Add(std::move(empty));
    AddReferenceName(data->DefinedNames(), QStringLiteral("Local"), QStringLiteral("Data"),
                     TssRect{ssPoint(1, 1), ssPoint(1, 1)});
    // Differs from the workbook's Alpha only in case. Excel compares names without regard to case,
    // but a name on a sheet may repeat one of the workbook.
    AddReferenceName(other->DefinedNames(), QStringLiteral("alpha"), QStringLiteral("Other"),
                     TssRect{ssPoint(2, 2), ssPoint(4, 4)});
    // The first entry has no sheet and gives its target as text, the others give a sheet and a
    // point. "Total" and "total" clash when case is ignored. "1abc" starts with a digit and "a b"
    // contains a space, neither of which Excel accepts in a name. The last entry is also the only
    // one with its sixth field false.
    b.infos.ExtraDefinedNames = {
        {nullptr, ssPoint(1, 1), QStringLiteral("Data!$A$1"), QStringLiteral("Total"), false, true, -1},
        {other, ssPoint(2, 2), QString(), QStringLiteral("total"), true, true, -1},
        {data, ssPoint(3, 5), QString(), QStringLiteral("Cell"), false, true, -1},
        {data, ssPoint(3, 5), QString(), QStringLiteral("1abc"), false, true, -1},
        {data, ssPoint(3, 5), QString(), QStringLiteral("a b"), false, true, -1},
        {data, ssPoint(3, 5), QString(), QStringLiteral("quiet name"), false, false, -1},
    };
    // The print area takes a plain TRect, whose numbers here start at 0, not the TssRect of points
    // from 1 used for the names above.
    data->PrintArea().SetRect(TRect{0, 0, 3, 9});
    other->PrintArea().SetRect(TRect{1, 1, 2, 4});
}

// Run for two cases that differ only in the writer's calcTarget flag, so a change here alters two
// goldens, validations and validations_calc.
void BuildValidations(GoldenBook& b)
{
    TssSheet* s = b.Add(QStringLiteral("Form"));
    TssSheet* lists = b.Add(QStringLiteral("Lists"));
    b.infos.SheetRenames.Add(QStringLiteral("Lists"), QStringLiteral("Choice lists"));
    for (int row = 1; row <= 5; ++row)
        SetText(lists, 1, row, QStringLiteral("item %1").arg(row));
    TSheetDependency named;
    // Covers four of the five items, so in the output the named list can be told apart from the
    // direct range over all five.
    named.InitRange(QStringLiteral("Lists"), TssRect{ssPoint(1, 1), ssPoint(1, 4)}, TssRefFlags{1, 1, 1, 1});
    b.host.lists[QStringLiteral("Items")] = named;
    TssDataSourceStorage& store = s->Cells().DataSources();
    // The sheet takes over the source and hands back a plain pointer, since the unique_ptr is
    // empty after the move. All the given cells then share that one source.
    const auto put = [&](std::unique_ptr<TssDataSource> source, std::initializer_list<TssPoint> cells) {
        TssDataSource* kept = s->AddDataSource(std::move(source));
        for (const TssPoint& p : cells)
            store.SetDataSource(p.GetCol(), p.GetRow(), kept);
    };
    put(TssDataSource::CreateFixedList(TssCell(s, 1, 1), {QStringLiteral("yes"), QStringLiteral("no"), QStringLiteral("<&>")}),
        {ssPoint(1, 1), ssPoint(1, 2)});
    // Excel separates the items of a list written into the rule by commas and encloses the list in
    // quotes, so an item with a comma or a quote in it is the awkward case. The next source, one
    // item of 300 characters, exceeds the 255 allowed there.
    put(TssDataSource::CreateFixedList(TssCell(s, 2, 1), {QStringLiteral("ok"), QStringLiteral("a,b"),
                                                          QStringLiteral("say \"hi\"")}),
        {ssPoint(2, 1)});
    put(TssDataSource::CreateFixedList(TssCell(s, 3, 1), {QString(300, QLatin1Char('x'))}), {ssPoint(3, 1)});
    // The two cells share a source but are not adjacent: row 2 between them has none.
    put(TssDataSource::CreateRange(TssCell(s, 4, 1), QStringLiteral("Lists"), TssRect{ssPoint(1, 1), ssPoint(1, 5)},
                                   TssRefFlags{1, 1, 1, 1}),
        {ssPoint(4, 1), ssPoint(4, 3)});
    put(TssDataSource::CreateRange(TssCell(s, 5, 1), QStringLiteral("Lists"), TssRect{ssPoint(1, 1), ssPoint(1, 3)},
                                   TssRefFlags{}),
        {ssPoint(5, 1), ssPoint(5, 2)});
    // "Items" was registered with the host above. "Unknown" on the next line was not, so the host
    // answers with an empty dependency.
    put(TssDataSource::CreateNamed(TssCell(s, 6, 1), QStringLiteral("Items")), {ssPoint(6, 1)});
    put(TssDataSource::CreateNamed(TssCell(s, 6, 2), QStringLiteral("Unknown")), {ssPoint(6, 2)});
    // Parsed before it is handed to the source. The formula stands for the first three items,
    // A1:A3 of Lists, and is entered with the sheet's model name although the export renames that
    // sheet.
    auto* formula = new TssFormula(&b.workbook);
    formula->Parse(QStringLiteral("=OFFSET(Lists!$A$1,0,0,3,1)"), b.workbook.FormatSettings(), flEN);
    put(TssDataSource::CreateFormula(TssCell(s, 7, 1), formula), {ssPoint(7, 1)});
    // Repeated rows: a one-row master over the area, a two-row master, and a merged master.
    TssSheet* repeated = b.Add(QStringLiteral("Repeated"));
    TssDataSourceStorage& rstore = repeated->Cells().DataSources();
    // Each source with the pattern its block repeats in: the block's last column, its master's rows, the area's last row.
    const auto putRepeated = [&](int col, std::initializer_list<int> rows, int lastCol, int masterRows, int lastRow) {
        TssDataSource* source = repeated->AddDataSource(
            TssDataSource::CreateFixedList(TssCell(repeated, col, 1), {QStringLiteral("a"), QStringLiteral("b")}));
        for (const int row : rows)
            rstore.SetDataSource(col, row, source);
        // First the master, then the whole area it repeats over, both starting in row 1 of the
        // source's column. The first call below gives A1:C1 repeated over A1:C10, with the source
        // itself set only in rows 1 to 3.
        b.infos.PatternInfos.push_back({repeated, TssRect{ssPoint(col, 1), ssPoint(lastCol, masterRows)},
                                        TssRect{ssPoint(col, 1), ssPoint(lastCol, lastRow)}});
    };
    putRepeated(1, {1, 2, 3}, 3, 1, 10);
    // With a master of two rows the source stands in every second row, here E1 and E3, so the rows
    // in between must not gain a validation from the repetition.
    putRepeated(5, {1, 3}, 6, 2, 10);
    repeated->Cells().MergedCells().Add(TssRect{ssPoint(8, 1), ssPoint(9, 2)});
    putRepeated(8, {1, 3}, 9, 2, 8);
}

void BuildConditionalFormats(GoldenBook& b)
{
    TssMFCStyle boldRed;
    boldRed.SetFontColor(0x0000FF);
    boldRed.SetBoldItalic(fsBold);
    TssMFCStyle greenFill;
    greenFill.SetPatternType(fsSolid);
    greenFill.SetBackColor(0x00FF00);
    TssMFCStyle struck;
    struck.SetUnderlineStrike(fsStrikeOut);
    struck.SetPatternColor(0x123456);
    // The dxfId in each rule below is an index into this list: 0 is boldRed, 1 greenFill, 2 a
    // style with nothing set and 3 struck. Reordering the list changes the meaning of the rules.
    const std::vector<TssMFCStyle> dxfs{boldRed, greenFill, TssMFCStyle(), struck};
    TssSheet* leftOut = b.Add(QStringLiteral("Left out"));
    b.workbook.SetSheetVisibility(leftOut, 1);
    leftOut->HiddenKind = 2;
    // This sheet comes before "CF" and its rule uses the last style, so counting it or not can
    // show in the styles part as well as in the sheets.
    AddConditionalFormat(leftOut, R"(<conditionalFormatting sqref="A1"><cfRule type="cellIs" dxfId="3" priority="1" operator="equal"><formula>1</formula></cfRule></conditionalFormatting>)", dxfs);
    TssSheet* s = b.Add(QStringLiteral("CF"));
    // Each cell holds its row number, so the rules have both hits and misses: greater than 5 holds
    // for rows 6 to 10 of column A, and the MOD rule for the even rows of column B.
    for (int row = 1; row <= 10; ++row)
        for (int col = 1; col <= 6; ++col)
            SetNumber(s, col, row, row);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="A1:A10"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan"><formula>5</formula></cfRule></conditionalFormatting>)", dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="B1:B10 D1"><cfRule type="expression" dxfId="1" priority="2"><formula>MOD(B1,2)=0</formula></cfRule></conditionalFormatting>)", dxfs);
    // Two rules in one block. The second has priority 7, behind the 4, 5 and 6 of blocks added
    // later, so the order of priorities is not the order of the blocks. It also refers to the
    // empty style.
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="C1:C10"><cfRule type="cellIs" dxfId="0" priority="3" operator="between"><formula>2</formula><formula>4</formula></cfRule>)"
                            R"(<cfRule type="cellIs" dxfId="2" priority="7" operator="equal"><formula>9</formula></cfRule></conditionalFormatting>)", dxfs);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="D1:D10"><cfRule type="colorScale" priority="4"><colorScale><cfvo type="min"/><cfvo type="percentile" val="50"/><cfvo type="max"/>)"
                            R"(<color rgb="FFFF0000"/><color rgb="FFFFFF00"/><color rgb="FF00FF00"/></colorScale></cfRule></conditionalFormatting>)", dxfs);
    // A data bar comes in two pieces: this basic rule and the x14 rule added next, with further
    // settings such as the axis colour. The id ties them together and has to be the same in both.
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="E1:E10"><cfRule type="dataBar" priority="5"><dataBar><cfvo type="min"/><cfvo type="max"/><color rgb="FF638EC6"/></dataBar>)"
                            R"(<extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}" xmlns:x14="urn:x14"><x14:id>{00000000-0000-0000-0000-0000000000E1}</x14:id></ext></extLst>)"
                            R"(</cfRule></conditionalFormatting>)", dxfs);
    AddConditionalFormat(s, R"(<x14:conditionalFormatting xmlns:x14="urn:x14" xmlns:xm="urn:xm"><x14:cfRule type="dataBar" id="{00000000-0000-0000-0000-0000000000E1}">)"
                            R"(<x14:dataBar minLength="0" maxLength="100" gradient="0"><x14:cfvo type="autoMin"/><x14:cfvo type="autoMax"/>)"
                            R"(<x14:negativeFillColor rgb="FFFF0000"/><x14:axisColor rgb="FF000000"/></x14:dataBar></x14:cfRule>)"
                            R"(<xm:sqref>E1:E10</xm:sqref></x14:conditionalFormatting>)", dxfs, true);
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="F1:F10"><cfRule type="iconSet" priority="6"><iconSet iconSet="3Arrows">)"
                            R"(<cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule></conditionalFormatting>)", dxfs);
    // Crosses the areas of all the earlier blocks in row 1. No cell there is below 0, since each
    // holds 1, so the rule matters for what is written and not for what it matches.
    AddConditionalFormat(s, R"(<conditionalFormatting sqref="A1:F1"><cfRule type="cellIs" dxfId="3" priority="8" operator="lessThan"><formula>0</formula></cfRule></conditionalFormatting>)", dxfs);
}

void BuildSheets(GoldenBook& b)
{
    // Excel forbids brackets and slashes in sheet names, allows 31 characters and reserves
    // "History". "a/b" would collide with "a_b" if the slash became an underscore, and the
    // apostrophe has to be doubled in references. The lines below pick sheets by index, so new
    // names go at the end.
    const QString names[] = {QStringLiteral("Hidden first"), QStringLiteral("Sales 2026"), QStringLiteral("[x]"),
                             QStringLiteral("HISTORY"), QString(40, QLatin1Char('n')), QStringLiteral("a/b"),
                             QStringLiteral("a_b"), QStringLiteral("Very hidden"), QStringLiteral("Internal"),
                             QStringLiteral("O'Brien"), QStringLiteral("Renamed")};
    std::vector<TssSheet*> sheets;
    for (const QString& name : names) {
        TssSheet* s = b.Add(name);
        SetNumber(s, 1, 1, double(sheets.size() + 1));
        sheets.push_back(s);
    }
    // Three sheets are hidden, the very first among them. They differ in HiddenKind, which is left
    // alone here and set to 1 and 2 on the others.
    b.workbook.SetSheetVisibility(sheets[0], 1);
    b.workbook.SetSheetVisibility(sheets[7], 1);
    sheets[7]->HiddenKind = 1;
    b.workbook.SetSheetVisibility(sheets[8], 1);
    sheets[8]->HiddenKind = 2;
    // Both keys are lower case, unlike the sheet names. The first new name contains a slash, so it
    // needs the same treatment as a forbidden name from the model.
    b.infos.SheetRenames.Add(QStringLiteral("renamed"), QStringLiteral("Sales/2026"));
    b.infos.SheetRenames.Add(QStringLiteral("sales 2026"), QStringLiteral("Sales 2027"));
    // Starts at 1 because each sheet refers to the one before it. "[x]", for example, multiplies
    // A1 of "Sales 2026", which is 2, by 10. The names run from NameB to NameK, and "O'Brien"
    // refers to a sheet whose HiddenKind is 2.
    for (size_t i = 1; i < sheets.size(); ++i) {
        TssSheet* previous = sheets[i - 1];
        SetInput(sheets[i], 2, 1,
                 QLatin1Char('=') + SheetPointRefToStr(previous->Name(), ssPoint(1, 1), false, false) +
                     QStringLiteral("*10"));
        SetText(sheets[i], 3, 1, previous->Name());
        b.infos.ExtraDefinedNames.push_back(
            {sheets[i], ssPoint(1, 1), QString(), QStringLiteral("Name%1").arg(QChar(u'A' + int(i))), false, true, -1});
    }
    // The first value falls on a cell that already holds a number, the second on an empty one, and
    // the third on the sheet whose HiddenKind is 2.
    b.infos.AdditionalValues = {{sheets[1], ssPoint(1, 1), QStringLiteral("over")},
                                {sheets[1], ssPoint(4, 2), QStringLiteral("new")},
                                {sheets[8], ssPoint(4, 2), QStringLiteral("left out")}};
}

void BuildObjects(GoldenBook& b)
{
    TssSheet* pictured = b.Add(QStringLiteral("Pictured"));
    TssSheet* commented = b.Add(QStringLiteral("Commented"));
    TssSheet* linked = b.Add(QStringLiteral("Linked"));
    for (TssSheet* sheet : {pictured, commented, linked})
        SetNumber(sheet, 1, 1, 1);
    auto picture = std::make_shared<FakePicture>(pictured);
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 128, 255));
    picture->SetGraphic(image);
    TssDrawingAnchor anchor;
    // A one-cell anchor is fixed by its starting cell and a size, so no end cell is given.
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = ssPoint(2, 2);
    anchor.Width = anchor.Height = 190500;
    picture->SetAnchor(anchor);
    pictured->Pictures().push_back(picture);
    TssComment comment;
    comment.Content = QByteArray("{\\rtf1 note}");
    commented->Cells().Comments().SetComment(1, 1, b.workbook.CommentTable().Intern(comment));
    auto link = std::make_unique<TssHyperlink>(TssCell(linked, 1, 2));
    // The target is a formula and not a fixed text: it appends the value of A1, which is 1 on this
    // sheet.
    link->SetFormulaText(QStringLiteral("=\"https://example.org/\"&A1"), b.workbook.FormatSettings(), flEN);
    TssHyperlink* kept = linked->AddHyperlink(std::move(link));
    linked->Cells().Hyperlinks().SetHyperlink(1, 2, kept);
    // A second cell shares the same hyperlink object. It has no text, unlike the cell above it, so
    // here the link is all there is to write.
    linked->Cells().Hyperlinks().SetHyperlink(1, 3, kept);
    SetText(linked, 1, 2, QStringLiteral("link"));
}

// The name serves both as the golden's file name and as the test's name, so it must be unique and,
// for GoogleTest, made of letters, digits and underscores only.
struct GoldenCase {
    const char* name;
    bool calcTarget;
    std::function<void(GoldenBook&)> build;
};

class XlsxGolden : public ::testing::TestWithParam<GoldenCase> {};

// The parts that differ between two packages, or what else does.
QString Differences(const QByteArray& expected, const QByteArray& actual)
{
    const TPackage a = ReadPackage(expected);
    const TPackage b = ReadPackage(actual);
    QStringList differ;
    if (a.order != b.order)
        differ << QStringLiteral("entry list: %1 / %2").arg(a.order.join(u','), b.order.join(u','));
    // Walking the expected entries is enough: a part found only in the actual package already
    // shows in the entry list. Equal lists and equal parts leave only the archive itself, such as
    // its headers or compression, as the difference.
    for (const QString& name : a.order)
        if (a.parts.value(name) != b.parts.value(name))
            differ << name;
    return differ.isEmpty() ? QStringLiteral("the archive around equal parts") : differ.join(QStringLiteral(", "));
}

TEST_P(XlsxGolden, PackageIsByteForByteTheGolden)
{
    GoldenBook book;
    GetParam().build(book);
    TssXLSXWriter writer(&book.workbook, GetParam().calcTarget);
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(writer.WritePackage(bytes, &book.infos, error)) << error.toStdString();
    const QString path = QStringLiteral(HX_TEST_DATA_DIR "/goldens/%1.xlsx").arg(QLatin1String(GetParam().name));
    // In this mode nothing is compared: the case passes once its golden has been written.
    if (MakingGoldens()) {
        QDir().mkpath(QStringLiteral(HX_TEST_DATA_DIR "/goldens"));
        // QSaveFile writes to a temporary file and replaces the golden only on commit, which also
        // fails if a write did. A broken run therefore leaves the old golden in place.
        QSaveFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        ASSERT_TRUE(out.commit());
        return;
    }
    QFile golden(path);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << path.toStdString() << ": no golden (see make_goldens.sh)";
    const QByteArray expected = golden.readAll();
    // The packages are unpacked only after the bytes are found to differ, just to name the parts
    // in the failure message.
    if (expected == bytes)
        return;
    const QString failedPath = QDir(GoldenFailuresDir()).filePath(QStringLiteral("%1.xlsx").arg(QLatin1String(GetParam().name)));
    QFile failed(failedPath);
    if (failed.open(QIODevice::WriteOnly))
        failed.write(bytes);
    ADD_FAILURE() << GetParam().name << " differs from its golden in " << Differences(expected, bytes).toStdString()
                  << " (the package written is " << failedPath.toStdString() << ")";
}

// The last argument names each test after its case, which allows a single one to be selected, as
// in Workbooks/XlsxGolden.PackageIsByteForByteTheGolden/cells. A new case fails until its golden
// has been made.
INSTANTIATE_TEST_SUITE_P(Workbooks, XlsxGolden,
                         ::testing::Values(GoldenCase{"empty", false, [](GoldenBook& b) { b.Add(QStringLiteral("Sheet1")); }},
                                           GoldenCase{"cells", false, BuildCells},
                                           GoldenCase{"styles", false, BuildStyles},
                                           GoldenCase{"layout", false, BuildLayout},
                                           GoldenCase{"names", false, BuildNames},
                                           GoldenCase{"validations", false, BuildValidations},
                                           GoldenCase{"validations_calc", true, BuildValidations},
                                           GoldenCase{"conditional_formats", false, BuildConditionalFormats},
                                           GoldenCase{"sheets", false, BuildSheets},
                                           GoldenCase{"objects", false, BuildObjects}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
