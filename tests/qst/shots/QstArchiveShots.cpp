// Usage: qst_archive_shots <output folder>
// Loads the questionnaire fixtures (packed from tests/qst/fixtures) and a small
// generated archive into a questionnaire shown in a window, and saves what the
// sheet view paints for each.
#include "QstxPack.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/viewcontrol/ssSheetView.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QWidget>

#include <cstdio>

// Sets up the engines, language, component kinds and readers before the first load. The readers,
// chart graphics and component kinds are taken down only after the loop, when every questionnaire
// is gone, because each lives inside one pass. An archive that fails to load sets the exit code to
// 1 and the loop goes on, so one bad fixture does not cost the pictures of the others.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    InstallCalculationEngine();
    // The chart groups are made by the factory the program makes on start-up.
    InstallChartGraphics();
    SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    QstComponentRegistry::RegisterStandardKinds();
    TQuestionnaire::SetDefaultReaders(std::make_shared<TQstDocumentReaders>());
    const QString fixtures = QStringLiteral(HX_SOURCE_DIR "/tests/qst/fixtures/");
    TQstxGeneratorOptions small;
    small.Sheets = 2;
    small.Rows = 30;
    small.ComponentCells = false;
    const QList<QPair<QString, QByteArray>> archives = {
        {QStringLiteral("minimal"), PackQstxFolder(fixtures + QStringLiteral("minimal"))},
        {QStringLiteral("chart"), PackQstxFolder(fixtures + QStringLiteral("chart"))},
        {QStringLiteral("pictures"), PackQstxFolder(fixtures + QStringLiteral("pictures"))},
        {QStringLiteral("generated"), GenerateQstx(small)},
    };
    int status = 0;
    for (const auto& [name, bytes] : archives) {
        QWidget window;
        window.setWindowTitle(name);
        window.resize(720, 420);
        // Locals are destroyed in reverse order, so q goes before the factory it was given, and
        // the factory before the window it was given. Keep the declarations in this order.
        TssShownWorkbookFactory factory(&window);
        TQuestionnaire q(TQuestionnaire::Design, &factory);
        QBuffer stream;
        // QBuffer accepts new data only while it is closed, so this has to come before open().
        stream.setData(bytes);
        stream.open(QIODevice::ReadOnly);
        QString message;
        if (!q.LoadFromStream(stream, false, message)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(message));
            status = 1;
            continue;
        }
        window.show();
        auto* shown = static_cast<TssShownWorkbook*>(q.Workbook().View());
        if (shown) {
            // The size is read after show(), so the view fills the area the window has by then.
            shown->Container()->setGeometry(window.rect());
            shown->View()->Refresh();
        }
        // Handles the pending show, resize and paint events before the window is grabbed.
        QApplication::processEvents();
        // The chart archive, for example, is saved as qstx_chart.png.
        window.grab().save(folder.filePath(QStringLiteral("qstx_") + name + QStringLiteral(".png")));
    }
    TQuestionnaire::SetDefaultReaders(nullptr);
    RemoveChartGraphics();
    QstComponentRegistry::Clear();
    return status;
}
