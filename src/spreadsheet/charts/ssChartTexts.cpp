/*
 * Reads, writes, copies and resolves the texts of a chart, namely its title and data labels, along
 * with markers and single data points. Loading resets the members and fills them from a parsed
 * element tree by child name, so child order does not matter. Saving has two branches, picked by
 * the writer's context, because the xlsx form and the own form order their elements differently. A
 * chart text holds rich text or a cell reference, and titles and labels wrap one such text with
 * settings of their own. Copies clone what they own against the target chart, while number formats
 * stay shared pointers.
 */
#include "spreadsheet/charts/ssChartTexts.h"

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/charts/ssChartXml.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include "common/base/FormatSettings.h"
#include "common/base/HxException.h"
#include "common/lang/LanguageManager.h"

#include <QFontMetrics>

namespace {

const QString kChartTextsModule = QStringLiteral("Spreadsheet/UssCharting");
// The title shown when the chart has neither a title text nor a series name to borrow.
const TLanguageStrings ChartTitleText{u"Titre du graphique", u"Chart title"};

// Replaces any earlier font with a new one of the default size before reading, so nothing of the
// old font survives. Without a chart there are no theme colours to pass on.
void LoadFont(TssChart* chart, const TssColorXmlElement& txPr, std::int32_t defaultSize,
              std::unique_ptr<TssChartFont>& font)
{
    font = std::make_unique<TssChartFont>(defaultSize);
    font->LoadFromTxPr(txPr, chart ? chart->ThemeColors() : nullptr);
}

} // namespace

// Puts an explicit no-fill where the element names no area fill or no outline fill, so the result
// never has a null for either. Markers and data points load their properties directly and keep
// such gaps.
std::unique_ptr<TssShapeProperties> ReadTextShapeProperties(TssChart* chart, const TssColorXmlElement& element)
{
    auto properties = std::make_unique<TssShapeProperties>(chart);
    properties->LoadFromXml(element);
    if (!properties->Fill())
        properties->SetFill(std::make_unique<TssNoFill>(chart));
    if (!properties->LineFill())
        properties->SetLineFill(std::make_unique<TssNoFill>(chart));
    return properties;
}

// Always hands back the code and the link flag, but a format only for an unlinked, non-empty code
// that parses and has a workbook to live in. A missing sourceLinked counts as linked. In the other
// cases format is null and the kept code lets the save write back what was read.
void ReadChartNumFmt(TssChart* chart, const TssColorXmlElement& element, TNumberFormat*& format, QString& code,
                     bool& sourceLinked)
{
    code = element.GetAttr(QStringLiteral("formatCode"));
    sourceLinked = element.GetAttrBool(QStringLiteral("sourceLinked"), true);
    // Cleared before the early returns, so the caller never keeps a format from an earlier read.
    format = nullptr;
    TssWorkbook* workbook = chart ? chart->Workbook() : nullptr;
    if (sourceLinked || !workbook || code.isEmpty())
        return;
    // Chart parts always carry their codes in en-US; the workbook reads codes in its own locale.
    TNumberFormatter usFormatter(nullptr, 1033, true);
    // This formatter is local and ends with the call, so its format serves only as a step: it is
    // printed in the workbook's locale and registered again there, and that second format is the
    // one handed out.
    const TNumberFormat* parsed = usFormatter.RegisterFormat(code);
    if (!parsed)
        return;
    TNumberFormatter& own = workbook->NumberFormatter();
    format = own.RegisterFormat(parsed->ToFormatCode(&own));
    // The chart cannot be null here, because the workbook was obtained from it.
    if (!format)
        chart->Log(2, QStringLiteral("Sheet \"%1\", chart \"%2\": invalid conversion from EN-us to syslocale of number format: %3")
                          .arg(chart->Sheet() ? chart->Sheet()->Name() : QString(), chart->GetName(), code));
}

// Both attributes are written in every case; an empty code becomes "General".
void WriteChartNumFmt(IssChartXmlWriter& writer, const QString& code, bool sourceLinked)
{
    writer.StartElement(QStringLiteral("numFmt"));
    writer.AddAttribute(QStringLiteral("formatCode"), code.isEmpty() ? QStringLiteral("General") : code);
    writer.AddAttribute(QStringLiteral("sourceLinked"), sourceLinked ? QStringLiteral("1") : QStringLiteral("0"));
    writer.EndElement();
}

// A live format wins over the code that was read, and is printed back in en-US as chart parts
// need. With no format the read code goes out unchanged: a linked "0.00" has a null format after
// loading and is still saved as "0.00".
void WriteChartNumFmt(IssChartXmlWriter& writer, const TNumberFormat* format, const QString& readCode, bool sourceLinked)
{
    if (!format) {
        WriteChartNumFmt(writer, readCode, sourceLinked);
        return;
    }
    const TNumberFormatter usFormatter(nullptr, 1033, true);
    WriteChartNumFmt(writer, format->ToFormatCode(&usFormatter), sourceLinked);
}

// The user's list separator followed by a space, so ";" gives "; ".
QString ChartListSeparator()
{
    return QString(GetGlobalFormatSettings().ListSeparator) + u' ';
}

// ---------------------------------------------------------------- rich text

namespace charts {

// The copy belongs to the given chart, whose theme colours it uses on a later load. The font is
// cloned because each text owns its own.
std::unique_ptr<TssRichText> TssRichText::Clone(TssChart* chart) const
{
    auto copy = std::make_unique<TssRichText>(chart);
    copy->m_text = m_text;
    if (m_font)
        copy->m_font = m_font->Clone();
    return copy;
}

// Accepts both forms. A "qst" child marks the own form, with one font and one text. Otherwise the
// paragraphs are read: the runs of a paragraph are joined directly and paragraphs by a line break,
// so runs "A" and "B" followed by a paragraph "C" give "AB\r\nC". One font covers the whole text,
// so only the first run of the first paragraph is asked for its properties.
void TssRichText::LoadFromXml(const TssColorXmlElement& element, std::int32_t defaultSize)
{
    IssThemeColorSource* theme = m_chart ? m_chart->ThemeColors() : nullptr;
    m_font.reset();
    if (const TssColorXmlElement* own = element.FindChild(QStringLiteral("qst"))) {
        if (const TssColorXmlElement* txPr = own->FindChild(QStringLiteral("txPr")))
            LoadFont(m_chart, *txPr, defaultSize, m_font);
        const TssColorXmlElement* t = own->FindChild(QStringLiteral("t"));
        m_text = t ? t->Text() : QString();
        // The own form is complete at this point; the paragraph reading below would clear the text
        // just taken.
        return;
    }
    // The body's own text properties come first, as the base that the run properties are then laid
    // over.
    if (TssChartFont::HasTextProperties(element))
        LoadFont(m_chart, element, defaultSize, m_font);
    m_text.clear();
    const TssColorXmlElement* p = element.FindChild(QStringLiteral("p"));
    const TssColorXmlElement* r = p ? p->FindChild(QStringLiteral("r")) : nullptr;
    const TssColorXmlElement* rPr = r ? r->FindChild(QStringLiteral("rPr")) : nullptr;
    if (rPr) {
        // Remembers whether the font exists only for this run. If the run then sets nothing, the
        // font is dropped again, since a null font is what lets TssChartText::GetFont fall back to
        // the font of the surrounding text. A font that came from the body stays in either case.
        const bool created = !m_font;
        if (created)
            m_font = std::make_unique<TssChartFont>(defaultSize);
        if (!m_font->LoadRunProperties(*rPr, theme) && created)
            m_font.reset();
    }
    for (const auto& child : element.Children()) {
        if (child->LocalName() != QLatin1String("p"))
            continue;
        // The break depends on text gathered so far, not on the paragraph's position. Paragraphs
        // "", "A" give "A" with no leading break, while "A", "", "B" give "A\r\n\r\nB".
        if (!m_text.isEmpty())
            m_text += QStringLiteral("\r\n");
        for (const auto& run : child->Children()) {
            if (run->LocalName() != QLatin1String("r"))
                continue;
            if (const TssColorXmlElement* t = run->FindChild(QStringLiteral("t")))
                m_text += t->Text();
        }
    }
}

// The xlsx form writes one paragraph with one run, so the text goes out whole, line breaks
// included, under the single font. The own form writes the "qst" element that LoadFromXml looks
// for first.
void TssRichText::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("rich"));
    if (!writer.Context().OwnForm()) {
        // The prefix applies to the elements started within this block; "rich" was started before
        // it and keeps the surrounding prefix.
        TChartPrefixScope scope(writer, QStringLiteral("a"));
        // DrawingML requires bodyPr, even an empty one, and wants it and lstStyle ahead of the
        // paragraphs.
        writer.StartElement(QStringLiteral("bodyPr"));
        writer.EndElement();
        writer.StartElement(QStringLiteral("lstStyle"));
        writer.EndElement();
        writer.StartElement(QStringLiteral("p"));
        writer.StartElement(QStringLiteral("r"));
        // With no font the run properties are left out altogether, so that a reload finds no font
        // either.
        if (m_font) {
            writer.StartElement(QStringLiteral("rPr"));
            m_font->SaveRunProperties(writer);
            writer.EndElement();
        }
        writer.StartElement(QStringLiteral("t"));
        writer.WriteText(m_text);
        writer.EndElement();
        writer.EndElement();
        writer.EndElement();
    } else {
        writer.StartElement(QStringLiteral("qst"));
        if (m_font)
            m_font->SaveToTxPr(writer);
        writer.StartElement(QStringLiteral("t"));
        writer.WriteText(m_text);
        writer.EndElement();
        writer.EndElement();
    }
    writer.EndElement();
}

} // namespace charts

// ---------------------------------------------------------------- chart text

void TssChartText::Clear()
{
    // The default size is left alone, because LoadFromXml clears first and still needs it for the
    // fonts it creates.
    m_rich.reset();
    m_reference.Clear();
    m_hasReference = false;
    m_layout.reset();
    m_font.reset();
    SetShapeProperties(nullptr);
}

// Takes over the contents but keeps this text's own chart, against which the rich text and the
// shape properties are cloned. Clearing first drops parts that the source lacks, so the source
// must be a different object.
void TssChartText::Assign(const TssChartText& source)
{
    Clear();
    m_defaultSize = source.m_defaultSize;
    if (source.m_rich)
        m_rich = source.m_rich->Clone(m_chart);
    m_reference.Assign(source.m_reference);
    m_hasReference = source.m_hasReference;
    if (source.m_layout)
        m_layout = source.m_layout->Clone();
    if (source.m_font)
        m_font = source.m_font->Clone();
    if (source.ShapeProperties())
        SetShapeProperties(source.ShapeProperties()->Clone(m_chart));
}

// Picks out the parts it knows and passes over other names. That lets a title or a label hand in
// its whole element and read its remaining children itself.
void TssChartText::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("txPr")) {
            LoadFont(m_chart, *child, m_defaultSize, m_font);
        } else if (name == QLatin1String("spPr")) {
            SetShapeProperties(ReadTextShapeProperties(m_chart, *child));
        } else if (name == QLatin1String("layout")) {
            // A layout element without a manualLayout child means automatic placement, and leaves
            // the layout null.
            if (const TssColorXmlElement* manual = child->FindChild(QStringLiteral("manualLayout"))) {
                m_layout = std::make_unique<TssManualLayout>();
                m_layout->LoadFromXml(*manual);
            }
        } else if (name == QLatin1String("tx")) {
            if (const TssColorXmlElement* rich = child->FindChild(QStringLiteral("rich"))) {
                m_rich = std::make_unique<charts::TssRichText>(m_chart);
                m_rich->LoadFromXml(*rich, m_defaultSize);
            } else {
                // A tx without rich text is taken as a reference. The flag is what GetText,
                // renaming and row shifts test before they use the reference.
                m_hasReference = true;
                m_reference.ReadDataSource(*child);
            }
        }
    }
}

void TssChartText::SaveLayout(IssChartXmlWriter& writer) const
{
    if (m_layout)
        m_layout->SaveToXml(writer);
}

// Rich text takes precedence over a reference. With neither, nothing is written, not even an empty
// tx.
void TssChartText::SaveTx(IssChartXmlWriter& writer) const
{
    if (!HasText())
        return;
    writer.StartElement(QStringLiteral("tx"));
    if (m_rich)
        m_rich->SaveToXml(writer);
    else
        m_reference.SaveToXml(writer, false, nullptr, writer.Context().SheetNames);
    writer.EndElement();
}

void TssChartText::SaveShapeProperties(IssChartXmlWriter& writer) const
{
    if (ShapeProperties())
        ShapeProperties()->SaveToXml(writer);
}

void TssChartText::SaveFont(IssChartXmlWriter& writer) const
{
    if (m_font)
        m_font->SaveToTxPr(writer);
}

// The order of the own form. For xlsx the callers use the four separate methods instead, because
// that order differs between a title and a label and has other elements in between.
void TssChartText::SaveToXml(IssChartXmlWriter& writer) const
{
    SaveLayout(writer);
    SaveFont(writer);
    SaveShapeProperties(writer);
    SaveTx(writer);
}

// Rich text is returned as it is, with the automatic colour. A reference is read column by column,
// top to bottom, and joined with spaces: A1:B2 gives A1, A2, B1, B2. An unknown sheet or an
// invalid reference gives an empty string.
QString TssChartText::GetText(std::uint32_t& color) const
{
    color = ChartAutoColor;
    if (m_rich)
        return m_rich->Text();
    if (!m_hasReference || !m_chart || !m_chart->Sheet())
        return QString();
    TSheetDependency reference;
    m_reference.ToSheetDependency(m_chart->Sheet(), reference);
    TssWorkbook* workbook = m_chart->Workbook();
    // A reference without a sheet name points into the chart's own sheet. A named sheet needs the
    // workbook to look it up, and is null without one.
    TssSheet* sheet = reference.SheetName.isEmpty() ? m_chart->Sheet()
                                                    : (workbook ? workbook->FindSheet(reference.SheetName) : nullptr);
    if (!sheet || !reference.IsValid())
        return QString();
    TssRect range = reference.Range;
    // A whole column or row reads what the sheet uses of it.
    if (range.IsWholeColumns())
        range.SetBottom(std::min(range.GetBottom(), std::max(range.GetTop(), sheet->GetLastDataRow())));
    // The inner max keeps at least the first column when the used area ends before the range. From
    // column 1 with data up to column 5 the right edge becomes 5; with a last used column of 0 it
    // becomes 1.
    if (range.IsWholeRows())
        range.SetRight(std::min(range.GetRight(), std::max(range.GetLeft(), sheet->GetLastDataCol())));
    QStringList parts;
    const bool blanksAsZero = m_chart->DisplayBlanksAs() == TssDisplayBlanksAs::Zero;
    for (int col = range.GetLeft(); col <= range.GetRight(); ++col) {
        for (int row = range.GetTop(); row <= range.GetBottom(); ++row) {
            TssCell cell(sheet, col, row);
            QString text;
            std::uint32_t cellColor = ChartAutoColor;
            // A blank cell shows a zero in its own number format if the chart plots blanks as
            // zeros. Otherwise it goes through the normal display text like a filled cell.
            if (!cell.IsEmpty() || !blanksAsZero) {
                cell.GetDisplayTextAndColor(cellColor, text);
            } else if (workbook) {
                const auto zero = TssValue::CreateNumber(0);
                workbook->NumberFormatter().FormatValue(zero.get(), cell.GetNumberFormat(), text, cellColor);
            }
            // The first cell alone decides the colour. The test works because a part is added for
            // each cell, even when its text is empty.
            if (parts.isEmpty())
                color = cellColor;
            parts.append(text);
        }
    }
    // Empty parts keep their place, so "a", "" and "b" are joined with two spaces between the
    // letters.
    return parts.join(u' ');
}

// The font of the rich text wins over the one given for the text as a whole. The result may be
// null and stays owned by this text, so a later Clear, Assign or load makes it invalid.
TssChartFont* TssChartText::GetFont() const
{
    if (m_rich && m_rich->Font())
        return m_rich->Font();
    return m_font.get();
}

void TssChartText::RenameSheet(const QString& oldName, const QString& newName)
{
    if (m_hasReference)
        m_reference.RenameSheet(oldName, newName);
}

// A text without a reference cannot be affected; the reference is not even asked.
bool TssChartText::IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const
{
    return m_hasReference && m_reference.IsAffectedByRowShift(sheet, range);
}

// Returns false without touching the reference when none is set, so that rich text and empty texts
// count as unmoved.
bool TssChartText::ShiftRows(const TssSheet* sheet, const TssRect& range, int count)
{
    return m_hasReference && m_reference.ShiftRows(sheet, range, count);
}

// ---------------------------------------------------------------- title

void TssTitle::Assign(const TssTitle& source)
{
    // Only the contents are taken over; the title stays with its own chart.
    m_overlay = source.m_overlay;
    m_text.Assign(source.m_text);
}

void TssTitle::LoadFromXml(const TssColorXmlElement& element)
{
    // An absent overlay element means no overlay, so the flag has to be reset before each load.
    m_overlay = false;
    m_text.LoadFromXml(element);
    if (const TssColorXmlElement* overlay = element.FindChild(QStringLiteral("overlay")))
        m_overlay = ReadChartBool(*overlay, true);
}

// The xlsx schema fixes the sequence tx, layout, overlay, spPr, txPr, which is why the text is
// written in pieces around the overlay flag. The own form writes the flag first and then the text
// in one go.
void TssTitle::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("title"));
    if (!writer.Context().OwnForm()) {
        m_text.SaveTx(writer);
        m_text.SaveLayout(writer);
        WriteChartBool(writer, QStringLiteral("overlay"), m_overlay);
        m_text.SaveShapeProperties(writer);
        m_text.SaveFont(writer);
    } else {
        WriteChartBool(writer, QStringLiteral("overlay"), m_overlay);
        m_text.SaveToXml(writer);
    }
    writer.EndElement();
}

// Tries the title's own text, then a series name, then the localized default. Only the own text
// can bring a colour; the other two keep the automatic one.
QString TssTitle::GetText(std::uint32_t& color) const
{
    color = ChartAutoColor;
    if (m_text.HasText())
        return m_text.GetText(color);
    TssChartPlotArea* plotArea = m_chart ? m_chart->PlotArea() : nullptr;
    // A name is borrowed only when the chart has a single group, and it is that of the group's
    // first visible series. With two or more groups the default title is used.
    if (plotArea && plotArea->Groups().size() == 1 && !plotArea->Groups().front()->VisibleSeries().empty())
        return plotArea->Groups().front()->VisibleSeries().front()->GetSeriesName(false);
    return LangText(ChartTitleText);
}

// Without a manual layout the title is centred at the top of the inner area, sized to its wrapped
// text plus margins. With inner from 0 to 400, a text of 96 by 20 and a margin of 4, the size is
// 104 by 28 and the left edge (400 - 104) / 2 = 148, so the title spans 148 to 252.
TRect TssTitle::GetRect(bool useManualLayout, const TRect& inner, const TRect& outer) const
{
    std::uint32_t color = 0;
    const QString text = GetText(color);
    TssChartFont fallback(TitleFontSize);
    // The fallback is a local that lives to the end of the method, so the pointer may refer to it
    // here but must not be handed out.
    TssChartFont* font = m_text.GetFont() ? m_text.GetFont() : &fallback;
    const QFontMetrics metrics(font->CreateFont(m_chart ? m_chart->Zoom() : 1.0));
    // The text is measured in the full inner width and half the height. The lower bound of 0
    // covers an inner area whose margins have left it with a negative side.
    const QRect bound(0, 0, std::max(RectWidth(inner), 0), std::max(RectHeight(inner) / 2, 0));
    const QRect measured = metrics.boundingRect(bound, Qt::AlignCenter | Qt::TextWordWrap, text);
    // The chart's text margin on each side, which grows with the zoom as the text does.
    const int margin = m_chart ? m_chart->GetTextMargin() : 4;
    const int width = measured.width() + 2 * margin;
    const int height = measured.height() + 2 * margin;
    if (useManualLayout && m_text.Layout()) {
        // A manual layout may give only a position; an empty side then takes the measured size.
        // This happens before the clipping, so the filled-in edge is bounded too: a left of 350
        // and a width of 104 give a right edge of 454, cut to 400 if the outer area ends there.
        TRect r = m_text.Layout()->PlotRect(outer);
        if (r.Right <= r.Left)
            r.Right = r.Left + width;
        if (r.Bottom <= r.Top)
            r.Bottom = r.Top + height;
        r.Left = std::max(r.Left, outer.Left);
        r.Top = std::max(r.Top, outer.Top);
        r.Right = std::min(r.Right, outer.Right);
        r.Bottom = std::min(r.Bottom, outer.Bottom);
        return r;
    }
    const int left = inner.Left + (RectWidth(inner) - width) / 2;
    return TRect{left, inner.Top, left + width, inner.Top + height};
}

// Gathers what drawing needs. The font remains the title's own and may be null, which is why the
// default size goes along; it is the same size GetRect measures with when there is no font.
TssChartTextShape TssTitle::BuildShape(const TRect& inner, const TRect& outer) const
{
    TssChartTextShape shape;
    shape.Text = GetText(shape.Color);
    shape.Bounds = GetRect(true, inner, outer);
    shape.DrawingKey = TitleDrawingKey;
    shape.DefaultSize = TitleFontSize;
    shape.Layout = m_text.Layout();
    shape.ShapeProperties = m_text.ShapeProperties();
    shape.Font = m_text.GetFont();
    return shape;
}

// ---------------------------------------------------------------- label settings

TssDataLabelInfo::TssDataLabelInfo(TssChartGraphic* group) : Group(group)
{
    // Runs after Group is set, because Reset derives the separator through it.
    Reset();
}

void TssDataLabelInfo::Reset()
{
    // Everything but the group returns to its initial state, so that a load never mixes with
    // earlier settings.
    NumberFormat = nullptr;
    FormatCode.clear();
    SourceLinked = true;
    Position = TssLabelPosition::NotSet;
    ShowValue = ShowCategoryName = ShowSeriesName = ShowPercent = ShowLegendKey = ShowBubbleSize = false;
    ShowLabelRange = false;
    // True as long as no show flag has been read. The saves then leave the show elements out
    // instead of writing false for each.
    Defaults = true;
    // These flags record which elements were present, since a value equal to its default could not
    // tell that.
    PositionSet = SeparatorSet = NumberFormatSet = false;
    Delete = false;
    // Has to follow the clearing of the show flags, which GetDefaultSeparator reads. With them all
    // off it gives the list separator.
    Separator = GetDefaultSeparator();
}

// Copies all settings but stays in its own group. The member-wise copy overwrites Group too, so it
// is saved before and put back after, and only then used to find the target chart.
void TssDataLabelInfo::Assign(const TssDataLabelInfo& source)
{
    TssChartGraphic* group = Group;
    *this = source;
    Group = group;
    // A copy onto another workbook takes that workbook's equal format.
    if (TssChart* chart = Group ? Group->Chart() : nullptr; chart && chart->IsBeingCloned())
        NumberFormat = chart->MapClonedObject(source.NumberFormat);
}

// True if the settings say anything about what is shown, including that the label is deleted. A
// position, separator or number format alone does not count.
bool TssDataLabelInfo::Decides() const
{
    return Delete || ShowValue || ShowCategoryName || ShowSeriesName || ShowPercent || ShowLegendKey ||
           ShowBubbleSize || ShowLabelRange;
}

void TssDataLabelInfo::LoadFromXml(const TssColorXmlElement& element)
{
    Reset();
    TssChart* chart = Group ? Group->Chart() : nullptr;
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        // Reading a flag clears Defaults even when its value is false, so that an explicit "do not
        // show" is written back rather than lost.
        auto show = [&](bool& flag) {
            flag = ReadChartBool(*child, true);
            Defaults = false;
        };
        if (name == QLatin1String("dLblPos")) {
            Position = ParseLabelPosition(child->GetAttr(QStringLiteral("val")));
            PositionSet = true;
        } else if (name == QLatin1String("showVal")) {
            show(ShowValue);
        } else if (name == QLatin1String("showCatName")) {
            show(ShowCategoryName);
        } else if (name == QLatin1String("showSerName")) {
            show(ShowSeriesName);
        } else if (name == QLatin1String("showPercent")) {
            show(ShowPercent);
        } else if (name == QLatin1String("showLegendKey")) {
            show(ShowLegendKey);
        } else if (name == QLatin1String("showBubbleSize")) {
            show(ShowBubbleSize);
        } else if (name == QLatin1String("separator")) {
            Separator = child->Text();
            SeparatorSet = true;
        } else if (name == QLatin1String("numFmt")) {
            ReadChartNumFmt(chart, *child, NumberFormat, FormatCode, SourceLinked);
            NumberFormatSet = true;
        } else if (name == QLatin1String("delete")) {
            Delete = ReadChartBool(*child, true);
        } else if (name == QLatin1String("extLst")) {
            // The label-range flag sits inside an extension element instead of beside the other
            // show flags, but clears Defaults just as they do.
            const TssColorXmlElement* ext = child->FindChild(QStringLiteral("ext"));
            if (const TssColorXmlElement* range = ext ? ext->FindChild(QStringLiteral("showDataLabelsRange")) : nullptr) {
                ShowLabelRange = ReadChartBool(*range, true);
                Defaults = false;
            }
        }
    }
}

// Kept apart from SaveSettings because in xlsx the shape properties and the font stand between the
// number format and the remaining settings.
void TssDataLabelInfo::SaveNumFmt(IssChartXmlWriter& writer) const
{
    if (NumberFormatSet)
        WriteChartNumFmt(writer, NumberFormat, FormatCode, SourceLinked);
}

// Follows the sequence of the xlsx schema. One show flag read is enough to have all six written: a
// label that loaded only showVal as true saves showVal as true and the other five as false.
void TssDataLabelInfo::SaveSettings(IssChartXmlWriter& writer) const
{
    if (PositionSet)
        WriteChartVal(writer, QStringLiteral("dLblPos"), ToText(Position));
    if (!Defaults) {
        WriteChartBool(writer, QStringLiteral("showLegendKey"), ShowLegendKey);
        WriteChartBool(writer, QStringLiteral("showVal"), ShowValue);
        WriteChartBool(writer, QStringLiteral("showCatName"), ShowCategoryName);
        WriteChartBool(writer, QStringLiteral("showSerName"), ShowSeriesName);
        WriteChartBool(writer, QStringLiteral("showPercent"), ShowPercent);
        WriteChartBool(writer, QStringLiteral("showBubbleSize"), ShowBubbleSize);
    }
    if (SeparatorSet) {
        writer.StartElement(QStringLiteral("separator"));
        writer.WriteText(Separator);
        writer.EndElement();
    }
}

// Only a set flag is written, since Reset already makes a missing one false.
void TssDataLabelInfo::SaveExtensions(IssChartXmlWriter& writer) const
{
    if (Defaults || !ShowLabelRange)
        return;
    writer.StartElement(QStringLiteral("extLst"));
    writer.StartElement(QStringLiteral("ext"));
    writer.AddAttribute(QStringLiteral("uri"), QStringLiteral("{CE6537A1-D6FC-4f65-9D91-7224C49458BB}"));
    // The prefix is declared on the ext element itself, so it has to be written before the child
    // that uses it.
    writer.AddAttribute(QStringLiteral("xmlns:c15"), ChartC15Namespace);
    {
        TChartPrefixScope scope(writer, QStringLiteral("c15"));
        WriteChartBool(writer, QStringLiteral("showDataLabelsRange"), true);
    }
    writer.EndElement();
    writer.EndElement();
}

// The own form of the settings, with delete as one element among the others. The xlsx callers
// handle delete themselves, because there it replaces the other settings.
void TssDataLabelInfo::SaveToXml(IssChartXmlWriter& writer) const
{
    if (PositionSet)
        WriteChartVal(writer, QStringLiteral("dLblPos"), ToText(Position));
    if (Delete)
        WriteChartBool(writer, QStringLiteral("delete"), true);
    if (SeparatorSet) {
        writer.StartElement(QStringLiteral("separator"));
        writer.WriteText(Separator);
        writer.EndElement();
    }
    SaveNumFmt(writer);
    if (!Defaults) {
        WriteChartBool(writer, QStringLiteral("showLegendKey"), ShowLegendKey);
        WriteChartBool(writer, QStringLiteral("showVal"), ShowValue);
        WriteChartBool(writer, QStringLiteral("showCatName"), ShowCategoryName);
        WriteChartBool(writer, QStringLiteral("showSerName"), ShowSeriesName);
        WriteChartBool(writer, QStringLiteral("showPercent"), ShowPercent);
        WriteChartBool(writer, QStringLiteral("showBubbleSize"), ShowBubbleSize);
    }
    SaveExtensions(writer);
}

// A pie label showing category and percentage, but neither value nor series name, puts them on
// separate lines. Turning the value on as well goes back to the list separator.
QString TssDataLabelInfo::GetDefaultSeparator() const
{
    if (Group && Group->IsPieKind() && ShowCategoryName && ShowPercent && !ShowValue && !ShowSeriesName)
        return QStringLiteral("\r\n");
    return ChartListSeparator();
}

// Labels linked to their source carry no format of their own to replace, and are left alone.
void TssDataLabelInfo::ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat)
{
    if (!SourceLinked && NumberFormat == oldFormat)
        NumberFormat = newFormat;
}

// ---------------------------------------------------------------- one label

TssDataLabel::TssDataLabel(TssChartGraphic* group, TssChartSeries* series)
    : m_series(series), m_info(group), m_text(group ? group->Chart() : nullptr, LabelFontSize)
{
}

// The copy takes its group from the new series, or keeps the source's group when there is none.
// Both Assign calls leave that owner as the constructor set it.
std::unique_ptr<TssDataLabel> TssDataLabel::Clone(TssChartSeries* series) const
{
    auto copy = std::make_unique<TssDataLabel>(series ? series->Group() : m_info.Group, series);
    copy->m_info.Assign(m_info);
    copy->m_pointIndex = m_pointIndex;
    copy->m_text.Assign(m_text);
    return copy;
}

// The settings and the text are read from the same element, each taking only the names it knows.
void TssDataLabel::LoadFromXml(const TssColorXmlElement& element)
{
    const TssColorXmlElement* idx = element.FindChild(QStringLiteral("idx"));
    m_pointIndex = idx ? ReadChartInt(*idx, -1) : -1;
    // The index is the key under which TssDataLabels stores the label, so a missing one, read as
    // -1, is not acceptable.
    HX_ASSERT(m_pointIndex >= 0, kChartTextsModule, __LINE__);
    m_info.LoadFromXml(element);
    m_text.LoadFromXml(element);
}

// In xlsx a deleted label has only its index and the delete flag, apart from extensions. Otherwise
// text and settings are interleaved as the schema's sequence demands, with the extensions last.
void TssDataLabel::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("dLbl"));
    WriteChartVal(writer, QStringLiteral("idx"), m_pointIndex);
    if (!writer.Context().OwnForm()) {
        if (m_info.Delete) {
            WriteChartBool(writer, QStringLiteral("delete"), true);
        } else {
            m_text.SaveLayout(writer);
            m_text.SaveTx(writer);
            m_info.SaveNumFmt(writer);
            m_text.SaveShapeProperties(writer);
            m_text.SaveFont(writer);
            m_info.SaveSettings(writer);
        }
        m_info.SaveExtensions(writer);
    } else {
        m_info.SaveToXml(writer);
        m_text.SaveToXml(writer);
    }
    writer.EndElement();
}

// ---------------------------------------------------------------- labels

TssDataLabels::TssDataLabels(TssChartGraphic* group, TssChartSeries* series)
    : m_group(group), m_series(series), m_info(group)
{
}

// The shared settings go to the given group, while each point label takes its group from the
// series. The two arguments therefore have to belong together.
std::unique_ptr<TssDataLabels> TssDataLabels::Clone(TssChartGraphic* group, TssChartSeries* series) const
{
    auto copy = std::make_unique<TssDataLabels>(group, series);
    TssChart* chart = group ? group->Chart() : nullptr;
    copy->m_info.Assign(m_info);
    for (const auto& [index, label] : m_labels)
        copy->m_labels.emplace(index, label->Clone(series));
    copy->m_showLeaderLines = m_showLeaderLines;
    if (m_leaderLines)
        copy->m_leaderLines = m_leaderLines->Clone(chart);
    if (m_font)
        copy->m_font = m_font->Clone();
    if (ShapeProperties())
        copy->SetShapeProperties(ShapeProperties()->Clone(chart));
    return copy;
}

void TssDataLabels::LoadFromXml(const TssColorXmlElement& element)
{
    TssChart* chart = m_group ? m_group->Chart() : nullptr;
    // All parts are dropped first, since the loop only adds what the element contains. The shared
    // settings are reset by their own load.
    m_labels.clear();
    m_leaderLines.reset();
    m_font.reset();
    SetShapeProperties(nullptr);
    m_showLeaderLines = false;
    m_info.LoadFromXml(element);
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("dLbl")) {
            // Labels for single points need a series whose points they name; the labels of a whole
            // group have none.
            HX_ASSERT(m_series != nullptr, kChartTextsModule, __LINE__);
            auto label = std::make_unique<TssDataLabel>(m_group, m_series);
            label->LoadFromXml(*child);
            // Copied out before the label is moved into the map, after which the pointer can no
            // longer be used.
            const std::int32_t index = label->PointIndex();
            // Inserting does not overwrite an existing entry, so a second label for the same point
            // is reported by an exception instead of being dropped silently.
            if (!m_labels.emplace(index, std::move(label)).second)
                throw Exception(QStringLiteral("TCustomDictionary.Duplicate value"));
        } else if (name == QLatin1String("txPr")) {
            LoadFont(chart, *child, LabelFontSize, m_font);
        } else if (name == QLatin1String("spPr")) {
            SetShapeProperties(ReadTextShapeProperties(chart, *child));
        } else if (name == QLatin1String("showLeaderLines")) {
            m_showLeaderLines = ReadChartBool(*child, true);
        } else if (name == QLatin1String("leaderLines")) {
            HX_ASSERT(m_series != nullptr, kChartTextsModule, __LINE__);
            m_leaderLines = std::make_unique<TssShapeProperties>(chart);
            // Without shape properties the leader lines still exist, only empty, so the element is
            // written again on saving.
            if (const TssColorXmlElement* spPr = child->FindChild(QStringLiteral("spPr")))
                m_leaderLines->LoadFromXml(*spPr);
        }
    }
}

// "showLeaderLines" is written whatever its value, so that a set flag
// survives a save and a reload (reading takes a missing element as cleared).
void TssDataLabels::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("dLbls"));
    const bool xlsx = !writer.Context().OwnForm();
    // Shared by both forms because its place differs: xlsx wants the point labels ahead of the
    // common settings, the own form has them after.
    auto savePointLabels = [&] {
        if (m_series)
            for (const auto& [index, label] : m_labels)
                label->SaveToXml(writer);
    };
    if (xlsx) {
        savePointLabels();
        // As for a single label, delete takes the place of the remaining settings in xlsx, and
        // leader lines are left out as well.
        if (m_info.Delete) {
            WriteChartBool(writer, QStringLiteral("delete"), true);
        } else {
            m_info.SaveNumFmt(writer);
            if (ShapeProperties())
                ShapeProperties()->SaveToXml(writer);
            if (m_font)
                m_font->SaveToTxPr(writer);
            m_info.SaveSettings(writer);
            WriteChartBool(writer, QStringLiteral("showLeaderLines"), m_showLeaderLines);
            if (m_leaderLines) {
                writer.StartElement(QStringLiteral("leaderLines"));
                m_leaderLines->SaveToXml(writer);
                writer.EndElement();
            }
        }
        m_info.SaveExtensions(writer);
    } else {
        m_info.SaveToXml(writer);
        savePointLabels();
        if (m_font)
            m_font->SaveToTxPr(writer);
        if (ShapeProperties())
            ShapeProperties()->SaveToXml(writer);
        WriteChartBool(writer, QStringLiteral("showLeaderLines"), m_showLeaderLines);
        if (m_leaderLines) {
            writer.StartElement(QStringLiteral("leaderLines"));
            m_leaderLines->SaveToXml(writer);
            writer.EndElement();
        }
    }
    writer.EndElement();
}

// Null means that the point has no label of its own. The label stays owned by the map and is gone
// after the next load.
TssDataLabel* TssDataLabels::GetLabel(std::int32_t pointIndex) const
{
    const auto it = m_labels.find(pointIndex);
    return it == m_labels.end() ? nullptr : it->second.get();
}

void TssDataLabels::RenameSheet(const QString& oldName, const QString& newName)
{
    // Only the texts of single labels can hold references; the shared settings and font have none
    // to rename.
    for (auto& [index, label] : m_labels)
        label->Text().RenameSheet(oldName, newName);
}

bool TssDataLabels::IsAffectedByRowShift(const TssSheet* sheet, const TssRect& range) const
{
    // One affected label settles the answer, so the search stops there.
    for (const auto& [index, label] : m_labels)
        if (label->Text().IsAffectedByRowShift(sheet, range))
            return true;
    return false;
}

bool TssDataLabels::ShiftRows(const TssSheet* sheet, const TssRect& range, int count)
{
    bool moved = false;
    for (auto& [index, label] : m_labels)
        moved = label->Text().ShiftRows(sheet, range, count) || moved;
    return moved;
}

void TssDataLabels::ReplaceNumberFormat(TNumberFormat* oldFormat, TNumberFormat* newFormat)
{
    // The shared settings and each point label hold their own pointer to the format, so both have
    // to be updated.
    m_info.ReplaceNumberFormat(oldFormat, newFormat);
    for (auto& [index, label] : m_labels)
        label->Info().ReplaceNumberFormat(oldFormat, newFormat);
}

// ---------------------------------------------------------------- marker and point

std::unique_ptr<TssMarker> TssMarker::Clone(TssChart* chart) const
{
    // The shape properties are cloned for the given chart, which may differ from the source's.
    auto copy = std::make_unique<TssMarker>(chart);
    copy->m_symbol = m_symbol;
    copy->m_size = m_size;
    if (ShapeProperties())
        copy->SetShapeProperties(ShapeProperties()->Clone(chart));
    return copy;
}

// Returns false for an element without children, telling the caller to discard the marker. Members
// are not reset, so a fresh marker is expected, as TssDataPoint provides.
bool TssMarker::LoadFromXml(const TssColorXmlElement& element)
{
    if (element.GetChildCount() == 0)
        return false;
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("symbol")) {
            m_symbol = ParseMarkerSymbol(child->GetAttr(QStringLiteral("val")));
        } else if (name == QLatin1String("size")) {
            // Marker sizes keep to what the format allows.
            m_size = std::clamp(ReadChartInt(*child, 5), MinSize, MaxSize);
        } else if (name == QLatin1String("spPr")) {
            auto properties = std::make_unique<TssShapeProperties>(m_chart);
            properties->LoadFromXml(*child);
            SetShapeProperties(std::move(properties));
        }
    }
    return true;
}

void TssMarker::SaveToXml(IssChartXmlWriter& writer) const
{
    writer.StartElement(QStringLiteral("marker"));
    // Automatic symbols are implied by leaving the element out.
    if (m_symbol != TssMarkerSymbol::Auto)
        WriteChartVal(writer, QStringLiteral("symbol"), ToText(m_symbol));
    // A size of 5 is the format's default and needs no element; values of 0 or less count as not
    // set.
    if (m_size > 0 && m_size != 5)
        WriteChartVal(writer, QStringLiteral("size"), m_size);
    if (ShapeProperties())
        ShapeProperties()->SaveToXml(writer);
    writer.EndElement();
}

std::unique_ptr<TssDataPoint> TssDataPoint::Clone(TssChartSeries* series) const
{
    auto copy = std::make_unique<TssDataPoint>(series);
    // The chart comes from the new series, so that marker and shape properties are cloned for the
    // place where the copy will live.
    TssChart* chart = series ? series->Chart() : nullptr;
    copy->m_index = m_index;
    copy->m_explosion = m_explosion;
    copy->m_bubble3D = m_bubble3D;
    if (m_marker)
        copy->m_marker = m_marker->Clone(chart);
    if (ShapeProperties())
        copy->SetShapeProperties(ShapeProperties()->Clone(chart));
    return copy;
}

void TssDataPoint::LoadFromXml(const TssColorXmlElement& element)
{
    TssChart* chart = m_series ? m_series->Chart() : nullptr;
    // The value -1 stands for no explosion given; saving writes the element only from 0 upwards.
    m_explosion = -1;
    m_bubble3D = false;
    m_marker.reset();
    SetShapeProperties(nullptr);
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("idx")) {
            m_index = ReadChartInt(*child, 0);
        } else if (name == QLatin1String("explosion")) {
            // Only the upper end is bounded: 500 becomes 400, while a negative value stays as it
            // is and is therefore not saved.
            m_explosion = std::min(ReadChartInt(*child, 0), 400);
        } else if (name == QLatin1String("bubble3D")) {
            m_bubble3D = ReadChartBool(*child, false);
        } else if (name == QLatin1String("marker")) {
            auto marker = std::make_unique<TssMarker>(chart);
            // An empty marker element leaves the point without a marker of its own.
            if (marker->LoadFromXml(*child))
                m_marker = std::move(marker);
        } else if (name == QLatin1String("spPr")) {
            auto properties = std::make_unique<TssShapeProperties>(chart);
            properties->LoadFromXml(*child);
            SetShapeProperties(std::move(properties));
        }
    }
}

// The xlsx schema wants marker, bubble3D and explosion in that order, the own form the reverse.
// The elements before and after them are common to both.
void TssDataPoint::SaveToXml(IssChartXmlWriter& writer) const
{
    const bool xlsx = !writer.Context().OwnForm();
    writer.StartElement(QStringLiteral("dPt"));
    WriteChartVal(writer, QStringLiteral("idx"), m_index);
    // Written as a constant, because the point keeps no such setting.
    WriteChartBool(writer, QStringLiteral("invertIfNegative"), false);
    if (xlsx) {
        if (m_marker)
            m_marker->SaveToXml(writer);
        WriteChartBool(writer, QStringLiteral("bubble3D"), m_bubble3D);
        if (m_explosion >= 0)
            WriteChartVal(writer, QStringLiteral("explosion"), m_explosion);
    } else {
        if (m_explosion >= 0)
            WriteChartVal(writer, QStringLiteral("explosion"), m_explosion);
        WriteChartBool(writer, QStringLiteral("bubble3D"), m_bubble3D);
        if (m_marker)
            m_marker->SaveToXml(writer);
    }
    if (ShapeProperties())
        ShapeProperties()->SaveToXml(writer);
    writer.EndElement();
}
