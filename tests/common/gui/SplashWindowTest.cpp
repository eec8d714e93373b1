#include "common/gui/SplashWindow.h"
#include "common/gui/WidgetPlacement.h"
#include "common/settings/MemorySettingsStore.h"
#include "hxclient/settings/OmbModuleHXClient.h"

#include <gtest/gtest.h>

#include <QApplication>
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
    EXPECT_EQ(splash.pos(), QPoint(screen.left() + (screen.width() - 160) / 2, screen.top() + (screen.height() - 160) / 2));
    // The corners lie outside the logo's hexagon: fully transparent, never fuchsia.
    EXPECT_EQ(qAlpha(splash.Bitmap().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(splash.Bitmap().pixel(80, 80)), 255);
}

TEST_F(SplashWindow, WithoutALogoNothingIsDrawn)
{
    TSplashWindow splash(nullptr);
    splash.ShowSplash();
    EXPECT_FALSE(splash.IsLayered());
    EXPECT_EQ(splash.size(), QSize(0, 0));
}

TEST(SplashPremultiply, ChannelsScaledByAlphaAsMulDivRounds)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 128, 1, 128));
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

TEST_F(SplashWindow, ProcessWideReferenceIsClearedBeforeTheWindowGoes)
{
    QPointer<TSplashWindow> splash = new TSplashWindow(module.get());
    TSplashWindow::SetInstance(splash);
    EXPECT_EQ(TSplashWindow::Instance(), splash.data());
    TSplashWindow::FreeInstance();
    EXPECT_EQ(TSplashWindow::Instance(), nullptr);
    EXPECT_TRUE(splash.isNull());
    TSplashWindow::FreeInstance();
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
    module->SetKeyValue("HXMainMaximized", 1);
    module->RestoreMainWindow(otherPlacement, true);
    EXPECT_TRUE(other.windowState() & Qt::WindowMaximized);
}

} // namespace
