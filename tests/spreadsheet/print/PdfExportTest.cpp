// PDF files of multi-page sheets, checked by qpdf and poppler's tools: a
// valid file, the page count and size with and without repeated headings,
// the cell texts and headings on every page, and a failed export that keeps
// the previous file.

#include "support/print/PdfTools.h"
#include "support/spreadsheet/PrintFixture.h"

#include "common/lang/LanguageManager.h"
#include "spreadsheet/model/references/RefText.h"

#include <QDir>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

class PdfExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveTools())
            GTEST_SKIP() << "qpdf and poppler-utils are not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QString Export(TdxComponentPrinter& printer, const QString& name)
    {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(printer.ExportToPDF(path, error)) << error.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

// Three links of `f`'s sheet in the composition of `printer`, into `links`:
// at each page drawn, `painted` counts it and `most` takes the most links
// that `holds` says hold something then.
void AddWatchedLinks(TPrintFixture& f, TdxComponentPrinter& printer, std::vector<TBasedxReportLink*>& links,
                     std::function<bool(const TBasedxReportLink&)> holds, int& most, int& painted)
{
    for (int i = 0; i < 3; ++i) {
        auto* link = f.AddLink(printer);
        link->OnCustomDrawPage = [&links, holds, &most, &painted](TBasedxReportLink&, const TdxPSPageDrawInfo&) {
            ++painted;
            most = std::max(most, int(std::count_if(links.begin(), links.end(),
                                                    [&](const TBasedxReportLink* l) { return holds(*l); })));
        };
        printer.Composition().Add(link);
        links.push_back(link);
    }
}

} // namespace

TEST_F(PdfExport, ValidPagesSizesTextsAndHeadingsOnEveryPage)
{
    int pagesWithout = 0;
    for (bool everyPage : {false, true}) {
        SCOPED_TRACE(everyPage ? "HeadersOnEveryPage" : "headings once");
        TPrintFixture f;
        BuildShowcase(f);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        link->HeadersOnEveryPage = everyPage;
        const QString pdf = Export(printer, everyPage ? QStringLiteral("every.pdf") : QStringLiteral("once.pdf"));
        int code = -1;
        RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
        EXPECT_EQ(code, 0);
        const int pages = printer.PageCount();
        EXPECT_GT(pages, 2);
        EXPECT_EQ(Info(pdf, QStringLiteral("Pages")).toInt(), pages);
        EXPECT_EQ(Info(pdf, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
        const QString all = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char* text : {"Quarterly survey", "Merged area", "line 13", "fill 17", "Row 120", "Head 14",
                                 "Agreed", "Yes", "-12.5"})
            EXPECT_TRUE(all.contains(QString::fromLatin1(text))) << text;
        // Every page starts with the heading of its first column and first row.
        const auto& layout = link->Pages();
        for (int p = 0; p < int(layout.size()); ++p) {
            const TdxPSPage& page = layout[size_t(p)];
            const QString text = PageText(pdf, p + 1);
            const bool firstBandRow = page.FirstRow <= 1, firstBandCol = page.FirstCol <= 1;
            const int gridCol = page.FirstCol == 0 ? 1 : page.FirstCol;
            const QString letter = ColumnName(gridCol);
            const QRegularExpression heading(QStringLiteral("(^|\\s)%1(\\s|$)").arg(letter));
            if (everyPage || firstBandRow) {
                EXPECT_TRUE(text.contains(heading)) << "page " << p + 1 << " lacks heading " << letter.toStdString();
            }
            if (everyPage || firstBandCol) {
                const int row = std::max(1, page.FirstRow);
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)%1\\s").arg(row))))
                    << "page " << p + 1 << " lacks row heading " << row;
            }
        }
        if (!everyPage)
            pagesWithout = pages;
        else
            EXPECT_GE(pages, pagesWithout);
        // The same workbook gives the same pages again.
        const QString again = Export(printer, QStringLiteral("again.pdf"));
        EXPECT_EQ(Info(again, QStringLiteral("Pages")).toInt(), pages);
    }
}

TEST_F(PdfExport, PageBreaksFitToPageAndLandscape)
{
    TPrintFixture f;
    BuildShowcase(f, 40, 6);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    const int natural = printer.PageCount();
    link->UseCustomPageBreaks = true;
    link->RowPageBreaks = {10, 20};
    link->Invalidate();
    // Each band of columns is now cut at the two breaks as well.
    EXPECT_EQ(printer.PageCount(), natural * 3);
    link->UseCustomPageBreaks = false;
    link->FitPagesWide = 1;
    link->FitPagesTall = 1;
    link->Invalidate();
    EXPECT_EQ(printer.PageCount(), 1);
    EXPECT_LT(link->EffectiveScale(), 1.0);
    link->FitPagesWide = link->FitPagesTall = 0;
    link->PageLayout.setOrientation(QPageLayout::Landscape);
    link->Invalidate();
    const QString pdf = Export(printer, QStringLiteral("landscape.pdf"));
    EXPECT_EQ(Info(pdf, QStringLiteral("Page size")), QStringLiteral("842 x 595 pts (A4)"));
}

TEST_F(PdfExport, FailedExportKeepsThePreviousFile)
{
    const QString path = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    TPrintFixture f; // nothing to print
    TdxComponentPrinter printer;
    f.AddLink(printer);
    QString error;
    EXPECT_FALSE(printer.ExportToPDF(path, error));
    EXPECT_EQ(error, NothingToPrintText());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("previous"));

    f.Text(1, 1, QStringLiteral("x"));
    f.sheet->Cells(); // now there is something to print
    printer.CurrentLink()->Invalidate();
    // The reason in the session's language.
    const QString missing = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    for (const auto& [language, said] :
         {std::pair{lgFrench, QStringLiteral("n'a pas pu être écrit : le dossier n'existe pas.")},
          std::pair{lgEnglish, QStringLiteral("could not be written: the folder does not exist.")}}) {
        Languages()->SetLanguage(language);
        EXPECT_FALSE(printer.ExportToPDF(missing, error));
        EXPECT_TRUE(error.contains(said)) << error.toStdString();
        EXPECT_TRUE(error.contains(missing));
    }
    Languages()->SetLanguage(lgFrench);
}

TEST_F(PdfExport, ReportsBuiltForTheExportGoOnceWrittenThoseBuiltBeforeStay)
{
    // Kept after the export, every sheet's cells stayed in memory while the
    // document was finished; a report that a preview had built stays for it.
    for (bool builtBefore : {false, true}) {
        SCOPED_TRACE(builtBefore ? "built before" : "built by the export");
        TPrintFixture f;
        BuildShowcase(f);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        const int pages = printer.PageCount();
        if (!builtBefore)
            link->Invalidate();
        const QString first = Export(printer, QStringLiteral("first.pdf"));
        EXPECT_EQ(link->IsBuilt(), builtBefore);
        // Built again when asked, the same pages and texts.
        EXPECT_EQ(printer.PageCount(), pages);
        const QString second = Export(printer, QStringLiteral("second.pdf"));
        EXPECT_EQ(Info(second, QStringLiteral("Pages")).toInt(), pages);
        EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {first, QStringLiteral("-")}),
                  RunTool(QStringLiteral("pdftotext"), {second, QStringLiteral("-")}));
    }
}

TEST_F(PdfExport, OneSheetsCellsAtATimeWithThePagesNumberedAcrossTheComposition)
{
    TPrintFixture f;
    BuildShowcase(f);
    TdxComponentPrinter printer;
    std::vector<TBasedxReportLink*> links;
    int mostBuilt = 0, painted = 0;
    AddWatchedLinks(
        f, printer, links, [](const TBasedxReportLink& l) { return l.RowsHoldingCells() > 0; }, mostBuilt, painted);
    const QString pdf = Export(printer, QStringLiteral("three.pdf"));
    EXPECT_EQ(mostBuilt, 1);
    const int pages = Info(pdf, QStringLiteral("Pages")).toInt();
    EXPECT_EQ(painted, pages);
    EXPECT_EQ(printer.PageCount(), pages);
    EXPECT_EQ(pages % 3, 0);
}

// A composition counts every page before it draws the first, but holds the
// layout (the sizes, the pages cut) of the sheet it draws alone: a document
// of thousands of sheets held every sheet's layout until its end.
TEST_F(PdfExport, OneSheetsLayoutAtATimeAndTheSamePages)
{
    TPrintFixture f;
    BuildShowcase(f);
    TdxComponentPrinter printer;
    std::vector<TBasedxReportLink*> links;
    int mostLaidOut = 0, painted = 0;
    AddWatchedLinks(
        f, printer, links, [](const TBasedxReportLink& l) { return l.IsPaginated(); }, mostLaidOut, painted);
    // Built whole first (as a preview builds them), then from their sizes.
    const int pages = printer.PageCount();
    const QString whole = Export(printer, QStringLiteral("whole.pdf"));
    for (TBasedxReportLink* link : links)
        link->Invalidate();
    mostLaidOut = painted = 0;
    const QString pdf = Export(printer, QStringLiteral("laid-out.pdf"));
    EXPECT_EQ(mostLaidOut, 1);
    EXPECT_EQ(painted, pages);
    EXPECT_EQ(Info(pdf, QStringLiteral("Pages")).toInt(), pages);
    EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}),
              RunTool(QStringLiteral("pdftotext"), {whole, QStringLiteral("-")}));
}
