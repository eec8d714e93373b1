// What bounds a long print or export: pages drawn from the cells of their own
// rows (the same pixels as from the whole report), a page limit refused
// before the first page, texts cut to what a cell shows, and a cancel that
// leaves no file.

#include "support/print/PdfTools.h"
#include "support/gui/RecordedBoxes.h"
#include "support/spreadsheet/PrintFixture.h"

#include "common/gui/ProgressDialog.h"
#include "common/progress/WorkTurns.h"
#include "common/lang/LanguageManager.h"
#include "spreadsheet/print/dxPSPreview.h"
#include "support/gui/ShownWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PrintBounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Every entry of the folder, hidden ones too.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The pages of `pdf` as grey images at a low resolution.
    std::vector<QImage> Pages(const QString& pdf, const QString& stem)
    {
        const QString prefix = Path(stem);
        int code = -1;
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"), pdf, prefix},
                &code);
        EXPECT_EQ(code, 0);
        std::vector<QImage> images;
        QStringList files = QDir(dir.path()).entryList({stem + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name);
        for (const QString& file : files)
            images.push_back(QImage(dir.filePath(file)));
        return images;
    }
    QTemporaryDir dir;
};

// The pixels where two images of one size differ (all of them when their sizes differ).
int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

// Drawn page by page (each page from the cells of its rows and the rows next
// to them), the document is pixel for pixel what the whole report draws:
// borders, double lines, merged areas and text running over its neighbours
// across page edges included. Only a page's rows are held at a time.
TEST_F(PrintBounds, PagesFromTheirOwnRowsDrawWhatTheWholeReportDraws)
{
    if (!HaveTools({QStringLiteral("pdftoppm")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    const struct {
        const char* name;
        bool headersOnEveryPage, overThenDown;
        long long cellsAtOnce; // 0: the link's own bound
    } cases[] = {{"plain", false, false, 0},
                 {"headings on every page", true, false, 0},
                 {"over then down", true, true, 0},
                 // A page of more cells than are built at once is built and
                 // drawn band of rows by band: its borders, double lines and
                 // merged areas across the bands' edges as the page draws them.
                 {"in bands of three rows", true, false, 3 * 17},
                 {"in bands of one row", false, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintFixture f;
        BuildShowcase(f, 150, 16);
        // A text that runs from one page into the next, and a double box on a page edge.
        f.Text(9, 30, QStringLiteral("a long text that runs far over the empty cells on its right, past the page"));
        f.Box(8, 52, lsDouble);
        f.Box(8, 53, lsDouble);
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        link->HeadersOnEveryPage = c.headersOnEveryPage;
        link->OverThenDown = c.overThenDown;
        if (c.cellsAtOnce > 0)
            link->MaxCellsBuiltAtOnce = c.cellsAtOnce;
        printer.DatePrinted = QDate(2026, 12, 16);
        int mostRows = 0, mostBand = 0, pagesDrawn = 0;
        link->OnCustomDrawPage = [&](TBasedxReportLink& l, const TdxPSPageDrawInfo& info) {
            ++pagesDrawn;
            if (!l.IsBuilt()) {
                mostRows = std::max(mostRows, l.RowsHoldingCells() - (info.Page->LastRow - info.Page->FirstRow + 1));
                mostBand = std::max(mostBand, l.RowsHoldingCells());
            }
        };
        link->Report();
        const QByteArray whole = printer.RenderPDF();
        link->Invalidate();
        const QByteArray apart = printer.RenderPDF();
        EXPECT_FALSE(link->IsBuilt());
        EXPECT_EQ(link->RowsHoldingCells(), 0);
        // The page's rows, the one above, the one below and the heading row.
        EXPECT_GT(pagesDrawn, 4);
        EXPECT_LE(mostRows, 3);
        // Drawn in bands, the rows held are a band's (and those the sheet's
        // cells around it need), not a page's.
        if (c.cellsAtOnce > 0)
            EXPECT_LT(mostBand, 25);
        else
            EXPECT_GT(mostBand, 45);
        for (const auto& [name, bytes] : {std::pair{QStringLiteral("whole"), whole}, std::pair{QStringLiteral("apart"), apart}}) {
            QFile file(Path(name + QStringLiteral(".pdf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const auto a = Pages(Path(QStringLiteral("whole.pdf")), QStringLiteral("whole"));
        const auto b = Pages(Path(QStringLiteral("apart.pdf")), QStringLiteral("apart"));
        ASSERT_EQ(a.size(), b.size());
        ASSERT_GT(a.size(), 4u);
        for (size_t i = 0; i < a.size(); ++i) {
            if (c.cellsAtOnce == 0) {
                EXPECT_TRUE(a[i] == b[i]) << "page " << i + 1;
                continue;
            }
            // Each band is clipped where it meets the next: the smoothing of
            // the lines that cross that edge may differ there, by a pixel or
            // two an edge; a band misplaced, left out or drawn over its
            // neighbour's would differ by thousands.
            const TdxPSPage& page = link->Pages()[i];
            EXPECT_LE(DifferingPixels(a[i], b[i]), 2 * (page.LastRow - page.FirstRow + 1)) << "page " << i + 1;
        }
        for (const QString& file : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(file));
    }
}

// A print area of 9.9 million cells is under the cells' bound of a report:
// at its natural size it cuts some 16,000 pages, fitted to the paper's width
// some 160 pages of 60,000 cells. Either way the export and the print are
// refused before the first page, with the count and the limit in the
// language in force, and leave no file.
TEST_F(PrintBounds, APrintAreaBeyondThePrintLimitsIsRefusedBeforeTheFirstPage)
{
    const struct {
        const char* name;
        int fitPagesWide;
        const char *french, *english;
    } cases[] = {
        {"natural size", 0, "plus que les 10000 qu'une impression", "more than the 10000 a print or a PDF export"},
        {"fitted to the width", 1, "plus que les 2000000 qu'une impression", "more than the 2000000 a print or a PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPrintFixture f;
        f.Text(1, 1, QStringLiteral("corner"));
        TdxComponentPrinter printer;
        auto* link = f.AddLink(printer);
        link->SetPrintArea(MakeRect(0, 0, 99, 98999));
        link->FitPagesWide = c.fitPagesWide;
        int drawn = 0;
        link->OnCustomDrawPage = [&](TBasedxReportLink&, const TdxPSPageDrawInfo&) { ++drawn; };
        for (int language : {lgFrench, lgEnglish}) {
            Languages()->SetLanguage(language);
            const QString expected = QString::fromUtf8(language == lgFrench ? c.french : c.english);
            QString error;
            const QString path = Path(QStringLiteral("huge.pdf"));
            EXPECT_FALSE(printer.ExportToPDF(path, error));
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            EXPECT_FALSE(printer.ExportToPDF(path, TdxPSPDFExportOptions(), error));
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            QPrinter paper(QPrinter::HighResolution);
            paper.setOutputFormat(QPrinter::PdfFormat);
            paper.setOutputFileName(Path(QStringLiteral("printed.pdf")));
            EXPECT_FALSE(printer.Print(paper, error));
            EXPECT_TRUE(error.contains(expected)) << error.toStdString();
            // The preview says so too, rather than showing nothing.
            auto boxes = std::make_shared<TRecordedBoxes>();
            SetMessageBoxPresenter(boxes);
            {
                TdxPSPreviewWindow preview(printer);
                EXPECT_FALSE(preview.Prepare());
            }
            SetMessageBoxPresenter(nullptr);
            ASSERT_EQ(boxes->Texts.size(), 1);
            EXPECT_TRUE(boxes->Texts.front().contains(expected)) << boxes->Texts.front().toStdString();
            EXPECT_EQ(drawn, 0);
            EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
            EXPECT_FALSE(link->IsBuilt());
            EXPECT_EQ(link->RowsHoldingCells(), 0);
        }
        Languages()->SetLanguage(lgFrench);
    }
}

// A cell's text of many more characters prints its first 32,767 (what a
// cell shows): it is neither measured nor laid out whole on any page, and
// runs over one more page's width at most.
// A page of a wide sheet holds the cells of its own columns, their
// neighbours and, past them on each side, the nearest cell a text's run
// stops at: not every column of its rows (a sheet thousands of columns wide
// held hundreds of megabytes a page).
TEST_F(PrintBounds, APageOfAWideSheetHoldsTheCellsOfItsOwnColumns)
{
    TPrintFixture f;
    BuildStyledTable(f, 30, 120);
    TdxComponentPrinter printer;
    printer.ShowProgress = false;
    auto* link = f.AddLink(printer);
    int columns = 0;
    for (const TdxPSPage& page : link->Pages())
        columns = std::max(columns, page.LastCol + 1);
    ASSERT_GT(columns, 100);
    link->ReleaseReport();
    long long most = 0;
    int pages = 0;
    printer.OnProgress = [&](int, int) {
        ++pages;
        most = std::max(most, link->CellsHoldingNow());
        return true;
    };
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(Path(QStringLiteral("wide.pdf")), error)) << error.toStdString();
    ASSERT_GT(pages, 4);
    EXPECT_GT(most, 0);
    EXPECT_LT(most * 4, (long long)columns * 33) << most;
}

TEST_F(PrintBounds, ALongTextPrintsWhatACellShows)
{
    TPrintFixture f;
    QString text = QStringLiteral("start ");
    text += QString(200'000, QLatin1Char('x'));
    f.Text(1, 1, text);
    f.Style(1, 1)->SetWrapText(true);
    f.Text(1, 3, text);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    // Running past the last column, it takes one more page's width at most.
    EXPECT_LE(printer.PageCount(), 2);
    for (int row : {1, 3}) {
        const TdxReportCellSSString* cell = link->PrintedCell(1, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Text.size(), dxMaxPrintedCellChars);
        EXPECT_TRUE(cell->Text.startsWith(QStringLiteral("start xxx")));
    }
    if (!HaveTools({QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    QString error;
    const QString path = Path(QStringLiteral("long.pdf"));
    ASSERT_TRUE(printer.ExportToPDF(path, error)) << error.toStdString();
    EXPECT_TRUE(PageText(path, 1).contains(QStringLiteral("start xxx")));
}

// Stopped midway, an export leaves neither its file nor any other in the
// folder, and the file it would have replaced stays as it was.
TEST_F(PrintBounds, ACancelledExportLeavesNoFile)
{
    TPrintFixture f;
    BuildStyledTable(f, 400, 10);
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    int asked = 0;
    printer.OnProgress = [&](int done, int total) {
        ++asked;
        EXPECT_GT(total, 3);
        return done < 2;
    };
    const QString path = Path(QStringLiteral("table.pdf"));
    for (bool withOptions : {false, true}) {
        SCOPED_TRACE(withOptions ? "with options" : "plain");
        asked = 0;
        QString error = QStringLiteral("unchanged");
        const bool exported = withOptions ? printer.ExportToPDF(path, TdxPSPDFExportOptions(), error)
                                          : printer.ExportToPDF(path, error);
        EXPECT_FALSE(exported);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
        EXPECT_FALSE(link->IsBuilt());
        EXPECT_EQ(link->RowsHoldingCells(), 0);
    }
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous export");
    old.close();
    QString error;
    EXPECT_FALSE(printer.ExportToPDF(path, TdxPSPDFExportOptions(), error));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("table.pdf")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the previous export"));
    // Let through, the same export completes.
    printer.OnProgress = nullptr;
    printer.ShowProgress = false;
    EXPECT_TRUE(printer.ExportToPDF(path, TdxPSPDFExportOptions(), error)) << error.toStdString();
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("table.pdf")});
}

namespace {

// The options of an export that qpdf finishes: its encryption.
TdxPSPDFExportOptions Encrypted()
{
    TdxPSPDFExportOptions options;
    options.Security.Enabled = true;
    options.Security.UserPassword = QStringLiteral("user-pw");
    options.Security.OwnerPassword = QStringLiteral("owner-pw");
    return options;
}

} // namespace

// A stop asked while qpdf writes the finished document ends its pass there,
// not once the document is whole: the stop is the last turn the caller is
// given, and what was written is a part of the document.
TEST_F(PrintBounds, AStopAskedWhileTheDocumentIsFinishedEndsThePassThere)
{
    // Pages enough for the pass to give its caller several turns on a quiet
    // machine too.
    TPrintFixture f;
    BuildStyledTable(f, 4000, 10);
    TdxComponentPrinter printer;
    printer.ShowProgress = false;
    f.AddLink(printer);
    const QString pages = Path(QStringLiteral("pages.pdf"));
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(pages, error)) << error.toStdString();
    const QString whole = Path(QStringLiteral("whole.pdf"));
    int told = 0;
    dxPSFinishPDFFile(pages, whole, Encrypted(), [&] { ++told; });
    ASSERT_GT(told, 2);
    const QString stopped = Path(QStringLiteral("stopped.pdf"));
    int afterStop = 0;
    bool stopAsked = false;
    told = 0;
    EXPECT_THROW(dxPSFinishPDFFile(pages, stopped, Encrypted(),
                                   [&] {
                                       if (stopAsked)
                                           ++afterStop;
                                       // Once the pass has begun.
                                       if (++told == 2) {
                                           stopAsked = true;
                                           throw EPrintCancelled();
                                       }
                                   }),
                 EPrintCancelled);
    // A pass stopped in its first walk over the objects ends alone.
    dxPSJoinStoppedFinishingPasses();
    EXPECT_EQ(afterStop, 0);
    EXPECT_LT(QFileInfo(stopped).size(), QFileInfo(whole).size() / 2);
}

// Stopped while its document is finished, an export with options keeps the
// previous file and leaves no copy of its pages.
TEST_F(PrintBounds, AnExportStoppedWhileItsDocumentIsFinishedKeepsThePreviousFile)
{
    TPrintFixture f;
    BuildStyledTable(f, 1000, 10);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    const QString path = Path(QStringLiteral("table.pdf"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the previous export");
    old.close();
    int drawn = 0, total = 0, askedWhileFinishing = 0;
    printer.OnProgress = [&](int done, int pages) {
        drawn = done;
        total = pages;
        return true;
    };
    printer.WorkingEveryMs = 0;
    // Stopped at the first question once every page is drawn: the finishing
    // pass of so short a document may end before it asks a second time.
    printer.OnWorking = [&] { return !(total > 0 && drawn == total && ++askedWhileFinishing == 1); };
    QString error = QStringLiteral("unchanged");
    EXPECT_FALSE(printer.ExportToPDF(path, TdxPSPDFExportOptions(), error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(askedWhileFinishing, 1);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("table.pdf")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the previous export"));
}

// An export killed while it finished its file left a hidden copy of its pages
// beside it: the next export of the same file removes those of the same name,
// and leaves another file's and one that a running export holds.
TEST_F(PrintBounds, TheNextExportRemovesTheCopiesAKilledExportLeft)
{
    TPrintFixture f;
    BuildStyledTable(f, 20, 4);
    TdxComponentPrinter printer;
    printer.ShowProgress = false;
    f.AddLink(printer);
    const auto make = [&](const QString& name) {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 pages of an export that was killed");
    };
    make(QStringLiteral(".table.pdf.Ab12Cd.hxpdf"));
    make(QStringLiteral(".table.pdf.zzzzzz.hxpdf"));
    make(QStringLiteral(".other.pdf.Ab12Cd.hxpdf"));
    make(QStringLiteral(".table.pdf.Ab12Cd.hxpdf.kept"));
    make(QStringLiteral(".table.pdf.Runnin.hxpdf"));
    // A running export holds its copy locked.
    QFile running(Path(QStringLiteral(".table.pdf.Runnin.hxpdf")));
    ASSERT_TRUE(running.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(int(running.handle()), LOCK_EX | LOCK_NB), 0);
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(Path(QStringLiteral("table.pdf")), TdxPSPDFExportOptions(), error))
        << error.toStdString();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".other.pdf.Ab12Cd.hxpdf"), QStringLiteral(".table.pdf.Ab12Cd.hxpdf.kept"),
                                      QStringLiteral(".table.pdf.Runnin.hxpdf"), QStringLiteral("table.pdf")}));
    running.close();
    // Nothing of the export itself stays beside its file.
    ASSERT_TRUE(printer.ExportToPDF(Path(QStringLiteral("table.pdf")), TdxPSPDFExportOptions(), error))
        << error.toStdString();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral(".other.pdf.Ab12Cd.hxpdf"), QStringLiteral(".table.pdf.Ab12Cd.hxpdf.kept"),
                                      QStringLiteral("table.pdf")}));
}

// A document whose name takes nearly all a name may take (125 accented
// letters and ".pdf", 254 bytes): the named copy of its pages, made where the
// file system has no files without names, cuts the document's name to fit,
// is locked while it lasts, and is removed by the next export once a killed
// export left it.
TEST_F(PrintBounds, ANamedCopyOfTheDocumentsPagesFitsANameAndGoesWithTheNextExport)
{
    TPrintFixture f;
    BuildStyledTable(f, 5, 2);
    TdxComponentPrinter printer;
    printer.ShowProgress = false;
    f.AddLink(printer);
    const QString name = QString(125, QChar(0xE9)) + QStringLiteral(".pdf");
    ASSERT_EQ(QFile::encodeName(name).size(), 254);
    QString copyPath;
    std::unique_ptr<QTemporaryFile> copy = dxPSOpenNamedPagesCopy(QFileInfo(Path(name)), copyPath);
    ASSERT_NE(copy, nullptr) << std::strerror(errno);
    const QFileInfo made(copyPath);
    EXPECT_EQ(made.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(made.fileName().startsWith(u'.'));
    EXPECT_LE(QFile::encodeName(made.fileName()).size(), 255);
    ASSERT_EQ(copy->write("%PDF-1.4 pages of an export that was killed"), 43);
    ASSERT_TRUE(copy->flush());
    // While it lasts, an export of the same document leaves it.
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(Path(name), TdxPSPDFExportOptions(), error)) << error.toStdString();
    EXPECT_EQ(Entries(), (QStringList{made.fileName(), name}));
    // Killed: the copy stays, unlocked, and the next export removes it.
    copy->setAutoRemove(false);
    copy.reset();
    ASSERT_TRUE(QFileInfo::exists(copyPath));
    ASSERT_TRUE(printer.ExportToPDF(Path(name), TdxPSPDFExportOptions(), error)) << error.toStdString();
    EXPECT_EQ(Entries(), QStringList{name});
}

// The progress is asked while the pages are laid out, before the first is
// drawn: a stop there ends the export with nothing written and no page told.
TEST_F(PrintBounds, ALongLayoutAsksTheProgressBeforeTheFirstPage)
{
    TPrintFixture f;
    BuildStyledTable(f, 400, 10);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    int pagesTold = 0, asked = 0;
    printer.OnProgress = [&](int, int) { return ++pagesTold > 0; };
    printer.WorkingEveryMs = 0;
    printer.OnWorking = [&] { return ++asked < 2; };
    QString error = QStringLiteral("unchanged");
    EXPECT_FALSE(printer.ExportToPDF(Path(QStringLiteral("table.pdf")), TdxPSPDFExportOptions(), error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pagesTold, 0);
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
}

// Before the first page, the layout looks through every row for a text that
// runs past the last column: a tall sheet lets the progress answer as it goes.
TEST_F(PrintBounds, TheLookForTextsPastTheLastColumnAsksTheProgressAsItGoes)
{
    constexpr int kRows = 3000;
    TPrintFixture f;
    for (int r = 1; r <= kRows; ++r)
        f.Text(1, r, QStringLiteral("Item %1").arg(r));
    TdxComponentPrinter printer;
    f.AddLink(printer);
    int asked = 0, askedBeforeFirstPage = -1;
    printer.WorkingEveryMs = 0;
    printer.OnWorking = [&] { return ++asked > 0; };
    printer.OnProgress = [&](int, int) {
        askedBeforeFirstPage = asked;
        return false;
    };
    QString error;
    EXPECT_FALSE(printer.ExportToPDF(Path(QStringLiteral("tall.pdf")), TdxPSPDFExportOptions(), error));
    // A page's rows are a few dozen: the rest are the rows looked through.
    EXPECT_GT(askedBeforeFirstPage, kRows);
}

// A long export shows its progress; Escape in that window stops it, and the
// file is not written.
TEST_F(PrintBounds, TheProgressWindowOfALongExportCancelsIt)
{
    TPrintFixture f;
    BuildStyledTable(f, 3000, 10);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    int shown = 0;
    QString caption, text;
    TShownWindowWatch<TProgressDialog> watch([&](TProgressDialog& dialog) {
        ++shown;
        caption = dialog.windowTitle();
        // Typed as the user would, once the window is up.
        QTimer::singleShot(0, &dialog, [&dialog, &text] {
            text = dialog.findChild<QLabel*>(QStringLiteral("text"))->text();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
    });
    Languages()->SetLanguage(lgEnglish);
    QString error;
    const QString path = Path(QStringLiteral("long.pdf"));
    EXPECT_FALSE(printer.ExportToPDF(path, error));
    Languages()->SetLanguage(lgFrench);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(caption, QStringLiteral("PDF export"));
    // The window may come up while the pages are laid out, before the first
    // is drawn (on a busy machine it does).
    EXPECT_TRUE(text.startsWith(QStringLiteral("Page ")) || text == QStringLiteral("Laying out the pages…"))
        << text.toStdString();
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
}

// The first page's own long work (a chart of a hundred thousand numbers laid
// out) gives its turns as work deep inside a page does, knowing nothing of
// the print: the export's progress window shows while that work goes on,
// and Escape typed in it stops the work there, with no file left.
TEST_F(PrintBounds, TheFirstPagesLongWorkShowsTheProgressWindowAndHearsItsCancel)
{
    TPrintFixture f;
    BuildStyledTable(f, 10, 3);
    TdxComponentPrinter printer;
    TdxGridSheetReportLink* link = f.AddLink(printer);
    bool working = false, shownWhileWorking = false, workEnded = false;
    link->OnCustomDrawPage = [&](TBasedxReportLink&, const TdxPSPageDrawInfo&) {
        working = true;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 3000) {
            GiveWorkTurn();
            QThread::msleep(5);
        }
        working = false;
        workEnded = true;
    };
    int shown = 0;
    TShownWindowWatch<TProgressDialog> watch([&](TProgressDialog& dialog) {
        ++shown;
        shownWhileWorking = working;
        QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    });
    QString error = QStringLiteral("unchanged");
    const QString path = Path(QStringLiteral("chart.pdf"));
    EXPECT_FALSE(printer.ExportToPDF(path, error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(shownWhileWorking);
    EXPECT_FALSE(workEnded);
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
}

// A stop raised while a page's cells are drawn leaves the painter as the page
// found it: neither the page's scale nor a clip of its cells stays on it.
TEST_F(PrintBounds, AStopWhileAPageIsDrawnGivesThePainterBack)
{
    TPrintFixture f;
    BuildStyledTable(f, 60, 6);
    TdxComponentPrinter printer;
    TBasedxReportLink* link = f.AddLink(printer);
    // Laid out first: the stops below come while cells are drawn.
    link->OnWorking = nullptr;
    {
        QImage image(800, 1100, QImage::Format_RGB32);
        QPainter painter(&image);
        link->RenderPage(painter, QRectF(20, 20, 760, 1060), 96, 0, false);
    }
    // Stopped at once, and after the rows of a few regions.
    for (const int stopAt : {1, 40}) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        link->OnWorking = [&] {
            if (++asked == stopAt)
                throw EPrintCancelled();
        };
        QImage image(800, 1100, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.translate(3, 4);
        const QTransform before = painter.worldTransform();
        EXPECT_THROW(link->RenderPage(painter, QRectF(20, 20, 760, 1060), 96, 0, false), EPrintCancelled);
        EXPECT_EQ(asked, stopAt);
        EXPECT_EQ(painter.worldTransform(), before);
        EXPECT_FALSE(painter.hasClipping());
        // The painter is whole: the same page draws on it to its end.
        link->OnWorking = nullptr;
        link->RenderPage(painter, QRectF(20, 20, 760, 1060), 96, 0, false);
        EXPECT_EQ(painter.worldTransform(), before);
    }
}

namespace {

// The names of the threads of this process.
QStringList ThreadNames()
{
    QStringList names;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace

// A pass whose document is not read yet (here a pipe no one writes to yet,
// where qpdf waits as it would over a long read) holds neither its caller's
// window nor the next export: a stop asked meanwhile returns at once, the
// next export's start keeps the window answering and can be stopped too, and
// the program's join ends the finishing thread once the pass is over.
TEST_F(PrintBounds, AFinishingPassThatHasNotReadItsDocumentHoldsNoWindow)
{
    const QByteArray pipe = QFile::encodeName(Path(QStringLiteral("pages.pipe")));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    std::atomic<bool> returned{false};
    std::atomic<bool> writerCame{false};
    std::mutex mutex;
    std::condition_variable changed;
    // The writer comes when both calls have returned, or after ten seconds;
    // from then on it lets every reader of the pipe through until they have.
    std::thread writer([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return returned.load(); });
        }
        writerCame = true;
        for (;;) {
            const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::unique_lock<std::mutex> lock(mutex);
            if (changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return returned.load(); }))
                break;
        }
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    int turns = 0;
    // Stopped at turn `stopAt`; true when the call returned before the writer came.
    const auto stoppedAt = [&](const QString& target, int stopAt) {
        turns = 0;
        EXPECT_THROW(dxPSFinishPDFFile(QFile::decodeName(pipe), Path(target), Encrypted(),
                                       [&] {
                                           if (++turns == stopAt)
                                               throw EPrintCancelled();
                                       }),
                     EPrintCancelled);
        return !writerCame;
    };
    // The pass has begun at the second turn.
    const bool stoppedBeforeTheWriter = stoppedAt(QStringLiteral("first.pdf"), 2);
    // The first turn comes before the start, the next while it waits for the pass before.
    const bool secondStoppedBeforeTheWriter = stoppedAt(QStringLiteral("second.pdf"), 3);
    {
        const std::lock_guard<std::mutex> lock(mutex);
        returned = true;
    }
    changed.notify_all();
    writer.join();
    EXPECT_TRUE(stoppedBeforeTheWriter);
    EXPECT_TRUE(secondStoppedBeforeTheWriter);
    EXPECT_EQ(turns, 3);
    EXPECT_TRUE(ThreadNames().contains(QStringLiteral("hx-pdf-finish")));
    dxPSJoinStoppedFinishingPasses();
    EXPECT_FALSE(ThreadNames().contains(QStringLiteral("hx-pdf-finish"))) << ThreadNames().join(u' ').toStdString();
}
