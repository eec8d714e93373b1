#pragma once
// The styles part ("xl/styles.xml"): the number formats, fonts, fills and
// borders the cell formats point at, each listed once, the cell formats in
// the style index's order and the differential styles of the conditional
// formats.

class TssXLSXContext;
class TssXLSXPackage;
class TssXLSXProgressTicker;

class TssXLSXStylesPart {
public:
    explicit TssXLSXStylesPart(const TssXLSXContext& context) : m_context(context) {}
    // `ticker` (optional) hears each style: a workbook may hold tens of
    // thousands of them.
    void Write(TssXLSXPackage& package, TssXLSXProgressTicker* ticker = nullptr) const;

private:
    const TssXLSXContext& m_context;
};
