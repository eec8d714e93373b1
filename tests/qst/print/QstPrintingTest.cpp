// The printing of questionnaires: the page setup and PDF options read from
// the printing part (defaults, missing attributes, bad values), their
// application to the print engine in millimetres and inches, the links of
// the printable sheets with their pictures and charts, and the PDF export
// (information, security, file names, nothing to export, a folder that
// cannot be written), checked with qpdf and poppler's tools.

#include "support/gui/RecordedBoxes.h"
#include "qst/core/QstTestSupport.h"
#include "support/qst/ConditionedAnswer.h"
#include "support/qst/PatternAboveAWideMerge.h"
#include "support/qst/QstxBuilder.h"
#include "support/spreadsheet/RedPicture.h"
#include "support/print/PdfTools.h"
#include "support/print/PreviewPages.h"

#include "common/crypto/SettingScrambler.h"
#include "common/lang/PrintingTexts.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/interaction/QstAttachment.h"
#include "qst/core/document/QstCellInfo.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/print/dxPSCore.h"
#include "spreadsheet/print/dxPSPreview.h"
#include "spreadsheet/print/ssPrintingLink.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Records the boxes and answers OK.
// The program's side of the printing, scripted.
class THostDouble : public IQstPrintingHost {
public:
    bool EditPDFExportOptions(TQstPDFExportOptions& options, bool showPages, QWidget*) override
    {
        DialogRuns << showPages;
        if (Confirm) {
            options.Author = QStringLiteral("From the dialog");
            options.PageRangeKind = RangeKind;
            options.PageRanges = Ranges;
        }
        return Confirm;
    }
    bool EditPageSetup(TQstPrinterPageSetup& setup, QPageLayout::Unit, QWidget*) override
    {
        ++PageSetupRuns;
        if (Confirm) {
            setup.Orientation = 1;
            setup.Margins = QRect(QPoint(20000, 20000), QPoint(20000, 20000));
        }
        return Confirm;
    }
    QString ChoosePDFFile(const QString& proposed, const QString& filter, QWidget*) override
    {
        Proposed = proposed;
        Filter = filter;
        return Chosen;
    }
    void OpenExportedDocument(const QString& path, QWidget*) override { Opened << path; }

    bool Confirm = true;
    int RangeKind = 0;
    QString Ranges;
    QList<bool> DialogRuns;
    int PageSetupRuns = 0;
    QString Proposed, Filter, Chosen;
    QStringList Opened;
};

// A folder where no new file can be written while it lives: read-only, or,
// for the superuser whom no mode stops, any write past a few bytes fails.
class TUnwritableFolder {
public:
    explicit TUnwritableFolder(const QString& folder) : m_folder(folder)
    {
        if (geteuid() != 0) {
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            return;
        }
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit small = m_limit;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TUnwritableFolder()
    {
        if (geteuid() != 0)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        else
            setrlimit(RLIMIT_FSIZE, &m_limit);
    }

private:
    QString m_folder;
    rlimit m_limit{};
};

QByteArray Cells(int rows, const QByteArray& view = "printable=\"1\" grid=\"1\"")
{
    QByteArray xml = "<sheet><view " + view + "/><rows>";
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v t=\"3\">Name " + QByteArray::number(r) +
               "</v></c><c c=\"2\"><v>" + QByteArray::number(r * 10) + "</v></c></row>";
    return xml + "</rows></sheet>";
}

class QstPrinting : public QstLanguageTest {
protected:
    void SetUp() override
    {
        QstLanguageTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        boxes = std::make_shared<TRecordedBoxes>();
        SetMessageBoxPresenter(boxes);
        host = std::make_shared<THostDouble>();
        SetQstPrintingHost(host);
        log = std::make_unique<TQstLogCapture>(dir.filePath(QStringLiteral("module")));
    }
    void TearDown() override
    {
        SetQstPrintingHost(nullptr);
        SetMessageBoxPresenter(nullptr);
        SetPrintDialogs(nullptr);
        log.reset();
        QstLanguageTest::TearDown();
    }
    // Loads an archive that must load.
    void Load(const QstxBuilder& archive)
    {
        QString message;
        TQstReader reader(q, false);
        ASSERT_TRUE(reader.LoadFromStream(archive.Pack(), message)) << message.toStdString();
    }
    static QstxBuilder Archive(const QByteArray& printing = QByteArray(), int rows = 30)
    {
        QstxBuilder a;
        a.Sheets({QStringLiteral("Q1"), QStringLiteral("Q2")});
        a.Parts["sheets/sheet0.xml"] = Cells(rows);
        a.Parts["sheets/sheet1.xml"] = Cells(5);
        if (!printing.isEmpty())
            a.Parts["printing.xml"] = printing;
        return a;
    }
    TQstPrintingSystem& Printing() { return TQstPrintingSystem::Of(q); }
    QString Path(const QString& name) const { return dir.filePath(name); }

    TQuestionnaire q{TQuestionnaire::Answer};
    QTemporaryDir dir;
    std::shared_ptr<TRecordedBoxes> boxes;
    std::shared_ptr<THostDouble> host;
    std::unique_ptr<TQstLogCapture> log;
};

} // namespace

// Without "PageSetup": A4, 12.7 mm margins, the page number and count at the
// top right, the date printed at the bottom right.
TEST_F(QstPrinting, WithoutPageSetupA4WithPageNumbersAndDate)
{
    InBoth([&](int language) {
        Load(Archive("<printing/>"));
        const TQstPrinterPageSetup& s = q.Printing().PageSetup;
        EXPECT_EQ(s.DMPaper, 9);
        EXPECT_EQ(s.Margins, QRect(QPoint(12700, 12700), QPoint(12700, 12700)));
        EXPECT_EQ(s.ScaleFactor, 100);
        EXPECT_EQ(s.ScaleMode, 1);
        EXPECT_EQ(s.PrintHeader, 6350);
        EXPECT_EQ(s.PageHeader.RightText, QStringList{QStringLiteral("Page [Page #]/[Total Pages]")});
        EXPECT_EQ(s.PageFooter.RightText, QStringList{QStringLiteral("[Date Printed]")});
        EXPECT_TRUE(s.PageHeader.LeftText.isEmpty() && s.PageFooter.CenterText.isEmpty());
        EXPECT_EQ(s.PageHeader.Font.family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(s.PageHeader.Font.pointSize(), 8);
        EXPECT_TRUE(q.Printing().PDFExportOptions.OpenDocumentAfterExport);
        (void)language;
    });
    Printing().Units = QPageLayout::Millimeter;
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    TBasedxReportLink& link = *Printing().Links().front();
    EXPECT_EQ(link.PageLayout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(link.PageLayout.margins(QPageLayout::Millimeter), QMarginsF(12.7, 12.7, 12.7, 12.7));
    EXPECT_EQ(link.PageLayout.orientation(), QPageLayout::Portrait);
    EXPECT_DOUBLE_EQ(link.HeaderDistance, 6.35);
    if (!HaveTools({QStringLiteral("qpdf"), QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"),
                    QStringLiteral("pdffonts")}))
        GTEST_SKIP() << "qpdf and poppler-utils are not installed";
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    const QString pdf = Path(QStringLiteral("default.pdf"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf)) << Printing().LastError.toStdString();
    int code = -1;
    RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &code);
    EXPECT_EQ(code, 0);
    const int pages = Info(pdf, QStringLiteral("Pages")).toInt();
    EXPECT_GE(pages, 2);
    EXPECT_EQ(Info(pdf, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    const QString date = dxPSDatePrintedText(QDate::currentDate());
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        QStringList lines;
        for (const QString& line : PageText(pdf, page).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line;
        ASSERT_GE(lines.size(), 2);
        const QString number = QStringLiteral("Page %1/%2").arg(page).arg(pages);
        EXPECT_EQ(lines.first().trimmed(), number);
        // At the top right and the bottom right of the A4 page (595 x 842 points).
        const QRectF numberBox = WordBox(pdf, page, number.section(QLatin1Char(' '), 1));
        EXPECT_GT(numberBox.left(), 595 / 2.0);
        EXPECT_LT(numberBox.bottom(), 842 * 0.05);
        EXPECT_EQ(lines.last().trimmed(), date);
        const QRectF dateBox = WordBox(pdf, page, date);
        EXPECT_GT(dateBox.left(), 595 / 2.0);
        EXPECT_GT(dateBox.top(), 842 * 0.95);
    }
    const QString all = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* text : {"Name 1", "Name 30", "300", "Name 5"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(text))) << text;
    // Every font is embedded.
    const QStringList fonts = RunTool(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    for (int i = 2; i < fonts.size(); ++i)
        EXPECT_TRUE(fonts[i].contains(QStringLiteral(" yes "))) << fonts[i].toStdString();
}

// A bare "PageSetup" reads every missing attribute as 0, and its header
// and footer as empty; applying it keeps the document printable.
TEST_F(QstPrinting, BarePageSetupReadsZeroes)
{
    Load(Archive("<printing><PageSetup/><PDFExportOptions><Security Enabled=\"1\"/></PDFExportOptions></printing>"));
    const TQstPrinterPageSetup& s = q.Printing().PageSetup;
    EXPECT_EQ(s.DMPaper, 0);
    EXPECT_EQ(s.ScaleFactor, 0);
    EXPECT_EQ(s.ScaleMode, 0);
    EXPECT_EQ(s.FitToPagesByTall, 0);
    EXPECT_FALSE(s.AutoSwapMargins || s.CenterOnPageH || s.CenterOnPageV);
    EXPECT_EQ(s.PrintHeader, 0);
    EXPECT_TRUE(s.Margins.isNull());
    EXPECT_TRUE(s.PageHeader.RightText.isEmpty());
    EXPECT_TRUE(s.PageFooter.RightText.isEmpty());
    const TQstPDFExportOptions& o = q.Printing().PDFExportOptions;
    EXPECT_FALSE(o.OpenDocumentAfterExport);
    EXPECT_TRUE(o.Security.Enabled);
    EXPECT_EQ(o.Security.KeyLength, 0);
    EXPECT_EQ(o.Security.Permissions(), 0);
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    const TBasedxReportLink& link = *Printing().Links().front();
    // Paper 0 is none the engine knows: A4, and the log says so; scale 0 prints at 100 %.
    EXPECT_EQ(link.PageLayout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(link.ScalePercent, 100);
    EXPECT_TRUE(log->lines.join(QLatin1Char('\n')).contains(QStringLiteral("unknown paper 0")));
    EXPECT_TRUE(link.PageHeader.IsEmpty() && link.PageFooter.IsEmpty());
}

TEST_F(QstPrinting, HeaderAndFooterElementsAndPageSetupAttributes)
{
    Load(Archive("<printing><PageSetup DMPaper=\"8\" Orientation=\"1\" ScaleFactor=\"80\" ScaleMode=\"0\" "
                 "PrintHeader=\"5000\" CenterOnPageH=\"1\"><Margins r=\"10000,20000,30000,15000\"/>"
                 "<PageHeader CenterTextAlignY=\"2\"><CenterText>Line one\r\nLine two</CenterText>"
                 "<font>Arial,0,12,1,FF</font></PageHeader><PageFooter/></PageSetup></printing>"));
    const TQstPrinterPageSetup& s = q.Printing().PageSetup;
    EXPECT_EQ(s.DMPaper, 8);
    EXPECT_EQ(s.Margins, QRect(QPoint(10000, 20000), QPoint(30000, 15000)));
    EXPECT_EQ(s.PageHeader.CenterText, (QStringList{QStringLiteral("Line one"), QStringLiteral("Line two")}));
    EXPECT_EQ(s.PageHeader.CenterTextAlignY, 2);
    EXPECT_EQ(s.PageHeader.RightTextAlignY, 0);
    EXPECT_EQ(s.PageHeader.Font.pointSize(), 12);
    EXPECT_TRUE(s.PageHeader.Font.bold());
    Printing().Units = QPageLayout::Millimeter;
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    const TBasedxReportLink& link = *Printing().Links().front();
    EXPECT_EQ(link.PageLayout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(link.PageLayout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(link.PageLayout.margins(QPageLayout::Millimeter), QMarginsF(10, 20, 30, 15));
    EXPECT_EQ(link.ScalePercent, 80);
    EXPECT_EQ(link.PageHeader.CenterText.size(), 2);
}

// The engine in inches keeps thousandths of an inch to the hundred.
TEST_F(QstPrinting, InchesAndBack)
{
    const struct {
        int32_t millimetres, inches, back;
    } cases[] = {{12700, 500, 12700}, {25400, 1000, 25400}, {0, 0, 0}, {-12700, -500, -12700}, {6350, 300, 7600},
                 {1000, 0, 0}, {2147483647, 84546600, 2147483600}};
    for (const auto& c : cases) {
        EXPECT_EQ(QstMillimetresToInches(c.millimetres), c.inches) << c.millimetres;
        EXPECT_EQ(QstInchesToMillimetres(c.inches), c.back) << c.inches;
    }
    Load(Archive("<printing/>"));
    Printing().Units = QPageLayout::Inch;
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    TBasedxReportLink& link = *Printing().Links().front();
    EXPECT_EQ(link.PageLayout.units(), QPageLayout::Inch);
    EXPECT_EQ(link.PageLayout.margins(QPageLayout::Inch), QMarginsF(0.5, 0.5, 0.5, 0.5));
    // Read back, the inches give the stored thousandths of a millimetre again.
    q.Printing().PageSetup.Margins = QRect();
    Printing().ReadBackPageSetup(link);
    EXPECT_EQ(q.Printing().PageSetup.Margins, QRect(QPoint(12700, 12700), QPoint(12700, 12700)));
}

// Values no printer takes: they print within bounds and the log says so.
TEST_F(QstPrinting, BadPageSetupValuesStayWithinBounds)
{
    Load(Archive("<printing><PageSetup DMPaper=\"9999\" ScaleFactor=\"10000\" ScaleMode=\"0\" PrintHeader=\"-5\" "
                 "PrintFooter=\"99999999\"><Margins r=\"-5000,-5000,900000,-1\"/></PageSetup></printing>"));
    Printing().Units = QPageLayout::Millimeter;
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    TBasedxReportLink& link = *Printing().Links().front();
    EXPECT_EQ(link.PageLayout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(link.ScalePercent, 500);
    const QMarginsF m = link.PageLayout.margins(QPageLayout::Millimeter);
    EXPECT_EQ(m.left(), 0);
    EXPECT_EQ(m.top(), 0);
    EXPECT_LT(m.right(), 210 * 0.5);
    EXPECT_GE(link.HeaderDistance, 0);
    EXPECT_LT(link.FooterDistance, 297 * 0.5);
    const QString lines = log->lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("unknown paper 9999")));
    EXPECT_TRUE(lines.contains(QStringLiteral("scale factor 10000")));
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    EXPECT_TRUE(Printing().ExportToPDF(nullptr, Path(QStringLiteral("bad.pdf"))));
    EXPECT_GT(Printing().Printer().PageCount(), 0);
}

// Only visible sheets with their printable flag print; with one sheet asked, that one alone.
TEST_F(QstPrinting, PrintableSheetsAndNothingToExport)
{
    QstxBuilder a = Archive();
    a.Sheets({QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")});
    a.Parts["sheets/sheet0.xml"] = Cells(3);
    a.Parts["sheets/sheet1.xml"] = Cells(3, "printable=\"0\"");
    a.Parts["sheets/sheet2.xml"] = Cells(3, "printable=\"1\" hidden=\"1\"");
    Load(a);
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    ASSERT_EQ(Printing().Links().size(), 1u);
    EXPECT_EQ(Printing().Links().front()->Sheet()->Name(), QStringLiteral("Q1"));
    auto* q2 = q.Workbook().QstSheet(1);
    EXPECT_FALSE(Printing().PrepareLinks(q2));

    InBoth([&](int language) {
        boxes->Texts.clear();
        const QString pdf = Path(QStringLiteral("nothing.pdf"));
        EXPECT_FALSE(Printing().ExportToPDF(q2, pdf));
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(boxes->Texts, QStringList{language == lgFrench ? QStringLiteral("Rien à exporter.")
                                                                 : QStringLiteral("Nothing to export.")});
        for (const auto& print : {std::function<void()>([&] { Printing().Preview(q2); }),
                                  std::function<void()>([&] { Printing().Print(q2); })}) {
            boxes->Texts.clear();
            print();
            EXPECT_EQ(boxes->Texts, QStringList{language == lgFrench ? QStringLiteral("Rien à imprimer.")
                                                                     : QStringLiteral("Nothing to print.")});
        }
    });
    EXPECT_TRUE(host->Opened.isEmpty());
}

// The sheets of a print name the same font faces: every sheet's link shares
// one set of answers about installed faces, so that the font database is
// asked once a face for the whole print, not once a face for each sheet (a
// document of thousands of sheets asked fontconfig millions of times).
TEST_F(QstPrinting, EverySheetSharesTheAnswersAboutInstalledFaces)
{
    QstxBuilder a = Archive();
    a.Sheets({QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")});
    a.Parts["styles.xml"] = "<styles><fonts><font name=\"Face not installed\" sz=\"10\"/><font name=\"Arial\" sz=\"12\"/>"
                            "</fonts><styles><style fontIdx=\"0\"/><style fontIdx=\"1\"/></styles></styles>";
    for (int i = 0; i < 4; ++i)
        a.Parts["sheets/sheet" + QByteArray::number(i) + ".xml"] =
            "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\" s=\"0\"><v t=\"3\">A</v></c>"
            "<c c=\"2\" s=\"1\"><v t=\"3\">B</v></c></row></rows></sheet>";
    Load(a);
    const QString pdf = Path(QStringLiteral("faces.pdf"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf));
    ASSERT_EQ(Printing().Links().size(), 4u);
    const auto& faces = Printing().Links().front()->InstalledFaces();
    ASSERT_NE(faces, nullptr);
    for (const TCustomdxGridSheetReportLink* link : Printing().Links())
        EXPECT_EQ(link->InstalledFaces(), faces);
}

// The print area the sheet part gives is what its page holds: A1:B3 of a
// sheet filled over A1:C10 prints three names and their numbers, nothing of
// column C or of row 4; without an area the used range prints.
TEST_F(QstPrinting, ThePrintAreaOfTheSheetIsWhatPrints)
{
    if (!HaveTools({QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    const auto sheet = [](const QByteArray& area) {
        QByteArray xml = "<sheet><view printable=\"1\"" + area + "/><rows>";
        for (int r = 1; r <= 10; ++r)
            xml += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v t=\"3\">Name " + QByteArray::number(r) +
                   "</v></c><c c=\"2\"><v>" + QByteArray::number(r * 10) + "</v></c><c c=\"3\"><v t=\"3\">Far " +
                   QByteArray::number(r) + "</v></c></row>";
        return xml + "</rows></sheet>";
    };
    const struct { QByteArray area; QStringList in, out; } cases[] = {
        {" area=\"A1:B3\"", {"Name 1", "Name 3", "30"}, {"Name 4", "Far 1", "100"}},
        {"", {"Name 1", "Name 10", "Far 1", "100"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.toStdString());
        QstxBuilder a;
        a.Parts["sheets/sheet0.xml"] = sheet(c.area);
        Load(a);
        q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
        const QString pdf = Path(QStringLiteral("area.pdf"));
        ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf)) << Printing().LastError.toStdString();
        const QString text = PageText(pdf, 1);
        for (const QString& expected : c.in)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        for (const QString& absent : c.out)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString() << "\n" << text.toStdString();
    }
}

// Lines answered into a pattern above a merged area that reaches past the
// pattern's columns: the area and its text go down together and print.
TEST_F(QstPrinting, AMergedAreaUnderGrownLinesPrintsItsText)
{
    if (!HaveTools({QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    QstComponentRegistry::RegisterStandardKinds();
    struct TClear {
        ~TClear() { QstComponentRegistry::Clear(); }
    } clear;
    ASSERT_NO_FATAL_FAILURE(Load(PatternAboveAWideMerge()));
    TssSheet* sheet = q.Workbook().GetSheet(0);
    EXPECT_TRUE(sheet->Cells().MergedCells().Contains(ssRect(6, 8, 7, 8)));
    ASSERT_NE(sheet->GetValue(6, 8), nullptr);
    EXPECT_EQ(sheet->GetValue(6, 8)->GetText(), QStringLiteral("Signed here"));
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    const QString pdf = Path(QStringLiteral("merge.pdf"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf)) << Printing().LastError.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* shown : {"P2", "Signed here"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
}

// A questionnaire opened to be answered hides what its conditions say: the
// row, the column and the sheet neither print nor count as unanswered.
TEST_F(QstPrinting, ConditionsHideRowsColumnsAndSheetsOfAnAnswer)
{
    if (!HaveTools({QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    InstallCalculationEngine();
    QstComponentRegistry::RegisterStandardKinds();
    struct TClear {
        ~TClear() { QstComponentRegistry::Clear(); }
    } clear;
    ASSERT_NO_FATAL_FAILURE(Load(ConditionedAnswer()));
    TssSheet* sheet = q.Workbook().GetSheet(0);
    EXPECT_TRUE(sheet->IsHiddenByCondition(1, 4));
    EXPECT_FALSE(sheet->IsHiddenByCondition(1, 5));
    EXPECT_TRUE(sheet->IsHiddenByCondition(3, 2));
    EXPECT_FALSE(q.Workbook().GetSheet(1)->IsVisible());
    EXPECT_TRUE(q.Workbook().GetSheet(2)->IsVisible());
    TQstComponentDefinition* amount = q.GetCellComponent(sheet, 4, 4);
    ASSERT_NE(amount, nullptr);
    EXPECT_TRUE(amount->IsCellComplete(*sheet, 4, 4));
    EXPECT_FALSE(amount->IsCellComplete(*sheet, 4, 5));

    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    const QString pdf = Path(QStringLiteral("conditions.pdf"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf)) << Printing().LastError.toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char* shown : {"Name 3", "Name 5", "Third sheet"})
        EXPECT_TRUE(text.contains(QLatin1String(shown))) << shown << "\n" << text.toStdString();
    for (const char* hidden : {"Name 4", "Far 2", "Far 5", "Second sheet"})
        EXPECT_FALSE(text.contains(QLatin1String(hidden))) << hidden << "\n" << text.toStdString();

    // The preview's pages lack them too.
    const QString previewed = Path(QStringLiteral("conditions-preview.pdf"));
    const TPreviewPages preview = CatchPreview([&] { Printing().Preview(nullptr); }, previewed);
    ASSERT_TRUE(preview.Shown);
    const QString previewText =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), previewed, QStringLiteral("-")});
    EXPECT_EQ(preview.PageCount, Info(pdf, QStringLiteral("Pages")).toInt());
    for (const char* shown : {"Name 3", "Name 5", "Third sheet"})
        EXPECT_TRUE(previewText.contains(QLatin1String(shown))) << shown << "\n" << previewText.toStdString();
    for (const char* hidden : {"Name 4", "Far 2", "Far 5", "Second sheet"})
        EXPECT_FALSE(previewText.contains(QLatin1String(hidden))) << hidden << "\n" << previewText.toStdString();
}

namespace {

// Pixels of a strong red, and of the grey that red's brightness gives.
struct TFillPixels {
    int Red = 0;
    int Grey = 0;
};

TFillPixels CountFillPixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int grey = qGray(qRgb(255, 0, 0));
    TFillPixels found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                ++found.Red;
            else if (std::abs(qRed(p) - grey) < 12 && std::abs(qGreen(p) - grey) < 12 && std::abs(qBlue(p) - grey) < 12)
                ++found.Grey;
        }
    return found;
}

// The first page of a PDF file as poppler draws it.
QImage FirstPdfPage(const QString& pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace

// Grey shading prints coloured cell fills as the grey of their brightness,
// in the preview as in the PDF; without it they print in their colour.
TEST_F(QstPrinting, GreyShadingPrintsColouredFillsInGrey)
{
    if (!HaveTools({QStringLiteral("pdftoppm"), QStringLiteral("pdfinfo")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    QstxBuilder a = Archive();
    a.Parts["styles.xml"] = "<styles><fonts><font name=\"Arial\" sz=\"10\"/></fonts><styles><style fontIdx=\"0\"/>"
                            "<style fontIdx=\"0\" bkColor=\"FF\"/></styles></styles>";
    QByteArray sheet = "<sheet><view printable=\"1\"/><rows>";
    for (int r = 1; r <= 12; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 1; c <= 4; ++c)
            sheet += "<c c=\"" + QByteArray::number(c) + "\" s=\"1\"><v t=\"3\">x</v></c>";
        sheet += "</row>";
    }
    a.Parts["sheets/sheet0.xml"] = sheet + "</rows></sheet>";
    ASSERT_NO_FATAL_FAILURE(Load(a));
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    for (const bool shading : {false, true}) {
        SCOPED_TRACE(shading ? "grey shading" : "colours");
        q.Printing().PageSetup.GrayShading = shading;
        const QString pdf = Path(shading ? QStringLiteral("grey.pdf") : QStringLiteral("colour.pdf"));
        ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf)) << Printing().LastError.toStdString();
        const TPreviewPages preview =
            CatchPreview([&] { Printing().Preview(nullptr); }, pdf + QStringLiteral(".preview.pdf"));
        ASSERT_TRUE(preview.Shown);
        if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR"))
            preview.FirstPage.save(qEnvironmentVariable("HX_SCREENSHOT_DIR") +
                                   QString::fromLatin1(shading ? "/preview-grey.png" : "/preview-colour.png"));
        const struct {
            const char* where;
            QImage page;
        } pictures[] = {{"PDF", FirstPdfPage(pdf)},
                        {"preview", preview.FirstPage},
                        {"preview's pages", FirstPdfPage(pdf + QStringLiteral(".preview.pdf"))}};
        for (const auto& picture : pictures) {
            SCOPED_TRACE(picture.where);
            ASSERT_FALSE(picture.page.isNull());
            const TFillPixels found = CountFillPixels(picture.page);
            if (shading) {
                EXPECT_EQ(found.Red, 0);
                EXPECT_GT(found.Grey, 200);
            } else {
                EXPECT_GT(found.Red, 200);
            }
        }
    }
}

TEST_F(QstPrinting, FileNamesTakeThePdfExtension)
{
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {{"report.txt", "report.pdf"},       {"report", "report.pdf"},      {"report.PDF", "report.pdf"},
                 {"a.b.c", "a.b.pdf"},               {"dir.v2/report", "dir.v2/report.pdf"},
                 {"dir/report.", "dir/report.pdf"},  {"/tmp/x.pdf", "/tmp/x.pdf"}};
    for (const auto& c : cases)
        EXPECT_EQ(QstPDFFileName(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;

    Load(Archive("<printing><PDFExportOptions OpenDocumentAfterExport=\"1\"/></printing>"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, Path(QStringLiteral("report.txt"))));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("report.pdf"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("report.txt"))));
    // Open after export hands over that file, and only it.
    EXPECT_EQ(host->Opened, QStringList{Path(QStringLiteral("report.pdf"))});

    // Without a name the user picks one; giving up writes nothing.
    host->Chosen.clear();
    EXPECT_FALSE(Printing().ExportToPDF(nullptr, QString()));
    EXPECT_EQ(host->Filter, QStringLiteral("Document PDF (*.pdf)|*.pdf"));
    EXPECT_TRUE(host->Proposed.endsWith(QStringLiteral(".pdf")));
    host->Chosen = Path(QStringLiteral("chosen.doc"));
    EXPECT_TRUE(Printing().ExportToPDF(nullptr, QString()));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("chosen.pdf"))));
    EXPECT_EQ(host->Opened.size(), 2);
}

// The stored passwords are deciphered as enciphered settings are; one that
// cannot be deciphered is empty. No password reaches a message or the log.
TEST_F(QstPrinting, SecurityFromThePrintingPartAndAFolderThatCannotBeWritten)
{
    if (!HaveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are not installed";
    const QByteArray user = ScrambleSettingValue(QStringLiteral("s3cret-user")).toUtf8();
    const QByteArray owner = ScrambleSettingValue(QStringLiteral("s3cret-owner")).toUtf8();
    ASSERT_FALSE(user.isEmpty());
    Load(Archive("<printing><PDFExportOptions OpenDocumentAfterExport=\"0\"><Author>Ana</Author>"
                 "<Keywords>k1, k2</Keywords><Creator>Campaign 7</Creator><Subject>S</Subject>"
                 "<Security Enabled=\"1\" KeyLength=\"0\" AllowPrint=\"1\" AllowContentCopy=\"0\">"
                 "<UserPassword>" + user + "</UserPassword><OwnerPassword>" + owner +
                 "</OwnerPassword></Security></PDFExportOptions></printing>"));
    const TQstPDFExportOptions& o = q.Printing().PDFExportOptions;
    EXPECT_EQ(o.Security.UserPassword, QStringLiteral("s3cret-user"));
    EXPECT_EQ(o.Security.OwnerPassword, QStringLiteral("s3cret-owner"));
    EXPECT_EQ(o.Security.Permissions(), qpdfAllowPrint);
    const QString pdf = Path(QStringLiteral("secure.pdf"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf));
    const QStringList upw{QStringLiteral("-upw"), QStringLiteral("s3cret-user")};
    EXPECT_TRUE(Info(pdf, QStringLiteral("Encrypted"), upw).startsWith(QStringLiteral("yes")));
    EXPECT_TRUE(Info(pdf, QStringLiteral("Encrypted"), upw).contains(QStringLiteral("AES-256")));
    EXPECT_TRUE(Info(pdf, QStringLiteral("Encrypted"), upw).contains(QStringLiteral("copy:no")));
    EXPECT_EQ(Info(pdf, QStringLiteral("Author"), upw), QStringLiteral("Ana"));
    EXPECT_EQ(Info(pdf, QStringLiteral("Keywords"), upw), QStringLiteral("k1, k2"));
    EXPECT_EQ(Info(pdf, QStringLiteral("Creator"), upw), QStringLiteral("Campaign 7"));
    EXPECT_EQ(Info(pdf, QStringLiteral("Page size"), upw), QStringLiteral("595 x 842 pts (A4)"));
    EXPECT_TRUE(PageText(pdf, 1, upw).contains(QStringLiteral("Name 1")));

    // A read-only folder (for a user the folder's mode cannot stop, a disk
    // that is full): the export fails with a message, the old file stays.
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString locked = Path(QStringLiteral("locked/old.pdf"));
    {
        QFile old(locked);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
    }
    boxes->Texts.clear();
    {
        TUnwritableFolder unwritable(Path(QStringLiteral("locked")));
        EXPECT_FALSE(Printing().ExportToPDF(nullptr, locked));
    }
    QFile old(locked);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old bytes"));
    EXPECT_EQ(boxes->Texts.size(), 1);
    // A folder that does not exist: the message in the session's language.
    InBoth([&](int language) {
        boxes->Texts.clear();
        EXPECT_FALSE(Printing().ExportToPDF(nullptr, Path(QStringLiteral("no/such/folder/out.pdf"))));
        ASSERT_EQ(boxes->Texts.size(), 1);
        EXPECT_TRUE(boxes->Texts.front().startsWith(language == lgFrench ? QStringLiteral("Le fichier \"")
                                                                         : QStringLiteral("The file \"")))
            << boxes->Texts.front().toStdString();
        EXPECT_TRUE(boxes->Texts.front().contains(QStringLiteral("no/such/folder/out.pdf")));
    });
    const QString said = boxes->Texts.join(QLatin1Char('\n')) + log->lines.join(QLatin1Char('\n'));
    EXPECT_FALSE(said.contains(QStringLiteral("s3cret")));

    // Undecipherable passwords are empty ones.
    Load(Archive("<printing><PDFExportOptions><Security Enabled=\"1\"><UserPassword>not*base64!</UserPassword>"
                 "<OwnerPassword>QUJD</OwnerPassword></Security></PDFExportOptions></printing>"));
    EXPECT_TRUE(q.Printing().PDFExportOptions.Security.UserPassword.isEmpty());
    EXPECT_TRUE(q.Printing().PDFExportOptions.Security.OwnerPassword.isEmpty());
}

// Pictures beside and below the cells widen the report; a page below every
// cell that no picture reaches would print only the grid: it is left out.
// A page beside the cells stays (a text may run into it), and so does all a
// print area covers.
TEST_F(QstPrinting, APageBelowTheCellsThatNoDrawingReachesIsLeftOut)
{
    Load(Archive(QByteArray(), 3));
    auto* qs = q.Workbook().QstSheet(0);
    AddRedPicture(*qs, ssPoint(40, 1), 60, 60);
    AddRedPicture(*qs, ssPoint(1, 300), 60, 60);
    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    TCustomdxGridSheetReportLink& link = *Printing().Links().front();
    link.FitPagesWide = 0; // pages across as well as down
    link.SetPrintArea(MakeRect(0, 0, qs->GetUsedColCount(true) - 1, qs->GetUsedRowCount(true) - 1));
    const std::vector<TdxPSPage> every = link.Pages();
    link.ClearPrintArea();
    const std::vector<TdxPSPage>& pages = link.Pages();
    const TdxPSPage& first = every.front();
    const auto across = std::count_if(every.begin(), every.end(), [&](const TdxPSPage& p) { return p.FirstRow == first.FirstRow; });
    const auto down = std::count_if(every.begin(), every.end(), [&](const TdxPSPage& p) { return p.FirstCol == first.FirstCol; });
    ASSERT_GE(across, 2);
    ASSERT_GE(down, 3);
    ASSERT_EQ(every.size(), size_t(across * down));
    // The first band of rows across, and the page of the lower picture.
    ASSERT_EQ(pages.size(), size_t(across + 1));
    EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [&](const TdxPSPage& p) { return p.FirstRow == first.FirstRow; }), across);
    const auto lower = std::find_if(pages.begin(), pages.end(), [&](const TdxPSPage& p) { return p.FirstRow != first.FirstRow; });
    ASSERT_NE(lower, pages.end());
    EXPECT_EQ(lower->FirstCol, first.FirstCol);
    EXPECT_LE(link.GridRowOf(lower->FirstRow), 301);
    EXPECT_GE(link.GridRowOf(lower->LastRow), 301);
}

// Pictures and charts are drawn on the pages they cross, each clipped to
// what of it the page holds.
TEST_F(QstPrinting, PicturesAndChartsOnEveryPageTheyCross)
{
    // The chart groups the program registers at start-up.
    const bool made = ChartGraphics() == nullptr;
    if (made)
        InstallChartGraphics();
    struct TFree {
        bool Made;
        ~TFree()
        {
            if (Made)
                RemoveChartGraphics();
        }
    } freeFactory{made};
    QstxBuilder a = Archive(QByteArray(), 120);
    a.Sheets({QStringLiteral("Q1")});
    QByteArray sheet = Cells(120);
    sheet.replace("</sheet>", "<charts><chart target=\"../charts/chart1.xml\" zorder=\"2\">"
                              "<sizesinfo type=\"1\" topLeft=\"3,40\" w=\"3000000\" h=\"4000000\"/></chart></charts></sheet>");
    a.Parts["sheets/sheet0.xml"] = sheet;
    a.Extra.push_back({"charts/chart1.xml",
                       "<chartSpace><chart><plotArea><barChart>"
                       "<ser><idx val=\"0\"/><order val=\"0\"/>"
                       "<spPr><solidFill><srgbClr val=\"2050C0\"/></solidFill></spPr>"
                       "<val><numRef><f>Q1!$B$1:$B$6</f></numRef></val></ser>"
                       "<axId val=\"1\"/><axId val=\"2\"/></barChart>"
                       "<catAx><axId val=\"1\"/><delete val=\"0\"/><axPos val=\"b\"/><crossAx val=\"2\"/></catAx>"
                       "<valAx><axId val=\"2\"/><delete val=\"0\"/><axPos val=\"l\"/><crossAx val=\"1\"/></valAx>"
                       "</plotArea></chart></chartSpace>"});
    Load(a);
    auto* qs = q.Workbook().QstSheet(0);
    ASSERT_EQ(qs->Charts().size(), 1u);
    // A red picture on column 6 from row 30, tall enough to cross the first page's end.
    AddRedPicture(*qs, ssPoint(6, 30), 100, 800)->SetZOrder(1);

    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    TCustomdxGridSheetReportLink& link = *Printing().Links().front();
    const int pages = int(link.Pages().size());
    ASSERT_GE(pages, 3);
    auto render = [&](int page, bool withDrawings, int& red) {
        QImage image(800, 1150, QImage::Format_ARGB32);
        // Grey, so that the chart's white fill shows as well as its lines.
        image.fill(QColor(200, 200, 200));
        auto hook = link.OnCustomDrawPage;
        if (!withDrawings)
            link.OnCustomDrawPage = nullptr;
        {
            QPainter painter(&image);
            link.RenderPage(painter, QRectF(0, 0, 800, 1150), 72, page, false);
        }
        link.OnCustomDrawPage = hook;
        red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        return image;
    };
    std::vector<int> redPixels(size_t(pages), 0), changed(size_t(pages), 0);
    for (int page = 0; page < pages; ++page) {
        int ignored = 0;
        const QImage with = render(page, true, redPixels[size_t(page)]);
        const QImage without = render(page, false, ignored);
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                changed[size_t(page)] += with.pixel(x, y) != without.pixel(x, y);
    }
    // The picture is on the first two pages only, cut at the page's end.
    EXPECT_GT(redPixels[0], 1000);
    EXPECT_GT(redPixels[1], 1000);
    for (int page = 2; page < pages; ++page)
        EXPECT_EQ(redPixels[size_t(page)], 0) << page;
    // The chart (rows 40 to about 60) is drawn on both pages it crosses.
    EXPECT_GT(changed[0] - redPixels[0], 500);
    EXPECT_GT(changed[1] - redPixels[1], 500);
    if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR")) {
        q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
        EXPECT_TRUE(Printing().ExportToPDF(nullptr, qEnvironmentVariable("HX_SCREENSHOT_DIR") + QStringLiteral("/drawings.pdf")));
    }
}

// The preview's PDF command runs the export with the options dialog (its
// page tab shown); the page-setup dialog's answer is read back.
TEST_F(QstPrinting, PreviewExportsThroughTheOptionsDialogAndPageSetupReadsBack)
{
    Load(Archive("<printing/>"));
    host->Chosen = Path(QStringLiteral("from-preview"));
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = dynamic_cast<TdxPSPreviewWindow*>(w)) {
                seen = true;
                EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
                if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR")) {
                    preview->resize(900, 700);
                    preview->grab().save(qEnvironmentVariable("HX_SCREENSHOT_DIR") + QStringLiteral("/preview.png"));
                }
                QAction* pdf = preview->Command(QStringLiteral("exportToPdf"));
                EXPECT_NE(pdf, nullptr);
                if (pdf)
                    pdf->trigger();
                preview->reject();
            }
    });
    Printing().Preview(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(host->DialogRuns, QList<bool>{true});
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("from-preview.pdf"))));
    EXPECT_EQ(q.Printing().PDFExportOptions.Author, QStringLiteral("From the dialog"));
    const int total = Printing().Printer().PageCount();
    ASSERT_GE(total, 2);
    if (HaveTools())
        EXPECT_EQ(Info(Path(QStringLiteral("from-preview.pdf")), QStringLiteral("Pages")).toInt(), total);

    // The pages chosen in the dialog: the page shown, or ranges; ranges past
    // the document say so and write nothing.
    const struct {
        int kind;
        const char* ranges;
        const char* file;
        int pages;
    } choices[] = {{1, "", "current", 1}, {2, "2", "second", 1}, {2, "1-2", "both", 2}, {2, "99", "none", 0}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.file);
        host->RangeKind = choice.kind;
        host->Ranges = QString::fromLatin1(choice.ranges);
        host->Chosen = Path(QString::fromLatin1(choice.file));
        boxes->Texts.clear();
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* preview = dynamic_cast<TdxPSPreviewWindow*>(w)) {
                    preview->Command(QStringLiteral("exportToPdf"))->trigger();
                    preview->reject();
                }
        });
        Printing().Preview(nullptr);
        const QString pdf = host->Chosen + QStringLiteral(".pdf");
        EXPECT_EQ(QFile::exists(pdf), choice.pages > 0);
        if (choice.pages == 0)
            EXPECT_EQ(boxes->Texts, QStringList{QStringLiteral("Invalid page ranges")});
        else if (HaveTools())
            EXPECT_EQ(Info(pdf, QStringLiteral("Pages")).toInt(), choice.pages);
    }

    // The options dialog alone (without its page tab); cancelled, nothing changes.
    host->Confirm = false;
    q.Printing().PDFExportOptions.Author = QStringLiteral("kept");
    EXPECT_FALSE(Printing().PDFExportSetup(nullptr));
    EXPECT_EQ(host->DialogRuns.last(), false);
    EXPECT_EQ(q.Printing().PDFExportOptions.Author, QStringLiteral("kept"));

    // The page-setup dialog works on a copy: cancelled, nothing changes.
    host->Confirm = false;
    EXPECT_FALSE(Printing().PageSetup(nullptr));
    EXPECT_EQ(q.Printing().PageSetup.Orientation, 0);
    host->Confirm = true;
    Printing().Units = QPageLayout::Millimeter;
    EXPECT_TRUE(Printing().PageSetup(nullptr));
    EXPECT_EQ(q.Printing().PageSetup.Orientation, 1);
    EXPECT_EQ(q.Printing().PageSetup.Margins, QRect(QPoint(20000, 20000), QPoint(20000, 20000)));
    EXPECT_EQ(host->PageSetupRuns, 2);
}

// Attachment cells print as the sheet shows them in answer mode: the stored
// picture, or the file's name under the file icon (no buttons).
TEST_F(QstPrinting, AttachmentCellsPrintTheirPictureOrTheirNameUnderTheIcon)
{
    // The icons the program loads at start-up.
    LoadAttachmentBitmaps();
    struct TFreeIcons {
        ~TFreeIcons() { FreeAttachmentBitmaps(); }
    } freeIcons;
    Load(Archive(QByteArray(), 10));
    auto* qs = q.Workbook().QstSheet(0);
    const auto attach = [&](int col, int row, const QString& name, const QByteArray& content, bool drawImage) {
        auto* file = new TQstComponentAttachment(&q);
        file->DrawImageInsteadOfIcon = drawImage;
        file->Stretch = drawImage;
        q.SetCellComponent(*qs, ssPoint(col, row), file);
        qs->GetCellInfo(col, row)->SetContent(content);
        bool circular = false;
        qs->SetInput(col, row, name, circular);
    };
    QImage red(12, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    attach(4, 3, QStringLiteral("red.png"), PngBytes(red), true);
    attach(4, 6, QStringLiteral("report.pdf"), "%PDF-1.4", false);
    qs->RowHeader().SetSize(5, 40);

    ASSERT_TRUE(Printing().PrepareLinks(nullptr));
    TCustomdxGridSheetReportLink& link = *Printing().Links().front();
    const auto render = [&](bool withImages, int& red, int& iconGreen, int& page) {
        QImage image(1600, 2300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        const auto hook = link.OnPrintImages;
        if (!withImages)
            link.OnPrintImages = nullptr;
        {
            QPainter painter(&image);
            link.RenderPage(painter, QRectF(0, 0, 1600, 2300), 144, 0, false);
        }
        link.OnPrintImages = hook;
        red = iconGreen = page = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                // The attach button's green arrow, which a printed cell leaves out.
                iconGreen += c.green() > 90 && c.red() < 60 && c.blue() < 60;
                // The file's icon: without a desktop theme (offscreen), the plain page, bluish light grey.
                page += std::abs(c.red() - 236) <= 3 && std::abs(c.green() - 236) <= 3 && c.blue() - c.red() >= 2;
            }
        return image;
    };
    int red0 = 0, green0 = 0, page0 = 0, red1 = 0, green1 = 0, page1 = 0;
    render(false, red0, green0, page0);
    const QImage printed = render(true, red1, green1, page1);
    EXPECT_EQ(red0, 0);
    EXPECT_EQ(green0, 0);
    EXPECT_EQ(page0, 0);
    EXPECT_GT(red1, 50);
    // The file's own icon by its type, not the attach button's clip.
    EXPECT_EQ(green1, 0);
    EXPECT_GT(page1, 10);
    if (!qEnvironmentVariableIsEmpty("HX_SCREENSHOT_DIR"))
        printed.save(qEnvironmentVariable("HX_SCREENSHOT_DIR") + QStringLiteral("/attachments-printed.png"));
    if (!HaveTools({QStringLiteral("qpdf"), QStringLiteral("pdfimages")}))
        GTEST_SKIP() << "qpdf and poppler-utils are not installed";
    // The PDF holds the picture and the file icon as images.
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    const QString pdf = Path(QStringLiteral("attachments.pdf"));
    ASSERT_TRUE(Printing().ExportToPDF(nullptr, pdf)) << Printing().LastError.toStdString();
    const QStringList listed = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_GE(listed.size() - 2, 2) << listed.join(QLatin1Char('\n')).toStdString();
}


namespace {

// A picture whose drawing is refused the memory it asks for, as a page of a
// huge print would be.
class TStarvedPicture : public TQstPicture, private IssDrawingRenderer {
public:
    using TQstPicture::TQstPicture;
    IssDrawingRenderer* Renderer() override { return this; }

private:
    bool IsTransparent() const override { return true; }
    void RenderToCanvas(QPainter&, const TRect&, double, bool) override { throw std::bad_alloc(); }
};

class TAcceptedPrint : public IdxPSDialogs {
public:
    explicit TAcceptedPrint(QString file) : m_file(std::move(file)) {}
    bool PageSetup(QPageLayout&, QWidget*) override { return true; }
    bool PrintSetup(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        return true;
    }

private:
    QString m_file;
};

// A print dialog that prints to a PDF file in the orientation it is given,
// as a user turning the page there.
class TTurningPrint : public IdxPSDialogs {
public:
    TTurningPrint(QString file, QPageLayout::Orientation orientation)
        : m_file(std::move(file)), m_orientation(orientation)
    {
    }
    bool PageSetup(QPageLayout&, QWidget*) override { return true; }
    bool PrintSetup(QPrinter& printer, QWidget*) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_file);
        printer.setPageOrientation(m_orientation);
        return true;
    }

private:
    QString m_file;
    QPageLayout::Orientation m_orientation;
};

} // namespace

// The page prints with margins no smaller than its minimum margins; with its
// margins swapped automatically, a page turned in the print dialog keeps each
// margin on its edge of the paper (a landscape page's top is the portrait
// paper's left edge), else each keeps its side of the page. Read back, both
// settings stay.
TEST_F(QstPrinting, MinimumMarginsAndMarginsSwappedWithThePage)
{
    if (!HaveTools({QStringLiteral("pdfinfo"), QStringLiteral("pdftotext")}))
        GTEST_SKIP() << "poppler-utils are not installed";
    const auto setup = [](bool swap) {
        return "<printing><PageSetup DMPaper=\"9\" Orientation=\"0\" ScaleMode=\"0\" ScaleFactor=\"100\" "
               "AutoSwapMargins=\"" +
               QByteArray(swap ? "1" : "0") +
               "\"><Margins r=\"5000,5000,5000,5000\"/><MinMargins r=\"40000,30000,0,0\"/>"
               "<PageHeader/><PageFooter/></PageSetup></printing>";
    };
    struct TCase {
        const char* Name;
        bool Swap;
        bool Printed; // else exported
        QPageLayout::Orientation Turned;
        const char* PageSize;
        double Left, Top; // millimetres
    } cases[] = {
        {"exported at the minimum margins", false, false, QPageLayout::Portrait, "595 x 842", 40, 30},
        {"printed as set", true, true, QPageLayout::Portrait, "595 x 842", 40, 30},
        {"turned, margins swapped", true, true, QPageLayout::Landscape, "842 x 595", 5, 40},
        {"turned, margins kept", false, true, QPageLayout::Landscape, "842 x 595", 40, 30},
    };
    const double mm = 72 / 25.4;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuestionnaire one(TQuestionnaire::Answer);
        QString message;
        TQstReader reader(one, false);
        ASSERT_TRUE(reader.LoadFromStream(Archive(setup(c.Swap)).Pack(), message)) << message.toStdString();
        TQstPrintingSystem& printing = TQstPrintingSystem::Of(one);
        printing.Units = QPageLayout::Millimeter;
        one.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
        const QString pdf = Path(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".pdf");
        if (c.Printed) {
            SetPrintDialogs(std::make_shared<TTurningPrint>(pdf, c.Turned));
            printing.Print(nullptr);
            SetPrintDialogs(nullptr);
        } else {
            ASSERT_TRUE(printing.ExportToPDF(nullptr, pdf)) << printing.LastError.toStdString();
        }
        ASSERT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(Info(pdf, QStringLiteral("Page size")).startsWith(QLatin1String(c.PageSize)))
            << Info(pdf, QStringLiteral("Page size")).toStdString();
        const QRectF name = WordBox(pdf, 1, QStringLiteral("Name"));
        EXPECT_NEAR(name.left(), c.Left * mm, 3 * mm) << name.left();
        EXPECT_GE(name.top(), c.Top * mm - 1) << name.top();
        EXPECT_LT(name.top(), (c.Top + 3) * mm) << name.top();
        // Read back from the engine's page: the minimum margins as they
        // turned with the page, and the swap.
        const TBasedxReportLink& link = *printing.Links().front();
        one.Printing().PageSetup.MinMargins = QRect();
        one.Printing().PageSetup.AutoSwapMargins = !c.Swap;
        printing.ReadBackPageSetup(link);
        EXPECT_EQ(one.Printing().PageSetup.MinMargins, c.Swap && c.Turned == QPageLayout::Landscape
                                                           ? QRect(QPoint(0, 40000), QPoint(30000, 0))
                                                           : QRect(QPoint(40000, 30000), QPoint(0, 0)));
        EXPECT_EQ(one.Printing().PageSetup.AutoSwapMargins, c.Swap);
    }
}

// Memory refused while the pages are drawn is one message in the session's
// language, and the program goes on: a print let the failure escape to its
// caller, which ended the program.
TEST_F(QstPrinting, MemoryRefusedToAPageIsOneMessage)
{
    Load(Archive());
    auto* qs = q.Workbook().QstSheet(0);
    auto picture = std::make_shared<TStarvedPicture>(qs);
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = ssPoint(2, 2);
    anchor.Width = 100 * 9525;
    anchor.Height = 100 * 9525;
    picture->SetAnchor(anchor);
    qs->Pictures().push_back(picture);
    SetPrintDialogs(std::make_shared<TAcceptedPrint>(Path(QStringLiteral("printed.pdf"))));
    // The printing system's texts follow the session's language, as in the program.
    InstallPrintingTexts(*Languages());
    struct TDefaultTexts {
        ~TDefaultTexts()
        {
            UninstallPrintingTexts(*Languages());
            ResetPrintingTexts();
        }
    } defaultTexts;
    InBoth([&](int language) {
        boxes->Texts.clear();
        const QString pdf = Path(QStringLiteral("starved.pdf"));
        EXPECT_NO_THROW(EXPECT_FALSE(Printing().ExportToPDF(nullptr, pdf)));
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(boxes->Texts, QStringList{language == lgFrench
                                                ? QStringLiteral("La mémoire manque pour exporter ce questionnaire.")
                                                : QStringLiteral("There is not enough memory to export this questionnaire.")});
        boxes->Texts.clear();
        EXPECT_NO_THROW(Printing().Print(nullptr));
        EXPECT_EQ(boxes->Texts, QStringList{language == lgFrench ? QStringLiteral("Mémoire insuffisante")
                                                                 : QStringLiteral("Out of Memory")});
    });
    // The program goes on: without the starved picture the same document prints.
    qs->Pictures().pop_back();
    boxes->Texts.clear();
    EXPECT_TRUE(Printing().ExportToPDF(nullptr, Path(QStringLiteral("fed.pdf")))) << Printing().LastError.toStdString();
    EXPECT_TRUE(boxes->Texts.isEmpty());
}
