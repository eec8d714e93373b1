/*
 * Reads and writes one cell by handing its packed point to the sheet's stores, one store per kind
 * of attribute, so a change shows at once through other handles on the same cell. Typed text goes
 * through ParseInput, which tries TryParseValue first and compiles a formula only when that
 * declines; SetText then writes both outcomes. For display, FormatValue applies the number format
 * and EvaluateConditionalFormats the rules, and the display methods settle which colour wins. The
 * sheet is not owned and must outlive the handle.
 */
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/mfc/ssMFCManager.h"

#include "spreadsheet/model/objects/ssDataSource.h"

#include "common/base/FloatText.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/model/references/RefText.h"
#include "spreadsheet/model/cells/ssTypedText.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <memory>

TssCell::TssCell(TssSheet* sheet, int col, int row) : m_sheet(sheet), m_point(ssPoint(col, row)) {}

TssWorkbook* TssCell::GetWorkbook() const { return m_sheet->Workbook(); }

TssCellStorage& TssCell::Cells() const { return m_sheet->Cells(); }

QString TssCell::GetRefText() const { return PointToRefStr(m_point, false, false); }

QString TssCell::GetSheetRefText() const { return SheetPointRefToStr(m_sheet->Name(), m_point, false, false); }

void TssCell::GetMergeAnchor(int& col, int& row) const { m_sheet->GetMergeAnchor(GetCol(), GetRow(), col, row); }

// ---- attributes ----

TssValue* TssCell::GetValue() const { return Cells().Values().GetValueAt(m_point); }
void TssCell::SetValue(TssValuePtr value) { Cells().Values().SetValueAt(m_point, std::move(value)); }
TssFormula* TssCell::GetFormula() const { return Cells().Formulas().GetItemAt(m_point); }
void TssCell::SetFormula(TssFormula* formula) { Cells().Formulas().SetItemAt(m_point, formula); }
TNumberFormat* TssCell::GetNumberFormat() const { return Cells().NumberFormats().GetItemAt(m_point); }
void TssCell::SetNumberFormat(TNumberFormat* format) { Cells().NumberFormats().SetItemAt(m_point, format); }
TssMFCRuleList* TssCell::GetMFCRules() const { return Cells().MFCRules().GetItemAt(m_point); }
TssConditionalLock* TssCell::GetConditionalLock() const { return Cells().ConditionalLocks().GetItemAt(m_point); }
void TssCell::SetConditionalLock(TssConditionalLock* lock) { Cells().ConditionalLocks().SetItemAt(m_point, lock); }
TssComment* TssCell::GetComment() const { return Cells().Comments().GetItemAt(m_point); }
void TssCell::SetComment(TssComment* comment) { Cells().Comments().SetItemAt(m_point, comment); }

TssValidationConstraint* TssCell::GetValidationConstraint() const
{
    return Cells().ValidationConstraints().GetItemAt(m_point);
}

void TssCell::SetValidationConstraint(TssValidationConstraint* rule)
{
    Cells().ValidationConstraints().SetItemAt(m_point, rule);
}

TssDataSource* TssCell::GetDataSource() const { return Cells().DataSources().GetItemAt(m_point); }
void TssCell::SetDataSource(TssDataSource* source) { Cells().DataSources().SetItemAt(m_point, source); }
TssHyperlink* TssCell::GetHyperlink() const { return Cells().Hyperlinks().GetItemAt(m_point); }
void TssCell::SetHyperlink(TssHyperlink* link) { Cells().Hyperlinks().SetItemAt(m_point, link); }
TssCustomCellInfo* TssCell::GetCellInfo() const { return Cells().CellInfos().GetItemAt(m_point); }
void TssCell::SetCellInfo(TssCustomCellInfo* info) { Cells().CellInfos().SetItemAt(m_point, info); }
TssConditioningList* TssCell::GetConditionings() const { return Cells().Conditionings().GetItemAt(m_point); }
void TssCell::SetConditionings(TssConditioningList* list) { Cells().Conditionings().SetItemAt(m_point, list); }

TssCellStyleRec* TssCell::GetStyleRec() const { return Cells().GetStyleRec(GetCol(), GetRow()); }

void TssCell::SetStyleRec(TssCellStyleRec* rec)
{
    Cells().SetStyleRec(GetCol(), GetRow(), rec);
    AddStyleRecRef(rec);
}

// ---- tests ----

bool TssCell::IsEmpty() const
{
    // A formula counts as content even when its result is blank or not there yet.
    if (HasFormula())
        return false;
    const TssValue* value = GetValue();
    return !value || value->IsBlank();
}

bool TssCell::IsText() const
{
    const TssValue* value = GetValue();
    return value && value->IsString();
}

bool TssCell::HasTextFormat() const
{
    const TNumberFormat* format = GetNumberFormat();
    return format && format->IsTextFormat();
}

bool TssCell::IsMergeAnchorOrSingle() const
{
    // The merged flag in the style record is tested first, so the rectangle search runs only for
    // flagged cells.
    if (!GetStyleRec()->IsMerged())
        return true;
    TssRect merged;
    if (!Cells().MergedCells().FindRectContaining(m_point, merged))
        return true;
    // In a merged B2:C3, B2 answers true and C3 false.
    return merged.TopLeft == m_point;
}

bool TssCell::IsHiddenByCondition() const { return m_sheet->IsHiddenByCondition(GetCol(), GetRow()); }

int TssCell::GetHorzAlignment() const
{
    const uint8_t align = GetStyleRec()->HorzAlign;
    // Stored alignments lie one above the answered ones: a stored 3 answers 2, right.
    if (align != haGeneral)
        return align - 1;
    // General alignment: numbers go right, booleans and errors to the centre, texts and cells
    // without a value left.
    const TssValue* value = GetValue();
    if (!value)
        return 0;
    if (value->IsNumber())
        return 2;
    if (value->IsBoolean() || value->IsError())
        return 1;
    return 0;
}

// ---- text input ----

bool TssCell::TryParseValue(const QString& text, const TFormatSettings& settings, TssFnctLanguage language,
                            TssValuePtr& value) const
{
    // Cleared first, so a formula text leaves the caller with null and not with an earlier value.
    value.reset();
    const bool textFormat = HasTextFormat();
    // A lone "=" is too short for a formula and is read as a value; in a cell with text format
    // "=A1" stays text as well.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('=')) && !textFormat)
        return false;
    if (text.isEmpty())
        return true;
    TssValuePtr parsed = ParseTypedValue(text, settings, textFormat, language);
    const TNumberFormat* format = GetNumberFormat();
    // With ApplyFormatKind on, a typed number takes the kind its cell's number format stands for.
    // This comes before the rounding below, which is for plain numbers only.
    if (parsed && parsed->IsNumber() && GetWorkbook()->ApplyFormatKind && format && format->GetValueKind() != 0)
        parsed->SetNumberKind(TssNumberKind(format->GetValueKind()));
    if (parsed && parsed->IsNumber() && parsed->NumberKind() == TssNumberKind::Number) {
        // Stored as shown: a number typed with more than 15 significant digits is rounded to 15.
        QString shown;
        // The value is read again only when its text differs from what was typed; a failed ToText
        // keeps the first reading.
        if (parsed->ToText(settings, shown) && shown != text)
            parsed = ParseTypedValue(shown, settings, textFormat, language);
    }
    value = std::move(parsed);
    return true;
}

bool TssCell::TryParseValue(const QString& text, TssValuePtr& value) const
{
    const TssWorkbook* workbook = GetWorkbook();
    return TryParseValue(text, workbook->FormatSettings(), workbook->GetFormulaLanguage(), value);
}

TssCell::TInput TssCell::ParseInput(const QString& text) const
{
    TInput input;
    // The empty text also ends here, with both members null.
    if (TryParseValue(text, input.Value))
        return input;
    const TssWorkbook* workbook = GetWorkbook();
    input.Formula = CompileTypedFormula(*this, text, workbook->FormatSettings(), workbook->GetFormulaLanguage());
    return input;
}

TssFormula* TssCell::SetText(const QString& text)
{
    // Parsing comes before both writes, so an exception from it leaves the cell as it was.
    TInput input = ParseInput(text);
    // One side of the input is null, and storing null removes the entry: typing 5 over a formula
    // drops the formula, typing =A1 over 5 drops the value, and the empty text drops both.
    SetFormula(input.Formula);
    SetValue(std::move(input.Value));
    return input.Formula;
}

QString TssCell::GetEditText() const { return m_sheet->GetCellEditText(GetCol(), GetRow()); }

// ---- display ----

bool TssCell::EvaluateConditionalFormats(TssMFCCellResult& result) const
{
    // Handed to RulesAt as working space; the returned pointer is used only while this list is
    // alive.
    TssMFCRuleList scratch;
    const TssMFCRuleList* rules = m_sheet->MFCTable().RulesAt(GetCol(), GetRow(), scratch);
    if (!rules) {
        // Reset in full, so a result reused from another cell keeps no icon, bar or colour of that
        // cell.
        result = TssMFCCellResult{};
        result.StyleRec = GetStyleRec();
        return false;
    }
    GetWorkbook()->MFCManager().EvaluateCell(*this, *rules, result);
    return true;
}

TssCellStyleRec* TssCell::GetEffectiveStyleRec() const
{
    TssMFCCellResult result;
    // The answer can be ignored: without rules the result still carries the cell's own record.
    EvaluateConditionalFormats(result);
    return result.StyleRec;
}

void TssCell::FormatValue(uint32_t& color, QString& text) const
{
    // A missing value or number format is passed on as null; the formatter gets the sheet's
    // ShowZeros setting along with the value.
    TNumberFormatCell cell;
    cell.Value = GetValue();
    cell.ShowZeros = m_sheet->ShowZeros;
    GetWorkbook()->NumberFormatter().FormatCellValue(cell, GetNumberFormat(), false, text, color);
}

void TssCell::GetDisplayTextAndColor(uint32_t& color, QString& text) const
{
    TssMFCCellResult result;
    // The number format's colour is written first, so that the conditional one can replace it
    // below.
    FormatValue(color, text);
    // A colour given by a conditional format beats the number format's.
    if (EvaluateConditionalFormats(result) && result.HasFontColor && result.StyleRec->Font)
        color = result.StyleRec->Font->Color;
}

void TssCell::GetDisplayInfo(TssMFCCellResult& result, QString& text) const
{
    // Fills the result with or without rules, so StyleRec can be read next. TextColor is then
    // worked out in rising priority: black, the record's font, the number format.
    EvaluateConditionalFormats(result);
    result.TextColor = result.StyleRec->Font ? result.StyleRec->Font->Color : ssBlack;
    // Leaves before the number format is applied, so a shown formula keeps the font colour.
    if (m_sheet->ShowFormulas) {
        text = GetEditText();
        return;
    }
    // Serves as the mark for "no colour given": if it is unchanged after FormatValue, the font
    // colour stands.
    uint32_t color = ssAutoColor;
    FormatValue(color, text);
    const TssValue* value = GetValue();
    // An error keeps the font colour: a red negative section says nothing
    // about it; a conditional colour beats the section's.
    if (color != ssAutoColor && !(value && value->IsError()) && !result.HasFontColor)
        result.TextColor = color;
}

bool TssCell::HasDynamicDataSource() const
{
    const TssDataSource* source = GetDataSource();
    return source && source->Kind() != TssDataSourceKind::FixedList;
}
