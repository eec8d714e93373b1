#pragma once
// The data label of a bar: its text measured in its font (within the group's
// size limit, widened by the text margin on each side) and placed against the
// bar. A stand-in until chart texts have one shape class of their own.

#include "spreadsheet/charts/ssChartTexts.h"
#include "spreadsheet/paint/charts/ssChartShapes.h"

#include <QRectF>
#include <QSize>

class TssBarLabelShape final : public TssShape {
public:
    TssBarLabelShape(const TssChartTextShape& label, const TRect& bar, const QSize& limit, bool horizontal,
                     TssLabelPosition fallback, double zoom, int textMargin);
    bool ClipToPlotArea() const override { return false; }
    void Draw(TssChartBackendGdip& backend) override;
    const QRectF& Box() const { return m_box; }
    const QString& Text() const { return m_label.Text; }

private:
    TssChartTextShape m_label;
    QRectF m_box;
    double m_zoom;
};
