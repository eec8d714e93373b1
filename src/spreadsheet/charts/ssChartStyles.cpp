/*
 * Reads, compares, clones and writes the fills, lines, shape properties and fonts of a chart as
 * DrawingML elements. ReadFillElement picks the fill class from an element's name, and
 * TssShapeProperties gathers a fill, a line and the line's own fill through it. ApplyDefaults then
 * fills the gaps and flags what it made, so that SaveToXml writes only what was set or loaded.
 * Fills and lines hold on to the chart they were made for, because loading takes theme colours,
 * picture hooks and the log from it; a clone is therefore given its target chart. Fonts stand
 * apart: they know no chart and get the theme colours as an argument.
 */
#include "spreadsheet/charts/ssChartStyles.h"

#include "common/lang/EngineText.h"

#include "common/base/HxFormat.h"
#include "common/progress/WorkTurnsDevice.h"
#include "common/system/ExecutableFiles.h"
#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPictureWriter.h"
#include "spreadsheet/drawingml/ChartNumeric.h"
#include "spreadsheet/drawingml/ChartPatternVocabulary.h"
#include "spreadsheet/charts/ssChartWriteContext.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/drawingml/ssColorXmlElement.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <typeinfo>

namespace {

const TLanguageStrings kInvalidHatch{u"motif de hachures \"%s\" inconnu", u"Invalid hatch style: %s"};

const QString kChartStylesModule = QStringLiteral("Spreadsheet/UssChartStyles");

// The writer's prefix switched for the content of an element and put back
// when the content is written, also when writing fails.
class TPrefixScope {
public:
    // The current prefix is saved in the initializer list, before the body switches it; read any
    // later, it would already be the new one.
    TPrefixScope(IssChartXmlWriter& writer, const QString& prefix) : m_writer(writer), m_saved(writer.CurrentPrefix())
    {
        m_writer.SwitchPrefix(prefix);
    }
    // The users open this scope after their wrapper element has started and let it end before that
    // element is closed, so spPr and txPr themselves are started and ended under the outer prefix.
    ~TPrefixScope() { m_writer.SwitchPrefix(m_saved); }
    // Not copyable, since a second object would put the prefix back a second time, at some later
    // moment.
    TPrefixScope(const TPrefixScope&) = delete;
    TPrefixScope& operator=(const TPrefixScope&) = delete;

private:
    IssChartXmlWriter& m_writer;
    QString m_saved;
};

QString IntText(std::int64_t v)
{
    return QString::number(v);
}

void WriteColorElement(IssChartXmlWriter& writer, const QString& name, TssXLColor& color)
{
    // The wrapper element only names the role of the colour (solidFill, fgClr, bgClr); the colour
    // writes its own content inside it.
    writer.StartElement(name);
    color.SaveToXml(writer);
    writer.EndElement();
}

// A colour compared as the fills compare theirs (resolved colour and alpha).
bool SameColor(const TssXLColor& a, const TssXLColor& b)
{
    // The comparison runs on copies, so the const arguments cannot be changed by it. A set colour
    // never matches an unset one, whatever their values.
    TssXLColor x = a;
    TssXLColor y = b;
    return x.IsSet() == y.IsSet() && x.Equals(y);
}

double DpiOf(int dotsPerMeter)
{
    // A meter holds 39.37 inches, so 3780 dots per meter give 96.012, which the rounding below
    // turns into 96, and 2835 give 72.009, taken as 72. Zero, negative or oversized values fall
    // back to 96. The result is thus never below 1, which GetScaledWidth and GetScaledHeight need
    // for their division.
    double dpi = dotsPerMeter * 0.0254;
    if (!std::isfinite(dpi) || dpi < 1 || dpi > MaxPictureDpi)
        return 96;
    // Whole dots per meter miss whole dots per inch by a little (96 dpi is 3779.5).
    if (std::fabs(dpi - std::round(dpi)) < 0.05)
        dpi = std::round(dpi);
    return dpi;
}

} // namespace

TssRelativeRect ReadRelativeRect(const TssColorXmlElement& element)
{
    // The four insets are kept as read, in fractions of PercentageUnit, and InsetByRelativeRect
    // turns them into pixels. The order must match the fields L, T, R, B, as the values are
    // assigned by position.
    return {element.GetAttrPercentage(QStringLiteral("l")), element.GetAttrPercentage(QStringLiteral("t")),
            element.GetAttrPercentage(QStringLiteral("r")), element.GetAttrPercentage(QStringLiteral("b"))};
}

void WriteRelativeRect(const TssRelativeRect& rect, IssChartXmlWriter& writer, const QString& elementName)
{
    // All four edges are written, zeros included; the callers in the fills test IsZero first and
    // leave the whole element out for a zero rectangle.
    writer.StartElement(elementName);
    writer.AddAttribute(QStringLiteral("l"), IntText(rect.L));
    writer.AddAttribute(QStringLiteral("t"), IntText(rect.T));
    writer.AddAttribute(QStringLiteral("r"), IntText(rect.R));
    writer.AddAttribute(QStringLiteral("b"), IntText(rect.B));
    writer.EndElement();
}

QRect InsetByRelativeRect(const QRect& rect, const TssRelativeRect& relative)
{
    // Right and bottom edges one past the last pixel: x + width, y + height.
    const double w = rect.width();
    // Each edge moves inwards by its share of the full width or height, not of what the other edge
    // left over. With x 10, width 200, L a quarter and R a half of PercentageUnit, left is 10 + 50
    // = 60 and right 210 - 100 = 110, so the width is 50. Negative shares move an edge outwards,
    // and shares that add up to more than the whole give a negative size, as nothing is normalised
    // here.
    const double h = rect.height();
    const int left = rect.x() + ChartTrunc(w * relative.L / PercentageUnit);
    const int top = rect.y() + ChartTrunc(h * relative.T / PercentageUnit);
    const int right = rect.x() + rect.width() - ChartTrunc(w * relative.R / PercentageUnit);
    const int bottom = rect.y() + rect.height() - ChartTrunc(h * relative.B / PercentageUnit);
    return QRect(left, top, right - left, bottom - top);
}

int FlipToWrapMode(TssTileFlip flip)
{
    // The values combine like bits: 1 for X, 2 for Y, and 3 for both. No flip, like any other
    // value, gives 0.
    switch (flip) {
    case TssTileFlip::X: return 1;
    case TssTileFlip::Y: return 2;
    case TssTileFlip::XY: return 3;
    default: return 0;
    }
}

int LineEndSizeFactor(TssLineEndSize size)
{
    // Medium has no case of its own and takes the default factor 3, as does any value not named
    // here.
    switch (size) {
    case TssLineEndSize::Large: return 5;
    case TssLineEndSize::Small: return 2;
    default: return 3;
    }
}

// ---------------------------------------------------------------- fills

TssShapeFillStyle::TssShapeFillStyle(TssChart* chart) : m_chart(chart)
{
    HX_ASSERT(chart != nullptr, kChartStylesModule, __LINE__);
}

bool TssShapeFillStyle::Equals(const TssShapeFillStyle* other) const
{
    // Compares the exact dynamic type, so fills of different classes are never equal and null
    // equals nothing. The overrides call this first, and their static_cast to their own class is
    // valid only because it returned true.
    return other && typeid(*other) == typeid(*this);
}

// The default for a fill that has nothing to read, such as noFill; ReadFillElement can call it on
// whatever it created without asking for the class.
void TssShapeFillStyle::LoadFromXml(const TssColorXmlElement&) {}

std::unique_ptr<TssShapeFillStyle> TssNoFill::Clone(TssChart* chart) const
{
    return std::make_unique<TssNoFill>(chart);
}

void TssNoFill::SaveToXml(IssChartXmlWriter& writer)
{
    writer.StartElement(QStringLiteral("noFill"));
    writer.EndElement();
}

std::unique_ptr<TssSolidFill> TssSolidFill::CreateFromColor(TssChart* chart, TColor color)
{
    auto fill = std::make_unique<TssSolidFill>(chart);
    fill->m_color.SetColor(color);
    return fill;
}

std::unique_ptr<TssShapeFillStyle> TssSolidFill::Clone(TssChart* chart) const
{
    auto fill = std::make_unique<TssSolidFill>(chart);
    fill->m_color = m_color;
    return fill;
}

bool TssSolidFill::Equals(const TssShapeFillStyle* other) const
{
    // The type test has to stay on the left: it stops the evaluation before the cast when other is
    // null or another kind of fill.
    return TssShapeFillStyle::Equals(other) && SameColor(m_color, static_cast<const TssSolidFill*>(other)->m_color);
}

void TssSolidFill::LoadFromXml(const TssColorXmlElement& element)
{
    m_color.LoadFromXml(element, m_chart->ThemeColors());
}

void TssSolidFill::SaveToXml(IssChartXmlWriter& writer)
{
    WriteColorElement(writer, QStringLiteral("solidFill"), m_color);
}

bool TssSolidFill::IsTransparent()
{
    // A colour that was never set does not count as transparent; only a set one with an alpha
    // below the opaque 255 does.
    return m_color.IsSet() && m_color.GetAlpha() < 255;
}

std::unique_ptr<TssShapeFillStyle> TssGradientFill::Clone(TssChart* chart) const
{
    // The copy is made field by field on a new object, since the constructor takes only the chart.
    // A field added to the class must be added here and in Equals, or clones lose it and differing
    // fills compare as equal.
    auto fill = std::make_unique<TssGradientFill>(chart);
    fill->m_stops = m_stops;
    fill->m_kind = m_kind;
    fill->m_angle = m_angle;
    fill->m_scaled = m_scaled;
    fill->m_pathType = m_pathType;
    fill->m_fillToRect = m_fillToRect;
    fill->m_tileRect = m_tileRect;
    fill->m_flip = m_flip;
    return fill;
}

bool TssGradientFill::Equals(const TssShapeFillStyle* other) const
{
    if (!TssShapeFillStyle::Equals(other))
        return false;
    const auto* o = static_cast<const TssGradientFill*>(other);
    // The counts are compared before the loop, which indexes both lists with the same i. Positions
    // are compared pairwise, so the lists have to be in the same order; LoadFromXml sorts the ones
    // it reads.
    if (m_stops.size() != o->m_stops.size())
        return false;
    for (std::size_t i = 0; i < m_stops.size(); ++i) {
        if (m_stops[i].Position != o->m_stops[i].Position || !SameColor(m_stops[i].Color, o->m_stops[i].Color))
            return false;
    }
    return m_kind == o->m_kind && m_angle == o->m_angle && m_scaled == o->m_scaled && m_pathType == o->m_pathType &&
           m_fillToRect == o->m_fillToRect && m_tileRect == o->m_tileRect && m_flip == o->m_flip;
}

void TssGradientFill::LoadFromXml(const TssColorXmlElement& element)
{
    m_stops.clear();
    m_kind = None;
    m_fillToRect = {};
    m_tileRect = {};
    m_flip = ParseTileFlip(element.GetAttr(QStringLiteral("flip")));
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("gsLst")) {
            for (const auto& gs : child->Children()) {
                if (gs->LocalName() != QLatin1String("gs"))
                    continue;
                TssGradientFillStop stop;
                stop.Position = gs->GetAttrPercentage(QStringLiteral("pos"));
                // The colour is read from the gs element itself, in which SaveToXml writes it,
                // next to the pos attribute.
                stop.Color.LoadFromXml(*gs, m_chart->ThemeColors());
                m_stops.push_back(std::move(stop));
            }
        } else if (name == QLatin1String("lin")) {
            m_kind = Linear;
            m_angle = child->GetAttrInt(QStringLiteral("ang"), 0);
            m_scaled = child->GetAttrBool(QStringLiteral("scaled"), false);
        } else if (name == QLatin1String("path")) {
            m_kind = Path;
            m_pathType = ParsePathType(child->GetAttr(QStringLiteral("path")));
            // fillToRect is looked for only inside path, the one place SaveToXml writes it;
            // without it the rectangle stays at the zeros set above.
            if (const TssColorXmlElement* rect = child->FindChild(QStringLiteral("fillToRect")))
                m_fillToRect = ReadRelativeRect(*rect);
        } else if (name == QLatin1String("tileRect")) {
            m_tileRect = ReadRelativeRect(*child);
        }
    }
    // Sorted before the padding below, which takes the front and back stops for the lowest and
    // highest positions.
    std::sort(m_stops.begin(), m_stops.end(),
              [](const TssGradientFillStop& a, const TssGradientFillStop& b) { return a.Position < b.Position; });
    // Makes the stops span the whole range by repeating the outer colours: stops at 20% and 80%
    // become 0, 20, 80 and 100%, and a single stop at 50% becomes three of one colour. Stops
    // already at the ends are left alone, so loading a saved gradient adds nothing. An empty list
    // stays empty, since there is no colour to repeat.
    if (!m_stops.empty()) {
        if (m_stops.front().Position != 0) {
            // The colour is copied into a local first, because the insert shifts the very elements
            // it is read from.
            TssGradientFillStop first{m_stops.front().Color, 0};
            m_stops.insert(m_stops.begin(), std::move(first));
        }
        if (m_stops.back().Position != PercentageUnit)
            m_stops.push_back({m_stops.back().Color, PercentageUnit});
    }
}

void TssGradientFill::SaveToXml(IssChartXmlWriter& writer)
{
    writer.StartElement(QStringLiteral("gradFill"));
    writer.AddAttribute(QStringLiteral("flip"), ToText(m_flip));
    writer.StartElement(QStringLiteral("gsLst"));
    for (TssGradientFillStop& stop : m_stops) {
        writer.StartElement(QStringLiteral("gs"));
        writer.AddAttribute(QStringLiteral("pos"), IntText(stop.Position));
        stop.Color.SaveToXml(writer);
        writer.EndElement();
    }
    writer.EndElement();
    // At most one of lin and path is written, by the kind, and a kind of None writes neither. The
    // children keep the order of the DrawingML schema: gsLst, then lin or path, then tileRect.
    if (m_kind == Linear) {
        writer.StartElement(QStringLiteral("lin"));
        writer.AddAttribute(QStringLiteral("ang"), IntText(m_angle));
        writer.AddAttribute(QStringLiteral("scaled"), m_scaled ? QStringLiteral("1") : QStringLiteral("0"));
        writer.EndElement();
    } else if (m_kind == Path) {
        writer.StartElement(QStringLiteral("path"));
        writer.AddAttribute(QStringLiteral("path"), ToText(m_pathType));
        if (!m_fillToRect.IsZero())
            WriteRelativeRect(m_fillToRect, writer, QStringLiteral("fillToRect"));
        writer.EndElement();
    }
    if (!m_tileRect.IsZero())
        WriteRelativeRect(m_tileRect, writer, QStringLiteral("tileRect"));
    writer.EndElement();
}

std::unique_ptr<TssShapeFillStyle> TssPatternFill::Clone(TssChart* chart) const
{
    auto fill = std::make_unique<TssPatternFill>(chart);
    fill->m_hatchStyle = m_hatchStyle;
    fill->m_foreground = m_foreground;
    fill->m_background = m_background;
    return fill;
}

bool TssPatternFill::Equals(const TssShapeFillStyle* other) const
{
    if (!TssShapeFillStyle::Equals(other))
        return false;
    const auto* o = static_cast<const TssPatternFill*>(other);
    return m_hatchStyle == o->m_hatchStyle && SameColor(m_foreground, o->m_foreground) &&
           SameColor(m_background, o->m_background);
}

void TssPatternFill::LoadFromXml(const TssColorXmlElement& element)
{
    // An unknown preset name ends the load with an exception instead of being replaced by some
    // other pattern. The name is cut to 40 characters, so an overlong attribute cannot swell the
    // message.
    const QString name = element.GetAttr(QStringLiteral("prst"));
    if (!TChartPatternVocabulary::TryGetHatchStyle(name, m_hatchStyle))
        throw Exception(EngineTextFmt(kInvalidHatch, name.left(40)));
    // Both colours start unset, so one whose element is absent stays unset and SaveToXml leaves
    // its element out again.
    m_foreground = TssXLColor();
    m_background = TssXLColor();
    if (const TssColorXmlElement* fg = element.FindChild(QStringLiteral("fgClr")))
        m_foreground.LoadFromXml(*fg, m_chart->ThemeColors());
    if (const TssColorXmlElement* bg = element.FindChild(QStringLiteral("bgClr")))
        m_background.LoadFromXml(*bg, m_chart->ThemeColors());
}

void TssPatternFill::SaveToXml(IssChartXmlWriter& writer)
{
    // The name is looked up before any element is started, so the exception for a style without a
    // name leaves no half-written pattFill behind.
    QString name;
    if (!TChartPatternVocabulary::TryGetHatchName(m_hatchStyle, name))
        throw Exception(Format(QStringLiteral("Hatch Style %d not found"), m_hatchStyle));
    writer.StartElement(QStringLiteral("pattFill"));
    writer.AddAttribute(QStringLiteral("prst"), name);
    if (m_foreground.IsSet())
        WriteColorElement(writer, QStringLiteral("fgClr"), m_foreground);
    if (m_background.IsSet())
        WriteColorElement(writer, QStringLiteral("bgClr"), m_background);
    writer.EndElement();
}

std::unique_ptr<TssShapeFillStyle> TssBlipFill::Clone(TssChart* chart) const
{
    // The encoded bytes and the decoded image are implicitly shared Qt values, so a clone neither
    // decodes again nor copies pixels. The resolution has to travel with the image, as the scaled
    // size is computed from both.
    auto fill = std::make_unique<TssBlipFill>(chart);
    fill->m_picture = m_picture;
    fill->m_image = m_image;
    fill->m_tileSx = m_tileSx;
    fill->m_tileSy = m_tileSy;
    fill->m_tileTx = m_tileTx;
    fill->m_tileTy = m_tileTy;
    fill->m_target = m_target;
    fill->m_flip = m_flip;
    fill->m_dpiX = m_dpiX;
    fill->m_dpiY = m_dpiY;
    fill->m_alphaAmount = m_alphaAmount;
    fill->m_fillRect = m_fillRect;
    fill->m_stretch = m_stretch;
    return fill;
}

bool TssBlipFill::Equals(const TssShapeFillStyle* other) const
{
    if (!TssShapeFillStyle::Equals(other))
        return false;
    // The encoded bytes stand for the picture; the decoded image and its resolution are not
    // compared. The target is, so the same picture reached under two names counts as different.
    const auto* o = static_cast<const TssBlipFill*>(other);
    return m_picture == o->m_picture && m_tileSx == o->m_tileSx && m_tileSy == o->m_tileSy && m_tileTx == o->m_tileTx &&
           m_tileTy == o->m_tileTy && m_target == o->m_target && m_flip == o->m_flip &&
           m_alphaAmount == o->m_alphaAmount && m_fillRect == o->m_fillRect && m_stretch == o->m_stretch;
}

void TssBlipFill::SetTile(std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty, TssTileFlip flip)
{
    // m_stretch is not touched here, and while it is true SaveToXml writes the stretch form and
    // leaves these tile values out.
    m_tileSx = sx;
    m_tileSy = sy;
    m_tileTx = tx;
    m_tileTy = ty;
    m_flip = flip;
}

void TssBlipFill::SetPicture(const QByteArray& picture, const QImage& decoded)
{
    m_picture = picture;
    // An image the caller has already decoded is used only together with its bytes, which saving
    // and comparing need. In the other cases DecodePicture decides, and for empty bytes it also
    // clears the image and the resolution left from an earlier picture.
    if (decoded.isNull() || picture.isEmpty()) {
        DecodePicture();
        return;
    }
    // Shared as it is: a conversion would copy the pixels for each chart.
    m_image = decoded;
    m_dpiX = DpiOf(decoded.dotsPerMeterX());
    m_dpiY = DpiOf(decoded.dotsPerMeterY());
}

// Decodes m_picture into m_image. Failure is not an error for the caller: the image stays null,
// the resolution stays at 96, the reason goes to the chart's log, and the bytes are kept, so the
// fill can still be compared and saved.
void TssBlipFill::DecodePicture()
{
    // Decoded in memory, under an allocation limit: a file's picture never
    // reaches a temporary file, and an absurd size is refused before any
    // pixel memory is taken.
    m_image = QImage();
    m_dpiX = m_dpiY = 96;
    if (m_picture.isEmpty())
        return;
    // The check for an executable has a device of its own, so whatever it reads does not move the
    // stream that the image is decoded from.
    QBuffer buffer(&m_picture);
    buffer.open(QIODevice::ReadOnly);
    if (IsExecutableStream(buffer)) {
        m_chart->Log(1, QStringLiteral("TssBlipFill: the picture is an executable, not an image"));
        return;
    }
    // Read as it is decoded, with the operation's turns: a large picture
    // takes seconds, and Cancel is heard within them.
    TWorkTurnsDevice stream(m_picture);
    QImageReader reader(&stream);
    reader.setAllocationLimit(MaxPictureAllocationMB);
    QImage image;
    const bool read = reader.read(&image);
    // Comes before the result is looked at, so that a stop requested during the read is raised
    // here and not logged as a picture that failed to decode.
    stream.RaiseStop();
    if (!read) {
        m_chart->Log(1, QStringLiteral("TssBlipFill: the picture is not decoded: ") + reader.errorString());
        return;
    }
    // Images decoded here all end up in one pixel format, while an image handed to SetPicture
    // keeps the format it came in.
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_dpiX = DpiOf(image.dotsPerMeterX());
    m_dpiY = DpiOf(image.dotsPerMeterY());
}

void TssBlipFill::LoadFromXml(const TssColorXmlElement& element)
{
    // Everything an element may leave out is reset first, so loading into a used object keeps
    // nothing of the former fill. The resolution is missing here because SetPicture sets it in
    // each of its branches.
    m_flip = TssTileFlip::None;
    m_alphaAmount = 0;
    m_stretch = false;
    m_fillRect = {};
    m_target.clear();
    m_picture.clear();
    m_image = QImage();
    m_tileSx = m_tileSy = m_tileTx = m_tileTy = 0;
    // The bytes and the image are gathered in locals and handed over once, after the loop.
    // SetPicture is therefore also reached when there is no blip element or its picture was not
    // found, with empty bytes.
    QByteArray picture;
    QImage decoded;
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("blip")) {
            // A qst child marks the form in which hooks of the chart supply the picture; without
            // it the embed attribute names a relationship. SaveToXml writes the same two forms.
            if (const TssColorXmlElement* qst = child->FindChild(QStringLiteral("qst"))) {
                // The archive hook goes before the block hook when both are set; with neither the
                // picture stays empty. The ready image is asked for only once bytes were found,
                // and if it comes back null SetPicture decodes the bytes itself.
                if (m_chart->ArchivePictureHook()) {
                    const QString target = qst->GetAttr(QStringLiteral("target"));
                    picture = m_chart->ArchivePictureHook()(target);
                    if (!picture.isEmpty() && m_chart->ArchiveImageHook())
                        decoded = m_chart->ArchiveImageHook()(target);
                } else if (m_chart->BlockPictureHook()) {
                    m_target = qst->GetAttr(QStringLiteral("ext"));
                    bool ok = false;
                    // The id is hexadecimal text, so "1F" gives 31. Text that does not parse, or a
                    // missing attribute, passes 0 to the hook.
                    const std::uint64_t id = qst->GetAttr(QStringLiteral("Id")).toULongLong(&ok, 16);
                    picture = m_chart->BlockPictureHook()(m_target, ok ? id : 0);
                }
            } else {
                // This form needs the chart's relationship list to be in place before loading,
                // hence the assertion. An id that is not in the list leaves the picture empty
                // without an error; with duplicate ids the first one counts.
                const auto* relationships = m_chart->PictureRelationships();
                HX_ASSERT(relationships != nullptr, kChartStylesModule, __LINE__);
                const QString id = child->GetAttr(QStringLiteral("embed"));
                for (const TssChartPictureRelationship& rel : *relationships) {
                    if (rel.Id == id) {
                        picture = rel.Picture;
                        m_target = rel.Target;
                        break;
                    }
                }
            }
            if (const TssColorXmlElement* alpha = child->FindChild(QStringLiteral("alphaModFix")))
                m_alphaAmount = alpha->GetAttrPercentage(QStringLiteral("amt"));
        } else if (name == QLatin1String("stretch")) {
            m_stretch = true;
            if (const TssColorXmlElement* rect = child->FindChild(QStringLiteral("fillRect")))
                m_fillRect = ReadRelativeRect(*rect);
        } else if (name == QLatin1String("tile")) {
            // sx and sy are scales read as percentages, tx and ty plain integer offsets that
            // default to 0.
            m_tileSx = child->GetAttrPercentage(QStringLiteral("sx"));
            m_tileSy = child->GetAttrPercentage(QStringLiteral("sy"));
            m_tileTx = child->GetAttrInt(QStringLiteral("tx"), 0);
            m_tileTy = child->GetAttrInt(QStringLiteral("ty"), 0);
            m_flip = ParseTileFlip(child->GetAttr(QStringLiteral("flip")));
        }
    }
    SetPicture(picture, decoded);
}

void TssBlipFill::SaveToXml(IssChartXmlWriter& writer)
{
    QString target;
    QString relationshipId;
    const TssChartWriteContext& context = writer.Context();
    // The form of the output decides who names the picture: in the own form the chart's naming
    // hook returns a target, otherwise the context's picture store takes the bytes and returns a
    // relationship id. At most one of the two strings is filled, and the code below tells the
    // forms apart by which one it is.
    if (context.OwnForm()) {
        if (m_chart->PictureNamingHook() && !m_picture.isEmpty())
            target = m_chart->PictureNamingHook()(m_picture);
    } else if (context.Pictures && !m_picture.isEmpty()) {
        QBuffer buffer(&m_picture);
        buffer.open(QIODevice::ReadOnly);
        // The format is detected from the bytes themselves, not from a file name; bytes that no
        // image plugin recognises are passed on as png.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        relationshipId = context.Pictures->AddPicture(
            m_picture, format.isEmpty() ? QStringLiteral("png") : QString::fromLatin1(format), m_image);
    }
    if (target.isEmpty() && relationshipId.isEmpty()) {
        // Nothing could name the picture: the element would point nowhere.
        m_chart->Log(1, QStringLiteral("TssBlipFill: the picture cannot be saved, written as noFill"));
        writer.StartElement(QStringLiteral("noFill"));
        writer.EndElement();
        return;
    }
    writer.StartElement(QStringLiteral("blipFill"));
    writer.StartElement(QStringLiteral("blip"));
    if (!target.isEmpty()) {
        writer.StartElement(QStringLiteral("qst"));
        writer.AddAttribute(QStringLiteral("target"), target);
        writer.EndElement();
    } else {
        // The r prefix is declared on the blip itself, so r:embed resolves without a declaration
        // further up. Both attributes have to be added before alphaModFix starts, as an XML
        // element takes its attributes ahead of its children.
        writer.AddAttribute(QStringLiteral("xmlns:r"),
                            QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships"));
        writer.AddAttribute(QStringLiteral("r:embed"), relationshipId);
    }
    // Zero stands for no alphaModFix, the value LoadFromXml starts from.
    if (m_alphaAmount != 0) {
        writer.StartElement(QStringLiteral("alphaModFix"));
        writer.AddAttribute(QStringLiteral("amt"), IntText(m_alphaAmount));
        writer.EndElement();
    }
    writer.EndElement();
    // Exactly one of stretch and tile is written. A fill that was loaded with neither gets a tile
    // element, with only those attributes that differ from zero or from no flip.
    if (m_stretch) {
        writer.StartElement(QStringLiteral("stretch"));
        if (!m_fillRect.IsZero())
            WriteRelativeRect(m_fillRect, writer, QStringLiteral("fillRect"));
        writer.EndElement();
    } else {
        writer.StartElement(QStringLiteral("tile"));
        if (m_flip != TssTileFlip::None)
            writer.AddAttribute(QStringLiteral("flip"), ToText(m_flip));
        if (m_tileSx != 0)
            writer.AddAttribute(QStringLiteral("sx"), IntText(m_tileSx));
        if (m_tileSy != 0)
            writer.AddAttribute(QStringLiteral("sy"), IntText(m_tileSy));
        if (m_tileTx != 0)
            writer.AddAttribute(QStringLiteral("tx"), IntText(m_tileTx));
        if (m_tileTy != 0)
            writer.AddAttribute(QStringLiteral("ty"), IntText(m_tileTy));
        writer.EndElement();
    }
    writer.EndElement();
}

int TssBlipFill::GetScaledWidth() const
{
    // Pixels divided by the picture's resolution are inches, which the screen resolution and the
    // zoom turn into screen pixels: 300 pixels at 300 dpi are one inch, or 96 pixels on a 96 dpi
    // screen at zoom 1, and 192 at zoom 2. A null image has width 0 and gives 0.
    return ChartRound(m_image.width() * m_chart->Zoom() * ScreenPixelsPerInch() / m_dpiX);
}

int TssBlipFill::GetScaledHeight() const
{
    return ChartRound(m_image.height() * m_chart->Zoom() * ScreenPixelsPerInch() / m_dpiY);
}

std::unique_ptr<TssShapeFillStyle> ReadFillElement(TssChart* chart, const TssColorXmlElement& element)
{
    // Null means that the element is not a fill. TssShapeProperties relies on that to try each
    // child in turn and skip the others, so an unknown name must not throw here. A fill that is
    // recognised but invalid may still throw from its LoadFromXml.
    const QString& name = element.LocalName();
    std::unique_ptr<TssShapeFillStyle> fill;
    if (name == QLatin1String("noFill"))
        fill = std::make_unique<TssNoFill>(chart);
    else if (name == QLatin1String("solidFill"))
        fill = std::make_unique<TssSolidFill>(chart);
    else if (name == QLatin1String("gradFill"))
        fill = std::make_unique<TssGradientFill>(chart);
    else if (name == QLatin1String("pattFill"))
        fill = std::make_unique<TssPatternFill>(chart);
    else if (name == QLatin1String("blipFill"))
        fill = std::make_unique<TssBlipFill>(chart);
    if (fill)
        fill->LoadFromXml(element);
    return fill;
}

// ---------------------------------------------------------------- lines

TssShapeLineStyle::TssShapeLineStyle(TssChart* chart) : m_chart(chart)
{
    HX_ASSERT(chart != nullptr, kChartStylesModule, __LINE__);
}

std::unique_ptr<TssShapeLineStyle> TssShapeLineStyle::Clone(TssChart* chart) const
{
    auto line = std::make_unique<TssShapeLineStyle>(chart);
    line->m_width = m_width;
    line->m_compound = m_compound;
    line->m_cap = m_cap;
    line->m_join = m_join;
    line->m_miterLimit = m_miterLimit;
    // The line ends are owned through pointers, so each clone gets copies of its own; a missing
    // end stays missing.
    if (m_headEnd)
        line->m_headEnd = std::make_unique<TssLineEnd>(*m_headEnd);
    if (m_tailEnd)
        line->m_tailEnd = std::make_unique<TssLineEnd>(*m_tailEnd);
    line->m_dash = m_dash;
    line->m_alignment = m_alignment;
    return line;
}

bool TssShapeLineStyle::Equals(const TssShapeLineStyle* other) const
{
    // Two missing ends are equal, one missing end differs from any present one, and two present
    // ends are compared by value.
    auto sameEnd = [](const TssLineEnd* a, const TssLineEnd* b) { return (!a && !b) || (a && b && *a == *b); };
    return other && m_width == other->m_width && m_compound == other->m_compound && m_cap == other->m_cap &&
           m_join == other->m_join && m_miterLimit == other->m_miterLimit &&
           sameEnd(m_headEnd.get(), other->m_headEnd.get()) && sameEnd(m_tailEnd.get(), other->m_tailEnd.get()) &&
           m_dash == other->m_dash && m_alignment == other->m_alignment;
}

void TssShapeLineStyle::LoadFromXml(const TssColorXmlElement& element)
{
    // A width beyond what any office suite draws (1,584 pt) is taken as that.
    m_width = std::clamp(element.GetAttrInt(QStringLiteral("w"), 0), 0, MaxLineWidthEmu);
    m_compound = ParseCompoundLine(element.GetAttr(QStringLiteral("cmpd")));
    m_cap = ParseLineCap(element.GetAttr(QStringLiteral("cap")));
    m_alignment = ParsePenAlignment(element.GetAttr(QStringLiteral("algn")));
    // The optional children are reset before the loop, so an absent join, dash or line end does
    // not keep its former value. The line's fill is not read here: TssShapeProperties holds it and
    // reads it from the same element.
    m_join = JoinNotSet;
    m_miterLimit = 0;
    m_dash = TssPresetDash::Solid;
    m_headEnd.reset();
    m_tailEnd.reset();
    for (const auto& child : element.Children()) {
        const QString& name = child->LocalName();
        if (name == QLatin1String("miter")) {
            m_join = JoinMiter;
            m_miterLimit = child->GetAttrPercentage(QStringLiteral("lim"));
        } else if (name == QLatin1String("round")) {
            m_join = JoinRound;
        } else if (name == QLatin1String("bevel")) {
            m_join = JoinBevel;
        } else if (name == QLatin1String("headEnd") || name == QLatin1String("tailEnd")) {
            auto end = std::make_unique<TssLineEnd>();
            end->Type = ParseLineEndType(child->GetAttr(QStringLiteral("type")));
            end->Length = ParseLineEndSize(child->GetAttr(QStringLiteral("len")));
            end->Width = ParseLineEndSize(child->GetAttr(QStringLiteral("w")));
            (name == QLatin1String("headEnd") ? m_headEnd : m_tailEnd) = std::move(end);
        } else if (name == QLatin1String("prstDash")) {
            m_dash = ParsePresetDash(child->GetAttr(QStringLiteral("val")));
        }
    }
}

void TssShapeLineStyle::SaveToXml(IssChartXmlWriter& writer, TssShapeFillStyle* lineFill)
{
    // The caller has already started the ln element, and these attributes must be added before the
    // first child. Values equal to the defaults are left out.
    if (m_width != 0)
        writer.AddAttribute(QStringLiteral("w"), IntText(m_width));
    if (m_compound != TssCompoundLine::Single)
        writer.AddAttribute(QStringLiteral("cmpd"), ToText(m_compound));
    if (m_cap != TssLineCap::NotSet)
        writer.AddAttribute(QStringLiteral("cap"), ToText(m_cap));
    if (m_alignment != TssPenAlignment::Center)
        writer.AddAttribute(QStringLiteral("algn"), ToText(m_alignment));
    // The line's fill belongs to TssShapeProperties and is passed in only to be written at this
    // place: the schema wants the fill first, then the dash, the join, the head end and the tail
    // end. Null writes no fill.
    if (lineFill)
        lineFill->SaveToXml(writer);
    writer.StartElement(QStringLiteral("prstDash"));
    writer.AddAttribute(QStringLiteral("val"), ToText(m_dash));
    writer.EndElement();
    switch (m_join) {
    case JoinMiter:
        writer.StartElement(QStringLiteral("miter"));
        writer.AddAttribute(QStringLiteral("lim"), IntText(m_miterLimit));
        writer.EndElement();
        break;
    case JoinRound:
        writer.StartElement(QStringLiteral("round"));
        writer.EndElement();
        break;
    case JoinBevel:
        writer.StartElement(QStringLiteral("bevel"));
        writer.EndElement();
        break;
    default:
        break;
    }
    auto writeEnd = [&writer](const QString& name, const TssLineEnd* end) {
        // An end of type None is written as no element at all, just like a missing one, and a
        // Medium length or width is left to the reader's default.
        if (!end || end->Type == TssLineEndType::None)
            return;
        writer.StartElement(name);
        writer.AddAttribute(QStringLiteral("type"), ToText(end->Type));
        if (end->Length != TssLineEndSize::Medium)
            writer.AddAttribute(QStringLiteral("len"), ToText(end->Length));
        if (end->Width != TssLineEndSize::Medium)
            writer.AddAttribute(QStringLiteral("w"), ToText(end->Width));
        writer.EndElement();
    };
    writeEnd(QStringLiteral("headEnd"), m_headEnd.get());
    writeEnd(QStringLiteral("tailEnd"), m_tailEnd.get());
}

// ---------------------------------------------------------------- shape properties

TssShapeProperties::TssShapeProperties(TssChart* chart) : m_chart(chart)
{
    HX_ASSERT(chart != nullptr, kChartStylesModule, __LINE__);
}

TssShapeProperties::~TssShapeProperties() = default;

void TssShapeProperties::Clear()
{
    m_fill.reset();
    m_lineFill.reset();
    m_line.reset();
    // The flags describe the parts just dropped. One left true would make SaveToXml skip a fill or
    // line loaded afterwards.
    m_fillDefaulted = m_lineFillDefaulted = m_lineDefaulted = false;
}

void TssShapeProperties::Assign(const TssShapeProperties* source)
{
    HX_ASSERT(source != nullptr, kChartStylesModule, __LINE__);
    // Without this return, assigning an object to itself would clear the parts before they could
    // be cloned.
    if (source == this)
        return;
    Clear();
    // The flags are copied with the parts, so a default stays a default in the copy and is not
    // written as if it had been set.
    m_fillDefaulted = source->m_fillDefaulted;
    m_lineFillDefaulted = source->m_lineFillDefaulted;
    m_lineDefaulted = source->m_lineDefaulted;
    // The parts are cloned for this object's chart, not the source's, which lets Assign carry
    // properties from one chart to another.
    if (source->m_fill)
        m_fill = source->m_fill->Clone(m_chart);
    if (source->m_lineFill)
        m_lineFill = source->m_lineFill->Clone(m_chart);
    if (source->m_line)
        m_line = source->m_line->Clone(m_chart);
}

std::unique_ptr<TssShapeProperties> TssShapeProperties::Clone(TssChart* chart) const
{
    auto copy = std::make_unique<TssShapeProperties>(chart);
    copy->Assign(this);
    return copy;
}

void TssShapeProperties::LoadFromXml(const TssColorXmlElement& element)
{
    Clear();
    for (const auto& child : element.Children()) {
        // The first fill among the children wins. Once there is one, later children are checked
        // only for ln, so a second fill is ignored.
        if (!m_fill) {
            m_fill = ReadFillElement(m_chart, *child);
            if (m_fill)
                continue;
        }
        if (child->LocalName() != QLatin1String("ln"))
            continue;
        m_line = std::make_unique<TssShapeLineStyle>(m_chart);
        m_line->LoadFromXml(*child);
        // Searches the children of ln a second time, now for the line's fill, as TssShapeLineStyle
        // passes over them. The first fill found ends the search.
        for (const auto& lnChild : child->Children()) {
            if (m_lineFill)
                break;
            m_lineFill = ReadFillElement(m_chart, *lnChild);
        }
    }
}

void TssShapeProperties::SaveToXml(IssChartXmlWriter& writer)
{
    // Parts made by ApplyDefaults are not written, and if nothing else is there even the spPr
    // element is left out. Saving thus gives the same result before and after the defaults were
    // applied.
    const bool fill = m_fill && !m_fillDefaulted;
    const bool lineFill = m_lineFill && !m_lineFillDefaulted;
    const bool line = m_line && !m_lineDefaulted;
    if (!fill && !lineFill && !line)
        return;
    writer.StartElement(QStringLiteral("spPr"));
    {
        TPrefixScope scope(writer, QStringLiteral("a"));
        if (fill)
            m_fill->SaveToXml(writer);
        if (lineFill || line) {
            writer.StartElement(QStringLiteral("ln"));
            // With an explicit line the fill goes through the line's SaveToXml, which puts it
            // after the attributes; a defaulted line fill is passed as null. When only the fill is
            // explicit, it is written alone and the defaulted line's settings are left out.
            if (line)
                m_line->SaveToXml(writer, lineFill ? m_lineFill.get() : nullptr);
            else
                m_lineFill->SaveToXml(writer);
            writer.EndElement();
        }
    }
    writer.EndElement();
}

void TssShapeProperties::ApplyDefaults(TColor fillColor, TColor lineColor, float lineWidth)
{
    auto defaultFill = [this](TColor color) -> std::unique_ptr<TssShapeFillStyle> {
        // The colour "none" becomes a TssNoFill object rather than a null pointer, so after
        // ApplyDefaults the fill, the line fill and the line all exist.
        if (color == ssColorNone)
            return std::make_unique<TssNoFill>(m_chart);
        return TssSolidFill::CreateFromColor(m_chart, color);
    };
    // Only missing parts are made, each with its flag, so loaded values stay as they are and a
    // second call, even with other colours, changes nothing.
    if (!m_fill) {
        m_fill = defaultFill(fillColor);
        m_fillDefaulted = true;
    }
    if (!m_lineFill) {
        m_lineFill = defaultFill(lineColor);
        m_lineFillDefaulted = true;
    }
    if (!m_line) {
        m_line = std::make_unique<TssShapeLineStyle>(m_chart);
        // The width comes in points and is stored in EMU, 12,700 to the point: 0.75 pt gives
        // 9,525. It is capped at the same maximum as loaded widths, and zero or less leaves the
        // new line's own width.
        if (lineWidth > 0)
            m_line->SetWidth(std::min<std::int32_t>(ChartRound(double(lineWidth) * EmuPerPoint), MaxLineWidthEmu));
        m_lineDefaulted = true;
    }
}

TssObjectWithShapeProperties::~TssObjectWithShapeProperties() = default;

void TssObjectWithShapeProperties::SetShapeProperties(std::unique_ptr<TssShapeProperties> properties)
{
    // Takes ownership; the former properties are destroyed, and null leaves the object without
    // any.
    m_shapeProperties = std::move(properties);
}

void ClearResolvedStyles(TssResolvedStyles& styles)
{
    // Assigning a fresh value resets every field at once, including any added to the struct later.
    styles = TssResolvedStyles();
}

// ---------------------------------------------------------------- fonts

TssChartFont::TssChartFont(std::int32_t defaultSize) : m_defaultSize(defaultSize), m_size(defaultSize)
{
    Reset();
}

void TssChartFont::Reset()
{
    m_typeface = QStringLiteral("Calibri");
    // Goes back to the default size this font was built with, not to one fixed size, so fonts made
    // for different uses reset differently.
    m_size = m_defaultSize;
    m_style = 0;
    m_charset = 0;
    m_pitchFamily = 0;
    m_color = TssXLColor();
    // The colour is set to 0 rather than left unset. SaveRunProperties takes 0 with full alpha for
    // the default and writes no solidFill for it.
    m_color.SetColor(0);
    m_rotation = 0;
    m_hasRotation = false;
}

void TssChartFont::Assign(const TssChartFont& source)
{
    Reset();
    m_typeface = source.m_typeface;
    m_charset = source.m_charset;
    m_pitchFamily = source.m_pitchFamily;
    m_color = source.m_color;
    m_style = source.m_style;
    // The default size is taken over too, so a later Reset of this font returns to the source's
    // default.
    m_defaultSize = source.m_defaultSize;
    m_size = source.m_size;
    m_hasRotation = source.m_hasRotation;
    m_rotation = source.m_rotation;
}

std::unique_ptr<TssChartFont> TssChartFont::Clone() const
{
    auto font = std::make_unique<TssChartFont>(m_defaultSize);
    font->Assign(*this);
    return font;
}

bool TssChartFont::Equals(TssChartFont* other)
{
    // The default size counts as well: two fonts that look alike now but would reset to different
    // sizes are not equal.
    return other && m_typeface == other->m_typeface && m_charset == other->m_charset &&
           m_pitchFamily == other->m_pitchFamily && m_color.Equals(other->m_color) && m_style == other->m_style &&
           m_size == other->m_size && m_hasRotation == other->m_hasRotation && m_rotation == other->m_rotation &&
           m_defaultSize == other->m_defaultSize;
}

bool TssChartFont::HasTextProperties(const TssColorXmlElement& txPr)
{
    // Tells whether the element carries anything worth loading: some attribute or child on bodyPr,
    // or a defRPr under the first paragraph's pPr. The mere presence of defRPr is enough, even an
    // empty one.
    const TssColorXmlElement* body = txPr.FindChild(QStringLiteral("bodyPr"));
    if (body && (body->AttributeCount() > 0 || body->GetChildCount() > 0))
        return true;
    const TssColorXmlElement* p = txPr.FindChild(QStringLiteral("p"));
    const TssColorXmlElement* pPr = p ? p->FindChild(QStringLiteral("pPr")) : nullptr;
    return pPr && pPr->FindChild(QStringLiteral("defRPr"));
}

void TssChartFont::LoadFromTxPr(const TssColorXmlElement& txPr, IssThemeColorSource* themeColors)
{
    Reset();
    if (const TssColorXmlElement* body = txPr.FindChild(QStringLiteral("bodyPr"))) {
        m_hasRotation = body->HasAttribute(QStringLiteral("rot"));
        m_rotation = body->GetAttrInt(QStringLiteral("rot"), 0);
        // Angles are in 60,000ths of a degree, so the limit is one full turn either way: 5400000,
        // a quarter turn, is kept, while 21600001 is dropped. A value out of range is treated as
        // no rotation at all, so SaveToTxPr does not write it back.
        if (m_rotation < -21600000 || m_rotation > 21600000) {
            m_hasRotation = false;
            m_rotation = 0;
        }
    }
    // Each step down to defRPr may be missing; the font then keeps the values Reset gave it, apart
    // from the rotation read above.
    const TssColorXmlElement* p = txPr.FindChild(QStringLiteral("p"));
    const TssColorXmlElement* pPr = p ? p->FindChild(QStringLiteral("pPr")) : nullptr;
    const TssColorXmlElement* defRPr = pPr ? pPr->FindChild(QStringLiteral("defRPr")) : nullptr;
    if (defRPr)
        LoadRunProperties(*defRPr, themeColors);
}

bool TssChartFont::LoadRunProperties(const TssColorXmlElement& element, IssThemeColorSource* themeColors)
{
    // False means that the element says nothing about the font: it has just a lang attribute, or
    // neither attributes nor children. The font is then unchanged.
    if (element.AttributeCount() == 1 && element.HasAttribute(QStringLiteral("lang")))
        return false;
    if (element.AttributeCount() == 0 && element.GetChildCount() == 0)
        return false;
    // The size is in hundredths of a point, so 1100 is 11 pt. A missing, zero or negative size
    // keeps the current one; others are clamped to the allowed range.
    const int size = element.GetAttrInt(QStringLiteral("sz"), 0);
    if (size > 0)
        m_size = std::clamp(size, MinFontSize, MaxFontSize);
    // The style bits are only added here, never cleared, so the result builds on what the font
    // already had. LoadFromTxPr calls Reset first and so starts from none.
    if (element.GetAttrBool(QStringLiteral("b"), false))
        m_style |= FontBold;
    if (element.GetAttrBool(QStringLiteral("i"), false))
        m_style |= FontItalic;
    // Every underline kind other than none becomes the one underline bit, and SaveRunProperties
    // writes it as a single line, so a double underline comes back as sng.
    if (element.HasAttribute(QStringLiteral("u")) && element.GetAttr(QStringLiteral("u")) != QLatin1String("none"))
        m_style |= FontUnderline;
    if (element.HasAttribute(QStringLiteral("strike")) &&
        element.GetAttr(QStringLiteral("strike")) != QLatin1String("noStrike"))
        m_style |= FontStrikeOut;
    m_charset = 0;
    m_pitchFamily = 0;
    for (const auto& child : element.Children()) {
        if (child->LocalName() == QLatin1String("solidFill")) {
            m_color.LoadFromXml(*child, themeColors);
        } else if (child->LocalName() == QLatin1String("latin")) {
            m_typeface = child->GetAttr(QStringLiteral("typeface"));
            m_charset = std::uint8_t(child->GetAttrInt(QStringLiteral("charset"), 0));
            m_pitchFamily = std::uint8_t(child->GetAttrInt(QStringLiteral("pitchFamily"), 0));
        }
        // A typeface beginning with a plus sign, such as +mn-lt, refers to a font of the theme and
        // is no family name that QFont could find, so Calibri takes its place.
        if (m_typeface.startsWith(u'+'))
            m_typeface = QStringLiteral("Calibri");
    }
    return true;
}

void TssChartFont::SaveToTxPr(IssChartXmlWriter& writer)
{
    writer.StartElement(QStringLiteral("txPr"));
    {
        TPrefixScope scope(writer, QStringLiteral("a"));
        writer.StartElement(QStringLiteral("bodyPr"));
        // Depends on the flag and not on the value, so an explicit rotation of 0 is written again
        // and stays distinct from no rotation.
        if (m_hasRotation)
            writer.AddAttribute(QStringLiteral("rot"), IntText(m_rotation));
        writer.EndElement();
        writer.StartElement(QStringLiteral("p"));
        writer.StartElement(QStringLiteral("pPr"));
        writer.StartElement(QStringLiteral("defRPr"));
        SaveRunProperties(writer);
        writer.EndElement();
        writer.EndElement();
        writer.EndElement();
    }
    writer.EndElement();
}

void TssChartFont::SaveRunProperties(IssChartXmlWriter& writer)
{
    // The size and style attributes have to come before solidFill and latin, which are children of
    // the element the caller has started.
    writer.AddAttribute(QStringLiteral("sz"), IntText(m_size));
    if (m_style & FontBold)
        writer.AddAttribute(QStringLiteral("b"), QStringLiteral("1"));
    if (m_style & FontItalic)
        writer.AddAttribute(QStringLiteral("i"), QStringLiteral("1"));
    if (m_style & FontUnderline)
        writer.AddAttribute(QStringLiteral("u"), QStringLiteral("sng"));
    if (!(m_style & FontStrikeOut))
        writer.AddAttribute(QStringLiteral("strike"), QStringLiteral("noStrike"));
    // Opaque black is left out because Reset restores it before the next load; black with another
    // alpha is still written.
    if (m_color.GetColor() != 0 || m_color.GetAlpha() != 255)
        WriteColorElement(writer, QStringLiteral("solidFill"), m_color);
    writer.StartElement(QStringLiteral("latin"));
    writer.AddAttribute(QStringLiteral("typeface"), m_typeface);
    writer.AddAttribute(QStringLiteral("charset"), IntText(m_charset));
    writer.AddAttribute(QStringLiteral("pitchFamily"), IntText(m_pitchFamily));
    writer.EndElement();
}

QFont TssChartFont::CreateFont(double zoom) const
{
    QFont font(m_typeface);
    // Points become pixels by the screen resolution and the zoom: 11 pt on a 96 dpi screen is
    // 14.67, rounded to 15, and at zoom 2 it is 29.33, rounded to 29. The clamp keeps at least 1,
    // as Qt accepts no pixel size of 0 or less, and a size that is not finite also becomes 1.
    const double pixels = GetSizeInPoints() * ScreenPixelsPerInch() / PointsPerInch * zoom;
    font.setPixelSize(std::clamp(std::isfinite(pixels) ? int(std::lround(pixels)) : 1, 1, 100000));
    font.setBold(m_style & FontBold);
    font.setItalic(m_style & FontItalic);
    font.setUnderline(m_style & FontUnderline);
    font.setStrikeOut(m_style & FontStrikeOut);
    return font;
}

// ---------------------------------------------------------------- hatches
