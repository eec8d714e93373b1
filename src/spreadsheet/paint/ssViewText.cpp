/*
 * Turns a text and a rectangle into positioned lines, stored in a TssViewText. LayoutText either
 * places the text as one line or calls BreakLine repeatedly, feeding each returned position back
 * in, and then shifts the lines for their vertical alignment. Rotated text goes through
 * PlaceRotated, which handles one line. The caller sets `out.Angle` before LayoutText, which reads
 * it but doesn't set it; the lines of an earlier layout are dropped first.
 */
#include "spreadsheet/paint/ssViewText.h"

#include <QtMath>

#include <cstdint>

#include <algorithm>
#include <cmath>

int AverageCharWidth(const QFontMetrics& metrics) { return std::max(1, metrics.averageCharWidth()); }

// Remembers the last place where the line may end and falls back to it when a character overflows.
// In "ab cd", if "d" is too wide, the line is "ab" and 3 is returned, the index of "c".
int BreakLine(const QString& text, int start, int limit, const QFontMetrics& metrics, bool firstLine, QString& line)
{
    const int n = int(text.size());
    int pos = start;
    if (!firstLine)
        while (pos < n && text.at(pos) == u' ')
            ++pos;
    // A line of n characters is surely no wider than n widest glyphs: only past
    // that bound are widths measured, so long texts cost what their lines show.
    const int widest = std::max(1, metrics.maxWidth());
    const int lineStart = pos;
    int breakAfter = -1; // index after which the line may end
    bool nonSpace = false;
    int width = 0;
    bool measured = false;
    int end = pos;
    int next = pos;
    for (; pos < n; ++pos) {
        const QChar c = text.at(pos);
        // The line feed belongs to neither line: "ab\ncd" ends at 2 and resumes at 3.
        if (c == u'\n') {
            end = pos;
            next = pos + 1;
            goto done;
        }
        // Widths are summed per character once the estimate no longer proves the line fits.
        const int count = pos - lineStart + 1;
        // With a widest glyph of 20 and a limit of 100, five characters pass unmeasured; the sixth
        // makes the first five be measured in one call.
        if (!measured && int64_t(count) * widest > limit) {
            width = metrics.horizontalAdvance(text.mid(lineStart, count - 1));
            measured = true;
        }
        if (measured) {
            width += metrics.horizontalAdvance(c);
            // The first character is taken even when it alone is too wide, so that each cut moves
            // forward.
            if (width > limit && pos > lineStart) {
                if (breakAfter > lineStart) {
                    end = breakAfter;
                    next = breakAfter;
                } else {
                    end = pos;
                    next = pos;
                }
                goto done;
            }
        }
        if (c != u' ')
            nonSpace = true;
        // Leading spaces of the first line are kept and offer no break until a visible character
        // has come.
        if (c == u'-' || (c == u' ' && (nonSpace || !firstLine)))
            breakAfter = pos + 1;
    }
    end = n;
    next = n;
done:
    line = text.mid(lineStart, end - lineStart);
    // Trailing spaces are cut from the line only; the return value still counts them as consumed.
    while (!line.isEmpty() && line.back() == u' ')
        line.chop(1);
    return next;
}

namespace {

// Gives an anchor, not a left edge: the middle for centred text and the right end for
// right-aligned text. The text's width plays no part, so drawing has to align around it.
int AnchorX(const TRect& rect, uint8_t horz)
{
    switch (horz) {
    case haCenter:
        return (rect.Left + rect.Right) / 2;
    case haRight:
        return rect.Right - 3;
    default:
        return rect.Left + 3;
    }
}

// Needs at least one line in `out.Lines` and moves only the first. The width and height of the
// text are split into horizontal and vertical shares: at 90 degrees a 50 by 12 text gives w 0, h
// 0, m 12 and nn 50. A positive angle shifts the origin by m and nn, a negative one reserves them
// at the right and bottom instead.
void PlaceRotated(const QFontMetrics& metrics, const TRect& rect, TssViewText& out)
{
    TssTextLine& line = out.Lines.front();
    const double radians = qDegreesToRadians(double(out.Angle));
    const double cosA = std::cos(radians);
    const double sinA = std::sin(radians);
    const int cx = metrics.horizontalAdvance(line.Text);
    const int cy = metrics.height();
    const int m = std::abs(int(std::lround(cy * sinA)));
    const int nn = std::abs(int(std::lround(cx * sinA)));
    const int w = int(std::lround(cx * cosA));
    const int h = int(std::lround(cy * cosA));
    const int width = rect.Right - rect.Left;
    const int height = rect.Bottom - rect.Top;
    const bool positive = out.Angle > 0;
    if (out.HorzAlign == haCenter)
        line.X = rect.Left + (width - w - m) / 2 + (positive ? m : 0);
    else if (out.HorzAlign == haRight)
        line.X = rect.Right - w - 3 - (positive ? 0 : m);
    else
        line.X = rect.Left + 3 + (positive ? m : 0);
    if (out.VertAlign == vaCenter)
        line.Y = rect.Top + (height - h - nn) / 2 + h + (positive ? nn : 0);
    else if (out.VertAlign == vaBottom)
        line.Y = rect.Bottom - 3 - (positive ? 0 : nn);
    else
        line.Y = rect.Top + 3 + h + (positive ? nn : 0);
}

} // namespace

void LayoutText(const QString& text, const TRect& rect, bool isText, const QFont& font, int lineHeight,
                TssViewText& out, bool wrap, uint8_t vertAlign, uint8_t horzAlign)
{
    out.Lines.clear();
    out.Font = font;
    out.VertAlign = vertAlign;
    out.HorzAlign = horzAlign;
    out.Wrap = wrap;
    const QFontMetrics metrics(font);
    const int height = lineHeight > 0 ? lineHeight : metrics.height();
    out.LineHeight = height;
    out.JustifyWidth = rect.Right - rect.Left - 2;
    const int x = AnchorX(rect, horzAlign);
    const bool multi = wrap && isText && horzAlign != haFill;
    if (!multi) {
        QString single = text;
        out.Lines.push_back({x, 0, single});
        if (out.Angle != 0) {
            PlaceRotated(metrics, rect, out);
            return;
        }
        TssTextLine& line = out.Lines.back();
        // The added 1 counts the inclusive bottom row: Top 0, Bottom 19 and height 14 give 3,
        // leaving three rows on each side.
        if (vertAlign == vaCenter)
            line.Y = (rect.Bottom + rect.Top - height + 1) / 2;
        else if (vertAlign == vaBottom)
            line.Y = rect.Bottom - height;
        else
            line.Y = rect.Top + 1;
        return;
    }
    // At a right angle the text runs along the rectangle's height, which then limits the line.
    const int limit = (out.Angle == 90 || out.Angle == -90) ? rect.Bottom - rect.Top - 2 : rect.Right - rect.Left - 2;
    const int n = int(text.size());
    int pos = 0;
    int index = 0;
    while (pos < n) {
        const int y = rect.Top + height * index;
        if (y > rect.Bottom)
            break; // nothing below the rectangle is seen: stop measuring there
        QString line;
        const int next = BreakLine(text, pos, std::max(limit, 1), metrics, index == 0, line);
        out.Lines.push_back({x, y, line});
        pos = std::max(next, pos + 1);
        ++index;
    }
    // Of a wrapped text that is turned, only the first line stays.
    if (out.Angle != 0 && !out.Lines.empty()) {
        out.Lines.resize(1);
        PlaceRotated(metrics, rect, out);
        return;
    }
    const int count = int(out.Lines.size());
    const int room = rect.Bottom - rect.Top - 2;
    const int total = count * height;
    // Lines that fill or overflow the room stay at the top, so the beginning of the text is what
    // shows.
    if (vertAlign == vaTop || total >= room || count == 0)
        return;
    const int free = room - total;
    // With Top 0, Bottom 60 and three lines of 14, room is 58 and free 16. Centred lines move down
    // 8, bottom ones start at 18, 32 and 46, and justified ones move by 0, 8 and 16.
    for (int k = 0; k < count; ++k) {
        if (vertAlign == vaCenter)
            out.Lines[size_t(k)].Y += free / 2;
        else if (vertAlign == vaBottom)
            out.Lines[size_t(k)].Y = rect.Bottom - height * (count - k);
        else if (vertAlign == vaJustify && count >= 2)
            out.Lines[size_t(k)].Y += int(std::lround(double(free) / (count - 1))) * k;
    }
}

void LayoutHeaderText(const QString& text, const TRect& rect, bool centred, const QFont& font, TssViewText& out)
{
    out.Lines.clear();
    out.Font = font;
    out.HorzAlign = haCenter;
    out.VertAlign = centred ? vaCenter : vaBottom;
    const QFontMetrics metrics(font);
    const int height = metrics.height();
    out.LineHeight = height;
    const int y = centred ? (rect.Top + rect.Bottom - height) / 2 : rect.Bottom - height;
    out.Lines.push_back({(rect.Left + rect.Right) / 2, y, text});
}
