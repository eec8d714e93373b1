// bench_qstviewer make ARCHIVE [SHEETS [ROWS]]: writes an answered
// questionnaire (every sheet a pattern of three components, every row
// answered) as the server sends it.
// bench_qstviewer run ARCHIVE OUTDIR: opens it in the viewer until the sheet
// view has painted once, then exports every sheet to OUTDIR/answer.pdf and
// the questionnaire to OUTDIR/answer.xlsx. Prints the seconds of each step.

#include "QstxPack.h"
#include "PaintWatch.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/gui/TfrmQstViewer.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Everything is built as text in memory. Each pass of the loop adds one sheet's entries to three
// shared documents and appends two finished parts of its own, the sheet and its answers. With zero
// sheets the loop is skipped and the shared documents keep empty lists.
QByteArray MakeArchive(int sheets, int rows)
{
    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("props.xml"), R"(<props version="7" ppi="96" AllowExcelExport="1"/>)"});
    parts.append({QStringLiteral("hxserverinfo.xml"),
                  R"(<hxserverinfo csntId="1" qsntId="1"><repo>Bench</repo><ConsoAddr/><sentaddress>bench@demo.localhost)"
                  R"(</sentaddress><DocumentName>Bench.qstx</DocumentName><URLPublication>http://127.0.0.1/</URLPublication></hxserverinfo>)"});
    // The cells below pick a style by its place in this list, counted from 0: s="1" is the bold
    // heading style, s="2" the one with four borders. Inserting a style before them would change
    // the look of every sheet.
    parts.append({QStringLiteral("styles.xml"),
                  R"(<styles><fonts><font name="Arial" sz="10"/><font name="Arial" sz="12" b="1" color="64381F"/></fonts>)"
                  R"(<styles><style fontIdx="0"/><style fontIdx="1" bkColor="F7EBDD" bBottom="1,0"/>)"
                  R"(<style fontIdx="0" bLeft="1,808080" bTop="1,808080" bRight="1,808080" bBottom="1,808080"/></styles></styles>)"});
    parts.append({QStringLiteral("tables.xml"), "<tables/>"});
    // These three stay unclosed while the loop runs; their end tags are added when they are
    // appended to the parts.
    QByteArray workbook = "<workbook><sheets>", components = "<components><components>",
               containers = "<containers><patterns>";
    for (int s = 0; s < sheets; ++s) {
        // Names count from 1, component numbers from 0 with three to a sheet: s = 2 gives "Page 3"
        // and components 6, 7 and 8.
        const QByteArray n = QByteArray::number(s + 1), q = QByteArray::number(3 * s);
        workbook += "<sheet name=\"Page " + n + "\"/>";
        // The entries carry no number of their own, so their order here must match the numbers 3s,
        // 3s + 1 and 3s + 2 used by the sheet cells and the answers.
        components += "<c t=\"e\" h=\"LIB" + n + "\" d=\"Libellé\"/><c t=\"e\" h=\"MONTANT" + n +
                      "\" d=\"Montant\"/><c t=\"e\" h=\"NOTE" + n + "\" d=\"Note\"/>";
        // The range is row 3 of the sheet, where the three component cells stand. The name has to
        // agree with the answers part below, which is also numbered from s + 1.
        containers += "<p s=\"" + QByteArray::number(s) + "\" name=\"LIGNES" + n +
                      "\" range=\"A3:C3\" addline=\"1\" delline=\"1\"/>";
        // The part's file name counts from 0, though the page title inside counts from 1. Row 4 is
        // left out, and the total in row 5 sums B3:B4, so its range reaches one row past the
        // pattern.
        parts.append({QStringLiteral("sheets/sheet%1.xml").arg(s),
                      "<sheet><view grid=\"1\" headers=\"1\" printable=\"1\"><cols ppi=\"96\" sz=\"64\"><c span=\"1\" sz=\"200\"/>"
                      "<c span=\"2\" sz=\"120\"/><c span=\"3\" sz=\"240\"/></cols><rows ppi=\"96\" sz=\"20\"/></view><rows>"
                      "<row r=\"1\"><c c=\"1\" s=\"1\"><v t=\"3\">Page " + n + "</v></c></row>"
                      "<row r=\"2\"><c c=\"1\" s=\"1\"><v t=\"3\">Libellé</v></c><c c=\"2\" s=\"1\"><v t=\"3\">Montant</v></c>"
                      "<c c=\"3\" s=\"1\"><v t=\"3\">Note</v></c></row>"
                      "<row r=\"3\"><c c=\"1\" s=\"2\" q=\"" + q + "\"/><c c=\"2\" s=\"2\" q=\"" + QByteArray::number(3 * s + 1) +
                      "\"/><c c=\"3\" s=\"2\" q=\"" + QByteArray::number(3 * s + 2) + "\"/></row>"
                      "<row r=\"5\"><c c=\"1\" s=\"1\"><v t=\"3\">Total</v></c><c c=\"2\" s=\"2\"><f>SUM(B3:B4)</f></c></row>"
                      "</rows></sheet>"});
        // Answers are grouped by component, not by row: the r-th entry of each of the three lists
        // together make up one answered row.
        QByteArray labels = "<c i=\"" + q + "\">", amounts = "<c i=\"" + QByteArray::number(3 * s + 1) + "\">",
                   notes = "<c i=\"" + QByteArray::number(3 * s + 2) + "\">";
        for (int r = 0; r < rows; ++r) {
            labels += "<r><v t=\"3\">Ligne " + QByteArray::number(r + 1) + "</v></r>";
            // Amounts stay within 0 to 9999: row index 300 on sheet index 2 gives 11102, stored as
            // 1102.
            amounts += "<r><v>" + QByteArray::number((r * 37 + s) % 10000) + "</v></r>";
            // The note texts repeat after 97 rows, so a long sheet holds many equal strings, while
            // its labels are all different.
            notes += "<r><v t=\"3\">Note " + QByteArray::number(r % 97) + " de la page " + n + "</v></r>";
        }
        parts.append({QStringLiteral("answers/LIGNES%1.xml").arg(s + 1),
                      "<answers>" + labels + "</c>" + amounts + "</c>" + notes + "</c></answers>"});
    }
    parts.append({QStringLiteral("workbook.xml"), workbook + "</sheets></workbook>"});
    parts.append({QStringLiteral("components.xml"), components + "</components></components>"});
    parts.append({QStringLiteral("containers.xml"), containers + "</patterns></containers>"});
    parts.append({QStringLiteral("answers/##root##.xml"), "<answers/>"});
    parts.append({QStringLiteral("answers/##infos##.xml"), R"(<infos activeindex="0"><Comment/></infos>)"});
    return PackQstxParts(parts);
}

} // namespace

// Returns 2 for wrong arguments, 1 when a step fails and 0 on success.
int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QByteArray mode = argv[1];
    if (mode == "make") {
        QFile file(QString::fromLocal8Bit(argv[2]));
        const int sheets = argc > 3 ? std::atoi(argv[3]) : 20;
        const int rows = argc > 4 ? std::atoi(argv[4]) : 5000;
        // The archive is built only once the file has opened; an existing file is overwritten.
        return file.open(QIODevice::WriteOnly) && file.write(MakeArchive(sheets, rows)) > 0 ? 0 : 1;
    }
    if (mode != "run" || argc < 4)
        return 2;
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set is kept, so the run can also use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallCalculationEngine();
    InstallChartGraphics();
    QstComponentRegistry::RegisterStandardKinds();
    TQuestionnaire::SetDefaultReaders(std::make_shared<TQstDocumentReaders>());
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    // Read before the timer starts, so that the open time leaves out the disk.
    const QByteArray bytes = file.readAll();
    const QDir out(QString::fromLocal8Bit(argv[3]));

    QElapsedTimer timer;
    timer.start();
    // Built after the timer starts, so creating the window counts in the open time.
    TfrmQstViewer viewer;
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    QString message;
    if (!viewer.Questionnaire().LoadFromStream(stream, false, message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    TPaintWatch watch;
    // Installed before the window is shown, or the first paint could go by uncounted.
    viewer.Shown()->View()->installEventFilter(&watch);
    viewer.resize(1200, 800);
    viewer.show();
    // processEvents returns as soon as nothing is pending, so this polls until the filter has
    // counted a paint.
    while (watch.Paints == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double open = timer.nsecsElapsed() / 1e9;

    timer.restart();
    // Fetched after the restart, so any setup done here counts in the PDF time.
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(viewer.Questionnaire());
    viewer.Questionnaire().Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    if (!printing.ExportToPDF(nullptr, out.filePath(QStringLiteral("answer.pdf")))) {
        std::fprintf(stderr, "%s\n", qPrintable(printing.LastError));
        return 1;
    }
    const double pdf = timer.nsecsElapsed() / 1e9;

    timer.restart();
    QStringList warnings;
    // Works on the questionnaire already painted and exported to PDF, so this time is not that of
    // a fresh load.
    if (!viewer.Questionnaire().ExportToXLSX(out.filePath(QStringLiteral("answer.xlsx")), warnings, message)) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    const double xlsx = timer.nsecsElapsed() / 1e9;
    // Reached only when all the steps succeeded; a failed run prints no times.
    std::printf("open %.3f\npdf %.3f\nxlsx %.3f\n", open, pdf, xlsx);
    return 0;
}
