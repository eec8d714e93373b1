/*
 * Draws two ring gauges side by side for one campaign: answered against unanswered questionnaires,
 * then validated, invalidated and pending answers. SetCampaign stores a private copy and repaints;
 * paintEvent and Render both go through PaintTo, so the screen and the image come from the same
 * code. PaintTo fills the background, checks that a gauge fits, and calls DrawGauge for each
 * rectangle, which hands a freshly computed geometry to DrawRespondents or DrawValidation. Those
 * two paint the central disc, its separators and its counters, then the outer ring, whose segments
 * follow the real proportions. Both dereference m_campaign unchecked, so they rely on PaintTo
 * returning early when there is none.
 */
#include "forms/workflow/WorkflowPanel.h"

#include "common/lang/LanguageManager.h"
#include "common/system/ScreenPixelsPerInch.h"
#include "forms/workflow/WorkflowGeometry.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

const QColor TWorkflowPanel::PanelBackground(240, 240, 240);
const QColor TWorkflowPanel::GaugeBackground(255, 255, 255);
const QColor TWorkflowPanel::TitleColour(32, 175, 208);
const QColor TWorkflowPanel::AnsweredColour(32, 208, 181);
const QColor TWorkflowPanel::LightColour(242, 245, 248);
const QColor TWorkflowPanel::InvalidColour(255, 112, 112);
const QColor TWorkflowPanel::LightTextColour(204, 204, 204);

namespace {

const TLanguageStrings kRespondents{u"Répondants", u"Respondents"};
const TLanguageStrings kValidation{u"Validation", u"Validation"};
const TLanguageStrings kAnswers{u"Réponses", u"Answers"};
const TLanguageStrings kAnswer{u"Réponse", u"Answer"};
const TLanguageStrings kWithoutAnswer{u"Sans réponse", u"Without answer"};
const TLanguageStrings kValidatedPlural{u"Validées", u"Validated"};
const TLanguageStrings kValidatedOne{u"Validée", u"Validated"};
const TLanguageStrings kInvalidatedPlural{u"Invalidées", u"Invalidated"};
const TLanguageStrings kInvalidatedOne{u"Invalidée", u"Invalidated"};
const TLanguageStrings kPending{u"En attente", u"Pending"};

constexpr double kPi = 3.14159265358979323846;

// At 96 pixels per inch: two gauges of about 125 pixels' radius.
constexpr int kPreferredWidth = 600;
constexpr int kPreferredHeight = 320;

// The plural starts at 2: counts of 0 and 1 both take the singular caption, in either language.
QString CountCaption(std::int64_t count, const TLanguageStrings& plural, const TLanguageStrings& one)
{
    return LangText(count > 1 ? plural : one);
}

} // namespace

// Registers the panel for language changes when a language manager exists; the destructor makes
// the matching call, so the two must stay paired.
TWorkflowPanel::TWorkflowPanel(QWidget* parent) : QWidget(parent)
{
    // Every pixel is painted here: no background erase before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleFont.setBold(true);
    m_numberFont.setBold(true);
    m_captionFont.setBold(true);
    if (const auto manager = Languages())
        manager->RegisterComponent(this);
}

TWorkflowPanel::~TWorkflowPanel()
{
    // The manager is looked up and tested again rather than kept from the constructor, because
    // Languages() may return none.
    if (const auto manager = Languages())
        manager->UnregisterComponent(this);
}

void TWorkflowPanel::SetCampaign(const THxCampagne* campaign)
{
    // The clone is made before the old copy is released, so passing the panel's own Campaign()
    // back in works.
    m_campaign = campaign ? campaign->Clone() : nullptr;
    repaint();
}

QFont TWorkflowPanel::FontOf(const QFont& base, int points)
{
    QFont font(base);
    font.setBold(true);
    // QFont accepts only pixel sizes above zero, so a size that rounds down to nothing is raised
    // to 1.
    font.setPixelSize(std::max(1, WorkflowFontPixels(points, TScreenMetrics::PixelsPerInch())));
    return font;
}

QSize TWorkflowPanel::sizeHint() const
{
    return {ScaleToScreenPPI(kPreferredWidth), ScaleToScreenPPI(kPreferredHeight)};
}

void TWorkflowPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintTo(painter);
}

QImage TWorkflowPanel::Render()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; PaintTo then covers this black with the panel
    // background.
    image.fill(Qt::black);
    QPainter painter(&image);
    PaintTo(painter);
    // The painter has to let go of the image before it is returned, since a paint device must
    // outlive the painting on it.
    painter.end();
    return image;
}

void TWorkflowPanel::PaintTo(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.fillRect(rect(), PanelBackground);
    if (!m_campaign)
        return;
    const TGaugeRects rects = WorkflowGaugeRects(width(), height());
    const QFont title = FontOf(m_titleFont, 15);
    // The title's height enters the gauge geometry. DrawGauge measures the same font at 15 points
    // again, so a change of size here must be made there too.
    const double titleHeight = QFontMetricsF(title).height();
    // A panel too small for the gauges keeps its background alone.
    if (!WorkflowGaugeGeometry(rects.Respondents, titleHeight).Fits)
        return;
    DrawGauge(painter, rects.Respondents, true, LangText(kRespondents));
    DrawGauge(painter, rects.Validation, false, LangText(kValidation));
}

void TWorkflowPanel::DrawGauge(QPainter& painter, const QRect& rect, bool isRespondents, const QString& title)
{
    painter.fillRect(rect, GaugeBackground);
    const QFont titleFont = FontOf(m_titleFont, 15);
    const TGaugeGeometry g = WorkflowGaugeGeometry(rect, QFontMetricsF(titleFont).height());
    painter.setFont(titleFont);
    painter.setPen(TitleColour);
    // The title's top is the panel's fixed ordinate 8, whatever the rectangle's.
    painter.drawText(QRect(rect.x(), 8, rect.width(), g.TitleBand), Qt::AlignCenter | Qt::TextSingleLine, title);
    if (isRespondents)
        DrawRespondents(painter, g);
    else
        DrawValidation(painter, g);
}

void TWorkflowPanel::DrawRespondents(QPainter& painter, const TGaugeGeometry& g)
{
    const THxCampagne& c = *m_campaign;
    const QRect disc = g.Disc();
    painter.setPen(Qt::NoPen);
    painter.setBrush(AnsweredColour);
    // drawPie counts in sixteenths of a degree, anticlockwise from three o'clock: 0 to 180 * 16 =
    // 2880 is the upper half, and the next 2880 the lower. The halves are fixed and do not follow
    // the counts; only the ring does.
    painter.drawPie(disc, 0, 180 * 16);
    painter.setBrush(LightColour);
    painter.drawPie(disc, 180 * 16, 180 * 16);
    // A horizontal bar of thickness T over the centre line separates the two halves. It is painted
    // after the pies, which would otherwise cover it.
    painter.fillRect(QRect(g.Left, g.Cy - g.T / 2, g.Size, g.T), GaugeBackground);

    const std::int64_t answered = c.NbQstReponse;
    const std::int64_t without = WithoutAnswerCount(c.NbQstSent, c.NbQstReponse);
    // The answered counter is centred in a box R2 high just above the centre, and the unanswered
    // one in an equal box just below it.
    DrawCounter(painter, QRectF(g.Cx - g.R2, g.Cy - g.R2, 2 * g.R2, g.R2), CountCaption(answered, kAnswers, kAnswer),
                answered, GaugeBackground, g);
    DrawCounter(painter, QRectF(g.Cx - g.R2, g.Cy, 2 * g.R2, g.R2), LangText(kWithoutAnswer), without,
                LightTextColour, g);

    for (const TRingShare& share : RespondentShares(c.NbQstSent, c.NbQstReponse)) {
        if (!share.Drawn)
            continue;
        const bool dark = share.Kind == TWorkflowShare::Answered;
        DrawRingSegment(painter, g, share.StartDegrees, share.SweepDegrees, dark ? AnsweredColour : LightColour,
                        share.Label(), dark ? GaugeBackground : LightTextColour);
    }
}

void TWorkflowPanel::DrawValidation(QPainter& painter, const TGaugeGeometry& g)
{
    const THxCampagne& c = *m_campaign;
    const QRect disc = g.Disc();
    // Three equal sectors of 120 degrees, anticlockwise from 30: validated at the top (30 to 150),
    // pending at the lower left (150 to 270), invalidated at the lower right (270 to 390, which is
    // 30 again).
    const struct {
        double Start;
        const QColor* Fill;
    } sectors[] = {{30, &AnsweredColour}, {150, &LightColour}, {270, &InvalidColour}};
    painter.setPen(Qt::NoPen);
    for (const auto& sector : sectors) {
        QPainterPath path(QPointF(g.Cx, g.Cy));
        // arcTo first draws a line from the centre to the arc's start, and closing the subpath
        // draws the other radius back.
        path.arcTo(disc, sector.Start, 120);
        path.closeSubpath();
        painter.fillPath(path, *sector.Fill);
    }
    // One separator lies on each sector boundary, so these angles must match the Start values
    // above.
    for (double angle : {30.0, 150.0, 270.0}) {
        // Saving and restoring around each bar keeps the rotations from adding up.
        painter.save();
        painter.translate(g.Cx, g.Cy);
        // Qt turns clockwise on screen for a positive angle.
        painter.rotate(-angle);
        // The bar runs along the turned x axis from the centre out to R1, half its thickness on
        // either side. At 30 degrees its far end lies at about (0.87 R1, -0.5 R1) from the centre,
        // towards the upper right.
        painter.fillRect(QRectF(0, -g.T / 2.0, g.R1, g.T), GaugeBackground);
        painter.restore();
    }
    painter.resetTransform();

    // The validated box sits T higher than the respondents' upper box; the two other counters
    // share the width below, each R2 wide on its side of the centre.
    DrawCounter(painter, QRectF(g.Cx - g.R2, g.Cy - g.R2 - g.T, 2 * g.R2, g.R2),
                CountCaption(c.NbValid, kValidatedPlural, kValidatedOne), c.NbValid, GaugeBackground, g);
    DrawCounter(painter, QRectF(g.Cx, g.Cy - g.R2 / 4, g.R2, g.R2),
                CountCaption(c.NbInvalid, kInvalidatedPlural, kInvalidatedOne), c.NbInvalid, GaugeBackground, g);
    DrawCounter(painter, QRectF(g.Cx - g.R2, g.Cy - g.R2 / 4, g.R2, g.R2), LangText(kPending), c.NbEnAttente,
                LightTextColour, g);

    for (const TRingShare& share : ValidationShares(c.NbValid, c.NbInvalid, c.NbEnAttente)) {
        if (!share.Drawn)
            continue;
        const QColor* fill = share.Kind == TWorkflowShare::Validated     ? &AnsweredColour
                             : share.Kind == TWorkflowShare::Invalidated ? &InvalidColour
                                                                          : &LightColour;
        const bool light = share.Kind == TWorkflowShare::Pending;
        DrawRingSegment(painter, g, share.StartDegrees, share.SweepDegrees, *fill, share.Label(),
                        light ? LightTextColour : GaugeBackground);
    }
}

void TWorkflowPanel::DrawCounter(QPainter& painter, const QRectF& rect, const QString& caption, std::int64_t number,
                                 const QColor& colour, const TGaugeGeometry& g)
{
    // A font too small to show is no text at all.
    if (g.NumberPoints <= 0 || g.CaptionPoints <= 0)
        return;
    const QFont numberFont = FontOf(m_numberFont, g.NumberPoints);
    const QFont captionFont = FontOf(m_captionFont, g.CaptionPoints);
    const QString numberText = QString::number(number);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    // Both heights are rounded to whole pixels so that the caption starts exactly where the
    // number's box ends.
    const double a = std::round(QFontMetricsF(numberFont).boundingRect(rect, flags, numberText).height());
    const double b = std::round(QFontMetricsF(captionFont).boundingRect(rect, flags, caption).height());
    // Centres number and caption as one block. With a height of 60, a = 30 and b = 15, the offset
    // is trunc(7.5) = 7: the number starts 7 below the top and the caption 37 below. A block
    // taller than the box gets a negative offset and spills over both edges.
    const double y0 = rect.top() + std::trunc((rect.height() - a - b) / 2);
    painter.setPen(colour);
    painter.setFont(numberFont);
    painter.drawText(QRectF(rect.left(), y0, rect.width(), a), flags, numberText);
    painter.setFont(captionFont);
    painter.drawText(QRectF(rect.left(), y0 + a, rect.width(), b), flags, caption);
}

// Fills one slice of the ring and writes its label in the middle. Angles are in degrees,
// anticlockwise from three o'clock, as in QPainterPath.
void TWorkflowPanel::DrawRingSegment(QPainter& painter, const TGaugeGeometry& g, double startDegrees,
                                     double sweepDegrees, const QColor& fill, const QString& text,
                                     const QColor& textColour)
{
    const QRectF inner = g.RingInner();
    const QRectF outer = g.Outer();
    const double ri = inner.width() / 2;
    const double ro = outer.width() / 2;
    const double end = (startDegrees + sweepDegrees) * kPi / 180;
    QPainterPath path;
    path.arcMoveTo(outer, startDegrees);
    path.arcTo(outer, startDegrees, sweepDegrees);
    // Sine is subtracted because y grows downwards on screen while the angles turn anticlockwise.
    path.lineTo(g.Cx + ri * std::cos(end), g.Cy - ri * std::sin(end));
    // The inner arc runs back with a negative sweep. For start 90 and sweep 90, the outline goes
    // from the outer top to the outer left, in to (Cx - ri, Cy), then back along the inner circle
    // to its top.
    path.arcTo(inner, startDegrees + sweepDegrees, -sweepDegrees);
    path.closeSubpath();
    painter.fillPath(path, fill);

    // The slice stays filled even when its label is empty or the font too small.
    if (text.isEmpty() || g.CaptionPoints <= 0)
        return;
    const QFont font = FontOf(m_captionFont, g.CaptionPoints);
    const QSizeF size = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    const double middle = (startDegrees + sweepDegrees / 2) * kPi / 180;
    const double rm = (ro + ri) / 2;
    // The label's centre lies halfway along the sweep and halfway between the radii. Start 0 and
    // sweep 180 with radii 80 and 100 put it 90 straight above the gauge's centre.
    const QPointF centre(g.Cx + rm * std::cos(middle), g.Cy - rm * std::sin(middle));
    painter.setFont(font);
    painter.setPen(textColour);
    painter.drawText(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()),
                     Qt::AlignCenter | Qt::TextSingleLine, text);
}
