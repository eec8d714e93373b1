#pragma once
// The demo's metafiles (tools/fakeserver/demo/questionnaires/metafiles.py) and
// LibreOffice's drawings of them (tests/qst/fixtures/metafiles), with what a
// test needs to find one where the program drew it and to compare the pixels:
// each metafile has a pale ground of its own colour.

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

// Metafiles are drawn with the display's fonts: a GUI application while a
// test lives, when none is there (other tests check what happens without).
class TMetafileGuiApplication {
public:
    TMetafileGuiApplication()
    {
        static int argc = 1;
        static char name[] = "metafile_tests";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            m_application.emplace(argc, argv);
    }

private:
    std::optional<QGuiApplication> m_application;
};

struct TDemoMetafile {
    const char* File;       // in the demo's media folders
    const char* Reference;  // LibreOffice's drawing, 240 x 120 pixels
    QRgb Ground;
};

inline constexpr TDemoMetafile kDemoEmf{"schema.emf", "lo-schema-emf.png", 0xFFF4D6};
inline constexpr TDemoMetafile kDemoWmf{"schema.wmf", "lo-schema-wmf.png", 0xF5DCEB};
inline constexpr TDemoMetafile kDemoAttachedEmf{"plan.emf", "lo-plan-emf.png", 0xDCF5DC};

inline QByteArray DemoMetafileBytes(const TDemoMetafile& m)
{
    const QString folder = QString::fromLatin1(m.File) == QLatin1String("plan.emf")
                               ? QStringLiteral("answers/complete-2026-12-E01/answers/medias/1")
                               : QStringLiteral("complete/medias/") + QLatin1String(m.File);
    QFile file(QStringLiteral(HX_SOURCE_DIR "/tools/fakeserver/demo/questionnaires/") + folder);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QImage DemoMetafileReference(const TDemoMetafile& m)
{
    return QImage(QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures/metafiles/") + QLatin1String(m.Reference))
        .convertToFormat(QImage::Format_RGB32);
}

inline bool NearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Where `shot` shows a ground of the colour `ground` (within a small
// tolerance): the rows and columns holding at least `least` such pixels, so
// that a stray pixel of the colour elsewhere does not count; null for none.
inline QRect FindGround(const QImage& shot, QRgb ground, int least = 6)
{
    const QImage image = shot.convertToFormat(QImage::Format_RGB32);
    std::vector<int> rows(size_t(image.height())), cols(size_t(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (NearColour(line[x], ground, 6)) {
                ++rows[size_t(y)];
                ++cols[size_t(x)];
            }
    }
    const auto first = [&](const std::vector<int>& counts) {
        return int(std::find_if(counts.begin(), counts.end(), [&](int n) { return n >= least; }) - counts.begin());
    };
    const auto last = [&](const std::vector<int>& counts) {
        return int(counts.rend() - std::find_if(counts.rbegin(), counts.rend(), [&](int n) { return n >= least; })) - 1;
    };
    const int top = first(rows), bottom = last(rows), left = first(cols), right = last(cols);
    return top > bottom || left > right ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The share of pixels (0..1) of `drawn`, brought to the reference's size,
// that differ from the reference by more than `tolerance` in a channel. The
// drawing is put on white first, as the reference is. Two renderers place an
// edge a pixel apart and draw glyphs each its own way: the outlines and the
// text of the demo's drawings are about 8 % of their pixels.
inline constexpr double kMetafileTolerance = 0.10;
inline double DifferingShare(const QImage& drawn, const QImage& reference, int tolerance = 48)
{
    QImage flat(drawn.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, drawn);
    }
    const QImage scaled = flat.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    const QImage ref = reference.convertToFormat(QImage::Format_RGB32);
    int64_t differing = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            differing += !NearColour(scaled.pixel(x, y), ref.pixel(x, y), tolerance);
    return double(differing) / (int64_t(ref.width()) * ref.height());
}
