/*
 * Answers a chart layout's text measurements from Qt's screen font metrics, through one stateless
 * instance that is built on first use and then shared by all callers.
 */
#include "spreadsheet/charts/ssChartTextMetrics.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

namespace {

class TScreenMetrics final : public IssChartTextMetrics {
public:
    QSizeF WrappedSize(const QFont& font, const QString& text, const QSizeF& box) const override
    {
        const QFontMetricsF metrics(font);
        return metrics.boundingRect(QRectF(QPointF(0, 0), box), Qt::AlignCenter | Qt::TextWordWrap, text).size();
    }
};

} // namespace

const IssChartTextMetrics& ScreenChartTextMetrics()
{
    static const TScreenMetrics metrics;
    return metrics;
}
