#pragma once
// Conditional formats in the package: the numbers of the workbook's
// differential styles, which the styles part lists, and each worksheet's
// conditionalFormatting elements with the extension block of the later
// schema, written by the formats' own XML writers against those numbers.

#include "spreadsheet/model/mfc/ssMFC.h"

#include <unordered_map>
#include <vector>

class TSimpleXMLWriter;
class TssSheet;
class TssXLSXProgressTicker;
class TssWorkbook;

// The differential styles of the workbook's conditional formats, numbered as
// the styles part lists them: equal styles share one number.
class TssXLSXDxfIndex : public IssMFCDxfIndex {
public:
    TssXLSXDxfIndex() = default;
    // Every sheet's formats count, exported or not: the numbering must not
    // depend on which sheets a questionnaire exports.
    explicit TssXLSXDxfIndex(TssWorkbook& workbook);

    // The style's number, a new one when it was not listed yet.
    int Add(const TssMFCStyle& style);
    int IndexOf(const TssMFCStyle& style) const override;
    const std::vector<TssMFCStyle>& Styles() const { return m_styles; }

private:
    std::vector<TssMFCStyle> m_styles;
    std::unordered_multimap<uint32_t, int> m_byHash;
};

// The sheet's conditionalFormatting elements, then (after the worksheet's
// other elements, through WriteExtensions) the extension block of the
// formats that need one.
class TssXLSXConditionalFormats {
public:
    // `ticker` (optional) hears each format written: a sheet may hold a
    // hundred thousand of them.
    TssXLSXConditionalFormats(TssSheet& sheet, const TssXLSXDxfIndex& dxfs, TssXLSXProgressTicker* ticker = nullptr)
        : m_sheet(sheet), m_dxfs(dxfs), m_ticker(ticker)
    {
    }
    void Write(TSimpleXMLWriter& xml);
    // The "extLst" block; nothing when no format needs it.
    void WriteExtensions(TSimpleXMLWriter& xml) const;

private:
    TssSheet& m_sheet;
    const TssXLSXDxfIndex& m_dxfs;
    TssXLSXProgressTicker* m_ticker;
    bool m_needsExtension = false;
};
