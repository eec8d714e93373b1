/*
 * Ties a chart to its sheet: the workbook, the theme colours and the log are reached through that
 * sheet unless a caller has set its own colour source or log sink.
 */
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartLegend.h"

#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartPresentation.h"
#include "spreadsheet/charts/ssChartTexts.h"

#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

// m_ownPlotArea is declared before m_plotArea, so it already exists when the pointer is taken from
// it.
TssChart::TssChart(TssSheet* sheet)
    : m_sheet(sheet), m_ownPlotArea(std::make_unique<TssChartPlotArea>(this)),
      m_chartArea(std::make_unique<TssShapeProperties>(this)), m_plotArea(m_ownPlotArea.get())
{
    ClearDrawingAnchor(m_anchor);
}

TssChart::~TssChart() = default;

TssWorkbook* TssChart::Workbook() const
{
    return m_sheet ? m_sheet->Workbook() : nullptr;
}

IssThemeColorSource* TssChart::ThemeColors() const
{
    if (m_themeColors)
        return m_themeColors;
    return Workbook();
}

void TssChart::SetPictureRelationships(std::vector<TssChartPictureRelationship> relationships)
{
    m_relationships = std::move(relationships);
    // Set even for an empty list, so that PictureRelationships returns an empty vector instead of
    // null.
    m_hasRelationships = true;
}

void TssChart::Log(int level, const QString& text) const
{
    if (m_logSink) {
        m_logSink(level, text);
        return;
    }
    if (TssWorkbook* workbook = Workbook())
        workbook->Log(level, text);
}
