// libFuzzer target: the input is formula text typed into a cell of a headless
// workbook (as the user would type it, after "="); it is tokenized, compiled,
// evaluated and written back as text. Any input must give a value or an
// error, never a crash, a leak or undefined behaviour.

#include "FuzzSupport.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssTypedText.h"
#include "spreadsheet/model/dependencies/ssDependencyManager.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/values/ssValue.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// A data block the formulas can read: numbers, texts, booleans, errors and
// gaps in A1:E6 and a second sheet, so that ranges, lookups and criteria
// meet every kind of value.
void FillData(TssSheet& sheet)
{
    const char* const inputs[][5] = {
        {"1", "-2.5", "abc", "TRUE", "40000"},
        {"0", "1E300", "", "FALSE", "#DIV/0!"},
        {"3", "x", "5", "#N/A", "0.25"},
        {"-7", "12%", "'12", "", "1/2/2020"},
        {"100", "a*", "B", "#VALUE!", "12:30"},
        {"", "2", "-0", "1E-300", "TRUE"},
    };
    // Stored as read, without the recalculation that typing them would start.
    const TFormatSettings settings = FuzzSettings(0);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 5; ++col)
            if (*inputs[row][col])
                sheet.Cells().Values().SetValue(col + 1, row + 1,
                                                ParseTypedValue(QString::fromUtf8(inputs[row][col]), settings, false, flEN));
}

// A workbook shared by many inputs: building its dependency index costs far
// more than a formula. Each input leaves it as it found it (its cells are
// cleared again), so a find replays alone.
struct TFuzzWorkbook {
    std::unique_ptr<TssWorkbook> workbook = std::make_unique<TssWorkbook>(flEN);
    std::shared_ptr<TssDependencyManager> dependencies = std::make_shared<TssDependencyManager>(workbook.get());
    TssSheet* sheet = nullptr;

    TFuzzWorkbook()
    {
        workbook->SetDependencyManager(dependencies);
        sheet = workbook->AddSheet(QStringLiteral("Data"));
        FillData(*sheet);
        FillData(*workbook->AddSheet(QStringLiteral("Other")));
    }
    ~TFuzzWorkbook() { workbook->SetDependencyManager(nullptr); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InstallCalculationEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    // Renewed now and then, so that whatever a long run leaves in caches and
    // indexes cannot pile up.
    static std::unique_ptr<TFuzzWorkbook> shared;
    static int uses = 0;
    if (!shared || ++uses % 500 == 0) shared = std::make_unique<TFuzzWorkbook>();
    TFuzzWorkbook& book = *shared;
    TssSheet& sheet = *book.sheet;
    // The formula sits outside the data block: ranges over the data do not
    // include their own cell.
    const int col = 8, row = 10;
    bool circular = false;
    try {
        sheet.SetInput(col, row, u'=' + FuzzText(data, size), circular);
        const TssValue* value = sheet.GetCalculatedValue(col, row);
        QString shown;
        book.workbook->ValueManager().ValueToText(*value, shown);
        // The text written back must be accepted as typed text again.
        sheet.SetInput(col, row + 1, sheet.GetCellEditText(col, row), circular);
        sheet.GetCalculatedValue(col, row + 1);
    } catch (const Exception&) {
        // Misuse is refused with an exception; that is a defined result.
    }
    sheet.ClearInputs({ssPoint(col, row), ssPoint(col, row + 1)}, false);
    return 0;
}
