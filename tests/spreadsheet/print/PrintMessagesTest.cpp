// What the print engine tells the user, in the session's language: memory
// refused to an export, a print or the preview's pages (one message, and the
// program goes on), nothing to print, and why qpdf could not finish a PDF.

#include "support/gui/RecordedBoxes.h"
#include "support/spreadsheet/PrintFixture.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "spreadsheet/print/dxPSPdf.h"
#include "spreadsheet/print/dxPSPreview.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>

namespace {

// The session's language in turn, the printing system's texts following it
// as in the program.
class PrintMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (!Languages())
            SetLanguages(std::make_shared<TLanguageManager>());
        InstallPrintingTexts(*Languages());
        SetMessageBoxPresenter(boxes);
    }
    void TearDown() override
    {
        SetMessageBoxPresenter(nullptr);
        Languages()->SetLanguage(lgFrench);
        UninstallPrintingTexts(*Languages());
        ResetPrintingTexts();
    }
    static void InBoth(const std::function<void(bool french)>& check)
    {
        for (const unsigned char language : {lgFrench, lgEnglish}) {
            SCOPED_TRACE(language == lgFrench ? "French" : "English");
            Languages()->SetLanguage(language);
            check(language == lgFrench);
        }
    }
    static QString OutOfMemory(bool french)
    {
        return french ? QStringLiteral("Mémoire insuffisante") : QStringLiteral("Out of Memory");
    }
    // A sheet of a few pages whose drawing is refused memory while `starved` holds.
    TBasedxReportLink* Starved(TPrintFixture& f, TdxComponentPrinter& printer)
    {
        BuildShowcase(f, 120, 6);
        TBasedxReportLink* link = f.AddLink(printer);
        link->OnCustomDrawPage = [this](TBasedxReportLink&, const TdxPSPageDrawInfo&) {
            if (starved)
                throw std::bad_alloc();
        };
        return link;
    }
    QTemporaryDir dir;
    std::shared_ptr<TRecordedBoxes> boxes = std::make_shared<TRecordedBoxes>();
    bool starved = true;
};

} // namespace

// An export or a print let std::bad_alloc out to the general error box; it
// is the printing system's out-of-memory text, the previous file is kept and
// the same document prints once memory is there.
TEST_F(PrintMessages, MemoryRefusedToAnExportOrAPrintIsOneMessage)
{
    TPrintFixture f;
    TdxComponentPrinter printer;
    Starved(f, printer);
    const QString path = dir.filePath(QStringLiteral("kept.pdf"));
    {
        QFile previous(path);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous");
    }
    InBoth([&](bool french) {
        QString error;
        EXPECT_NO_THROW(EXPECT_FALSE(printer.ExportToPDF(path, error)));
        EXPECT_EQ(error, OutOfMemory(french));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("previous"));
        QPrinter device(QPrinter::HighResolution);
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        error.clear();
        EXPECT_NO_THROW(EXPECT_FALSE(printer.Print(device, error)));
        EXPECT_EQ(error, OutOfMemory(french));
    });
    EXPECT_TRUE(boxes->Texts.isEmpty()) << "the caller shows the error";
    starved = false;
    QString error;
    EXPECT_TRUE(printer.ExportToPDF(path, error)) << error.toStdString();
}

// Memory refused while the preview paints its pages is one message, after the
// painting, and no preview opens; the pages a later repaint (a page setup)
// could not draw are said once too.
TEST_F(PrintMessages, MemoryRefusedToThePreviewsPagesIsOneMessage)
{
    TPrintFixture f;
    TdxComponentPrinter printer;
    Starved(f, printer);
    InBoth([&](bool french) {
        boxes->Texts.clear();
        EXPECT_NO_THROW(printer.Preview());
        EXPECT_EQ(boxes->Texts, QStringList{OutOfMemory(french)});
    });
    starved = false;
    boxes->Texts.clear();
    TdxPSPreviewWindow window(printer);
    ASSERT_TRUE(window.Prepare());
    EXPECT_GT(window.PageCount(), 1);
    EXPECT_TRUE(boxes->Texts.isEmpty());
}

TEST_F(PrintMessages, NothingToPrintIsSaidInTheSessionsLanguage)
{
    TPrintFixture f;
    TdxComponentPrinter printer;
    f.AddLink(printer);
    InBoth([&](bool french) {
        const QString said = french ? QStringLiteral("Il n'y a rien à imprimer dans ce questionnaire.")
                                    : QStringLiteral("There is nothing to print in this questionnaire.");
        QString error;
        EXPECT_FALSE(printer.ExportToPDF(dir.filePath(QStringLiteral("empty.pdf")), error));
        EXPECT_EQ(error, said);
        boxes->Texts.clear();
        printer.Preview();
        EXPECT_EQ(boxes->Texts, QStringList{said});
    });
}

// qpdf's own words are English and name files the user never chose (the
// hidden pages file, a descriptor): the reason is the program's.
TEST_F(PrintMessages, AnUnfinishedPdfSaysWhyInTheSessionsLanguage)
{
    TPrintFixture f;
    BuildShowcase(f, 20, 3);
    TdxComponentPrinter printer;
    f.AddLink(printer);
    const QString pages = dir.filePath(QStringLiteral("pages.pdf"));
    QString error;
    ASSERT_TRUE(printer.ExportToPDF(pages, error)) << error.toStdString();
    const QString garbage = dir.filePath(QStringLiteral("garbage.pdf"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    struct TCase {
        const char* name;
        QString source;
        QString target;
        const char* french;
        const char* english;
    };
    const TCase cases[] = {
        {"pages that are no PDF", garbage, dir.filePath(QStringLiteral("out.pdf")),
         "Le document PDF n'a pas pu être terminé (lecture) : les pages dessinées ne forment pas un PDF lisible",
         "The PDF document could not be finished (reading): the pages drawn do not form a readable PDF"},
        {"a folder that is not there", pages, dir.filePath(QStringLiteral("missing/out.pdf")),
         "Le document PDF n'a pas pu être terminé (écriture) : le dossier n'existe pas",
         "The PDF document could not be finished (writing): the folder does not exist"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        InBoth([&](bool french) {
            try {
                dxPSFinishPDFFile(c.source, c.target, TdxPSPDFExportOptions());
                ADD_FAILURE() << "finished";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message().toStdString(), std::string(french ? c.french : c.english));
            }
        });
    }
}
