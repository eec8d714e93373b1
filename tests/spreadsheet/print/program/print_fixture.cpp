// print_fixture [--rows N] [--cols N] [--every-page] [--pdf FILE] [--shot FILE --lang fr|en] [--preview]
// Prints the showcase workbook to a PDF file, photographs the preview window
// or opens it.

#include "support/spreadsheet/PrintFixture.h"

#include "common/lang/LanguageManager.h"
#include "common/lang/PrintingTexts.h"
#include "spreadsheet/print/dxPSPreview.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <cstdio>

// Builds one showcase workbook and one printer with a single link, then runs the requested outputs
// on them in a fixed order: PDF export, window shot, interactive preview. The options do not
// exclude one another, so one run can do all three. A failed export or a failed Prepare returns 1,
// and the steps after it do not run.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An option standing last on the command line has nothing after it and gives the fallback: a
    // closing --pdf yields an empty name and no export.
    auto value = [&](const char* name, const QString& fallback = QString()) {
        const int i = int(args.indexOf(QString::fromLatin1(name)));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    TLanguageManager manager;
    manager.SetLanguage(value("--lang", QStringLiteral("fr")) == QStringLiteral("en") ? lgEnglish : lgFrench);
    ApplyPrintingTexts(manager);

    TPrintFixture f;
    BuildShowcase(f, value("--rows", QStringLiteral("120")).toInt(), value("--cols", QStringLiteral("14")).toInt());
    TdxComponentPrinter printer;
    auto* link = f.AddLink(printer);
    link->HeadersOnEveryPage = args.contains(QStringLiteral("--every-page"));
    link->Caption = QStringLiteral("Showcase");

    if (const QString pdf = value("--pdf"); !pdf.isEmpty()) {
        QString error;
        if (!printer.ExportToPDF(pdf, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%d pages\n", printer.PageCount());
    }
    if (const QString shot = value("--shot"); !shot.isEmpty()) {
        TdxPSPreviewWindow window(printer);
        if (!window.Prepare())
            return 1;
        window.resize(1400, 900);
        window.show();
        window.Command(QStringLiteral("next"))->trigger();
        window.PreviewWidget()->fitToWidth();
        // The timer is armed before exec because exec blocks. Half a second into its event loop
        // the window, by then on its second page, is grabbed and closed, which lets exec return.
        QTimer::singleShot(500, &window, [&] {
            window.grab().save(shot);
            window.close();
        });
        window.exec();
    }
    if (args.contains(QStringLiteral("--preview")))
        printer.Preview();
    return 0;
}
