// The grid sheets of the keyword text's "QUESTIONS" section.

#include "qst/v2/QstV2Reader.h"

#include "common/base/HxException.h"
#include "qst/core/QstComponent.h"
#include "qst/core/QstComponents.h"
#include "qst/core/QstSheet.h"
#include "qst/core/QstWorkbook.h"
#include "qst/core/Questionnaire.h"
#include "qst/v2/QstV2Values.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/geometry/ssPoint.h"

#include <algorithm>
#include <memory>

namespace {

// The component keywords of the text and the kind each one makes.
struct TComponentKeyword {
    const char* Keyword;
    char Kind;
};
const TComponentKeyword kComponentKeywords[] = {
    {"EDIT", 'e'},        {"COMBO", 'c'},       {"CHECKBOX", 'k'}, {"CTRL", 'o'},  {"RADIOGROUP", 'r'},
    {"RADIOGROUPH", 'r'}, {"RADIOGROUPV", 'r'}, {"DATE", 'd'},     {"TIME", 't'},  {"PJASC", 'a'},
    {"PJDESC", 'a'},      {"HYPERLINK", 'h'},
};

bool EndsElement(int code) { return code == 0 || code == 6 || code == 8; }

// A cell of the sheet, 1-based, from the file: outside the sheet is a damaged file.
TssPoint CellAt(int col, int row)
{
    if (col < 1 || col > ssMaxCol || row < 1 || row > ssMaxRow)
        throw Exception(QStringLiteral("Invalid cell %1,%2").arg(col).arg(row));
    return ssPoint(col, row);
}

} // namespace

void TQstV2Reader::PassGrids()
{
    m_tokens.Restart();
    if (!FindSection(QStringLiteral("QUESTIONS")))
        return;
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword(QStringLiteral("ENDSEC")))
            return;
        if (m_tokens.IsKeyword(QStringLiteral("GRIDSHEET")))
            ReadGrid();
    }
}

void TQstV2Reader::ReadGrid()
{
    m_tokens.Next();
    // The head acts on the sheet its code 2 names: nothing may come before it.
    HX_CHECK(m_tokens.Code() == 2);
    const int64_t id = m_tokens.AsId();
    const auto at = m_sheets.find(id);
    if (at == m_sheets.end())
        throw Exception(QStringLiteral("Cannot find sheet of id=%1").arg(id));
    TQstSheet& sheet = *at->second;
    ReadGridHead(sheet);
    for (;;) {
        m_tokens.Next();
        if (m_tokens.IsKeyword()) {
            m_tokens.Back();
            break;
        }
        if (m_tokens.Code() == 90) {
            SkipPicture();
            continue;
        }
        if (m_tokens.Code() == 6) {
            ReadCell(sheet);
            continue;
        }
        m_tokens.ExpectCode(8);
        ReadComponent(sheet);
    }
    m_questionnaire.RebuildComponentIndex();
}

void TQstV2Reader::ReadGridHead(TQstSheet& sheet)
{
    sheet.AllowResizeCols = false;
    sheet.AllowResizeRows = false;
    sheet.AllowCopyToClipBoard = true;
    while (NextInElement(true)) {
        switch (m_tokens.Code()) {
        case 2:
            AssertionFailureInSource(__FILE__, __LINE__);
        case 60: sheet.ShowHeaders = m_tokens.AsBoolean(); break;
        case 61: sheet.ShowFormulas = m_tokens.AsBoolean(); break;
        case 62: sheet.ShowGrid = m_tokens.AsBoolean(); break;
        case 77: sheet.Printable = m_tokens.AsBoolean(); break;
        case 86: sheet.ShowZeros = m_tokens.AsBoolean(); break;
        case 87: sheet.SetZoom(m_tokens.AsInteger()); break;
        default: break;
        }
    }
}

void TQstV2Reader::SkipPicture()
{
    while (NextInElement(true)) {
    }
}

bool TQstV2Reader::NextInElement(bool pictureEnds)
{
    m_tokens.Next();
    const int code = m_tokens.Code();
    if (EndsElement(code) || (pictureEnds && code == 90)) {
        m_tokens.Back();
        return false;
    }
    return true;
}

void TQstV2Reader::ReadCell(TQstSheet& sheet)
{
    const TPoint pair = m_tokens.AsPair();
    TQstV2ValueText content(m_questionnaire.Workbook().FormatSettings());
    bool other = false;
    while (NextInElement(false)) {
        const int code = m_tokens.Code();
        if (TQstV2ValueText::IsValueCode(code))
            content.Add(m_tokens);
        else if ((code == 81 || code == 150 || code == 85 || code == 88 || code == 89 || code == 91)
                 && m_tokens.AsInteger() > 0)
            other = true;
    }
    if (content.IsEmpty() && !other)
        return;
    const TssPoint cell = CellAt(pair.X, pair.Y);
    // Styles, formats, conditions, comments and constraints of a cell are not read yet.
    if (content.IsEmpty())
        return;
    // Computed once the load is over, as every formula of the file.
    if (TssFormula* formula = TssCell(&sheet, cell.GetCol(), cell.GetRow()).SetText(content.Text()))
        formula->SetCalcState(ssCalcPending);
}

void TQstV2Reader::ReadComponent(TQstSheet& sheet)
{
    const QString keyword = m_tokens.Value();
    const auto kind = std::find_if(std::begin(kComponentKeywords), std::end(kComponentKeywords),
                                   [&](const TComponentKeyword& k) { return keyword == QLatin1String(k.Keyword); });
    if (kind == std::end(kComponentKeywords))
        throw Exception(QStringLiteral("Unknown component class ") + keyword);
    m_tokens.Next();
    m_tokens.ExpectCode(166);
    const TPoint pair = m_tokens.AsPair();
    const TssPoint cell = CellAt(pair.X + 1, pair.Y + 1);
    std::unique_ptr<TQstComponentDefinition> component(
        QstComponentRegistry::CreateComponent(QString(QLatin1Char(kind->Kind)), &m_questionnaire));
    while (NextInElement(false)) {
        const int code = m_tokens.Code();
        switch (code) {
        case 2: component->SetId(m_tokens.AsId()); break;
        case 25: component->SetName(m_tokens.Value()); break;
        case 26: component->SetMandatory(m_tokens.AsBoolean()); break;
        case 39: component->SetCustomizable(m_tokens.AsBoolean()); break;
        case 43: component->SetDisplayName(m_tokens.Value()); break;
        default: break;
        }
    }
    // Bound once its id is known: the questionnaire lists a component by its id.
    m_questionnaire.SetCellComponent(sheet, cell, component.release());
}
