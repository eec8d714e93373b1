/*
 * Checks the pop-up that shows a comment: a content window with the box and an arrow window that
 * joins it to an anchor point in a view. The fixture's tests call Show with view coordinates, then
 * read back the geometry, flags, render counts, masks and pictures of the two windows. Tests of
 * the drawing alone call the static Render functions and look at single pixels, so they depend on
 * no window. The picture a window keeps is read after Show, which is what draws it. Two tests skip
 * themselves: one off an X display, one without an output folder.
 */
#include "spreadsheet/paint/ssCommentWindows.h"

#include "spreadsheet/model/objects/ssComment.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The box measures 180 by 70, a size the tests repeat when they render directly or check the
// window, so a change here has to be made there too. FillColor keeps its default, and the opacity
// test counts on that being $80FFFF.
TssComment Note(int opacity)
{
    TssComment comment;
    comment.Box = TRect{0, 0, 180, 70};
    comment.Opacity = opacity;
    // The colour table opens with an empty entry, number 0, so \cf1 picks the red one and \cf0
    // goes back to the default. Bold, italic, colour and a paragraph break all pass through the
    // renderer.
    comment.Content = QByteArray("{\\rtf1{\\colortbl ;\\red192\\green0\\blue0;}\\b Reviewer:\\b0\\par "
                                 "\\cf1 Check this total\\cf0  against the \\i ledger\\i0 .}");
    return comment;
}

class CommentWindowsTest : public ::testing::Test {
protected:
    CommentWindowsTest()
    {
        view.setGeometry(100, 80, 400, 300);
        view.show();
    }
    // Must stay declared ahead of windows, which receives its address: members are built in this
    // order and destroyed in reverse, so the view outlives the pop-ups.
    QWidget view;
    TssCommentWindows windows{&view};
};

TEST_F(CommentWindowsTest, TheBoxSitsRightOfAndAboveTheAnchorWithTheArrowBetween)
{
    const TssComment note = Note(255);
    windows.Show(50, 40, note);
    // Taken from the view at run time because a window manager may move it. With the view's origin
    // at (100, 80) the anchor is (150, 120), the box starts at (170, 110), and the arrow fills the
    // 20 by 10 gap from (150, 110).
    const QPoint anchor = view.mapToGlobal(QPoint(50, 40));
    EXPECT_EQ(windows.Content().geometry(), QRect(anchor + QPoint(20, -10), QSize(180, 70)));
    EXPECT_EQ(windows.Arrow().geometry(), QRect(anchor.x(), anchor.y() - 10, 20, 10));
    EXPECT_TRUE(windows.Content().isVisible());
    EXPECT_TRUE(windows.Arrow().isVisible());
    const Qt::WindowFlags flags = windows.Content().windowFlags();
    // The pop-up lies over the view, so it must take neither the keyboard focus nor clicks meant
    // for the cells beneath it.
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(windows.Content().testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(CommentWindowsTest, TheSameCommentAndPlaceIsNotDrawnAgain)
{
    const TssComment note = Note(255);
    // Has the same box and text as the first and differs in opacity, so the last step shows that a
    // change of comment at an unchanged place is enough to draw again.
    const TssComment other = Note(200);
    struct Step {
        const char* what;
        int x, y;
        const TssComment* comment;
        int renders; // of the content window after the step
        QPoint offset; // of the box from the view's origin
    };
    // The steps build on each other, as the render counts run on from step to step. An offset is
    // the anchor plus (20, -10): (60, 30) gives (80, 20).
    const Step steps[] = {
        {"first show", 10, 10, &note, 1, {30, 0}},
        {"same comment, same place", 10, 10, &note, 1, {30, 0}},
        {"same comment, new place", 60, 30, &note, 2, {80, 20}},
        {"another comment", 60, 30, &other, 3, {80, 20}},
    };
    for (const Step& s : steps) {
        windows.Show(s.x, s.y, *s.comment);
        EXPECT_EQ(windows.Content().RenderCount(), s.renders) << s.what;
        EXPECT_EQ(windows.Arrow().RenderCount(), s.renders) << s.what;
        EXPECT_EQ(windows.Content().pos(), view.mapToGlobal(s.offset)) << s.what;
        EXPECT_EQ(windows.Content().Comment(), s.comment) << s.what;
    }
    windows.Hide();
    EXPECT_FALSE(windows.Content().isVisible());
    EXPECT_FALSE(windows.Arrow().isVisible());
    // Same comment and place as the last step, yet the count rises to 4: hiding ends the reuse of
    // what was drawn.
    windows.Show(60, 30, other);
    EXPECT_EQ(windows.Content().RenderCount(), 4);
}

TEST_F(CommentWindowsTest, OnlyTheFillTakesTheOpacity)
{
    const TssComment note = Note(128);
    const QImage image = TssCommentContentWindow::Render(note, QSize(180, 70));
    // The reads below go straight to the scan lines, which is right just for this format.
    // QImage::pixel() would undo the premultiplication and hide the stored values.
    ASSERT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    // The fill (pale yellow $80FFFF: red FF, green FF, blue 80) at half opacity, premultiplied.
    const QRgb raw = reinterpret_cast<const QRgb*>(image.constScanLine(60))[170];
    EXPECT_EQ(qAlpha(raw), 128);
    EXPECT_EQ(qRed(raw), 128);
    EXPECT_EQ(qGreen(raw), 128);
    // 0x80 is 128, and 128 * 128 / 255 gives 64 in whole numbers; red and green, at 255, come out
    // as the alpha itself.
    EXPECT_EQ(qBlue(raw), 0x80 * 128 / 255);
    // The border is opaque black.
    for (const QPoint p : {QPoint(0, 0), QPoint(179, 35), QPoint(90, 69)}) {
        const QRgb border = reinterpret_cast<const QRgb*>(image.constScanLine(p.y()))[p.x()];
        EXPECT_EQ(qAlpha(border), 255) << p.x() << "," << p.y();
        EXPECT_EQ(qRed(border), 0);
    }
    // Text pixels are opaque; some are there.
    int opaqueInside = 0;
    // The ranges leave out the border, which is opaque as well and would be counted as text.
    for (int y = 2; y < 68; ++y)
        for (int x = 4; x < 176; ++x)
            opaqueInside += qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]) == 255;
    EXPECT_GT(opaqueInside, 50);
    // Nothing in between: a pixel is either fill or solid.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A glyph edge blended to an alpha between the two, 190 for instance, fails here.
            const int a = qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
            ASSERT_TRUE(a == 128 || a == 255) << x << "," << y;
        }
}

TEST_F(CommentWindowsTest, TheArrowIsMaskedToItsLineAndHead)
{
    const QImage arrow = TssCommentArrowWindow::Render(QSize(20, 10));
    auto alpha = [&arrow](int x, int y) { return qAlpha(arrow.pixel(x, y)); };
    // The line runs from the box's side at the upper right down to the anchor at the lower left,
    // so (0, 9) is the tip in a 20 by 10 picture.
    EXPECT_EQ(alpha(19, 1), 255);  // the line's start
    EXPECT_EQ(alpha(0, 9), 255);   // the tip
    EXPECT_EQ(alpha(3, 8), 255);   // inside the head
    EXPECT_EQ(alpha(19, 9), 0);    // the far corner stays out
    EXPECT_EQ(alpha(0, 0), 0);
    const TssComment note = Note(255);
    windows.Show(10, 20, note);
    // The window's mask has to agree with the picture's alpha: the tip belongs to the window, the
    // far corner does not.
    EXPECT_FALSE(windows.Arrow().mask().isEmpty());
    EXPECT_TRUE(windows.Arrow().mask().contains(QPoint(0, 9)));
    EXPECT_FALSE(windows.Arrow().mask().contains(QPoint(19, 9)));
}

TEST_F(CommentWindowsTest, BoxesNoLargerThanTheirInsetsShowAnEmptyBox)
{
    TssComment tiny = Note(255);
    // At 5 by 2 hardly anything is left inside the border for text, and the picture must still
    // come out at the size asked for.
    tiny.Box = TRect{0, 0, 5, 2};
    const QImage image = TssCommentContentWindow::Render(tiny, QSize(5, 2));
    EXPECT_EQ(image.size(), QSize(5, 2));
    TssComment broken = Note(255);
    // 500 groups are opened and none is closed. Rendering must survive the nesting and still
    // return a picture; what it shows is left open.
    broken.Content = QByteArray("{\\rtf1 ") + QByteArray(500, '{') + "lost";
    EXPECT_FALSE(TssCommentContentWindow::Render(broken, QSize(180, 70)).isNull());
}

// A display that blends no windows gets opaque pop-ups: a translucent one
// would show black wherever its picture is not opaque.
TEST_F(CommentWindowsTest, WithoutBlendingThePopUpIsOpaque)
{
    TssCommentWindows opaque{&view, false};
    const TssComment note = Note(128);
    opaque.Show(50, 40, note);
    EXPECT_FALSE(opaque.Content().testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(opaque.Arrow().testAttribute(Qt::WA_TranslucentBackground));
    const QImage image = opaque.Content().Image();
    ASSERT_FALSE(image.isNull());
    int translucent = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            translucent += qAlpha(image.pixel(x, y)) != 255;
    EXPECT_EQ(translucent, 0);
    // The fill is the comment's own colour, not darkened by an opacity.
    const QRgb fill = image.pixel(image.width() - 3, image.height() - 3);
    // FillColor holds red in its low byte and blue in its third, the reverse of QRgb, hence the
    // shifts: $80FFFF is red FF, green FF, blue 80.
    EXPECT_EQ(qRed(fill), int(note.FillColor & 0xFF));
    EXPECT_EQ(qGreen(fill), int((note.FillColor >> 8) & 0xFF));
    EXPECT_EQ(qBlue(fill), int((note.FillColor >> 16) & 0xFF));
    // Where the display blends, the fill keeps its opacity.
    TssCommentWindows blended{&view, true};
    blended.Show(50, 40, note);
    EXPECT_TRUE(blended.Content().testAttribute(Qt::WA_TranslucentBackground));
    const QImage translucentImage = blended.Content().Image();
    EXPECT_EQ(qAlpha(translucentImage.pixel(translucentImage.width() - 3, translucentImage.height() - 3)), 128);
}

// On an X display without a compositing manager (a bare Xvfb), the pop-up
// of a half-transparent comment shows its fill colour on the screen, where a
// translucent window showed black.
TEST_F(CommentWindowsTest, OnADisplayWithoutCompositorTheFillShows)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    const TssComment note = Note(128);
    windows.Show(50, 40, note);
    QWidget& content = windows.Content();
    EXPECT_FALSE(content.testAttribute(Qt::WA_TranslucentBackground));
    // The grab below reads the screen, not the widget, so the window must be exposed, its paint
    // events handled and the display given time to show the result.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    QCoreApplication::processEvents();
    QTest::qWait(200);
    // Window 0 stands for the whole screen, so the grab holds what a user would see at the
    // pop-up's place.
    const QImage screen = content.screen()->grabWindow(0, content.x(), content.y(), content.width(), content.height())
                              .toImage();
    ASSERT_FALSE(screen.isNull());
    const QRgb shown = screen.pixel(screen.width() - 3, screen.height() - 3);
    EXPECT_EQ(qRed(shown), int(note.FillColor & 0xFF)) << std::hex << shown;
    EXPECT_EQ(qGreen(shown), int((note.FillColor >> 8) & 0xFF)) << std::hex << shown;
    EXPECT_EQ(qBlue(shown), int((note.FillColor >> 16) & 0xFF)) << std::hex << shown;
}

// With HX_COMMENT_SHOT_DIR set: the pop-up at half opacity composited over a
// chequered background, saved for a look by eye.
TEST_F(CommentWindowsTest, Screenshot)
{
    const QString dir = qEnvironmentVariable("HX_COMMENT_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "HX_COMMENT_SHOT_DIR not set";
    QImage canvas(320, 160, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    for (int y = 0; y < canvas.height(); y += 16)
        for (int x = 0; x < canvas.width(); x += 16)
            painter.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? QColor(70, 110, 180) : QColor(235, 235, 235));
    const TssComment note = Note(128);
    windows.Show(40, 60, note);
    // The windows' positions are global; taking off the view's origin puts them on the canvas, the
    // arrow at (40, 50) and the box at (60, 50).
    const QPoint origin = view.mapToGlobal(QPoint(0, 0));
    painter.drawImage(windows.Arrow().pos() - origin, windows.Arrow().Image());
    painter.drawImage(windows.Content().pos() - origin, windows.Content().Image());
    painter.end();
    QDir().mkpath(dir);
    ASSERT_TRUE(canvas.save(dir + QStringLiteral("/comment-popup.png")));
    // The widget painting itself, saved beside the composed picture to compare the two.
    ASSERT_TRUE(windows.Content().grab().save(dir + QStringLiteral("/comment-window-grab.png")));
}

} // namespace
