// libFuzzer target of a questionnaire past its readers, as the viewer shows
// it: the input's parts (QstDisplayFuzzInput.h) are packed into an archive and
// loaded as the viewer loads an answer, and every visible sheet is shown in
// turn in the sheet view, laid out and painted into a small offscreen window.
// Printing and the exports have their own target (QstPrintFuzz.cpp). Whatever
// the parts, each step ends with a message or a result, never a crash or a
// hang.

#include "QstDisplayFuzzInput.h"

#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/viewcontrol/ssShownWorkbook.h"

#include <QApplication>
#include <QWidget>

#include <cstdint>

namespace {

// Every visible sheet shown in turn and painted into the window's surface.
void ShowEverySheet(TQuestionnaire& q, QWidget& window)
{
    auto* shown = static_cast<TssShownWorkbook*>(q.Workbook().View());
    if (!shown)
        return;
    shown->Container()->setGeometry(window.rect());
    window.show();
    TssQstWorkbook& workbook = q.Workbook();
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        TssSheet* sheet = workbook.GetSheet(i);
        if (!sheet || !sheet->IsVisible())
            continue;
        workbook.ActivateSheet(sheet);
        shown->Refresh();
        QApplication::processEvents();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartQstDisplayTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QWidget window;
    window.resize(480, 320);
    TssShownWorkbookFactory factory(&window);
    if (std::unique_ptr<TQuestionnaire> q = LoadQstDisplayInput(data, size, &factory))
        ShowEverySheet(*q, window);
    return 0;
}
