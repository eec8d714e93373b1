/*
 * Settles which sheets of the workbook go into the package and under which names, then builds the
 * tables that number styles and strings. The constructor does this in a fixed order: format
 * settings, the caller's renames, the exported sheets, the repair of refused names, and the tables
 * last. Later name lookups go through one pointer, m_renames, which is null, the caller's table,
 * or the context's own copy once a name had to be repaired.
 */
#include "spreadsheet/xlsx/ssXLSXContext.h"

#include "common/text/LocaleFormats.h"
#include "spreadsheet/calc/formula/ssFormula.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXText.h"

#include <QSet>

#include <algorithm>

namespace {
// The longest sheet name readers accept, in UTF-16 units.
constexpr qsizetype MaxSheetNameLength = 31;

// Besides the codes below 32, U+FFFE and U+FFFF are refused because XML 1.0 has no way to hold
// them.
bool IsControlChar(QChar c) { return c.unicode() < 32 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF; }

// Readers refuse a sheet name that is empty or too long, holds a character of
// references or a control character, starts or ends with an apostrophe
// (which quotes a name in references), or is the one their change history takes.
bool IsReadableSheetName(const QString& name)
{
    return !name.isEmpty() && name.size() <= MaxSheetNameLength && TssSheet::IsValidSheetName(name) &&
           std::none_of(name.begin(), name.end(), IsControlChar) && !name.startsWith(QLatin1Char('\'')) &&
           !name.endsWith(QLatin1Char('\'')) && name.compare(QLatin1String("History"), Qt::CaseInsensitive) != 0;
}

// A name readers accept, as close to `name` as they allow: refused
// characters become "_".
QString ReadableSheetName(const QString& name)
{
    QString result = ssXLSXText::CutText(TssSheet::SanitizeName(name), MaxSheetNameLength);
    for (QChar& c : result)
        if (IsControlChar(c))
            c = QLatin1Char('_');
    if (result.isEmpty())
        result = QStringLiteral("_");
    // An apostrophe is replaced rather than removed, so the length stays the same: "'Data'"
    // becomes "_Data_".
    if (result.startsWith(QLatin1Char('\'')))
        result[0] = QLatin1Char('_');
    if (result.endsWith(QLatin1Char('\'')))
        result[result.size() - 1] = QLatin1Char('_');
    // A reserved name has no bad character to replace, so it is lengthened instead: "History"
    // becomes "History_".
    if (!IsReadableSheetName(result))
        result += QLatin1Char('_');
    return result;
}

// `name`, or "name (k)" with the first k from 2 that no other sheet bears.
QString UniqueSheetName(const QString& name, const QSet<QString>& taken)
{
    QString result = name;
    // `taken` holds case-folded names, so the lookup must fold too. The cut starts again from
    // `name`, which keeps suffixes from piling up: with " (2)" taking 4 units, at most 27 of the
    // name remain.
    for (int k = 2; taken.contains(result.toCaseFolded()); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        result = ssXLSXText::CutText(name, MaxSheetNameLength - suffix.size()) + suffix;
    }
    return result;
}
} // namespace

TssXLSXContext::TssXLSXContext(TssWorkbook& workbook, TssXSLXQstExportInfos* infos, const TssXLSXCalcTarget& target,
                               TssXLSXProgressTicker* ticker)
    : m_workbook(workbook), m_infos(infos), m_target(target)
{
    GetUSFormatSettings(m_usSettings);
    m_renames = infos ? &infos->SheetRenames : nullptr;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (workbook.GetSheet(i)->IsExported()) {
            // Read before the push, the size is the index the sheet is about to get.
            m_localSheetIds[workbook.GetSheet(i)] = int(m_exported.size());
            m_exported.push_back(workbook.GetSheet(i));
        }
    MakeSheetNamesReadable();
    m_maxDigitWidth = workbook.StyleCache().GetMaxDigitWidth();
    m_styleIndex = TssXLSXStyleIndex(workbook, m_exported, ticker);
    m_dxfIndex = TssXLSXDxfIndex(workbook);
    // Built last because it receives the context itself, whose names, settings and sheet list must
    // be final by then.
    m_sharedStrings = TssXLSXSharedStrings(*this, ticker);
}

void TssXLSXContext::MakeSheetNamesReadable()
{
    // The first pass reserves the names that are fine already, so that a repaired name cannot take
    // one from a later sheet. With sheets "History" and "History_", the first becomes "History_
    // (2)".
    std::vector<QString> names;
    QSet<QString> taken;
    for (TssSheet* sheet : m_exported) {
        names.push_back(ExportSheetName(sheet->Name()));
        if (IsReadableSheetName(names.back()))
            taken.insert(names.back().toCaseFolded());
    }
    bool renamed = false;
    for (size_t i = 0; i < m_exported.size(); ++i) {
        if (IsReadableSheetName(names[i]))
            continue;
        // The caller's renames are copied once, before the first repaired name goes in, and the
        // caller's table stays unchanged.
        if (!renamed && m_infos) {
            m_infos->SheetRenames.BeginIterate();
            QString key, value;
            while (m_infos->SheetRenames.Next(key, value))
                m_readableRenames.Add(key, value);
            m_infos->SheetRenames.EndIterate();
        }
        renamed = true;
        const QString readable = UniqueSheetName(ReadableSheetName(names[i]), taken);
        taken.insert(readable.toCaseFolded());
        // The copy may already rename this sheet to a refused name, so that entry goes first. The
        // key is the model's name, as lookups start from it.
        m_readableRenames.Remove(m_exported[i]->Name());
        m_readableRenames.Add(m_exported[i]->Name(), readable);
    }
    if (renamed)
        m_renames = &m_readableRenames;
}

int TssXLSXContext::LocalSheetId(const TssSheet* sheet) const
{
    const auto it = m_localSheetIds.find(sheet);
    return it == m_localSheetIds.end() ? -1 : it->second;
}

QString TssXLSXContext::ExportSheetName(const QString& name) const
{
    QString renamed;
    if (m_renames && !name.isEmpty() && m_renames->TryGetValue(name, renamed))
        return renamed;
    return name;
}

QString TssXLSXContext::ExportSheetName(const TssSheet* sheet) const
{
    return sheet ? ExportSheetName(sheet->Name()) : QString();
}

QString TssXLSXContext::FormulaText(const TssFormula& formula) const
{
    return formula.ToText(m_usSettings, flEN, m_renames, nullptr, 0, 0, false);
}

QString TssXLSXContext::StringCellText(TssSheet& sheet, const TssPoint& p, const QString& text) const
{
    // The table is consulted just for cells with a formula, so typed text that happens to equal a
    // sheet's name stays as typed.
    QString renamed;
    if (m_renames && !text.isEmpty() && sheet.Cells().Formulas().GetItemAt(p) && m_renames->TryGetValue(text, renamed))
        return ssXLSXText::CutText(renamed, ssXLSXText::MaxCellTextLength);
    return ssXLSXText::CutText(text, ssXLSXText::MaxCellTextLength);
}
