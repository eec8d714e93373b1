/*
 * Numbers the differential styles of a workbook and writes the conditional formats of a sheet
 * against those numbers. TssXLSXDxfIndex is filled first, from all sheets, and then serves as a
 * lookup while the formats save themselves. For a sheet, Write must run before WriteExtensions,
 * because it finds out whether any format needs the extension block and keeps the answer in
 * m_needsExtension.
 */
#include "spreadsheet/xlsx/ssXLSXConditionalFormats.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

TssXLSXDxfIndex::TssXLSXDxfIndex(TssWorkbook& workbook)
{
    for (int s = 0; s < workbook.GetSheetCount(); ++s) {
        const TssMFCTable& table = workbook.GetSheet(s)->MFCTable();
        for (int f = 0; f < table.Count(); ++f) {
            const TssMFC* format = table.GetItem(f);
            for (int r = 0; r < format->RuleCount(); ++r) {
                const TssMFCRule* rule = format->GetRule(r);
                // Only classic rules carry a style that is numbered here, and the kind check is
                // what makes the static_cast below valid.
                if (rule->Kind() != TssMFCRuleKind::Classic)
                    continue;
                const TssMFCStyle& style = static_cast<const TssMFCRuleClassic*>(rule)->Style;
                if (style.HasAttributes())
                    Add(style);
            }
        }
    }
}

// The hash only narrows the search, since different styles may share one; Equals decides. A style
// that was not listed gives -1.
int TssXLSXDxfIndex::IndexOf(const TssMFCStyle& style) const
{
    const auto [first, last] = m_byHash.equal_range(style.GetHashCode());
    for (auto it = first; it != last; ++it)
        if (m_styles[size_t(it->second)].Equals(style))
            return it->second;
    return -1;
}

int TssXLSXDxfIndex::Add(const TssMFCStyle& style)
{
    const int found = IndexOf(style);
    if (found >= 0)
        return found;
    m_styles.push_back(style);
    const int index = int(m_styles.size()) - 1;
    m_byHash.emplace(style.GetHashCode(), index);
    return index;
}

void TssXLSXConditionalFormats::Write(TSimpleXMLWriter& xml)
{
    const TssMFCTable& table = m_sheet.MFCTable();
    for (int i = 0; i < table.Count(); ++i) {
        if (m_ticker)
            m_ticker->Tick();
        // The flag starts afresh for each format and is then merged, so one format that needs the
        // extension is enough to keep the block.
        bool needsExtension = false;
        table.GetItem(i)->SaveToXml(xml, &m_dxfs, needsExtension);
        m_needsExtension = m_needsExtension || needsExtension;
    }
}

void TssXLSXConditionalFormats::WriteExtensions(TSimpleXMLWriter& xml) const
{
    if (!m_needsExtension)
        return;
    xml.StartElement(QStringLiteral("extLst"));
    xml.StartElement(QStringLiteral("ext"));
    xml.AddAttribute(QStringLiteral("uri"), QStringLiteral("{78C0D931-6437-407d-A8EE-F0AAD7539E65}"));
    xml.AddAttribute(QStringLiteral("xmlns:x14"),
                     QStringLiteral("http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"));
    const QString previous = xml.Prefix();
    // The prefix is set only after "extLst" and "ext" are started, so these two keep the previous
    // one and the elements inside get "x14".
    xml.SetPrefix(QStringLiteral("x14"));
    xml.StartElement(QStringLiteral("conditionalFormattings"));
    const TssMFCTable& table = m_sheet.MFCTable();
    for (int i = 0; i < table.Count(); ++i) {
        if (m_ticker)
            m_ticker->Tick();
        table.GetItem(i)->SaveToXmlExt(xml, &m_dxfs);
    }
    xml.SetPrefix(previous);
    xml.EndElement();
    xml.EndElement();
    xml.EndElement();
}
