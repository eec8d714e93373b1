#include "spreadsheet/xlsx/ssXLSXStylesPart.h"

#include "common/xml/SimpleXMLWriter.h"
#include "spreadsheet/calc/numfmt/NumberFormat.h"
#include "spreadsheet/calc/numfmt/NumberFormatter.h"
#include "spreadsheet/drawingml/XLColorUtils.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/styles/ssStyleTypes.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXContext.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <array>
#include <map>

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
// identifiers every reader knows them by. The date and time (22 for other
// readers, "m/d/yyyy h:mm") would lose the seconds the workbook shows: it is
// written with its own code, as a format of the workbook's own is (0: none).
constexpr std::array<int, 8> BuiltinIds{1, 2, 9, 10, 14, 21, 0, 49};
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

// The differential styles of the conditional formats, numbered as the formats refer to them.
void WriteDxfs(TSimpleXMLWriter& xml, const TssXLSXDxfIndex& dxfs)
{
    if (dxfs.Styles().empty())
        return;
    xml.StartElement(QStringLiteral("dxfs"));
    xml.AddIntAttribute(QStringLiteral("count"), int(dxfs.Styles().size()));
    for (const TssMFCStyle& style : dxfs.Styles()) {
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

// The number formats the cell formats use: the built-in ones by the
// identifiers every reader knows, the others listed in the part.
class TNumberFormatIds {
public:
    explicit TNumberFormatIds(const TNumberFormatter& formatter)
    {
        for (int i = 0; i < int(BuiltinIds.size()); ++i)
            if (const TNumberFormat* f = formatter.GetBuiltinFormat(i); f && BuiltinIds[size_t(i)])
                m_ids.emplace(f, BuiltinIds[size_t(i)]);
    }
    void Map(const TNumberFormat* f)
    {
        if (!f || m_ids.count(f))
            return;
        const QString code = f->ToFormatCode(&m_exportFormatter);
        static const std::pair<const char*, int> known[] = {{"#,##0", 3},     {"#,##0.00", 4},      {"0.00E+00", 11},
                                                            {"# ?/?", 12},    {"#\" \"?/?", 12},   {"# ??/??", 13},
                                                            {"#\" \"??/??", 13}};
        for (const auto& [text, id] : known)
            if (code == QLatin1String(text)) {
                m_ids.emplace(f, id);
                return;
            }
        const int id = FirstCustomId + int(m_custom.size());
        m_ids.emplace(f, id);
        m_custom.emplace_back(id, code);
    }
    int IdOf(const TNumberFormat* f) const
    {
        const auto it = f ? m_ids.find(f) : m_ids.end();
        return it == m_ids.end() ? 0 : it->second;
    }
    // The "numFmts" element; none without formats of their own.
    void Write(TSimpleXMLWriter& xml) const
    {
        if (m_custom.empty())
            return;
        xml.StartElement(QStringLiteral("numFmts"));
        for (const auto& [id, code] : m_custom) {
            xml.StartElement(QStringLiteral("numFmt"));
            xml.AddIntAttribute(QStringLiteral("numFmtId"), id);
            xml.AddAttribute(QStringLiteral("formatCode"), code);
            xml.EndElement();
        }
        xml.EndElement();
    }

private:
    TNumberFormatter m_exportFormatter{nullptr, 1033, true};
    std::map<const TNumberFormat*, int> m_ids;
    std::vector<std::pair<int, QString>> m_custom;
};

// The fonts, fills and borders the cell formats point at, each listed once;
// the first of each are the ones every reader expects.
class TStyleRecords {
public:
    explicit TStyleRecords(const TssCellStyleRec& defaultRec)
    {
        m_fallbackFont.SetFaceName(QStringLiteral("Arial"));
        m_fallbackFont.Size = 10;
        m_defaultFont = defaultRec.Font ? defaultRec.Font : &m_fallbackFont;
        Intern(m_fontIndex, m_fonts, m_defaultFont);
        Intern(m_fillIndex, m_fills, FillKey{ssAutoColor, ssAutoColor, uint8_t(fsSolid)});
        Intern(m_fillIndex, m_fills, FillKey{ssAutoColor, ssAutoColor, uint8_t(fsGray125)});
        Intern(m_borderIndex, m_borders,
               BorderKey{{{0, ssAutoColor}, {0, ssAutoColor}, {0, ssAutoColor}, {0, ssAutoColor}}});
    }
    TXf MakeXf(const TssXLSXStyleKey& key, const TNumberFormatIds& formats)
    {
        TXf xf;
        xf.numFmtId = formats.IdOf(key.format);
        xf.rec = key.rec;
        xf.fontId = Intern(m_fontIndex, m_fonts, key.rec->Font ? key.rec->Font : m_defaultFont);
        xf.fillId = Intern(m_fillIndex, m_fills, FillOf(*key.rec));
        xf.borderId = Intern(m_borderIndex, m_borders, BorderOf(*key.rec));
        xf.quotePrefix = key.quotePrefix;
        xf.locked = key.locked;
        return xf;
    }
    void Write(TSimpleXMLWriter& xml) const
    {
        xml.StartElement(QStringLiteral("fonts"));
        for (const TssFontRec* f : m_fonts)
            WriteFont(xml, *f);
        xml.EndElement();
        xml.StartElement(QStringLiteral("fills"));
        xml.StartElement(QStringLiteral("fill"));
        xml.StartElement(QStringLiteral("patternFill"));
        xml.AddAttribute(QStringLiteral("patternType"), QStringLiteral("none"));
        xml.EndElement();
        xml.EndElement();
        for (size_t i = 1; i < m_fills.size(); ++i)
            WriteFill(xml, m_fills[i]);
        xml.EndElement();
        xml.StartElement(QStringLiteral("borders"));
        for (const BorderKey& b : m_borders)
            WriteBorder(xml, b);
        xml.EndElement();
    }

private:
    // A record without a font is written with the default record's, and the
    // default record without one with Arial 10.
    TssFontRec m_fallbackFont;
    const TssFontRec* m_defaultFont = nullptr;
    std::map<const TssFontRec*, int> m_fontIndex;
    std::vector<const TssFontRec*> m_fonts;
    std::map<FillKey, int> m_fillIndex;
    std::vector<FillKey> m_fills;
    std::map<BorderKey, int> m_borderIndex;
    std::vector<BorderKey> m_borders;
};
} // namespace

void TssXLSXStylesPart::Write(TssXLSXPackage& package, TssXLSXProgressTicker* ticker) const
{
    const auto tick = [ticker] {
        if (ticker)
            ticker->Tick();
    };
    TssWorkbook& workbook = m_context.Workbook();
    const TssXLSXStyleIndex& index = m_context.StyleIndex();
    TNumberFormatIds formats(workbook.NumberFormatter());
    for (const TssXLSXStyleKey& key : index.Keys()) {
        tick();
        formats.Map(key.format);
    }
    TStyleRecords records(*workbook.StyleCache().GetDefaultRec());
    const TXf base = records.MakeXf(index.DefaultKey(), formats);
    std::vector<TXf> xfs;
    for (const TssXLSXStyleKey& key : index.Keys()) {
        tick();
        xfs.push_back(records.MakeXf(key, formats));
    }

    const QByteArray bytes = WriteXmlPart([&](TSimpleXMLWriter& xml) {
        xml.StartElement(QStringLiteral("styleSheet"));
        xml.AddAttribute(QStringLiteral("xmlns"), ssXLSXNs::Main);
        xml.AddAttribute(QStringLiteral("xmlns:mc"), ssXLSXNs::MarkupCompatibility);
        formats.Write(xml);
        records.Write(xml);
        xml.StartElement(QStringLiteral("cellStyleXfs"));
        WriteXf(xml, base, false, base, false);
        xml.EndElement();
        xml.StartElement(QStringLiteral("cellXfs"));
        WriteXf(xml, base, false, base, true);
        for (const TXf& xf : xfs) {
            tick();
            WriteXf(xml, xf, true, base, true);
        }
        xml.EndElement();
        xml.StartElement(QStringLiteral("cellStyles"));
        xml.StartElement(QStringLiteral("cellStyle"));
        xml.AddAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
        xml.AddAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        xml.AddAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
        xml.AddAttribute(QStringLiteral("customBuiltin"), QStringLiteral("1"));
        xml.EndElement();
        xml.EndElement();
        WriteDxfs(xml, m_context.DxfIndex());
        xml.EndElement();
    });
    package.AddPart(QStringLiteral("xl/styles.xml"), bytes,
                    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"));
}
