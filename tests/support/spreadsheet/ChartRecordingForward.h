#pragma once
// A chart surface that hands every call on to a recording surface the test
// keeps: a chart makes a new surface for every drawing, the records outlive it.

#include "spreadsheet/paint/charts/ssChartRecordingSurface.h"

class TChartRecordingForward final : public IssChartSurface {
public:
    explicit TChartRecordingForward(TssChartRecordingSurface& inner) : m_inner(inner) {}
    bool SetAntialiasing(bool on) override { return m_inner.SetAntialiasing(on); }
    void Fill(const TssChartFigure& f, const TssChartBrush& b) override { m_inner.Fill(f, b); }
    void Stroke(const TssChartFigure& f, const TssChartPen& p) override { m_inner.Stroke(f, p); }
    void Text(const QString& t, const QRectF& l, const QFont& f, const QBrush& b, int flags) override
    {
        m_inner.Text(t, l, f, b, flags);
    }
    void Transform(const QTransform& t) override { m_inner.Transform(t); }
    void ResetTransform() override { m_inner.ResetTransform(); }

private:
    TssChartRecordingSurface& m_inner;
};
