// A questionnaire's long export as the viewer runs it: the progress window
// and its Cancel (no file, no error box), the export let through (every page
// there), the print area beyond the limits refused with its message, and a
// picture that leaves the print a page of rows at a time.

#include "support/gui/RecordedBoxes.h"
#include "qst/core/QstTestSupport.h"
#include "support/gui/ShownWindows.h"
#include "support/print/PdfTools.h"
#include "support/qst/QstxHostile.h"
#include "support/spreadsheet/RedPicture.h"

#include "common/gui/ProgressDialog.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/io/QstReader.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/print/dxPSCore.h"
#include "spreadsheet/print/ssPrintingLink.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class QstPrintBounds : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        boxes = std::make_shared<TRecordedBoxes>();
        SetMessageBoxPresenter(boxes);
    }
    void TearDown() override
    {
        SetMessageBoxPresenter(nullptr);
        QstLanguageTest::TearDown();
    }
    void Load(const QByteArray& archive)
    {
        QString message;
        TQstReader reader(q, false);
        ASSERT_TRUE(reader.LoadFromStream(archive, message)) << message.toStdString();
        q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    }
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    TQuestionnaire q{TQuestionnaire::Answer};
    QTemporaryDir dir;
    std::shared_ptr<TRecordedBoxes> boxes;
};

} // namespace

// Escape in the progress window of a long export stops it: no file, no other
// in the folder, no box; let through, the same export writes every page.
TEST_F(QstPrintBounds, ALongExportShowsItsProgressAndCancels)
{
    Load(QstxHostile::ManyValues(30000));
    const QString pdf = dir.filePath(QStringLiteral("long.pdf"));
    int shown = 0;
    QString caption;
    {
        TShownWindowWatch<TProgressDialog> watch([&](TProgressDialog& dialog) {
            ++shown;
            caption = dialog.windowTitle();
            if (qEnvironmentVariableIsSet("HX_SCREENSHOTS"))
                dialog.grab().save(qEnvironmentVariable("HX_SCREENSHOTS") + QStringLiteral("/progress.png"), "PNG");
            QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
        });
        EXPECT_FALSE(TQstPrintingSystem::Of(q).ExportToPDF(nullptr, pdf));
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, QStringLiteral("Export PDF"));
    EXPECT_TRUE(TQstPrintingSystem::Of(q).LastError.isEmpty());
    EXPECT_TRUE(boxes->Texts.isEmpty()) << boxes->Texts.join(u'\n').toStdString();
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();

    if (!HaveTools({QStringLiteral("pdfinfo"), QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    ASSERT_TRUE(TQstPrintingSystem::Of(q).ExportToPDF(nullptr, pdf)) << TQstPrintingSystem::Of(q).LastError.toStdString();
    const int pages = Info(pdf, QStringLiteral("Pages")).toInt();
    EXPECT_EQ(pages, TQstPrintingSystem::Of(q).Printer().PageCount());
    EXPECT_GT(pages, 20);
    EXPECT_TRUE(PageText(pdf, 1).contains(QStringLiteral("11")));
    EXPECT_TRUE(PageText(pdf, pages).contains(QStringLiteral("30010")));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("long.pdf")});
}

// A print area of 9.9 million cells is refused before the first page, in a
// box of the language in force, and writes nothing.
TEST_F(QstPrintBounds, AHugePrintAreaIsRefusedWithItsReason)
{
    Load(QstxHostile::HugePrintArea());
    InBoth([&](int language) {
        boxes->Texts.clear();
        const QString pdf = dir.filePath(QStringLiteral("huge.pdf"));
        EXPECT_FALSE(TQstPrintingSystem::Of(q).ExportToPDF(nullptr, pdf));
        ASSERT_EQ(boxes->Texts.size(), 1);
        EXPECT_EQ(boxes->Texts.front(), TooManyCellsText(9900000));
        EXPECT_TRUE(boxes->Texts.front().contains(language == lgFrench ? QStringLiteral("9900000 cellules")
                                                                       : QStringLiteral("9900000 cells")))
            << boxes->Texts.front().toStdString();
        EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
    });
}

// A picture on a long sheet leaves its print a page of rows at a time: the
// picture's place is read from the sizes alone, and the page is what the
// whole report draws.
TEST_F(QstPrintBounds, APictureKeepsALongPrintToAPageOfRows)
{
    Load(QstxHostile::ManyValues(3000));
    auto* sheet = q.Workbook().QstSheet(0);
    AddRedPicture(*sheet, ssPoint(3, 5), 120, 80);

    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    ASSERT_TRUE(printing.PrepareLinks(nullptr));
    TCustomdxGridSheetReportLink& link = *printing.Links().front();
    const auto firstPage = [&link] {
        QImage image(600, 850, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        link.RenderPage(painter, QRectF(0, 0, 600, 850), 72, 0, false);
        return image;
    };
    link.Report();
    const QImage whole = firstPage();
    link.PaginateWithoutCells();
    ASSERT_GT(link.Pages().size(), 3u);
    const QImage apart = firstPage();
    EXPECT_FALSE(link.IsBuilt());
    // The first page's rows, the one below and the heading row; the sheet has 300.
    EXPECT_LE(link.RowsHoldingCells(), link.Pages().front().LastRow + 3);
    EXPECT_TRUE(whole == apart);
    int redPixels = 0;
    for (int y = 0; y < apart.height(); ++y)
        for (int x = 0; x < apart.width(); ++x)
            redPixels += apart.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GT(redPixels, 1000);
}

// A large picture printed smaller than its pixels is scaled from its own
// pixels where they lie, whatever their format: a picture across a page's
// bottom edge shows on the next page the part below that edge, as the same
// picture at 32 bits a pixel does.
TEST_F(QstPrintBounds, APictureScaledDownPrintsAsItsPixelsAtAnyFormat)
{
    Load(QstxHostile::ManyValues(3000));
    auto* sheet = q.Workbook().QstSheet(0);
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    ASSERT_TRUE(printing.PrepareLinks(nullptr));
    TCustomdxGridSheetReportLink& link = *printing.Links().front();
    const int firstPageRows = link.Pages().front().LastRow;
    // Ten times its shown size, in three bands: red, blue, green from the top.
    QImage bands(1000, 6000, QImage::Format_ARGB32);
    bands.fill(Qt::red);
    for (int y = 2000; y < 6000; ++y)
        for (int x = 0; x < bands.width(); ++x)
            bands.setPixelColor(x, y, y < 4000 ? QColor(Qt::blue) : QColor(Qt::green));
    ISheetPicturePtr picture = AddRedPicture(*sheet, ssPoint(3, std::max(1, firstPageRows - 4)), 100, 600);
    const auto secondPage = [&](const QImage& graphic) {
        picture->SetGraphic(graphic);
        link.PaginateWithoutCells();
        QImage image(600, 850, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        link.RenderPage(painter, QRectF(0, 0, 600, 850), 72, 1, false);
        return image;
    };
    const QImage expected = secondPage(bands);
    int blue = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            blue += expected.pixelColor(x, y) == QColor(Qt::blue);
    ASSERT_GT(blue, 1000);
    QImage mono(bands.size(), QImage::Format_Mono);
    mono.setColorTable({QColor(Qt::red).rgb(), QColor(Qt::blue).rgb()});
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            mono.setPixel(x, y, y < 2000 ? 0 : 1);
    QImage twoColours(bands.size(), QImage::Format_ARGB32);
    for (int y = 0; y < bands.height(); ++y)
        for (int x = 0; x < bands.width(); ++x)
            twoColours.setPixelColor(x, y, y < 2000 ? QColor(Qt::red) : QColor(Qt::blue));
    const struct {
        const char* Name;
        QImage Graphic, Reference;
    } cases[] = {
        {"RGB 8 bits a channel", bands.convertToFormat(QImage::Format_RGB888), bands},
        {"indexed", bands.convertToFormat(QImage::Format_Indexed8), bands},
        {"grey", bands.convertToFormat(QImage::Format_Grayscale8),
         bands.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32)},
        {"one bit a pixel", mono, twoColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage want = secondPage(c.Reference);
        const QImage got = secondPage(c.Graphic);
        int differing = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                const QColor a = want.pixelColor(x, y), b = got.pixelColor(x, y);
                differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                 std::abs(a.blue() - b.blue()) > 24;
            }
        // The bands' edges may be smoothed apart by a few pixels.
        EXPECT_LT(differing, 200);
    }
}
