#pragma once
// The one question a chart's layout asks of fonts: how large a text comes out
// when broken into lines within a box. The screen's font metrics answer it
// here; a test may hand a layout fixed answers instead.

#include <QSizeF>

class QFont;
class QString;

class IssChartTextMetrics {
public:
    virtual ~IssChartTextMetrics() = default;

    // The extent of `text` in `font`, centred and word-wrapped within `box`.
    virtual QSizeF WrappedSize(const QFont& font, const QString& text, const QSizeF& box) const = 0;
};

// Backed by QFontMetricsF.
const IssChartTextMetrics& ScreenChartTextMetrics();
