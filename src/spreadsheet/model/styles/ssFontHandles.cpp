/*
 * Turns a font entry into a QFont and measures it for cell layout. The entry's Handle must be set
 * before MeasureFontMetrics, which reads the metrics from it.
 */
#include "spreadsheet/model/styles/ssFontHandles.h"


#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

// The cast gives null both without an application object and with a console-only one, so either
// counts as no screen.
bool ScreenAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QFont CreateFontHandle(const TssFontRec& entry, int pixelHeight, bool smallSizeHandling)
{
    QFont font;
    const QString face = entry.GetFaceName();
    font.setFamily(face == QLatin1String("Default") ? QStringLiteral("Arial") : face);
    // QFont accepts only pixel sizes above 0, so a height of 0 becomes 1.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setWeight((entry.Style & fsBold) ? QFont::Bold : QFont::Normal);
    font.setItalic(entry.Style & fsItalic);
    font.setUnderline(entry.Style & fsUnderline);
    font.setStrikeOut(entry.Style & fsStrikeOut);
    const int sevenPoints = PointsToScreenPixels(7);
    if (smallSizeHandling && pixelHeight < sevenPoints)
        font.setStyleStrategy(QFont::NoAntialias);
    // Rotation is applied by whoever draws the text: a QFont has no escapement.
    return font;
}

void MeasureFontMetrics(TssFontRec& entry)
{
    // Zeroed first, so without a screen the measures read 0 instead of keeping old values.
    entry.TextMargin = entry.LineHeight = entry.HashesWidth = entry.ZeroWidth = entry.ZeroHeight = 0;
    if (!ScreenAvailable())
        return;
    const QFontMetrics m(entry.Handle);
    // With a space 5 wide and a widest character of 10, 2.5 + 20 is cut to 22.
    entry.TextMargin = uint16_t(std::trunc(m.horizontalAdvance(QLatin1Char(' ')) / 2.0 + 2.0 * m.maxWidth()));
    entry.LineHeight = uint16_t(m.height() + m.leading());
    entry.HashesWidth = uint16_t(m.horizontalAdvance(QStringLiteral("##")));
    entry.ZeroWidth = uint16_t(m.horizontalAdvance(QLatin1Char('0')));
    entry.ZeroHeight = uint16_t(m.height());
}
