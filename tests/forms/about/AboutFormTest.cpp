/*
 * Checks the about box, the filter that links pass before the shell, and the gradient painted
 * behind the logo. The box tests build a TfrmAbout inside a TFormTestEnvironment and read its
 * labels. Link clicks are caught either at the form's OpenLink hook or, one step further, at a
 * recording shell. The gradient tests check the band and centring arithmetic through static
 * functions and compare painted pixels with the results. Version information and the shell service
 * outlive a single test, so the tests that set them undo it through scope objects.
 */
#include "forms/about/AboutForm.h"
#include "forms/about/GradientImage.h"

#include "common/settings/VersionInfo.h"
#include "forms/support/DesktopServices.h"
#include "forms/support/FormTestSupport.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Sends both halves of a click straight to the widget, so the handlers have run by the time this
// returns and the window need not be shown. The last button argument is the state after the event:
// left held for the press, none for the release.
void Click(QWidget* target)
{
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

TEST(AboutBox, TextsInBothLanguages)
{
    // The memory texts differ in precision: the total, 16, has no decimals, while 12.345 is
    // expected with two, as 12.35.
    const struct {
        unsigned char language;
        QString caption;
        QString phone;
        QString total;
        QString used;
    } cases[] = {
        {lgFrench, QStringLiteral("A propos de Hexwell HXClient"), QStringLiteral("Téléphone"),
         QStringLiteral("Mémoire totale: 16 Mo"), QStringLiteral("Mémoire utilisée: 12.35 Mo")},
        {lgEnglish, QStringLiteral("About Hexwell HXClient"), QStringLiteral("Phone"),
         QStringLiteral("Total memory: 16 Mo"), QStringLiteral("Used memory: 12.35 Mo")},
    };
    SetProgramVersionInfo(TVersionInfo{3, 97, 0, 12, QStringLiteral("Hexwell HXClient")});
    // Runs however the test is left, so the version set above does not leak into later tests.
    const auto versionGone = qScopeGuard([] { SetProgramVersionInfo(std::nullopt); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        // Declared before the form, so the form is destroyed first, while its environment still
        // exists.
        TFormTestEnvironment env(c.language);
        TfrmAbout form;
        EXPECT_EQ(form.windowTitle(), c.caption);
        EXPECT_EQ(form.PhoneLabel()->text(), c.phone);
        // The product's year and the build the log's version text ends with.
        EXPECT_EQ(form.VersionLabel()->text(), QStringLiteral("Hexwell HXClient Version 2018 (build 12)"));
        EXPECT_FALSE(form.CopyrightLabel()->text().isEmpty());
        EXPECT_FALSE(form.PhoneNumberLabel()->text().isEmpty());
        EXPECT_FALSE(form.OSLabel()->text().isEmpty());
        EXPECT_EQ(form.OSLabel()->textFormat(), Qt::PlainText);
        form.ShowMemory(true, 16, 12.345);
        EXPECT_EQ(form.MemoryLabel()->text(), c.total);
        // The box is never shown here, so isVisible() would be false for every label;
        // isVisibleTo() tells whether the label would show along with the box.
        EXPECT_TRUE(form.UsedMemoryLabel()->isVisibleTo(&form));
        EXPECT_EQ(form.UsedMemoryLabel()->text(), c.used);
        // Without the process's figures only the total shows.
        form.ShowMemory(false, 16, 0);
        EXPECT_FALSE(form.UsedMemoryLabel()->isVisibleTo(&form));
        EXPECT_EQ(form.MemoryLabel()->text(), c.total);
    }
}

TEST(AboutBox, TextsFitInBothLanguages)
{
    // The label of a released build, with a build number of four digits.
    SetProgramVersionInfo(TVersionInfo{3, 97, 0, 6478, QStringLiteral("Hexwell HXClient")});
    const auto versionGone = qScopeGuard([] { SetProgramVersionInfo(std::nullopt); });
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        const QString suffix = language == lgFrench ? QStringLiteral("-fr") : QStringLiteral("-en");
        SCOPED_TRACE(suffix.toStdString());
        TFormTestEnvironment env(language);
        TfrmAbout form;
        // Comparing with an empty text, rather than testing a flag, makes a failure print what
        // CutTexts reported.
        EXPECT_EQ(CutTexts(form), "");
        SaveFormShot(form, QStringLiteral("about") + suffix);
    }
}

TEST(AboutBox, LinksOpenTheSiteAndTheMailAddress)
{
    TFormTestEnvironment env;
    TfrmAbout form;
    QList<QUrl> opened;
    // Takes the place of the form's own way of opening links, so the URLs are collected here and
    // nothing reaches the desktop.
    form.OpenLink = [&](const QUrl& url) { opened << url; };
    Click(form.SiteLink());
    Click(form.MailLink());
    // The phone number is no link: this click must add nothing, which the count of two below
    // checks.
    Click(form.PhoneNumberLabel());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("http"));
    // QUrl gives the host in lower case and without scheme or path, so the label has to show
    // exactly the bare host name.
    EXPECT_EQ(opened[0].host(), form.SiteLink()->text());
    EXPECT_EQ(opened[1].toString(), QStringLiteral("mailto:") + form.MailLink()->text());
}

TEST(AboutBox, OnlyWebAndMailAddressesReachTheDesktop)
{
    // The last entry has no scheme at all; a plain path must be refused just as a foreign scheme
    // is.
    for (const char* url : {"file:///bin/sh", "javascript:alert(1)", "smb://host/share", "/usr/bin/xterm"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(OpenWebOrMailLink(QUrl(QString::fromLatin1(url))));
    }
}

// Reports success for whatever it receives, so a false from ShellOpen comes from the filter before
// it. Opened and Parents grow together: the same index in both belongs to the same call.
class TRecordingShell : public IShellOpenService {
public:
    bool Open(const QUrl& url, QWidget* parent) override
    {
        Opened << url.toString();
        Parents << parent;
        return true;
    }
    QStringList Opened;
    QList<QWidget*> Parents;
};

// Installs a recording shell for the life of a test.
struct TShellDouble {
    TShellDouble() { SetShellOpenService(Shell); }
    ~TShellDouble() { SetShellOpenService(nullptr); }
    // Member initialisers run before the constructor's body, so Shell already exists when the
    // constructor installs it.
    std::shared_ptr<TRecordingShell> Shell = std::make_shared<TRecordingShell>();
};

TEST(ShellOpen, OnlyWebAndMailAddressesReachTheShell)
{
    const TShellDouble shell;
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://www.example.org", true},   {"HTTPS://www.example.org/a?b", true},
        {"mailto:support@example.org", true}, {"file:///bin/sh", false},
        {"javascript:alert(1)", false},     {"smb://host/share", false},
        {"/usr/bin/xterm", false},          {"xterm", false},
        {"ftp://host/file", false},         {"", false},
    };
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(ShellOpen(QUrl(QString::fromLatin1(c.url))), c.opened);
        if (c.opened)
            expected << QUrl(QString::fromLatin1(c.url)).toString();
    }
    // Comparing the whole list also proves that no refused address got through: ten cases, three
    // entries, in order.
    EXPECT_EQ(shell.Shell->Opened, expected);
}

TEST(AboutBox, LinksGoThroughTheShellWithTheBoxAsParent)
{
    TFormTestEnvironment env;
    const TShellDouble shell;
    // OpenLink is left as the form sets it, so the clicks take the real route down to the
    // recording shell.
    TfrmAbout form;
    Click(form.SiteLink());
    Click(form.MailLink());
    ASSERT_EQ(shell.Shell->Opened.size(), 2);
    EXPECT_EQ(QUrl(shell.Shell->Opened[0]).host(), form.SiteLink()->text());
    EXPECT_EQ(shell.Shell->Opened[1], QStringLiteral("mailto:") + form.MailLink()->text());
    EXPECT_EQ(shell.Shell->Parents, (QList<QWidget*>{&form, &form}));
}

TEST(AboutBox, GradientAndLogoArePainted)
{
    TFormTestEnvironment env;
    TfrmAbout form;
    TGradientImage* gradient = form.Gradient();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->pos(), QPoint(1, 1));
    ASSERT_FALSE(form.Logo().isNull());
    // Compares addresses: the gradient refers to the form's own logo and holds no copy.
    EXPECT_EQ(gradient->Image(), &form.Logo());
    const QImage shot = gradient->grab().toImage();
    // Below the logo: the gradient's colours, from the top one to white.
    const int x = 0;
    // Column 0 shows the gradient only because the centred logo leaves a margin, so the logo must
    // be at least two pixels narrower than the control.
    EXPECT_EQ(shot.pixelColor(x, 0).rgb(), QColor(57, 109, 164).rgb());
    // The last visible band is one step short of white: the white one starts
    // at the bottom edge.
    const auto bands = TGradientImage::Bands(gradient->height(), gradient->TopColor, gradient->BottomColor);
    const QColor lastVisible = bands[bands.size() - 2].Color;
    EXPECT_NE(lastVisible, QColor(Qt::white));
    EXPECT_GT(lastVisible.red(), 250);
    EXPECT_EQ(shot.pixelColor(x, gradient->height() - 1).rgb(), lastVisible.rgb());
    // The logo sits at the top, centred across.
    const int left = TGradientImage::ImageLeft(gradient->width(), form.Logo().width());
    const QPoint inLogo(left + form.Logo().width() / 2, form.Logo().height() / 2);
    EXPECT_EQ(shot.pixelColor(inLogo).rgb(), form.Logo().pixelColor(form.Logo().width() / 2, form.Logo().height() / 2).rgb());
}

TEST(GradientImage, BandsFollowTheHeight)
{
    const QColor top(57, 109, 164);
    // The steps are the height, up to a limit of 100. For 249 pixels that makes 100 bands of 2.49
    // pixels on average, hence 2 or 3 each.
    const struct {
        int height;
        int steps;
        int minBand;
        int maxBand;
    } cases[] = {{249, 100, 2, 3}, {50, 50, 1, 1}, {100, 100, 1, 1}, {1, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const auto bands = TGradientImage::Bands(c.height, top, Qt::white);
        ASSERT_EQ(static_cast<int>(bands.size()), c.steps + 1);
        EXPECT_EQ(bands.front().Top, 0);
        EXPECT_EQ(bands.front().Color, top);
        EXPECT_EQ(bands.back().Top, c.height); // the extra band starts at the bottom edge
        EXPECT_EQ(bands.back().Color, QColor(Qt::white));
        // Stops before the extra last band, whose size is not checked; each band must end where
        // the next begins, leaving no gap or overlap.
        for (size_t i = 0; i + 1 < bands.size(); ++i) {
            const int size = bands[i].Bottom - bands[i].Top;
            EXPECT_GE(size, c.minBand);
            EXPECT_LE(size, c.maxBand);
            EXPECT_EQ(bands[i].Bottom, bands[i + 1].Top);
            EXPECT_LE(bands[i].Color.red(), bands[i + 1].Color.red());
        }
    }
    // Halfway down 50 pixels: each channel halfway, rounded.
    const auto bands = TGradientImage::Bands(50, top, Qt::white);
    // Red (57+255)/2 = 156, green (109+255)/2 = 182, blue (164+255)/2 = 209.5, rounded up to 210.
    EXPECT_EQ(bands[25].Color, QColor(156, 182, 210));
    // A control of no height still paints one step.
    EXPECT_EQ(TGradientImage::Bands(0, top, Qt::white).size(), 2u);
}

TEST(GradientImage, LogoIsCentredTowardsZero)
{
    // A negative left means the logo sticks out on both sides. For 163 in 160, -3/2 gives -1;
    // rounding down would give -2.
    const struct {
        int width;
        int image;
        int left;
    } cases[] = {{160, 100, 30}, {160, 160, 0}, {160, 200, -20}, {160, 161, 0}, {160, 163, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(TGradientImage::ImageLeft(c.width, c.image), c.left) << c.image;
}

TEST(GradientImage, AWideLogoIsDrawnCentredAndCut)
{
    // Each column of the logo has a colour of its own, so the painted one tells
    // which column landed where.
    const struct {
        int width;
        int logo;
    } cases[] = {{160, 200}, {160, 163}, {160, 100}};
    // Width 200 starts at -20 and shows columns 20 to 179; 163 starts at -1 and shows 1 to 160;
    // 100 starts at 30 with gradient on both sides.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logo);
        QImage logo(c.logo, 10, QImage::Format_RGB32);
        // Red carries the column number; the widest logo, 200, stays below 256, so no two columns
        // share a colour.
        for (int x = 0; x < c.logo; ++x)
            for (int y = 0; y < 10; ++y)
                logo.setPixelColor(x, y, QColor(x % 256, 0, 255 - x % 256));
        TGradientImage gradient;
        gradient.resize(c.width, 50);
        gradient.SetImage(&logo);
        const QImage shot = gradient.grab().toImage();
        // At a height of 50 each band is one pixel high, so band 5 is the colour of row 5, the row
        // compared below.
        const QColor behind = TGradientImage::Bands(50, gradient.TopColor, gradient.BottomColor)[5].Color;
        const int left = (c.width - c.logo) / 2; // halved towards zero
        for (int x = 0; x < c.width; ++x) {
            const int column = x - left;
            if (column < 0 || column >= c.logo) {
                EXPECT_EQ(shot.pixelColor(x, 5).rgb(), behind.rgb()) << x;
                continue;
            }
            // Stops at the first wrong column, since one shift would otherwise report nearly every
            // pixel of the row.
            ASSERT_EQ(shot.pixelColor(x, 5).rgb(), logo.pixelColor(column, 5).rgb()) << x;
        }
        // Below the logo the gradient shows.
        EXPECT_EQ(shot.pixelColor(c.width / 2, 10).rgb(), shot.pixelColor(0, 10).rgb());
    }
}

} // namespace
