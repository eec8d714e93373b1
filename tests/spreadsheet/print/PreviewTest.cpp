// The preview window offscreen: pages, navigation, zoom, its texts in both
// languages, page setup through the dialog service, and the message when
// there is nothing to print.

#include "support/gui/RecordedBoxes.h"
#include "support/spreadsheet/PrintFixture.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/messages/MessageBoxPresenter.h"
#include "spreadsheet/print/dxPSPreview.h"
#include "forms/support/WindowShots.h"
#include "support/gui/ReadableWidgets.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Answers the page setup in place of a dialog: no window opens, the layout handed in is turned to
// landscape and accepted at once, and the calls are counted.
class TScriptedDialogs : public IdxPSDialogs {
public:
    bool PageSetup(QPageLayout& layout, QWidget*) override
    {
        ++pageSetups;
        layout.setOrientation(QPageLayout::Landscape);
        return true;
    }
    bool PrintSetup(QPrinter&, QWidget*) override { return false; }
    int pageSetups = 0;
};

} // namespace

// One window is taken through its commands in turn. The page count read at the start serves twice:
// as the range of the navigation, and as the count that the page setup at the end must change.
TEST(PrintPreview, NavigationZoomTextsAndPageSetup)
{
    TPrintFixture f;
    BuildShowcase(f, 150, 14);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    TdxPSPreviewWindow window(printer);
    ASSERT_TRUE(window.Prepare());
    window.show();
    QApplication::processEvents();
    const int pages = printer.PageCount();
    // With four pages or more, the second "next" stops short of the last page, so "last" has a
    // move to make.
    ASSERT_GT(pages, 3);
    EXPECT_EQ(window.PageCount(), pages);
    // Each command shows its page, and the status bar says so.
    const auto shows = [&](const char* command, int page) {
        SCOPED_TRACE(command);
        // An empty command triggers nothing: the page is checked as it stands.
        if (*command)
            window.Command(QString::fromLatin1(command))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(window.CurrentPage(), page);
        // On page 2 of 12 the text must contain ": 2 / 12"; the words before the colon are not
        // compared.
        EXPECT_TRUE(window.StatusText().contains(QStringLiteral(": %1 / %2").arg(page).arg(pages)))
            << window.StatusText().toStdString();
    };
    shows("", 1);
    shows("next", 2);
    shows("next", 3);
    shows("previous", 2);
    shows("last", pages);
    // At the last page "next" stays there.
    shows("next", pages);
    shows("previous", pages - 1);
    shows("first", 1);
    // Scrolled by hand, the page the view comes to.
    auto* view = window.findChild<QAbstractScrollArea*>();
    ASSERT_NE(view, nullptr);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Which page the end of the scroll shows depends on the view's size, so only leaving the first
    // is required; the next line checks that the status bar names the same page.
    EXPECT_GT(window.CurrentPage(), 1);
    shows("", window.CurrentPage());

    window.Command(QStringLiteral("zoom100"))->trigger();
    const double z = window.ZoomFactor();
    window.Command(QStringLiteral("zoomIn"))->trigger();
    EXPECT_GT(window.ZoomFactor(), z);
    // Two steps out after one step in: a single one could merely come back to the starting zoom,
    // and the check below wants less.
    window.Command(QStringLiteral("zoomOut"))->trigger();
    window.Command(QStringLiteral("zoomOut"))->trigger();
    EXPECT_LT(window.ZoomFactor(), z);

    auto dialogs = std::make_shared<TScriptedDialogs>();
    SetPrintDialogs(dialogs);
    window.Command(QStringLiteral("pageSetup"))->trigger();
    // Taken out before the checks, so no later test meets it; the local pointer keeps the object
    // alive for its count.
    SetPrintDialogs(nullptr);
    EXPECT_EQ(dialogs->pageSetups, 1);
    EXPECT_EQ(printer.CurrentLink()->PageLayout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(window.PageCount(), printer.PageCount());
    // The same cells cut into landscape pages give another count, which shows that the window laid
    // its pages out again.
    EXPECT_NE(window.PageCount(), pages);
}

TEST(PrintPreview, TextsFollowTheLanguage)
{
    // A null `close` means that the button's words are compared only with the printing texts, not
    // with a literal.
    struct Case {
        unsigned char language;
        const char16_t* title;
        const char16_t* close;
    };
    for (const Case& c : {Case{lgFrench, u"Aperçu avant impression", nullptr},
                          Case{lgEnglish, u"Print Preview", u"Close Preview"}}) {
        TLanguageManager manager;
        manager.SetLanguage(c.language);
        ApplyPrintingTexts(manager);
        TPrintFixture f;
        f.Text(1, 1, QStringLiteral("x"));
        TdxComponentPrinter printer;
        f.AddLink(printer);
        TdxPSPreviewWindow window(printer);
        EXPECT_EQ(window.windowTitle(), QString::fromUtf16(c.title));
        if (c.close) {
            EXPECT_EQ(window.Command(QStringLiteral("close"))->text(), QString::fromUtf16(c.close));
        }
        EXPECT_EQ(window.Command(QStringLiteral("close"))->text(), PrintingText(ptPvHintClosePreview));
    }
    // `PrintingText` takes no manager: the texts are shared by the whole program, and are reset so
    // that the next tests do not inherit the last language.
    ResetPrintingTexts();
}

// At the size the window opens with, in both languages, the bar shows every
// command, the PDF export's too; narrowed until it folds and enlarged again,
// no overflow button stays. It opens within the screen, and on a 1,366-pixel
// screen its bar wraps rather than push "Zoom -" and the close command past
// the edge.
TEST(PrintPreview, TheOpeningSizeShowsEveryCommand)
{
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        SCOPED_TRACE(language == lgFrench ? "fr" : "en");
        TLanguageManager manager;
        manager.SetLanguage(language);
        ApplyPrintingTexts(manager);
        TPrintFixture f;
        f.Text(1, 1, QStringLiteral("x"));
        TdxComponentPrinter printer;
        // Does nothing when called; it is set before the window is built so that the bar is
        // measured with the export's command in it.
        printer.OnExportToPDF = [] {};
        f.AddLink(printer);
        TdxPSPreviewWindow window(printer);
        const QSize screen = window.screen()->availableGeometry().size();
        EXPECT_LE(window.width(), screen.width());
        EXPECT_LE(window.height(), screen.height());
        window.show();
        QApplication::processEvents();
        // Compared as joined text rather than as a count, so a failure prints which buttons
        // folded.
        EXPECT_EQ(FoldedBarButtons(window).join(u'\n').toStdString(), "");
        SaveWindowShot(window, "HX_SHOTS", QStringLiteral("preview-%1.png").arg(language == lgFrench ? "fr" : "en"));
        const QSize laptop(1366, 700);
        window.resize(laptop);
        QApplication::processEvents();
        EXPECT_EQ(FoldedBarButtons(window).join(u'\n').toStdString(), "") << "1366 wide";
        SaveWindowShot(window, "HX_SHOTS",
                       QStringLiteral("preview-1366-%1.png").arg(language == lgFrench ? "fr" : "en"));
        // Read after the resize above, so this is the laptop's size, not the one the window first
        // had.
        const QSize opening = window.size();
        window.resize(300, opening.height());
        // The narrow layout has to take effect before the window is widened, or the bar might
        // never fold.
        QApplication::processEvents();
        window.resize(opening);
        QApplication::processEvents();
        EXPECT_EQ(FoldedBarButtons(window).join(u'\n').toStdString(), "") << "enlarged again";
    }
    ResetPrintingTexts();
}

TEST(PrintPreview, NothingToPrintShowsTheMessage)
{
    auto boxes = std::make_shared<TRecordedBoxes>();
    SetMessageBoxPresenter(boxes);
    TPrintFixture f;
    TdxComponentPrinter printer;
    f.AddLink(printer);
    printer.Preview(); // returns at once: no window opens
    // Removed before the assertion below, which would leave the test at once and the recorder
    // installed.
    SetMessageBoxPresenter(nullptr);
    ASSERT_EQ(boxes->Texts.size(), 1);
    EXPECT_EQ(boxes->Texts[0], NothingToPrintText());
}
