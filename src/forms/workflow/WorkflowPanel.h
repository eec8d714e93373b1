#pragma once
// The panel below the campaigns list: two round gauges for the focused
// campaign, "Répondants" (questionnaires answered out of those sent) and
// "Validation" (received answers validated, invalidated, pending). It keeps a
// copy of the campaign's figures, repaints when the campaign or the language
// changes, and takes no mouse input. Measures and labels come from
// WorkflowGeometry.h.

#include "common/lang/LocalizedComponent.h"
#include "hxclient/objects/HxCampagne.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <memory>

class QPainter;
struct TGaugeGeometry;

class TWorkflowPanel : public QWidget, public ILocalizedComponent {
public:
    explicit TWorkflowPanel(QWidget* parent);
    ~TWorkflowPanel() override;

    // Keeps a copy (none clears the panel) and repaints at once.
    void SetCampaign(const THxCampagne* campaign);
    const THxCampagne* Campaign() const { return m_campaign.get(); }

    // Paints the whole client area (every pixel) on `painter`.
    void PaintTo(QPainter& painter);
    // The panel at its current size, as it paints itself.
    QImage Render();

    void RefreshLanguage() override { update(); }

    // Tall enough for two gauges whose numbers and captions can be read; the
    // panel is laid out from it when it first shows.
    QSize sizeHint() const override;

    static const QColor PanelBackground;
    static const QColor GaugeBackground; // also separators and texts on dark fills
    static const QColor TitleColour;
    static const QColor AnsweredColour;  // also the validated share
    static const QColor LightColour;     // without answer and pending
    static const QColor InvalidColour;
    static const QColor LightTextColour;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawGauge(QPainter& painter, const QRect& rect, bool isRespondents, const QString& title);
    void DrawRespondents(QPainter& painter, const TGaugeGeometry& g);
    void DrawValidation(QPainter& painter, const TGaugeGeometry& g);
    void DrawCounter(QPainter& painter, const QRectF& rect, const QString& caption, std::int64_t number,
                     const QColor& colour, const TGaugeGeometry& g);
    void DrawRingSegment(QPainter& painter, const TGaugeGeometry& g, double startDegrees, double sweepDegrees,
                         const QColor& fill, const QString& text, const QColor& textColour);
    // A bold font of `points` points at the screen's pixels per inch.
    static QFont FontOf(const QFont& base, int points);

    std::unique_ptr<THxCampagne> m_campaign;
    QFont m_titleFont;
    QFont m_numberFont;
    QFont m_captionFont;
};
