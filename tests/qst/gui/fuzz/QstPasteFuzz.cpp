// libFuzzer target of text pasted from another program into a questionnaire
// (TssQstClipboardManager::PasteText): a questionnaire of the display targets
// (QstDisplayFuzzInput.h) is loaded as the viewer loads an answer, and the
// text is pasted on one of its input cells, through the cells' components
// and the pattern check. Whatever the text, the paste ends with a result and
// the refusals' messages, never a crash or a hang.
//
// An input is four bytes, then the text in UTF-8: the document, its sheet,
// the input cell of that sheet the paste starts at, and the answer to the
// question of a paste on a pattern (give up, insert above, insert below,
// replace).

#include "QstDisplayFuzzInput.h"

#include "../../core/fuzz/QstFuzzSeeds.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/interaction/QstClipboard.h"
#include "spreadsheet/model/cells/ssCell.h"

#include <QDir>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

class TInputAnswer : public IQstPastePatternQuestion {
public:
    bool Ask(bool, bool, bool, int& choice) override
    {
        choice = Answer;
        return Answer >= 0;
    }
    int Answer = 2;
};
std::shared_ptr<TInputAnswer> g_answer = std::make_shared<TInputAnswer>();

// Text as spreadsheets and editors put it on the clipboard: the first on
// every document's first input cell, the others each on one document.
void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const std::vector<std::pair<const char*, QByteArray>> texts = {
        {"cells", "a\t12\tx\r\nb\r\n"},
        {"numbers", "12\t0.75\t-3,5\n1e3\t2.5\t100%\n"},
        {"dates", "01/02/2026\t31/12/2026 23:59\t12:30\n"},
        {"choices", "1\n2\n3\n01\nOui\nNon\n"},
        {"attachment", "x.pdf\tC:\\data\\y.xlsx\n"},
        {"rows", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
        {"wide", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\n"},
        {"quoted", "\"a\tb\"\t=A1+1\t'007\n"},
    };
    std::vector<std::pair<QString, QByteArray>> seeds;
    const size_t documents = QstDisplayDocuments().size();
    auto seed = [&](size_t d, const char* name, const QByteArray& text) {
        seeds.push_back({QstDisplayDocuments()[d].first + u'_' + QLatin1String(name),
                         QByteArray() + char(d) + char(0) + char(0) + char(3) + text});
    };
    for (size_t d = 0; d < documents; ++d)
        seed(d, texts.front().first, texts.front().second);
    for (size_t i = 1; i < texts.size() && documents > 0; ++i)
        seed(i % documents, texts[i].first, texts[i].second);
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".txt"));
}

// The cells of the sheet that take input, row by row, up to a bound.
std::vector<std::pair<int, int>> InputCells(TQstSheet& sheet)
{
    constexpr int kMostCells = 4096;
    std::vector<std::pair<int, int>> cells;
    const int lastCol = std::min(sheet.Cells().CellInfos().GetMaxCol(), 256);
    const int lastRow = std::min(sheet.Cells().CellInfos().GetMaxRow(), 4096);
    for (int row = 1; row <= lastRow && int(cells.size()) < kMostCells; ++row)
        for (int col = 1; col <= lastCol && int(cells.size()) < kMostCells; ++col)
            if (TssQstClipboardValue::CanPasteInto(TssCell(&sheet, col, row), false))
                cells.push_back({col, row});
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartQstDisplayTarget(argc, argv, WriteSeeds);
    SetQstPastePatternQuestion(g_answer);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || QstDisplayDocuments().empty())
        return 0;
    std::unique_ptr<TQuestionnaire> q = LoadQstDisplayParts(QstDisplayDocuments()[data[0] % QstDisplayDocuments().size()].second, nullptr);
    if (!q || q->Workbook().GetSheetCount() == 0)
        return 0;
    TQstSheet* sheet = q->Workbook().QstSheet(data[1] % q->Workbook().GetSheetCount());
    if (!sheet)
        return 0;
    const std::vector<std::pair<int, int>> cells = InputCells(*sheet);
    const auto [col, row] = cells.empty() ? std::pair{1, 1} : cells[data[2] % cells.size()];
    g_answer->Answer = int(data[3] % 4) - 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 4, qsizetype(size - 4));
    TssQstClipboardManager manager(&q->Workbook());
    QStringList refusals;
    manager.PasteText(*sheet, col, row, text, refusals);
    return 0;
}
