#include "spreadsheet/xlsx/ssXLSXStyles.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QSet>

#include <array>
#include <map>
#include <set>

namespace {
const char* const PatternNames[] = {"solid",          "darkGray",        "mediumGray",    "lightGray",    "gray125",
                                    "gray0625",       "darkHorizontal",  "darkVertical",  "darkDown",     "darkUp",
                                    "darkGrid",       "darkTrellis",     "lightHorizontal", "lightVertical", "lightDown",
                                    "lightUp",        "lightGrid",       "lightTrellis"};
const char* const LineNames[] = {nullptr,  "thin",   "medium",       "dashed",        "dotted",
                                 "thick",  "double", "hair",         "mediumDashed",  "dashDot",
                                 "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot", nullptr};
const char* const HorzNames[] = {"general", "left", "center", "right", "fill", "justify"};
const char* const VertNames[] = {"top", "center", "bottom", "justify"};
// The workbook's eight built-in formats, in the formatter's order, and the
// identifiers every reader knows them by.
constexpr std::array<int, 8> BuiltinIds{1, 2, 9, 10, 14, 21, 22, 49};
constexpr int FirstCustomId = 82;

QString Name(const char* const* table, size_t count, int index)
{
    return index >= 0 && size_t(index) < count && table[index] ? QString::fromLatin1(table[index]) : QString();
}

QString Rgb(TssColor color) { return ColorToXLHex(TColor(color), true); }

bool HasLine(const TssEdgeStyleRec& e) { return e.LineStyle != lsDefault && e.LineStyle != lsNone; }

// Fill and border identities; lines 0 and 14 are the same absence.
using FillKey = std::tuple<TssColor, TssColor, uint8_t>;
using BorderKey = std::array<std::pair<uint8_t, TssColor>, 4>;

FillKey FillOf(const TssCellStyleRec& r) { return {r.PatternColor, r.BackgroundColor, r.FillPattern}; }
BorderKey BorderOf(const TssCellStyleRec& r)
{
    BorderKey key{};
    for (size_t i = 0; i < 4; ++i) {
        const TssEdgeStyleRec& e = r.Borders.Edges[i];
        key[i] = HasLine(e) ? std::make_pair(e.LineStyle, e.Color) : std::make_pair(uint8_t(0), ssAutoColor);
    }
    return key;
}

struct TXf {
    int numFmtId = 0, fontId = 0, fillId = 0, borderId = 0;
    const TssCellStyleRec* rec = nullptr;
    bool quotePrefix = false;
    bool locked = true;
};

bool DefaultAlignment(const TssCellStyleRec& r)
{
    const int rotation = r.Font ? r.Font->Rotation : 0;
    return rotation == 0 && r.HorzAlign == haGeneral && r.VertAlign == vaBottom && !r.WrapText && r.Indent == 0;
}

void WriteXf(TSimpleXMLWriter& xml, const TXf& xf, bool cellFormat, const TXf& base, bool withXfId)
{
    xml.StartElement(QStringLiteral("xf"));
    xml.AddIntAttribute(QStringLiteral("numFmtId"), xf.numFmtId);
    xml.AddIntAttribute(QStringLiteral("fontId"), xf.fontId);
    xml.AddIntAttribute(QStringLiteral("fillId"), xf.fillId);
    xml.AddIntAttribute(QStringLiteral("borderId"), xf.borderId);
    if (xf.quotePrefix)
        xml.AddAttribute(QStringLiteral("quotePrefix"), QStringLiteral("1"));
    if (!xf.locked)
        xml.AddAttribute(QStringLiteral("applyProtection"), QStringLiteral("1"));
    if (withXfId)
        xml.AddAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    if (cellFormat) {
        const auto flag = [&](const char* name, bool differs) {
            if (differs)
                xml.AddAttribute(QString::fromLatin1(name), QStringLiteral("1"));
        };
        flag("applyNumberFormat", xf.numFmtId != base.numFmtId);
        flag("applyFont", xf.fontId != base.fontId);
        flag("applyFill", xf.fillId != base.fillId);
        flag("applyBorder", xf.borderId != base.borderId);
    }
    const TssCellStyleRec& r = *xf.rec;
    if (!DefaultAlignment(r)) {
        if (cellFormat)
            xml.AddAttribute(QStringLiteral("applyAlignment"), QStringLiteral("1"));
        xml.StartElement(QStringLiteral("alignment"));
        if (r.HorzAlign != haGeneral)
            xml.AddAttribute(QStringLiteral("horizontal"), Name(HorzNames, std::size(HorzNames), r.HorzAlign));
        if (r.VertAlign != vaBottom)
            xml.AddAttribute(QStringLiteral("vertical"), Name(VertNames, std::size(VertNames), r.VertAlign));
        if (r.Indent)
            xml.AddIntAttribute(QStringLiteral("indent"), r.Indent);
        if (r.Font && r.Font->Rotation)
            xml.AddIntAttribute(QStringLiteral("textRotation"), r.Font->Rotation);
        if (r.WrapText)
            xml.AddAttribute(QStringLiteral("wrapText"), QStringLiteral("1"));
        xml.EndElement();
    }
    if (!xf.locked) {
        xml.StartElement(QStringLiteral("protection"));
        xml.AddAttribute(QStringLiteral("locked"), QStringLiteral("0"));
        xml.EndElement();
    }
    xml.EndElement();
}

void WriteFont(TSimpleXMLWriter& xml, const TssFontRec& f)
{
    xml.StartElement(QStringLiteral("font"));
    xml.AddIntAttributeElement(QStringLiteral("sz"), QStringLiteral("val"), f.Size);
    if (f.Color != ssAutoColor)
        xml.AddAttributeElement(QStringLiteral("color"), QStringLiteral("rgb"), Rgb(f.Color));
    xml.AddIntAttributeElement(QStringLiteral("charset"), QStringLiteral("val"), f.Charset);
    xml.AddAttributeElement(QStringLiteral("name"), QStringLiteral("val"), f.GetFaceName());
    if (f.Style & fsBold)
        xml.AddEmptyElement(QStringLiteral("b"));
    if (f.Style & fsItalic)
        xml.AddEmptyElement(QStringLiteral("i"));
    if (f.Style & fsUnderline)
        xml.AddEmptyElement(QStringLiteral("u"));
    if (f.Style & fsStrikeOut)
        xml.AddEmptyElement(QStringLiteral("strike"));
    xml.EndElement();
}

void WriteFill(TSimpleXMLWriter& xml, const FillKey& key)
{
    const auto [patternColor, background, pattern] = key;
    xml.StartElement(QStringLiteral("fill"));
    xml.StartElement(QStringLiteral("patternFill"));
    xml.AddAttribute(QStringLiteral("patternType"), Name(PatternNames, std::size(PatternNames), pattern));
    if (pattern != fsSolid) {
        if (patternColor != ssAutoColor)
            xml.AddAttributeElement(QStringLiteral("fgColor"), QStringLiteral("rgb"), Rgb(patternColor));
        if (background != ssAutoColor)
            xml.AddAttributeElement(QStringLiteral("bgColor"), QStringLiteral("rgb"), Rgb(background));
    } else {
        if (background != ssAutoColor)
            xml.AddAttributeElement(QStringLiteral("fgColor"), QStringLiteral("rgb"), Rgb(background));
        xml.AddIntAttributeElement(QStringLiteral("bgColor"), QStringLiteral("indexed"), 64);
    }
    xml.EndElement();
    xml.EndElement();
}

void WriteBorder(TSimpleXMLWriter& xml, const BorderKey& key)
{
    xml.StartElement(QStringLiteral("border"));
    // Written left, right, top, bottom; kept left, top, right, bottom.
    static const std::pair<const char*, size_t> order[] = {{"left", 0}, {"right", 2}, {"top", 1}, {"bottom", 3}};
    for (const auto& [name, edge] : order) {
        const auto& [line, color] = key[edge];
        xml.StartElement(QString::fromLatin1(name));
        if (line != 0) {
            xml.AddAttribute(QStringLiteral("style"), Name(LineNames, std::size(LineNames), line));
            if (color == ssAutoColor)
                xml.AddAttributeElement(QStringLiteral("color"), QStringLiteral("auto"), QStringLiteral("1"));
            else
                xml.AddAttributeElement(QStringLiteral("color"), QStringLiteral("rgb"), Rgb(color));
        }
        xml.EndElement();
    }
    xml.AddEmptyElement(QStringLiteral("diagonal"));
    xml.EndElement();
}

template <typename K>
int Intern(std::map<K, int>& index, std::vector<K>& order, const K& key)
{
    const auto [it, added] = index.emplace(key, int(order.size()));
    if (added)
        order.push_back(key);
    return it->second;
}
} // namespace

TssXLSXWriter::TStyleKey TssXLSXWriter::StyleKeyOf(TssSheet& sheet, const TssPoint& p) const
{
    TssCellStorage& cells = sheet.Cells();
    const int col = p.GetCol();
    const int row = p.GetRow();
    TStyleKey key;
    key.format = cells.NumberFormats().GetNumberFormat(col, row);
    const TssValue* value = cells.Values().GetValueAt(p);
    if (!key.format && value && value->IsNumber() && value->NumberKind() >= TssNumberKind::Percent
        && !cells.Formulas().GetFormula(col, row))
        key.format = m_workbook->NumberFormatter().GetImplicitFormat(value);
    key.rec = cells.GetStyleRec(col, row);
    key.quotePrefix = value && value->QuotePrefix();
    if (const TssCustomCellInfo* info = cells.CellInfos().GetCellInfo(col, row))
        key.locked = info->IsLocked();
    return key;
}

int TssXLSXWriter::StyleIndexOf(TssSheet& sheet, const TssPoint& p) const
{
    const TStyleKey key = StyleKeyOf(sheet, p);
    if (m_styles->lastIndex >= 0 && !(key < m_styles->lastKey) && !(m_styles->lastKey < key))
        return m_styles->lastIndex;
    const auto it = m_styles->cellXfs.find(key);
    if (it == m_styles->cellXfs.end())
        return -1;
    m_styles->lastKey = key;
    m_styles->lastIndex = it->second;
    return it->second;
}

void TssXLSXWriter::WriteStyles()
{
    m_styles = std::make_unique<TStyleTables>();
    TssStyleCache& cache = m_workbook->StyleCache();
    const TssCellStyleRec* defaultRec = cache.GetDefaultRec();
    TNumberFormatter exportFormatter(nullptr, 1033, true);

    // Number formats.
    std::map<const TNumberFormat*, int> formatIds;
    std::vector<std::pair<int, QString>> customFormats;
    TNumberFormatter& formatter = m_workbook->NumberFormatter();
    for (int i = 0; i < int(BuiltinIds.size()); ++i)
        if (const TNumberFormat* f = formatter.GetBuiltinFormat(i))
            formatIds.emplace(f, BuiltinIds[size_t(i)]);
    const auto mapFormat = [&](const TNumberFormat* f) {
        if (!f || formatIds.count(f))
            return;
        const QString code = f->ToFormatCode(&exportFormatter);
        static const std::pair<const char*, int> known[] = {{"#,##0", 3},     {"#,##0.00", 4},      {"0.00E+00", 11},
                                                            {"# ?/?", 12},    {"#\" \"?/?", 12},   {"# ??/??", 13},
                                                            {"#\" \"??/??", 13}};
        for (const auto& [text, id] : known)
            if (code == QLatin1String(text)) {
                formatIds.emplace(f, id);
                return;
            }
        const int id = FirstCustomId + int(customFormats.size());
        formatIds.emplace(f, id);
        customFormats.emplace_back(id, code);
    };

    // Every key a cell of an exported sheet will ask for, in storage order.
    std::vector<TStyleKey> keys;
    std::set<TStyleKey> seenKeys;
    for (TssSheet* sheet : m_exported) {
        TssCellStorage& cells = sheet->Cells();
        std::vector<TssPoint> points;
        QSet<uint32_t> seen;
        const auto note = [&](const TssPoint& p) {
            if (!seen.contains(p.Value)) {
                seen.insert(p.Value);
                points.push_back(p);
            }
        };
        cells.Values().BeginIterate();
        {
            TssPoint p;
            TssValue* v = nullptr;
            while (cells.Values().HasNext(p, v))
                if (v->QuotePrefix() || (v->IsNumber() && v->NumberKind() >= TssNumberKind::Percent))
                    note(p);
        }
        cells.Values().EndIterate();
        cells.BeginIterateStyles();
        {
            TssPoint p;
            TssCellStyleRec* rec = nullptr;
            while (cells.NextStyle(p, rec))
                if (rec != defaultRec)
                    note(p);
        }
        cells.EndIterateStyles();
        cells.NumberFormats().BeginIterate();
        {
            TssPoint p;
            TNumberFormat* f = nullptr;
            while (cells.NumberFormats().HasNext(p, f))
                note(p);
        }
        cells.NumberFormats().EndIterate();
        // An unlocked input cell needs its own xf even when nothing else marks it.
        cells.CellInfos().BeginIterate();
        {
            TssPoint p;
            TssCustomCellInfo* info = nullptr;
            while (cells.CellInfos().HasNext(p, info))
                if (!info->IsLocked())
                    note(p);
        }
        cells.CellInfos().EndIterate();
        for (const TssPoint& p : points) {
            const TStyleKey key = StyleKeyOf(*sheet, p);
            if (seenKeys.insert(key).second)
                keys.push_back(key);
        }
    }
    for (const TStyleKey& key : keys)
        mapFormat(key.format);

    std::map<const TssFontRec*, int> fontIndex;
    std::vector<const TssFontRec*> fonts;
    std::map<FillKey, int> fillIndex;
    std::vector<FillKey> fills;
    std::map<BorderKey, int> borderIndex;
    std::vector<BorderKey> borders;
    Intern(fontIndex, fonts, static_cast<const TssFontRec*>(defaultRec->Font));
    Intern(fillIndex, fills, FillKey{ssAutoColor, ssAutoColor, uint8_t(fsSolid)});
    Intern(fillIndex, fills, FillKey{ssAutoColor, ssAutoColor, uint8_t(fsGray125)});
    Intern(borderIndex, borders, BorderKey{{{0, ssAutoColor}, {0, ssAutoColor}, {0, ssAutoColor}, {0, ssAutoColor}}});
    const auto makeXf = [&](const TStyleKey& key) {
        TXf xf;
        const auto f = key.format ? formatIds.find(key.format) : formatIds.end();
        xf.numFmtId = f == formatIds.end() ? 0 : f->second;
        xf.rec = key.rec;
        xf.fontId = Intern(fontIndex, fonts, static_cast<const TssFontRec*>(key.rec->Font));
        xf.fillId = Intern(fillIndex, fills, FillOf(*key.rec));
        xf.borderId = Intern(borderIndex, borders, BorderOf(*key.rec));
        xf.quotePrefix = key.quotePrefix;
        xf.locked = key.locked;
        return xf;
    };
    TStyleKey defaultKey;
    defaultKey.rec = defaultRec;
    const TXf base = makeXf(defaultKey);
    std::vector<TXf> xfs;
    m_styles->cellXfs.emplace(defaultKey, 0);
    for (const TStyleKey& key : keys)
        if (m_styles->cellXfs.emplace(key, int(xfs.size()) + 1).second)
            xfs.push_back(makeXf(key));

    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("styleSheet"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.AddAttribute(QStringLiteral("xmlns:mc"), ssXLSXNs::MarkupCompatibility);
        if (!customFormats.empty()) {
            xml.StartElement(QStringLiteral("numFmts"));
            for (const auto& [id, code] : customFormats) {
                xml.StartElement(QStringLiteral("numFmt"));
                xml.AddIntAttribute(QStringLiteral("numFmtId"), id);
                xml.AddAttribute(QStringLiteral("formatCode"), code);
                xml.EndElement();
            }
            xml.EndElement();
        }
        xml.StartElement(QStringLiteral("fonts"));
        for (const TssFontRec* f : fonts)
            WriteFont(xml, *f);
        xml.EndElement();
        xml.StartElement(QStringLiteral("fills"));
        xml.StartElement(QStringLiteral("fill"));
        xml.StartElement(QStringLiteral("patternFill"));
        xml.AddAttribute(QStringLiteral("patternType"), QStringLiteral("none"));
        xml.EndElement();
        xml.EndElement();
        for (size_t i = 1; i < fills.size(); ++i)
            WriteFill(xml, fills[i]);
        xml.EndElement();
        xml.StartElement(QStringLiteral("borders"));
        for (const BorderKey& b : borders)
            WriteBorder(xml, b);
        xml.EndElement();
        xml.StartElement(QStringLiteral("cellStyleXfs"));
        WriteXf(xml, base, false, base, false);
        xml.EndElement();
        xml.StartElement(QStringLiteral("cellXfs"));
        WriteXf(xml, base, false, base, true);
        for (const TXf& xf : xfs)
            WriteXf(xml, xf, true, base, true);
        xml.EndElement();
        xml.StartElement(QStringLiteral("cellStyles"));
        xml.StartElement(QStringLiteral("cellStyle"));
        xml.AddAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
        xml.AddAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        xml.AddAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
        xml.AddAttribute(QStringLiteral("customBuiltin"), QStringLiteral("1"));
        xml.EndElement();
        xml.EndElement();
        WriteDxfs(xml);
        xml.EndElement();
    });
    AddPart(QStringLiteral("xl/styles.xml"), bytes);
}

void TssXLSXDxfIndex::Clear()
{
    m_styles.clear();
    m_byHash.clear();
}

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

// Every sheet's formats count, exported or not: the numbering must not
// depend on which sheets a questionnaire exports.
void TssXLSXWriter::WriteDxfs(TSimpleXMLWriter& xml)
{
    m_dxfIndex.Clear();
    for (int s = 0; s < m_workbook->GetSheetCount(); ++s) {
        const TssMFCTable& table = m_workbook->GetSheet(s)->MFCTable();
        for (int f = 0; f < table.Count(); ++f) {
            const TssMFC* format = table.GetItem(f);
            for (int r = 0; r < format->RuleCount(); ++r) {
                const TssMFCRule* rule = format->GetRule(r);
                if (rule->Kind() != TssMFCRuleKind::Classic)
                    continue;
                const TssMFCStyle& style = static_cast<const TssMFCRuleClassic*>(rule)->Style;
                if (style.HasAttributes())
                    m_dxfIndex.Add(style);
            }
        }
    }
    if (m_dxfIndex.Styles().empty())
        return;
    xml.StartElement(QStringLiteral("dxfs"));
    xml.AddIntAttribute(QStringLiteral("count"), int(m_dxfIndex.Styles().size()));
    for (const TssMFCStyle& style : m_dxfIndex.Styles()) {
        xml.StartElement(QStringLiteral("dxf"));
        if (style.HasFontColor() || style.HasBoldItalic() || style.HasUnderlineStrike()) {
            xml.StartElement(QStringLiteral("font"));
            const uint8_t bits = style.FontStyle();
            if (style.HasBoldItalic() && (bits & fsBold))
                xml.AddEmptyElement(QStringLiteral("b"));
            if (style.HasBoldItalic() && (bits & fsItalic))
                xml.AddEmptyElement(QStringLiteral("i"));
            if (style.HasUnderlineStrike() && (bits & fsUnderline))
                xml.AddEmptyElement(QStringLiteral("u"));
            if (style.HasUnderlineStrike() && (bits & fsStrikeOut))
                xml.AddEmptyElement(QStringLiteral("strike"));
            if (style.HasFontColor() && style.FontColor() != ssAutoColor)
                xml.AddAttributeElement(QStringLiteral("color"), QStringLiteral("rgb"), Rgb(style.FontColor()));
            xml.EndElement();
        }
        if (style.HasPatternType() || style.HasPatternColor() || style.HasBackColor()) {
            xml.StartElement(QStringLiteral("fill"));
            xml.StartElement(QStringLiteral("patternFill"));
            if (style.HasPatternType())
                xml.AddAttribute(QStringLiteral("patternType"),
                                 Name(PatternNames, std::size(PatternNames), style.PatternType()));
            // A differential fill paints the cell with its background colour,
            // which readers take from bgColor even for a solid pattern.
            if (style.HasPatternColor())
                xml.AddAttributeElement(QStringLiteral("fgColor"), QStringLiteral("rgb"), Rgb(style.PatternColor()));
            if (style.HasBackColor())
                xml.AddAttributeElement(QStringLiteral("bgColor"), QStringLiteral("rgb"), Rgb(style.BackColor()));
            xml.EndElement();
            xml.EndElement();
        }
        xml.EndElement();
    }
    xml.EndElement();
}
