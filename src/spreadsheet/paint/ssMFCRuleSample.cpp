/*
 * Draws one rule into a rectangle of the caller's canvas, with a separate helper for each kind of
 * rule. DrawMFCRuleSample checks for a painter, then picks the helper by the rule's kind. Icons
 * and data bars go through TssMFCRessources, the drawing that cells use too, so the sample follows
 * any change made there. Classic rules and colour scales are drawn here, on the canvas wrapper and
 * on its painter.
 */
#include "spreadsheet/paint/ssMFCRuleSample.h"

#include "common/base/HxException.h"
#include "spreadsheet/model/cells/ssMFCCellResult.h"
#include "spreadsheet/model/mfc/ssMFC.h"
#include "spreadsheet/paint/ssMFCRessources.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kSampleIconSize = 16;
// Index into the picture lists, which run 12, 16, 24 pixels, so 1 is the list that matches
// kSampleIconSize.
constexpr int kIconSizeList16 = 1;
constexpr double kSampleBarEnd = 75;

void DrawClassic(TssCanvasWrapper& canvas, const TssMFCRuleClassic& rule, const TRect& rect)
{
    const TssMFCStyle& style = rule.Style;
    // A rule may set just some attributes. Those it leaves open fall back to a solid pattern, the
    // automatic pattern colour and a white background.
    canvas.FillPatternRect(rect, style.HasPatternType() ? style.PatternType() : fsSolid,
                           style.HasPatternColor() ? style.PatternColor() : ssAutoColor,
                           style.HasBackColor() ? style.BackColor() : TssColor(0xFFFFFF));
    // Ten points at the screen's 96 dots per inch, whatever the device.
    QFont font = canvas.CurrentFont();
    font.setPixelSize(13);
    const uint8_t bits = style.FontStyle();
    font.setBold(style.HasBoldItalic() && (bits & fsBold));
    font.setItalic(style.HasBoldItalic() && (bits & fsItalic));
    font.setUnderline(style.HasUnderlineStrike() && (bits & fsUnderline));
    font.setStrikeOut(style.HasUnderlineStrike() && (bits & fsStrikeOut));
    // Read before the sample font is selected, so that the canvas can be given its own font back
    // at the end.
    const QFont previous = canvas.CurrentFont();
    canvas.SelectFontHandle(font, true);
    canvas.SetTextColor(style.HasFontColor() && style.FontColor() != ssAutoColor ? style.FontColor() : ssBlack);
    canvas.DrawCenteredText(QString::fromUtf16(ssMFCSampleText), rect);
    canvas.SelectFontHandle(previous, true);
}

void DrawIconSet(TssCanvasWrapper& canvas, const TssMFCRuleIconSet& rule, const TRect& rect)
{
    const int count = IconCountOf(rule.IconSet);
    // The width is split into five slots whatever the set's size, so a set of three fills the
    // first three. With a width of 200 a slot is 40, and the icon of band 2 starts at 80 + 12 = 92
    // from the left.
    const int fifth = RectWidth(rect) / 5;
    const int top = rect.Top + (RectHeight(rect) - kSampleIconSize) / 2;
    // Highest band first; a reversed set shows its icons the other way round.
    for (int band = 0; band < count && band < 5; ++band) {
        int set = rule.IconSet;
        int index = rule.Reverse ? count - 1 - band : band;
        const int threshold = count - 1 - band; // thresholds run from the lowest band
        if (rule.Custom && threshold >= 0 && threshold < int(rule.Thresholds.size())) {
            const TssMFCRuleIconSetObject* t = rule.Threshold(threshold);
            // A negative id means no icon for this band. Its slot stays empty and the later icons
            // keep their places.
            if (t->CustomIconId < 0)
                continue;
            set = t->CustomIconSet;
            index = t->CustomIconId;
        }
        const QImage* image = TssMFCRessources::GetImage(set, kIconSizeList16, index);
        if (!image)
            continue;
        const int left = rect.Left + band * fifth + (fifth - kSampleIconSize) / 2;
        const TRect dest = MakeRect(left, top, left + kSampleIconSize, top + kSampleIconSize);
        TssMFCRessources::DrawImage(*image, *canvas.Painter(), rect, dest);
    }
}

void DrawDataBar(TssCanvasWrapper& canvas, const TssMFCRuleDataBar& rule, const TRect& rect)
{
    // A cell result filled by hand stands in for an evaluated cell; just the data bar part is set.
    TssMFCCellResult result;
    result.HasDataBar = true;
    result.DataBar.EndPosition = kSampleBarEnd;
    result.DataBar.BarColor = rule.FillColor;
    result.DataBar.BorderColor = rule.BorderColor;
    result.DataBar.Border = rule.Border;
    result.DataBar.Gradient = rule.Gradient;
    TssMFCRessources::DrawDataBar(result, *canvas.Painter(), rect);
}

void FillGradient(QPainter& painter, int left, int right, int top, int bottom, TssColor from, TssColor to)
{
    if (right < left || bottom < top)
        return;
    // `right` is inclusive, so the gradient ends at right + 1, the far edge of the last pixel.
    QLinearGradient gradient(QPointF(left, 0), QPointF(right + 1, 0));
    gradient.setColorAt(0, ToQColor(from));
    gradient.setColorAt(1, ToQColor(to));
    painter.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), gradient);
}

void DrawColorScale(TssCanvasWrapper& canvas, const TssMFCRuleColorScale& rule, const TRect& rect)
{
    HX_CHECK(rule.Colors.size() >= 2);
    QPainter& p = *canvas.Painter();
    if (rule.Colors.size() == 2) {
        FillGradient(p, rect.Left, rect.Right, rect.Top, rect.Bottom, rule.Colors[0], rule.Colors[1]);
        return;
    }
    // Three colours make two gradients that meet at the second colour. The right one starts two
    // pixels early and paints over the seam: for 0 to 100 they cover 0 to 50 and 48 to 100.
    const int middle = (rect.Left + rect.Right) / 2;
    FillGradient(p, rect.Left, middle, rect.Top, rect.Bottom, rule.Colors[0], rule.Colors[1]);
    FillGradient(p, middle - 2, rect.Right, rect.Top, rect.Bottom, rule.Colors[1], rule.Colors[2]);
}

} // namespace

void DrawMFCRuleSample(TssCanvasWrapper& canvas, const TssMFCRule& rule, const TRect& rect)
{
    if (!canvas.Painter())
        return;
    // The casts are unchecked, so Kind() must agree with the rule's real class. A kind without a
    // case draws nothing.
    switch (rule.Kind()) {
    case TssMFCRuleKind::Classic:
        DrawClassic(canvas, static_cast<const TssMFCRuleClassic&>(rule), rect);
        break;
    case TssMFCRuleKind::IconSet:
        DrawIconSet(canvas, static_cast<const TssMFCRuleIconSet&>(rule), rect);
        break;
    case TssMFCRuleKind::DataBar:
        DrawDataBar(canvas, static_cast<const TssMFCRuleDataBar&>(rule), rect);
        break;
    case TssMFCRuleKind::ColorScale:
        DrawColorScale(canvas, static_cast<const TssMFCRuleColorScale&>(rule), rect);
        break;
    }
}
