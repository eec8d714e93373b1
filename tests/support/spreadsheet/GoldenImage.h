#pragma once
// Golden images for painting tests. A test paints into a QImage and compares
// it with a reviewed PNG kept in the source tree. Font rasterisation moves a
// few edge pixels between FreeType versions, so the comparison allows a
// per-channel difference and a small share of pixels beyond it.
//
// Goldens are written only on purpose: with HX_MAKE_GOLDENS=1 (see
// tests/spreadsheet/paint/make_goldens.sh) a comparison stores the image as
// the new golden and passes. A failing comparison writes the actual image and
// a difference image under golden-failures beside the test executable.
//
// Painting conditions are fixed by PrepareGoldenPainting(): Fusion style, a
// fixed palette, and fonts from the Liberation families given in pixels, so
// that the screen's resolution plays no part.

#include "support/spreadsheet/GoldenFailures.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace hxtest {

struct TGoldenTolerance {
    int Channel = 48;         // largest difference of one channel that still matches
    double PixelShare = 0.01; // share of pixels allowed beyond it
};

inline bool MakingGoldens()
{
    const char* v = std::getenv("HX_MAKE_GOLDENS");
    return v && *v && *v != '0';
}

// Whether the Liberation fonts the goldens were drawn with are installed.
inline bool LiberationFontsInstalled()
{
    return QFontDatabase::families().contains(QStringLiteral("Liberation Sans"));
}

inline QFont GoldenFont(int pixelSize, const QString& family = QStringLiteral("Liberation Sans"))
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

inline void PrepareGoldenPainting()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
            app->setStyle(fusion);
            app->setPalette(fusion->standardPalette());
        }
    }
}

// A white image of the size at 96 dpi.
inline QImage GoldenCanvas(int width, int height, QColor background = Qt::white)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(background);
    return image;
}

struct TImageDifference {
    int Pixels = 0;   // pixels beyond the channel tolerance
    int Largest = 0;  // largest channel difference met
    QImage Diff;      // red where beyond, grey copy elsewhere
};

inline TImageDifference CompareImages(const QImage& actual, const QImage& expected, int channelTolerance)
{
    TImageDifference d;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    d.Diff = QImage(a.size(), QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pe = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        QRgb* pd = reinterpret_cast<QRgb*>(d.Diff.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::max({std::abs(qRed(pa[x]) - qRed(pe[x])), std::abs(qGreen(pa[x]) - qGreen(pe[x])),
                                       std::abs(qBlue(pa[x]) - qBlue(pe[x])),
                                       std::abs(qAlpha(pa[x]) - qAlpha(pe[x]))});
            d.Largest = std::max(d.Largest, diff);
            if (diff > channelTolerance) {
                ++d.Pixels;
                pd[x] = qRgb(255, 0, 0);
            } else {
                const int g = 128 + qGray(pe[x]) / 2;
                pd[x] = qRgb(g, g, g);
            }
        }
    }
    return d;
}

// `goldenDir` holds <name>.png.
inline ::testing::AssertionResult MatchesGolden(const QImage& actual, const QString& goldenDir, const QString& name,
                                                TGoldenTolerance tolerance = {})
{
    const QString goldenPath = QDir(goldenDir).filePath(name + QStringLiteral(".png"));
    if (MakingGoldens()) {
        QDir().mkpath(goldenDir);
        if (!actual.save(goldenPath, "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
        return ::testing::AssertionSuccess() << "golden written";
    }
    const QImage expected(goldenPath);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no golden " << goldenPath.toStdString()
                                             << " (make it with HX_MAKE_GOLDENS=1 and review it)";
    auto failure = [&](const QImage* diff) {
        const QString out = GoldenFailuresDir();
        actual.save(QDir(out).filePath(name + QStringLiteral(".actual.png")), "PNG");
        if (diff)
            diff->save(QDir(out).filePath(name + QStringLiteral(".diff.png")), "PNG");
        return ::testing::AssertionFailure() << name.toStdString() << ": see " << out.toStdString();
    };
    if (expected.size() != actual.size())
        return failure(nullptr) << " size " << actual.width() << "x" << actual.height() << " against "
                                << expected.width() << "x" << expected.height();
    const TImageDifference d = CompareImages(actual, expected, tolerance.Channel);
    const int allowed = int(double(actual.width()) * actual.height() * tolerance.PixelShare);
    if (d.Pixels > allowed)
        return failure(&d.Diff) << " " << d.Pixels << " pixels differ by more than " << tolerance.Channel
                                << " (largest " << d.Largest << "), " << allowed << " allowed";
    return ::testing::AssertionSuccess();
}

} // namespace hxtest
