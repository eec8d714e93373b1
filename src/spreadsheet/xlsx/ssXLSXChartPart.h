#pragma once
// A chart part of the package ("xl/charts/chartN.xml"): the chart's
// "chartSpace" in the package's form, its references naming sheets as the
// package does, and the part's relationships
// ("xl/charts/_rels/chartN.xml.rels") to the pictures its fills show, each
// stored once among the package's media.

class ISheetChart;
class TssXLSXContext;
class TssXLSXMedia;
class TssXLSXPackage;

class TssXLSXChartPart {
public:
    // `chart` as chart `number` of the package.
    TssXLSXChartPart(const TssXLSXContext& context, TssXLSXMedia& media, ISheetChart& chart, int number);
    // False, and nothing added, when an element of the chart was left open or
    // the chart is none of the chart model's (no other drawing answers as a chart).
    bool Write(TssXLSXPackage& package);

private:
    const TssXLSXContext& m_context;
    TssXLSXMedia& m_media;
    ISheetChart& m_chart;
    int m_number;
};
