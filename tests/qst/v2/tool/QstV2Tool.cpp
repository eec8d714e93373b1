// Usage: qst_v2_tool <file.qst> <out.xlsx> <png folder>
//        qst_v2_tool --fixture <out.qst>
// Loads an older questionnaire file in design mode, exports it to XLSX and
// paints each of its sheets offscreen to "<png folder>/sheet<n>.png"; or
// writes the test tree's whole fixture file. Not a user feature: no path of
// the program reaches this reader.

#include "QstV2Fixture.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/v2/QstV2Reader.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <cstdio>

namespace {

int Fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

int Run(const QString& input, const QString& xlsx, const QDir& folder)
{
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(input + QStringLiteral(": ") + file.errorString());
    // Shown as the designer shows it: the sheet view with its tabs.
    QWidget window;
    window.resize(900, 560);
    TssShownWorkbookFactory factory(&window);
    TQuestionnaire q(TQuestionnaire::Design, &factory);
    TQstV2Reader reader(q);
    QString message;
    if (!reader.LoadFromStream(file, message))
        return Fail(input + QStringLiteral(": ") + message.replace(u'\r', u' '));
    QStringList warnings;
    if (!q.ExportToXLSX(xlsx, warnings, message))
        return Fail(xlsx + QStringLiteral(": ") + message);
    for (const QString& warning : warnings)
        std::fprintf(stderr, "warning: %s\n", qPrintable(warning));
    TssQstWorkbook& workbook = q.Workbook();
    auto* shown = static_cast<TssShownWorkbook*>(workbook.View());
    if (!shown)
        return Fail(QStringLiteral("No view"));
    window.show();
    shown->Container()->setGeometry(window.rect());
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        workbook.ActivateSheet(workbook.GetSheet(i));
        shown->View()->Refresh();
        QApplication::processEvents();
        const QString name = folder.filePath(QStringLiteral("sheet%1.png").arg(i + 1));
        if (!window.grab().save(name))
            return Fail(name + QStringLiteral(": not written"));
        std::printf("%s: %s\n", qPrintable(workbook.GetSheet(i)->Name()), qPrintable(name));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--fixture")) {
        QFile out(args[1]);
        if (!out.open(QIODevice::WriteOnly) || out.write(QstV2Fixture::File()) < 0)
            return Fail(args[1] + QStringLiteral(": ") + out.errorString());
        return 0;
    }
    if (args.size() != 3)
        return Fail(QStringLiteral("Usage: qst_v2_tool <file.qst> <out.xlsx> <png folder> | --fixture <out.qst>"));
    InstallCalculationEngine();
    TOperatorCharTable::Initialize();
    // The chart groups are made by the factory the program makes on start-up.
    InstallChartGraphics();
    SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    QstComponentRegistry::RegisterStandardKinds();
    QDir().mkpath(args[2]);
    const int status = Run(args[0], args[1], QDir(args[2]));
    RemoveChartGraphics();
    QstComponentRegistry::Clear();
    return status;
}
