// The page-setup dialog of a questionnaire: every setting set in the dialog's
// own widgets is kept with the questionnaire's page setup and reaches the
// print preview and the PDF (header and footer texts, paper, orientation, scaling, titles reversed
// on even pages); the dialog's texts in both languages, within a small screen.

#include "support/gui/RecordedBoxes.h"
#include "qst/core/QstTestSupport.h"
#include "support/print/PdfTools.h"
#include "support/print/PreviewPages.h"
#include "support/qst/QstxBuilder.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/io/QstReader.h"
#include "qst/gui/TfrmQstPageSetup.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/print/ssPrintingLink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The program's side of the printing: the real dialog, driven by `Drive`
// before its OK.
class TDialogHost : public IQstPrintingHost {
public:
    // The dialog is never run as a modal loop: it is loaded from `setup`, changed by `Drive`, then
    // written back into the same `setup`. Returning true stands for a confirmed dialog, so
    // whatever `Drive` leaves in the widgets is the outcome.
    bool EditPageSetup(TQstPrinterPageSetup& setup, QPageLayout::Unit units, QWidget*) override
    {
        TfrmQstPageSetup dialog(units);
        dialog.LoadSetup(setup);
        Drive(dialog);
        dialog.SaveSetup(setup);
        return true;
    }
    // The other questions of the printing are answered without a window, so that a test cannot
    // stall on one.
    bool EditPDFExportOptions(TQstPDFExportOptions&, bool, QWidget*) override { return false; }
    QString ChoosePDFFile(const QString&, const QString&, QWidget*) override { return {}; }
    void OpenExportedDocument(const QString&, QWidget*) override {}
    // Has to be set before a test calls PageSetup, because calling an empty std::function throws.
    // It runs while the dialog is alive, so checks on the widgets belong in it too.
    std::function<void(TfrmQstPageSetup&)> Drive;
};

// The keys add to the text already there, so a field that starts with a default text has to be
// cleared first.
void Type(QWidget* widget, const QString& text)
{
    widget->setFocus();
    QTest::keyClicks(widget, text);
}

// selectAll leaves the suffix out of the selection, so the typed digits replace the old number and
// the unit mark stays. interpretText makes the box take the typed text as its value at once,
// without waiting for Enter or a loss of focus.
void SetLength(QDoubleSpinBox* box, const QString& text)
{
    box->selectAll();
    QTest::keyClicks(box, text);
    box->interpretText();
}

// Each row has a text in column 1 ("Name 1", "Name 2" and so on) and one in column 12 ("Far 1").
// The gap makes the sheet wide as well as long, so a page holding "Name" is a left-hand one, and
// the tests can tell page orders apart.
QByteArray Cells(int rows)
{
    QByteArray xml = "<sheet><view printable=\"1\" grid=\"1\"/><rows>";
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v t=\"3\">Name " + QByteArray::number(r) +
               "</v></c><c c=\"12\"><v t=\"3\">Far " + QByteArray::number(r) + "</v></c></row>";
    return xml + "</rows></sheet>";
}

// A test loads cells into `q`, sets `host->Drive`, calls PageSetup and then looks at the kept
// setup, the links, the PDF or the preview. The message boxes and the printing host are installed
// globally, so TearDown has to take them out again.
class PageSetupDialog : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        InstallPrintingTexts(*Languages());
        // The tests that check texts without choosing a language themselves count on French.
        Languages()->SetLanguage(lgFrench);
        boxes = std::make_shared<TRecordedBoxes>();
        SetMessageBoxPresenter(boxes);
        // The fixture keeps its own pointer to the installed host, so a test can replace `Drive`
        // between two calls of PageSetup.
        host = std::make_shared<TDialogHost>();
        SetQstPrintingHost(host);
    }
    // Undoes SetUp, with the base class last, since the languages are still used here. French is
    // set again because tests that go through both languages end in English.
    void TearDown() override
    {
        SetQstPrintingHost(nullptr);
        SetMessageBoxPresenter(nullptr);
        Languages()->SetLanguage(lgFrench);
        UninstallPrintingTexts(*Languages());
        ResetPrintingTexts();
        QstLanguageTest::TearDown();
    }
    // Replaces the first sheet's part of the built archive and reads the archive into `q`. It
    // returns void because ASSERT_TRUE leaves the function with a plain return.
    void Load(int rows)
    {
        QstxBuilder a;
        a.Parts["sheets/sheet0.xml"] = Cells(rows);
        QString message;
        TQstReader reader(q, false);
        ASSERT_TRUE(reader.LoadFromStream(a.Pack(), message)) << message.toStdString();
    }
    // EXPECT rather than ASSERT, since a path has to be returned even when the export fails. The
    // texts of the recorded boxes are added to the failure, as they may say why.
    QString Export(const QString& name)
    {
        const QString pdf = dir.filePath(name);
        EXPECT_TRUE(TQstPrintingSystem::Of(q).ExportToPDF(nullptr, pdf)) << boxes->Texts.join(u'\n').toStdString();
        return pdf;
    }

    TQuestionnaire q{TQuestionnaire::Answer};
    // Removed with its files when the fixture goes, so each test starts with an empty folder and
    // can reuse file names.
    QTemporaryDir dir;
    std::shared_ptr<TRecordedBoxes> boxes;
    std::shared_ptr<TDialogHost> host;
};

} // namespace

TEST_F(PageSetupDialog, EverySettingSetInTheDialogIsKeptAndPrinted)
{
    // Enough rows for several pages in both directions at the large scale set below: the page
    // order and the even pages can only be checked on more than one page.
    Load(120);
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    // Set before the dialog opens, so that the numbers typed below count as millimetres.
    printing.Units = QPageLayout::Millimeter;
    // Captured by reference in `Drive` and again in `ChooseFont`, so it has to outlive the
    // PageSetup call that runs them.
    QFont chosenFont(QStringLiteral("DejaVu Sans"), 11);
    host->Drive = [&](TfrmQstPageSetup& d) {
        // The paper is looked up by its item data, not by its row, so the order and language of
        // the list do not matter. The same number is expected in DMPaper afterwards.
        d.Paper()->setCurrentIndex(d.Paper()->findData(11)); // A5
        QTest::mouseClick(d.Landscape(), Qt::LeftButton);
        QTest::mouseClick(d.OverThenDown(), Qt::LeftButton);
        QTest::mouseClick(d.GrayShading(), Qt::LeftButton);
        SetLength(d.MarginTop(), QStringLiteral("25"));
        SetLength(d.MarginLeft(), QStringLiteral("15"));
        SetLength(d.MarginRight(), QStringLiteral("16"));
        SetLength(d.MarginBottom(), QStringLiteral("24"));
        SetLength(d.HeaderDistance(), QStringLiteral("8"));
        SetLength(d.FooterDistance(), QStringLiteral("9"));
        // A click toggles the box: it starts ticked, so this one unticks it. The vertical box is
        // left alone and has to stay ticked.
        QTest::mouseClick(d.CenterHorizontally(), Qt::LeftButton);
        d.Header().Left->clear();
        d.Header().Right->clear();
        Type(d.Header().Left, QStringLiteral("Leftward"));
        Type(d.Header().Center, QStringLiteral("Survey"));
        Type(d.Header().Right, QStringLiteral("Sheet [Page #] of [Total Pages]"));
        // Cleared with nothing typed after it: the kept text has to be an empty list, not a list
        // holding one empty line.
        d.Footer().Right->clear();
        Type(d.Footer().Center, QStringLiteral("Footnote"));
        d.Header().LeftAlignY->setCurrentIndex(0);
        d.Footer().RightAlignY->setCurrentIndex(2);
        // Takes the place of the font dialog, and true means that a font was accepted. It has to
        // be set before the click on the font button, which calls it.
        d.ChooseFont = [&](QFont& font, QColor& color, QWidget*) {
            font = chosenFont;
            color = Qt::darkBlue;
            return true;
        };
        QTest::mouseClick(d.Header().FontButton, Qt::LeftButton);
        QTest::mouseClick(d.ReverseOnEvenPages(), Qt::LeftButton);
        // Chosen before the percentage is typed, as this choice decides which scaling fields are
        // in use.
        QTest::mouseClick(d.AdjustTo(), Qt::LeftButton);
        d.ScalePercent()->selectAll();
        QTest::keyClicks(d.ScalePercent(), QStringLiteral("200"));
        // Set by value and not by keys: with AdjustTo chosen the page counts are disabled, and a
        // disabled widget takes no typing. They still have to be kept for a later change of mode.
        d.PagesWide()->setValue(2);
        d.PagesTall()->setValue(3);
    };
    ASSERT_TRUE(printing.PageSetup(nullptr));

    // Kept with the questionnaire's page setup.
    const TQstPrinterPageSetup& s = q.Printing().PageSetup;
    EXPECT_EQ(s.DMPaper, 11);
    // Landscape is kept as 1, and so is the order "over, then down".
    EXPECT_EQ(s.Orientation, 1);
    EXPECT_EQ(s.PageOrder, 1);
    EXPECT_TRUE(s.GrayShading);
    // The QRect only carries four lengths, as left, top, right and bottom in thousandths of a
    // millimetre: 15 mm is 15000. It is no real rectangle (its bottom is less than its top here),
    // so its width and height mean nothing.
    EXPECT_EQ(s.Margins, QRect(QPoint(15000, 25000), QPoint(16000, 24000)));
    EXPECT_EQ(s.PrintHeader, 8000);
    EXPECT_EQ(s.PrintFooter, 9000);
    EXPECT_FALSE(s.CenterOnPageH);
    EXPECT_TRUE(s.CenterOnPageV);
    EXPECT_EQ(s.PageHeader.LeftText, QStringList{QStringLiteral("Leftward")});
    EXPECT_EQ(s.PageHeader.CenterText, QStringList{QStringLiteral("Survey")});
    EXPECT_EQ(s.PageHeader.RightText, QStringList{QStringLiteral("Sheet [Page #] of [Total Pages]")});
    EXPECT_EQ(s.PageFooter.CenterText, QStringList{QStringLiteral("Footnote")});
    EXPECT_TRUE(s.PageFooter.RightText.isEmpty());
    EXPECT_EQ(s.PageHeader.LeftTextAlignY, 0);
    EXPECT_EQ(s.PageFooter.RightTextAlignY, 2);
    EXPECT_EQ(s.PageHeader.Font.family(), chosenFont.family());
    EXPECT_EQ(s.PageHeader.FontColor, QColor(Qt::darkBlue));
    EXPECT_TRUE(s.ReverseTitlesOnEvenPages);
    // Mode 0 goes with AdjustTo. The page counts below are kept although this mode does not use
    // them.
    EXPECT_EQ(s.ScaleMode, 0);
    EXPECT_EQ(s.ScaleFactor, 200);
    EXPECT_EQ(s.FitToPagesByWide, 2);
    EXPECT_EQ(s.FitToPagesByTall, 3);

    // Read back into a new dialog as it was left.
    {
        TfrmQstPageSetup again;
        again.LoadSetup(s);
        // Starts with default values, so a match with `s` shows that SaveSetup wrote the value.
        TQstPrinterPageSetup copy;
        again.SaveSetup(copy);
        EXPECT_EQ(copy.Margins, s.Margins);
        EXPECT_EQ(copy.PageHeader.RightText, s.PageHeader.RightText);
        EXPECT_EQ(copy.ScaleFactor, 200);
        EXPECT_TRUE(again.AdjustTo()->isChecked());
        EXPECT_FALSE(again.PagesWide()->isEnabled());
    }
    // Opened and confirmed untouched, the defaults stay, in either unit.
    for (QPageLayout::Unit units : {QPageLayout::Millimeter, QPageLayout::Inch}) {
        TfrmQstPageSetup untouched(units);
        TQstPrinterPageSetup defaults;
        // 10.001 mm is about 0.39374 inch, a length that a box showing few decimals would round.
        // An untouched dialog has to give back exactly 10001 in either unit.
        defaults.Margins.setLeft(10001);
        untouched.LoadSetup(defaults);
        TQstPrinterPageSetup saved;
        // Zeroed so that the 6350 expected below can only come from SaveSetup. It is 6.35 mm, a
        // quarter of an inch.
        saved.PrintHeader = saved.PrintFooter = 0;
        untouched.SaveSetup(saved);
        EXPECT_EQ(saved.PrintHeader, 6350) << units;
        EXPECT_EQ(saved.PrintFooter, 6350) << units;
        EXPECT_EQ(saved.Margins, defaults.Margins) << units;
        EXPECT_EQ(saved.PageHeader.RightText, defaults.PageHeader.RightText) << units;
    }

    // The preview's links take it.
    ASSERT_TRUE(printing.PrepareLinks(nullptr));
    const TBasedxReportLink& link = *printing.Links().front();
    EXPECT_EQ(link.PageLayout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(link.PageLayout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(link.ScalePercent, 200);
    EXPECT_TRUE(link.ReverseTitlesOnEvenPages);
    EXPECT_TRUE(link.GrayShading);
    EXPECT_EQ(link.PageHeader.CenterText, QStringList{QStringLiteral("Survey")});
    // Over, then down: the second page is the first's right-hand neighbour.
    auto& sheetLink = *printing.Links().front();
    // The pages are laid out here, before Pages() is read.
    sheetLink.Report();
    const std::vector<TdxPSPage>& pages = sheetLink.Pages();
    ASSERT_GE(pages.size(), 3u);
    // Same first row, but columns after those of the first page. Going down first, the second page
    // would start at a later row instead.
    EXPECT_EQ(pages[1].FirstRow, pages[0].FirstRow);
    EXPECT_GT(pages[1].FirstCol, pages[0].LastCol);

    // The checks above need no outside tools and have run by now; from here on the PDF files
    // themselves are read.
    if (!HaveTools())
        GTEST_SKIP() << "poppler's tools are missing";
    const QString big = Export(QStringLiteral("big.pdf"));
    // A5 on its side is 210 x 148 mm, so 210 * 72 / 25.4 = 595 points by 148 * 72 / 25.4 = 420
    // points.
    EXPECT_TRUE(Info(big, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 420")))
        << Info(big, QStringLiteral("Page size")).toStdString();
    const int bigPages = Info(big, QStringLiteral("Pages")).toInt();
    const QString first = PageText(big, 1);
    for (const char* text : {"Leftward", "Survey", "Footnote"})
        EXPECT_TRUE(first.contains(QLatin1String(text))) << text;
    // The two marks typed in the header are replaced when printing, here by 1 and by the number of
    // pages in this very file.
    EXPECT_TRUE(first.contains(QStringLiteral("Sheet 1 of %1").arg(bigPages))) << first.toStdString();
    // Titles reversed on even pages: the left text moves to the right.
    ASSERT_GE(bigPages, 2);
    EXPECT_GT(WordBox(big, 2, QStringLiteral("Leftward")).left(), WordBox(big, 1, QStringLiteral("Leftward")).left());

    // The preview shows the same pages: paper, titles, their order and reversal.
    const QString previewed = dir.filePath(QStringLiteral("preview.pdf"));
    // The pages shown by the preview are also written to a PDF, so the same tools can measure the
    // preview and the export.
    const TPreviewPages preview = CatchPreview([&] { printing.Preview(nullptr); }, previewed);
    ASSERT_TRUE(preview.Shown);
    // Pictures are saved only when the variable names a folder; no check depends on them.
    if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR"))
        preview.FirstPage.save(qEnvironmentVariable("HX_SCREENSHOT_DIR") + QStringLiteral("/page-setup-preview.png"));
    EXPECT_EQ(preview.PageCount, bigPages);
    EXPECT_TRUE(Info(previewed, QStringLiteral("Page size")).startsWith(QStringLiteral("595 x 420")))
        << Info(previewed, QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(Info(previewed, QStringLiteral("Pages")).toInt(), bigPages);
    const QString previewFirst = PageText(previewed, 1);
    for (const char* text : {"Leftward", "Survey", "Footnote"})
        EXPECT_TRUE(previewFirst.contains(QLatin1String(text))) << text;
    EXPECT_TRUE(previewFirst.contains(QStringLiteral("Sheet 1 of %1").arg(bigPages))) << previewFirst.toStdString();
    // Margins and title distances, in points from the page's edges (a
    // millimetre is 72 / 25.4 points), in the PDF as in the preview: the
    // cells start at the left and top margins, the header's top-aligned text
    // at its distance from the top, the footer (centred) between its
    // distance and the bottom margin.
    for (const QString& file : {big, previewed}) {
        SCOPED_TRACE(file.toStdString());
        const double mm = 72 / 25.4;
        const QRectF name = WordBox(file, 1, QStringLiteral("Name"));
        const QRectF header = WordBox(file, 1, QStringLiteral("Leftward"));
        const QRectF footer = WordBox(file, 1, QStringLiteral("Footnote"));
        // 15 mm is 42.5 points. The 3 mm (8.5 points) allowed on either side leave room for the
        // space between a cell's edge and its text.
        EXPECT_NEAR(name.left(), 15 * mm, 3 * mm) << name.left();
        EXPECT_GE(name.top(), 25 * mm - 1) << name.top();
        EXPECT_LT(name.top(), 25 * mm + 3 * mm) << name.top();
        EXPECT_NEAR(header.top(), 8 * mm, 2 * mm) << header.top();
        // Boxes are measured from the top of the page, so the distance from the bottom edge is the
        // page height, 420 points, less the box's edge. The footer has to lie between 9 mm (25.5
        // points) and 24 mm (68 points) from the bottom, with one point of tolerance.
        EXPECT_GE(420 - footer.bottom(), 9 * mm - 1) << footer.bottom();
        EXPECT_LE(420 - footer.top(), 24 * mm + 1) << footer.top();
    }
    EXPECT_GT(WordBox(previewed, 2, QStringLiteral("Leftward")).left(),
              WordBox(previewed, 1, QStringLiteral("Leftward")).left());
    // Over, then down: the second page is the first one's right-hand
    // neighbour, not the rows under it.
    const QString previewSecond = PageText(previewed, 2);
    // "Name" stands in column 1 only, so a page from the right-hand side cannot contain it.
    EXPECT_FALSE(previewSecond.contains(QStringLiteral("Name"))) << previewSecond.toStdString();

    // Half the scale, fewer pages.
    host->Drive = [](TfrmQstPageSetup& d) {
        // The dialog opens with the settings kept by the first call, so only the scale changes,
        // from 200 to 50.
        d.ScalePercent()->selectAll();
        QTest::keyClicks(d.ScalePercent(), QStringLiteral("50"));
        d.ScalePercent()->interpretText();
    };
    ASSERT_TRUE(printing.PageSetup(nullptr));
    EXPECT_EQ(q.Printing().PageSetup.ScaleFactor, 50);
    const QString small = Export(QStringLiteral("small.pdf"));
    EXPECT_LT(Info(small, QStringLiteral("Pages")).toInt(), bigPages);
    const TPreviewPages smaller =
        CatchPreview([&] { printing.Preview(nullptr); }, dir.filePath(QStringLiteral("small-preview.pdf")));
    // Compared again at the new scale, so a preview still using the earlier layout would be
    // noticed.
    EXPECT_EQ(smaller.PageCount, Info(small, QStringLiteral("Pages")).toInt());
}

// Both languages: the printing system's texts, and room on a 1366 x 768 screen.
TEST_F(PageSetupDialog, TextsInBothLanguagesAndFitsASmallScreen)
{
    // The ampersands mark the keyboard shortcuts and are part of the texts the widgets return, so
    // they belong in the expected values.
    const struct {
        unsigned char language;
        const char16_t *caption, *scaling, *shading, *reverse, *cancel;
    } cases[] = {
        {lgFrench, u"Mise en page", u"&Echelle", u"Imprimer en nuances de &gris", u"&Inverser sur les pages paires",
         u"Annuler"},
        {lgEnglish, u"Page Setup", u"&Scaling", u"Print using &gray shading", u"&Reverse on even pages", u"Cancel"},
    };
    for (const auto& c : cases) {
        // Set before the dialog is built, so that the texts checked are those a new dialog takes.
        Languages()->SetLanguage(c.language);
        TfrmQstPageSetup dialog;
        dialog.LoadSetup(TQstPrinterPageSetup());
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(dialog.Tabs()->tabText(3), QString::fromUtf16(c.scaling));
        EXPECT_EQ(dialog.GrayShading()->text(), QString::fromUtf16(c.shading));
        EXPECT_EQ(dialog.ReverseOnEvenPages()->text(), QString::fromUtf16(c.reverse));
        EXPECT_EQ(dialog.Buttons()->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf16(c.cancel));
        EXPECT_GE(dialog.GrayShading()->minimumWidth(), 220);
        for (int tab = 0; tab < dialog.Tabs()->count(); ++tab) {
            dialog.Tabs()->setCurrentIndex(tab);
            // Asked again after each change of tab, so that every tab is measured while it is the
            // one shown.
            const QSize size = dialog.sizeHint();
            EXPECT_LE(size.width(), 1366) << tab;
            // 708 pixels at most: sizeHint does not count the window's frame, and 60 pixels of the
            // screen's height are kept free.
            EXPECT_LE(size.height(), 768 - 60) << tab;
        }
        if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR")) {
            for (int tab = 0; tab < dialog.Tabs()->count(); ++tab) {
                dialog.Tabs()->setCurrentIndex(tab);
                // The dialog is never shown, so it is given its size before it is drawn into the
                // picture.
                dialog.resize(dialog.sizeHint());
                dialog.grab().save(qEnvironmentVariable("HX_SCREENSHOT_DIR") +
                                   QStringLiteral("/page-setup-%1-%2.png")
                                       .arg(c.language == lgFrench ? QStringLiteral("fr") : QStringLiteral("en"))
                                       .arg(tab));
            }
        }
    }
}

// The lengths show the printing system's unit marks, in both languages: the
// inch as a double quote against its number, millimetres as "mm"; a length
// typed key by key keeps its mark.
TEST_F(PageSetupDialog, LengthsShowThePrintingSystemsUnitMarks)
{
    // The inch mark follows the number directly, while "mm" has a space before it that belongs to
    // the suffix.
    const struct {
        QPageLayout::Unit Units;
        const char* Suffix;
    } cases[] = {{QPageLayout::Inch, "\""}, {QPageLayout::Millimeter, " mm"}};
    for (const unsigned char language : {lgFrench, lgEnglish}) {
        Languages()->SetLanguage(language);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Suffix);
            TfrmQstPageSetup dialog(c.Units);
            dialog.LoadSetup(TQstPrinterPageSetup());
            for (QDoubleSpinBox* box : {dialog.MarginTop(), dialog.HeaderDistance(), dialog.MinMarginLeft()}) {
                EXPECT_EQ(box->suffix(), QString::fromLatin1(c.Suffix));
                // text() includes the suffix, unlike cleanText(), so this checks what the user
                // sees.
                EXPECT_TRUE(box->text().endsWith(QString::fromLatin1(c.Suffix))) << box->text().toStdString();
            }
            SetLength(dialog.MarginTop(), QStringLiteral("2"));
            // 2 is the number in the box's own unit, inches or millimetres, with nothing
            // converted; it is exact as a double, so a plain comparison will do.
            EXPECT_EQ(dialog.MarginTop()->value(), 2);
            EXPECT_TRUE(dialog.MarginTop()->text().endsWith(QString::fromLatin1(c.Suffix)));
            if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR") && c.Units == QPageLayout::Inch) {
                dialog.Tabs()->setCurrentIndex(1);
                dialog.resize(dialog.sizeHint());
                dialog.grab().save(qEnvironmentVariable("HX_SCREENSHOT_DIR") +
                                   QStringLiteral("/page-setup-inches-%1.png").arg(int(language)));
            }
        }
    }
}

// The minimum margins and the swap of the margins with the page are offered
// on the margins tab, typed key by key, kept with the page setup and printed:
// the cells start no nearer the edge than the minimum, a margin below it is
// pointed out, and with the swap ticked the margins (and their minimums)
// turn with the page when the orientation changes, each staying on its edge
// of the paper.
TEST_F(PageSetupDialog, MinimumMarginsAndTheSwapAreOfferedKeptAndPrinted)
{
    Load(5);
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    printing.Units = QPageLayout::Millimeter;
    // QMarginsF takes left, top, right, bottom, and the parameters follow that order. The values
    // are in the dialog's unit, millimetres here.
    const auto margins = [](QDoubleSpinBox* left, QDoubleSpinBox* top, QDoubleSpinBox* right, QDoubleSpinBox* bottom) {
        return QMarginsF(left->value(), top->value(), right->value(), bottom->value());
    };
    const auto shown = [&](TfrmQstPageSetup& d) {
        return margins(d.MarginLeft(), d.MarginTop(), d.MarginRight(), d.MarginBottom());
    };
    const auto shownMinimum = [&](TfrmQstPageSetup& d) {
        return margins(d.MinMarginLeft(), d.MinMarginTop(), d.MinMarginRight(), d.MinMarginBottom());
    };
    // These checks run inside PageSetup, while the dialog exists. The first ones fix the starting
    // state: swap ticked and every minimum at zero.
    host->Drive = [&](TfrmQstPageSetup& d) {
        EXPECT_EQ(d.AutoSwapMargins()->text(), QStringLiteral("Permuter les marges automatiquement"));
        // The title is read as a property, so the parent need not be cast to a group box.
        EXPECT_EQ(d.MinMarginLeft()->parentWidget()->property("title").toString(), QStringLiteral("Marges minimales"));
        EXPECT_TRUE(d.AutoSwapMargins()->isChecked());
        EXPECT_EQ(shownMinimum(d), QMarginsF(0, 0, 0, 0));
        d.Tabs()->setCurrentIndex(1);
        SetLength(d.MarginTop(), QStringLiteral("25"));
        SetLength(d.MarginLeft(), QStringLiteral("15"));
        SetLength(d.MarginRight(), QStringLiteral("16"));
        SetLength(d.MarginBottom(), QStringLiteral("24"));
        SetLength(d.MinMarginLeft(), QStringLiteral("10"));
        SetLength(d.MinMarginTop(), QStringLiteral("3"));
        // isHidden and not isVisible: the dialog itself is never shown, so isVisible would be
        // false whatever the hint's state. At this point 25 is above 3 and 15 above 10, so there
        // is nothing to point out.
        EXPECT_TRUE(d.BelowMinimumHint()->isHidden());
        // A margin under its minimum is pointed out.
        SetLength(d.MinMarginTop(), QStringLiteral("30"));
        // The top margin of 25 is now under its minimum of 30.
        EXPECT_FALSE(d.BelowMinimumHint()->isHidden());
        EXPECT_EQ(d.BelowMinimumHint()->text(), QStringLiteral("Une ou plusieurs marges sont sous les marges minimales "
                                                               ": elles s'imprimeront aux marges minimales."));
        // Turned with the swap: the landscape page's top is the paper's left edge.
        d.Tabs()->setCurrentIndex(0);
        QTest::mouseClick(d.Landscape(), Qt::LeftButton);
        // Left, top, right, bottom go from 15, 25, 16, 24 to 24, 15, 25, 16: the new left is the
        // old bottom, the new top the old left, the new right the old top and the new bottom the
        // old right. The minimums turn the same way, 10, 30, 0, 0 becoming 0, 10, 30, 0.
        EXPECT_EQ(shown(d), QMarginsF(24, 15, 25, 16));
        EXPECT_EQ(shownMinimum(d), QMarginsF(0, 10, 30, 0));
        QTest::mouseClick(d.Portrait(), Qt::LeftButton);
        // Going back has to be the opposite turn. The same turn made twice would give 16, 24, 15,
        // 25.
        EXPECT_EQ(shown(d), QMarginsF(15, 25, 16, 24));
        EXPECT_EQ(shownMinimum(d), QMarginsF(10, 30, 0, 0));
        // Without it, every margin keeps its side of the page.
        d.Tabs()->setCurrentIndex(1);
        d.AutoSwapMargins()->setFocus();
        // Space toggles the focused check box, so the swap is also shown to work from the
        // keyboard.
        QTest::keyClick(d.AutoSwapMargins(), Qt::Key_Space);
        EXPECT_FALSE(d.AutoSwapMargins()->isChecked());
        d.Tabs()->setCurrentIndex(0);
        QTest::mouseClick(d.Landscape(), Qt::LeftButton);
        EXPECT_EQ(shown(d), QMarginsF(15, 25, 16, 24));
        EXPECT_EQ(shownMinimum(d), QMarginsF(10, 30, 0, 0));
        // Back to portrait, so that the page is saved and printed upright; with the swap off, the
        // margins stay as they are.
        QTest::mouseClick(d.Portrait(), Qt::LeftButton);
        if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR")) {
            d.Tabs()->setCurrentIndex(1);
            d.grab().save(qEnvironmentVariable("HX_SCREENSHOT_DIR") + QStringLiteral("/page-setup-minimum-margins.png"));
        }
    };
    ASSERT_TRUE(printing.PageSetup(nullptr));
    const TQstPrinterPageSetup& s = q.Printing().PageSetup;
    // The top margin is kept as typed, 25 mm, although its minimum is 30 mm: the minimum is stored
    // beside it and does not overwrite it.
    EXPECT_EQ(s.Margins, QRect(QPoint(15000, 25000), QPoint(16000, 24000)));
    EXPECT_EQ(s.MinMargins, QRect(QPoint(10000, 30000), QPoint(0, 0)));
    EXPECT_FALSE(s.AutoSwapMargins);
    // Read back into a new dialog as it was left.
    {
        TfrmQstPageSetup again;
        again.LoadSetup(s);
        EXPECT_EQ(shownMinimum(again), QMarginsF(10, 30, 0, 0));
        EXPECT_FALSE(again.AutoSwapMargins()->isChecked());
        // The hint has to appear on loading alone, before any length is edited.
        EXPECT_FALSE(again.BelowMinimumHint()->isHidden());
        TQstPrinterPageSetup copy;
        again.SaveSetup(copy);
        EXPECT_EQ(copy.MinMargins, s.MinMargins);
        EXPECT_FALSE(copy.AutoSwapMargins);
    }
    ASSERT_TRUE(printing.PrepareLinks(nullptr));
    // Each side gets the larger of margin and minimum: 15 over 10, 30 over 25, 16 over 0 and 24
    // over 0.
    EXPECT_EQ(printing.Links().front()->PageLayout.margins(QPageLayout::Millimeter), QMarginsF(15, 30, 16, 24));
    if (!HaveTools())
        GTEST_SKIP() << "poppler's tools are missing";
    // The cells start at the left margin and at the top minimum margin.
    const QString pdf = Export(QStringLiteral("minimum.pdf"));
    const double mm = 72 / 25.4;
    const QRectF name = WordBox(pdf, 1, QStringLiteral("Name"));
    EXPECT_NEAR(name.left(), 15 * mm, 3 * mm) << name.left();
    // 30 mm is 85 points. Cells placed at the typed margin of 25 mm would start near 71 points and
    // fail here.
    EXPECT_GE(name.top(), 30 * mm - 1) << name.top();
    EXPECT_LT(name.top(), 33 * mm) << name.top();
}
