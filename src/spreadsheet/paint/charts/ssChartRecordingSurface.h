#pragma once
// A chart surface that paints nothing and keeps every call: the primitive's
// operation, geometry, colours and pens, the antialiasing and the transform
// in force. The layout tests read it back.

#include "spreadsheet/paint/charts/ssChartSurface.h"

#include <vector>

struct TssChartRecord {
    enum Kind { Fill, Stroke, Text } kind = Fill;
    TssChartFigure Figure;
    TssChartBrush Brush;
    TssChartPen Pen;
    QString String;
    QFont Font;
    // Qt's alignment and text flags of a text.
    int Flags = 0;
    bool Antialiased = true;
    QTransform Transform;
};

class TssChartRecordingSurface final : public IssChartSurface {
public:
    bool SetAntialiasing(bool on) override;
    void Fill(const TssChartFigure& figure, const TssChartBrush& brush) override;
    void Stroke(const TssChartFigure& figure, const TssChartPen& pen) override;
    void Text(const QString& text, const QRectF& layout, const QFont& font, const QBrush& brush, int flags) override;
    void Transform(const QTransform& transform) override { m_transform = transform * m_transform; }
    void ResetTransform() override { m_transform.reset(); }

    const std::vector<TssChartRecord>& Records() const { return m_records; }
    void Clear() { m_records.clear(); }

private:
    TssChartRecord& Add(TssChartRecord::Kind kind, const TssChartFigure& figure);

    std::vector<TssChartRecord> m_records;
    bool m_antialiased = true;
    QTransform m_transform;
};
