/*
 * Builds the table of distinct cell texts for an XLSX export and writes it as a package part. The
 * constructor goes through the exported sheets, sorts the text cells of each and numbers every new
 * text by its place in m_texts; Write then puts the texts out in that same order. Cells refer to a
 * text by that number alone, so the table must be complete before numbers are asked for.
 */
#include "spreadsheet/xlsx/ssXLSXSharedStrings.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/xlsx/ssXLSXText.h"

#include <QScopeGuard>

#include <algorithm>

TssXLSXSharedStrings::TssXLSXSharedStrings(const TssXLSXContext& context, TssXLSXProgressTicker* ticker)
{
    for (TssSheet* sheet : context.ExportedSheets()) {
        TssCellStorage& cells = sheet->Cells();
        // Storage order is hash order; sorted cells make the table follow the sheet.
        std::vector<std::pair<uint32_t, TssValue*>> strings;
        {
            cells.Values().BeginIterate();
            // Ended on every way out: a cancel heard while the cells are
            // listed leaves the store as it was.
            const auto ended = qScopeGuard([&cells] { cells.Values().EndIterate(); });
            TssPoint p;
            TssValue* v = nullptr;
            while (cells.Values().HasNext(p, v)) {
                if (ticker)
                    ticker->Tick();
                if (v->IsString())
                    strings.emplace_back((uint32_t(p.GetRow()) << 12) | uint32_t(p.GetCol()), v);
            }
        }
        std::sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : strings) {
            if (ticker)
                ticker->Tick();
            // Undoes the packing above: row 2, column 5 was stored as 2 * 4096 + 5 = 8197, whose
            // low 12 bits give 5 and whose upper bits give 2. A column has to stay below 4096.
            const TssPoint at = ssPoint(int(entry.first & 0xFFF), int(entry.first >> 12));
            if (ssXLSXText::WrittenAsFormula(cells.Formulas().GetItemAt(at)))
                continue;
            // Duplicates are looked for in the text as the context returns it, so two cells whose
            // texts come out equal share one number.
            const QString text = context.StringCellText(*sheet, at, entry.second->GetText());
            if (m_index.contains(text))
                continue;
            // The size is taken before the text is appended, so the first text gets 0 and the
            // number is its position in m_texts.
            m_index.insert(text, int(m_texts.size()));
            m_texts.push_back(text);
        }
    }
}

// An empty table still gives a part, with an "sst" element that has no children.
void TssXLSXSharedStrings::Write(TssXLSXPackage& package, TssXLSXProgressTicker* ticker) const
{
    package.AddPart(QStringLiteral("xl/sharedStrings.xml"), WriteXmlPart([&](TSimpleXMLWriter& xml) {
                        xml.StartElement(QStringLiteral("sst"));
                        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
                        xml.AddAttribute(QStringLiteral("xmlns:mc"), ssXLSXNs::MarkupCompatibility);
                        for (const QString& text : m_texts) {
                            if (ticker)
                                ticker->Tick();
                            xml.StartElement(QStringLiteral("si"));
                            ssXLSXText::WriteTextElement(xml, text);
                            xml.EndElement();
                        }
                        xml.EndElement();
                    }),
                    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"));
}
