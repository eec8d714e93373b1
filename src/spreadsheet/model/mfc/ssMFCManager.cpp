/*
 * Turns a cell's prioritised rule list into one result: a merged style record plus an optional
 * icon and data bar. EvaluateCell walks the rules in the given order and carries a bit set of
 * style attributes that no rule has claimed yet. Classic rules and colour scales clear bits in it
 * as they write to the style, so an earlier rule keeps what it took. Each merge starts from the
 * record the previous one returned, and the style cache owns the merged records and their fonts.
 */
#include "spreadsheet/model/mfc/ssMFCManager.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/cells/ssCell.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <cmath>

// The set holds plain pointers, so the records it owns must be freed here; the fonts free
// themselves.
TssMFCStyleCache::~TssMFCStyleCache()
{
    for (TssCellStyleRec* r : m_records)
        delete r;
}

PssFontRec TssMFCStyleCache::FindOrAddFont(const TssFontRec& entry)
{
    for (const auto& f : m_fonts)
        if (f->SameFont(entry))
            return f.get();
    // The workbook cache measures the font; the copy keeps its handle and metrics.
    PssFontRec measured = m_workbook->StyleCache().FindOrAddFontRec(entry);
    // Each font has its own heap allocation, so pointers already handed out stay valid when the
    // vector grows.
    m_fonts.push_back(std::make_unique<TssFontRec>(*measured));
    return m_fonts.back().get();
}

PssCellStyleRec TssMFCStyleCache::Intern(const TssCellStyleRec& rec)
{
    // The cast only satisfies the set's key type; the lookup does not change the record.
    auto found = m_records.find(const_cast<TssCellStyleRec*>(&rec));
    if (found != m_records.end())
        return *found;
    auto* copy = new TssCellStyleRec(rec);
    // The source's count belongs to its own holders; this copy lives as long as the cache.
    copy->RefCount = 0;
    m_records.insert(copy);
    return copy;
}

PssCellStyleRec TssMFCStyleCache::MergeStyle(PssCellStyleRec base, const TssMFCStyle& style, uint8_t& free)
{
    // The base record is shared with other cells, so the changes go into local copies.
    TssCellStyleRec rec = *base;
    TssFontRec font;
    if (base->Font)
        font = *base->Font;
    if (style.HasFontColor() && (free & mfcFontColor)) {
        font.Color = style.FontColor();
        free &= uint8_t(~mfcFontColor);
    }
    if (style.HasBoldItalic()) {
        font.Style |= style.FontStyle() & (fsBold | fsItalic);
        free &= uint8_t(~mfcFontBoldItalic);
    }
    if (style.HasUnderlineStrike()) {
        font.Style |= style.FontStyle() & (fsUnderline | fsStrikeOut);
        free &= uint8_t(~mfcFontUnderlineStrike);
    }
    // Pattern type and colour are claimed as a pair, even if the style sets just one. With all
    // attributes free (0x3F), a style giving only a pattern type leaves 0x27, and a later rule's
    // pattern colour is ignored.
    if ((style.HasPatternType() || style.HasPatternColor()) && (free & (mfcPatternType | mfcPatternColor))) {
        if (style.HasPatternType())
            rec.FillPattern = style.PatternType();
        if (style.HasPatternColor())
            rec.PatternColor = style.PatternColor();
        free &= uint8_t(~(mfcPatternType | mfcPatternColor));
    }
    if (style.HasBackColor() && (free & mfcBackColor)) {
        rec.BackgroundColor = style.BackColor();
        free &= uint8_t(~mfcBackColor);
    }
    // The local font dies on return, so the record must point at a cached one.
    rec.Font = FindOrAddFont(font);
    return Intern(rec);
}

PssCellStyleRec TssMFCStyleCache::ApplyBackColor(PssCellStyleRec rec, TssColor color, uint8_t& free)
{
    // An automatic colour claims nothing: the background stays free for a later rule.
    if (color == ssAutoColor)
        return rec;
    TssCellStyleRec copy = *rec;
    copy.BackgroundColor = color;
    free &= uint8_t(~mfcBackColor);
    return Intern(copy);
}

TssMFCManager::TssMFCManager(TssWorkbook* workbook)
    : m_workbook(workbook), m_cache(std::make_unique<TssMFCStyleCache>(workbook))
{
    // The cache constructor merely stores the pointer, so a null workbook reaches this check
    // unused.
    HX_CHECK(workbook != nullptr);
}

TssMFCManager::~TssMFCManager() = default;

// Destroys the merged records and fonts handed out so far; results still pointing at them must be
// dropped first.
void TssMFCManager::ResetStyleCache() { m_cache = std::make_unique<TssMFCStyleCache>(m_workbook); }

void TssMFCManager::ResetStatistics()
{
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i)
        m_workbook->GetSheet(i)->MFCTable().ResetStatistics();
}

void TssMFCManager::RebuildRuleStorages()
{
    for (int i = 0; i < m_workbook->GetSheetCount(); ++i)
        m_workbook->GetSheet(i)->MFCTable().RebuildRuleStorage();
}

bool TssMFCManager::EvaluateCell(const TssCell& cell, const TssMFCRuleList& rules, TssMFCCellResult& result)
{
    result = TssMFCCellResult{};
    uint8_t free = mfcAllAttributes;
    const TssValue* value = cell.GetValue();
    // Text, empty and non-finite values take no part in icon sets, data bars or colour scales.
    const bool hasNumber = value && value->IsNumber() && std::isfinite(value->AsNumber());
    const double x = hasNumber ? value->AsNumber() : 0;
    result.StyleRec = cell.GetStyleRec();
    bool matched = false;
    bool scalesAllowed = true;
    for (const TssMFCRule* rule : rules) {
        switch (rule->Kind()) {
        case TssMFCRuleKind::Classic: {
            const auto* classic = static_cast<const TssMFCRuleClassic*>(rule);
            const uint8_t flags = classic->Style.Flags();
            if (flags && !(flags & free)) {
                if (classic->GetStopIfTrue())
                    return matched;
                continue;
            }
            // Conditions are evaluated relative to the top left corner of the box around all the
            // format's ranges: with bounds starting at column 3, a cell in column 5 passes offset
            // 2.
            const TssRect& bounds = rule->Format()->Ranges().Bounds();
            if (!classic->Condition().Evaluate(cell, cell.GetCol() - bounds.GetLeft(), cell.GetRow() - bounds.GetTop()))
                continue;
            // A rule without attributes changes no look but still counts as a match and can stop
            // the walk.
            if (classic->Style.HasAttributes()) {
                result.StyleRec = m_cache->MergeStyle(result.StyleRec, classic->Style, free);
                result.HasFontColor = !(free & mfcFontColor);
            }
            matched = true;
            if (classic->GetStopIfTrue() || free == 0)
                return matched;
            if (!(free & mfcBackColor))
                scalesAllowed = false;
            break;
        }
        case TssMFCRuleKind::IconSet: {
            if (!hasNumber || result.HasIcon)
                break;
            const auto* icons = static_cast<const TssMFCRuleIconSet*>(rule);
            if (icons->Thresholds.empty())
                break;
            // Selecting into a copy keeps the result untouched when this set gives no icon, so a
            // later icon set may still supply one.
            TssMFCCellResult probe = result;
            icons->SelectIcon(cell, x, probe);
            if (probe.IconIndex >= 0) {
                result.HasIcon = true;
                result.IconSet = probe.IconSet;
                result.IconIndex = probe.IconIndex;
                result.HideValue = probe.HideValue;
            }
            break;
        }
        case TssMFCRuleKind::DataBar: {
            if (!hasNumber || result.HasDataBar)
                break;
            const auto* bar = static_cast<const TssMFCRuleDataBar*>(rule);
            result.HasDataBar = true;
            bar->ComputeBar(cell, x, result.DataBar);
            result.HideValue = !bar->ShowValue;
            break;
        }
        case TssMFCRuleKind::ColorScale: {
            if (!hasNumber || !scalesAllowed || !(free & mfcBackColor))
                break;
            const auto* scale = static_cast<const TssMFCRuleColorScale*>(rule);
            // Colours and thresholds are parallel lists; a scale where their counts differ is
            // skipped.
            if (scale->Colors.empty() || scale->Colors.size() != scale->Thresholds.size())
                break;
            const TssColor color = scale->ComputeColor(cell, x);
            if (color == ssAutoColor)
                break;
            result.StyleRec = m_cache->ApplyBackColor(result.StyleRec, color, free);
            scalesAllowed = false;
            break;
        }
        }
    }
    // Icons, bars and scales do not set this flag, so they show up in the result alone.
    return matched;
}
