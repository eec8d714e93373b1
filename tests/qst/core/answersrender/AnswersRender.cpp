// Paints an answered questionnaire's table before and after its stored filter
// is applied, as the view paints a sheet into its back buffer: the answers
// folder is read into a small document built here (a pattern of three input
// columns under a heading row), then the sheet is laid out and painted to PNG.
//
//   answersrender UNFILTERED.png FILTERED.png

#include "support/qst/QstxBuilder.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/io/QstArchive.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/QstPattern.h"
#include "qst/core/document/QstPatternFilter.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/QstSheet.h"
#include "qst/core/document/QstWorkbook.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/paint/ssCanvasWrapper.h"
#include "spreadsheet/paint/ssSheetPainter.h"
#include "spreadsheet/view/ssSheetViewInfo.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// Stands in for a window of fixed size. The invalidation calls do nothing because the picture is
// painted once, directly, with no repaint to schedule.
class TImageHost : public IssSheetViewHost {
public:
    explicit TImageHost(QSize size) : m_size(size) {}
    TRect GetClientRect() const override { return TRect{0, 0, m_size.width(), m_size.height()}; }
    bool HasWindow() const override { return true; }
    void InvalidateRect(const TRect&) override {}
    void Invalidate() override {}

private:
    QSize m_size;
};

// Lays the sheet out afresh on each call, so a second call shows rows hidden or moved since the
// first. False means the image could not be written.
bool Save(TssWorkbook& workbook, const QString& path)
{
    const QSize size(420, 260);
    TImageHost host(size);
    TssSheetViewInfo info(workbook, host);
    // The painter works from info.Data(), so the layout has to be computed before Paint.
    info.Recalculate();
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so areas the painter leaves alone need this fill.
    image.fill(Qt::white);
    QPainter p(&image);
    TssCanvasWrapper canvas;
    canvas.Attach(&p);
    TssSheetPainter painter(workbook);
    painter.Paint(canvas, info.Data());
    // The canvas lets go of the painter before it ends, and the painter ends before the image is
    // saved.
    canvas.Detach();
    p.end();
    return image.save(path);
}

} // namespace

// Returns 2 for a wrong argument count, 1 when the answers cannot be read or a picture cannot be
// saved, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: answersrender UNFILTERED.png FILTERED.png\n");
        return 2;
    }
    // Qt needs the application object before fonts can be used to paint text.
    QApplication app(argc, argv);
    InstallCalculationEngine();
    SetLanguages(std::make_shared<TLanguageManager>());
    TQuestionnaire q(TQuestionnaire::Answer);
    auto* sheet = q.Workbook().AddQstSheet(QStringLiteral("Foyer"));
    const char* headings[] = {"Nom", "Majeur", "Ville"};
    for (int col = 1; col <= 3; ++col) {
        sheet->Cells().Values().SetValue(col, 1, TssValue::CreateString(QString::fromUtf8(headings[col - 1])));
        auto* c = new TQstComponentEdit(&q);
        c->SetName(QStringLiteral("C%1").arg(col));
        q.SetCellComponent(*sheet, ssPoint(col, 2), c);
    }
    auto pattern = std::make_unique<TQstPatternBuilder>(&q, sheet);
    pattern->Name = QStringLiteral("Membres");
    // All three areas are the single row 2, columns 1 to 3, the cells that were just given
    // components.
    pattern->Model = pattern->Initial = pattern->Area = ssRect(1, 2, 3, 2);
    pattern->FilterAllowed = true;
    sheet->AddPattern(std::move(pattern));
    // Six answers starting at row 2 would reach row 7, past this cell in row 4, so the pictures
    // show what becomes of content below a growing pattern.
    sheet->Cells().Values().SetValue(1, 4, TssValue::CreateString(QStringLiteral("Total")));

    // One c element per column, each with six rows. Emma's town is an empty r, which keeps Farid's
    // Paris on the sixth row.
    const QByteArray part =
        "<a><c i=\"0\"><r><v t=\"3\">Anne</v></r><r><v t=\"3\">Bruno</v></r><r><v t=\"3\">Chloé</v></r>"
        "<r><v t=\"3\">David</v></r><r><v t=\"3\">Emma</v></r><r><v t=\"3\">Farid</v></r></c>"
        "<c i=\"1\"><r><v t=\"1\">1</v></r><r><v t=\"1\">0</v></r><r><v t=\"1\">1</v></r><r><v t=\"1\">1</v></r>"
        "<r><v t=\"1\">0</v></r><r><v t=\"1\">1</v></r></c>"
        "<c i=\"2\"><r><v t=\"3\">Lyon</v></r><r><v t=\"3\">Lyon</v></r><r><v t=\"3\">Nantes</v></r>"
        "<r><v t=\"3\">lyon</v></r><r/><r><v t=\"3\">Paris</v></r></c></a>";
    // Adults living in Lyon, the boolean kept under its English name.
    const QByteArray filter = "<x><filter><col c=\"2\" r=\"2\"><a><v t=\"1\">1</v></a></col>"
                              "<col c=\"3\" r=\"2\"><a><v t=\"3\">LYON</v></a></col></filter></x>";
    // Both entry names carry the pattern's name, Membres. The filter asks for 1 in column 2 and
    // LYON in column 3: Anne (Lyon) and David (lyon) meet both if case is ignored, while Bruno
    // lives in Lyon but has 0.
    TQstArchive archive(PackZip({{"answers/Membres.xml", part}, {"answers/Membres.filters.xml", filter}}));
    TssWorkbook& workbook = q.Workbook();
    // The answers are read with the workbook locked and in its loading state, which are then
    // undone in reverse order before anything is painted.
    workbook.Lock();
    workbook.BeginLoading();
    try {
        TQstReader reader(q, false);
        reader.ReadAnswers(archive);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    workbook.EndLoading();
    workbook.Unlock();
    // Saved before ApplyPatternFilters runs, so this picture shows the answers as read and the
    // next one the effect of the filter alone.
    if (!Save(workbook, QString::fromLocal8Bit(argv[1])))
        return 1;
    ApplyPatternFilters(workbook);
    return Save(workbook, QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
