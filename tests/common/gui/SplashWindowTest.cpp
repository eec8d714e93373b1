/*
 * Checks the splash window's size, place, flags and bitmap bytes, and the saving of a window's
 * placement, against a module kept in a temporary folder with its settings in memory.
 * Premultiplied is held to a plain MulDiv loop in three steps: two pixels worked by hand, a
 * picture of channel and alpha pairs, then the logo as the window shows it. ShowSplash comes
 * before the bitmap is read.
 */
#include "common/gui/SplashWindow.h"
#include "common/base/MulDiv.h"
#include "common/gui/WidgetPlacement.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>

namespace {

class SplashWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders.RuntimeDir = root.path();
        folders.ConfigHome = root.path() + "/config";
        module = std::make_unique<TOmbModuleHXClient>(folders, std::make_shared<TMemorySettingsStore>());
    }
    // Members are destroyed in reverse order, so the module goes before the folder its paths point
    // into. Keep root first.
    QTemporaryDir root;
    TPlatformFolders folders;
    std::unique_ptr<TOmbModuleHXClient> module;
};

TEST_F(SplashWindow, LayeredLogoCentredOnTopWithoutActivation)
{
    TSplashWindow splash(module.get());
    splash.ShowSplash();
    EXPECT_FALSE(splash.IsShowing());
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.IsLayered());
    EXPECT_EQ(splash.size(), QSize(160, 160));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.testAttribute(Qt::WA_ShowWithoutActivating));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the full screen geometry, not the part free of panels, with halves cut to whole
    // pixels: a 1920 by 1080 screen at the origin gives (880, 460).
    EXPECT_EQ(splash.pos(), QPoint(screen.left() + (screen.width() - 160) / 2, screen.top() + (screen.height() - 160) / 2));
    // The corners lie outside the logo's hexagon: fully transparent, never fuchsia.
    EXPECT_EQ(qAlpha(splash.Bitmap().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(splash.Bitmap().pixel(80, 80)), 255);
}

TEST_F(SplashWindow, WithoutALogoNothingIsDrawn)
{
    // With no module there is no logo to load; ShowSplash must still return, leaving an unlayered
    // window of no size.
    TSplashWindow splash(nullptr);
    splash.ShowSplash();
    EXPECT_FALSE(splash.IsLayered());
    EXPECT_EQ(splash.size(), QSize(0, 0));
}

TEST(SplashPremultiply, ChannelsScaledByAlphaAsMulDivRounds)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 128, 1, 128));
    // Colour under zero alpha: the whole word must come out 0, with no trace of 200, 100 and 50.
    image.setPixel(1, 0, qRgba(200, 100, 50, 0));
    const QImage out = TSplashWindow::Premultiplied(image);
    EXPECT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    const QRgb p = reinterpret_cast<const QRgb*>(out.constScanLine(0))[0];
    EXPECT_EQ(qRed(p), 128);    // 255 * 128 / 255
    EXPECT_EQ(qGreen(p), 64);   // 128 * 128 / 255 = 64.25
    EXPECT_EQ(qBlue(p), 1);     // 0.50 rounds up
    EXPECT_EQ(qAlpha(p), 128);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(out.constScanLine(0))[1], 0u);
}

// The splash's pixels were first made with MulDiv per channel; a faster
// premultiply must give the same bytes for every channel and alpha pair (Qt's
// own conversion does not).
QImage PremultipliedByMulDiv(const QImage& image)
{
    // The result keeps the ARGB32 label although its words end up premultiplied, so compare it
    // word by word; QImage's own == would see a different format.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // Alpha is taken first and written back unchanged; only the colours are scaled. Red
            // 200 at alpha 100 gives 200 * 100 / 255 = 78.4, stored as 78.
            const int a = qAlpha(line[x]);
            line[x] = qRgba(MulDiv(qRed(line[x]), a, 255), MulDiv(qGreen(line[x]), a, 255),
                            MulDiv(qBlue(line[x]), a, 255), a);
        }
    }
    return out;
}

// Both pictures need 32-bit pixels, since their lines are read as QRgb. Equal sizes are asserted
// first to keep the reads in bounds, and the first differing pixel ends the function, so a bad
// picture gives one failure instead of thousands.
void ExpectSameBytes(const QImage& actual, const QImage& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            ASSERT_EQ(reinterpret_cast<const QRgb*>(actual.constScanLine(y))[x],
                      reinterpret_cast<const QRgb*>(expected.constScanLine(y))[x])
                << "at " << x << "," << y;
}

TEST(SplashPremultiply, EveryChannelAndAlphaPairAsMulDiv)
{
    // Columns are the alpha, rows the colour; each channel gets its own value so
    // a mix-up between channels shows too.
    QImage image(256, 256, QImage::Format_ARGB32);
    // For c = 100 the pixel is red 100, green 155, blue 700 & 255 = 188. As 7 is odd, blue also
    // takes each of the 256 values once, so every channel meets every alpha.
    for (int c = 0; c < 256; ++c)
        for (int a = 0; a < 256; ++a)
            image.setPixel(a, c, qRgba(c, 255 - c, (c * 7) & 255, a));
    ExpectSameBytes(TSplashWindow::Premultiplied(image), PremultipliedByMulDiv(image));
}

TEST_F(SplashWindow, LogoPixelsAsMulDivPremultipliedThem)
{
    TSplashWindow splash(module.get());
    splash.ShowSplash();
    QImage logo;
    module->LoadLogo(logo);
    QImage drawn(logo.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the logo is blended over them; without the fill
    // its transparent parts would show garbage.
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.drawImage(0, 0, logo);
    painter.end();
    EXPECT_EQ(splash.Bitmap().format(), QImage::Format_ARGB32_Premultiplied);
    ExpectSameBytes(splash.Bitmap(), PremultipliedByMulDiv(drawn));
    // The logo is read as a PNG without asking the format plugins; the picture
    // is the one the reader finds by itself.
    const QImage detected(QStringLiteral(":/Ombrel/Logo.png"));
    ASSERT_FALSE(detected.isNull());
    EXPECT_EQ(logo.format(), detected.format());
    EXPECT_TRUE(logo == detected);
}

TEST_F(SplashWindow, WidgetPlacementRoundTripsThroughTheModule)
{
    module->LoadKeys();
    QWidget window;
    window.setGeometry(20, 30, 400, 300);
    TWidgetPlacement placement(window);
    module->SaveMainWindow(placement, true);
    EXPECT_EQ(module->GetKeyValue("HXMainWidth"), 400);
    EXPECT_EQ(module->GetKeyValue("HXMainMaximized"), 0);
    QWidget other;
    TWidgetPlacement otherPlacement(other);
    module->RestoreMainWindow(otherPlacement, true);
    EXPECT_EQ(other.geometry(), QRect(20, 30, 400, 300));
    EXPECT_FALSE(other.isMaximized());
    // Only the stored flag changes here, so the maximized state below can come from nowhere but
    // the restore.
    module->SetKeyValue("HXMainMaximized", 1);
    module->RestoreMainWindow(otherPlacement, true);
    EXPECT_TRUE(other.windowState() & Qt::WindowMaximized);
}

} // namespace
