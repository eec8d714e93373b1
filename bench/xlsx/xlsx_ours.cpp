// Our writer on the benchmark's sheet. Usage: bench_xlsx_ours OUT PICTURES
// (the folder of the pictures). Prints the
// time to fill the workbook from the data and the time to write the package
// to the closed file (seconds); their sum compares with the reference
// writer's, which fills as it writes.

extern "C" {
#include "BenchShape.h"
}

#include "spreadsheet/charts/ssChart.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/objects/ssComment.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/model/styles/ssStyleCache.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cstdio>

namespace {

// A picture as read from its file: the bytes go into the package unchanged,
// as the reference writer stores its files.
class TFilePicture final : public ISheetPicture {
public:
    // Inside a constructor the virtual call resolves to this class's own LoadGraphic.
    explicit TFilePicture(const QString& fileName) { LoadGraphic(fileName); }
    void SetMacro(const QString& /*text*/) override {}
    QString GetMacro() const override { return QString(); }
    void SetAnchor(const TssDrawingAnchor& anchor) override { m_anchor = anchor; }
    TssDrawingAnchor GetAnchor() const override { return m_anchor; }
    void SetVisible(bool /*visible*/) override {}
    bool IsVisible() const override { return true; }
    int GetZOrder() const override { return m_zOrder; }
    void SetZOrder(int z) override { m_zOrder = z; }
    bool IsClickable() const override { return false; }
    bool ReferencesArea(TssSheet*, const TssRect&) const override { return false; }
    bool ShiftReferences(TssSheet*, const TssRect&, int) override { return true; }
    const QImage& GetGraphic() const override { return m_graphic; }
    // Hands out the bytes LoadGraphic read, with no encoding here; the extension is png whatever
    // the bytes hold.
    QByteArray GetEncodedGraphic(QString& extension) const override
    {
        extension = QStringLiteral("png");
        return m_bytes;
    }
    // When the file does not open, a new object keeps empty bytes and a null image, whose width
    // and height are 0; no error is reported.
    void LoadGraphic(const QString& fileName) override
    {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            m_bytes = file.readAll();
        m_graphic.loadFromData(m_bytes);
    }
    void SetGraphic(const QImage& graphic) override { m_graphic = graphic; }
    std::shared_ptr<ISheetPicture> Clone(TssSheet* /*target*/) const override { return nullptr; }

private:
    QByteArray m_bytes;
    // Decoded from m_bytes by LoadGraphic; main takes the anchor's width and height from it.
    QImage m_graphic;
    TssDrawingAnchor m_anchor;
    int m_zOrder = 0;
};

// A clustered column chart with one series over A2:A11. The ids tie it together: the bar chart
// names axes 1 and 2, and the category and value axes each name the other as the one they cross,
// so an id has to change in all these places at once.
const char* const kChartPart =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
    "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/>"
    "<c:order val=\"0\"/><c:val><c:numRef><c:f>Data!$A$2:$A$11</c:f></c:numRef></c:val></c:ser>"
    "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:axPos val=\"b\"/>"
    "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/>"
    "</c:valAx></c:plotArea></c:chart></c:chartSpace>";

// One cell's corner, the reference writer's default chart size (480 x 288 pixels) or the picture's own.
TssDrawingAnchor At(int col, int row, int width, int height)
{
    TssDrawingAnchor anchor;
    anchor.Kind = TssAnchorKind::OneCell;
    anchor.From = ssPoint(col, row);
    // An inch is 914400 EMU, so at 96 pixels per inch a pixel is 9525 EMU and the chart's 480 x
    // 288 pixels come to 4572000 x 2743200, well within 32 bits.
    anchor.Width = std::int32_t(PixelsToEmu(width, 96));
    anchor.Height = std::int32_t(PixelsToEmu(height, 96));
    return anchor;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    SetScreenPixelsPerInch(96);
    // Done before the timer starts, so this setup stays out of the fill time; RemoveChartGraphics
    // at the end is its counterpart.
    InstallChartGraphics();
    QElapsedTimer timer;
    timer.start();
    TssWorkbook workbook(flEN);
    TssSheet* sheet = workbook.AddSheet(QStringLiteral("Data"));
    TssStyleCache& cache = workbook.StyleCache();
    // Starts as a copy of the default style, so that the bold one differs in the font alone; that
    // font in turn keeps the default's face, colour, size and charset.
    TssCellStyleRec boldRec = *cache.GetDefaultRec();
    const TssFontRec* font = cache.GetDefaultRec()->Font;
    boldRec.Font = cache.FindOrAddFont(font->GetFaceName(), fsBold, font->Color, 0, font->Size, font->Charset);
    TssCellStyleRec* bold = cache.InternStyle(boldRec, nullptr);
    TNumberFormat* decimals = workbook.NumberFormatter().RegisterFormat(QStringLiteral("0.00"));
    TssCellStorage& cells = sheet->Cells();
    // Each text made from the data as the cell is filled, as the reference
    // writer's program does.
    char text[32];
    for (int row = 1; row <= XLSX_BENCH_ROWS; ++row)
        for (int col = 1; col <= XLSX_BENCH_COLS; ++col) {
            if (col % XLSX_BENCH_STRING_EVERY == 0) {
                // The number is at most 999, so the text has at most 8 characters: it fits the
                // buffer, and the returned length is the exact count to convert.
                const int length = std::snprintf(text, sizeof text, "text %d",
                                                 (row * XLSX_BENCH_COLS + col) % XLSX_BENCH_TEXTS);
                cells.Values().SetValue(col, row, TssValue::CreateString(QString::fromLatin1(text, length)));
            } else {
                cells.Values().SetValue(col, row, TssValue::CreateNumber(XLSX_BENCH_NUMBER(row, col)));
            }
            if (row == 1)
                cells.SetStyleRec(col, row, bold);
            else if (col == 2)
                cells.NumberFormats().SetNumberFormat(col, row, decimals);
        }
    // Shared by the two loops below: charts get 1 to 100 and pictures 101 to 200, so no two of
    // these drawings have the same z-order.
    int z = 0;
    for (int k = 0; k < XLSX_BENCH_CHARTS; ++k) {
        auto chart = std::make_shared<TssChart>(sheet);
        chart->LoadFromXmlText(QByteArray(kChartPart));
        // Positions count from 1 here: the charts start at rows 2, 22 and so on up to 1982, where
        // the reference writer passes the indexes 1 to 1981.
        chart->SetAnchor(At(XLSX_BENCH_CHART_COL, 2 + k * XLSX_BENCH_DRAWING_STEP, 480, 288));
        chart->SetZOrder(++z);
        sheet->Charts().push_back(chart);
    }
    for (int k = 0; k < XLSX_BENCH_PICTURES; ++k) {
        auto picture = std::make_shared<TFilePicture>(QStringLiteral("%1/picture%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(k));
        const QImage& image = picture->GetGraphic();
        picture->SetAnchor(At(XLSX_BENCH_PICTURE_COL, 2 + k * XLSX_BENCH_DRAWING_STEP, image.width(), image.height()));
        picture->SetZOrder(++z);
        sheet->Pictures().push_back(picture);
    }
    for (int k = 0; k < XLSX_BENCH_COMMENTS; ++k) {
        TssComment comment;
        comment.Box = TRect{0, 0, 128, 74};
        // The content is RTF, with k = 7 giving {\rtf1 comment 7}. The number makes each text
        // different, so no two comments have equal content to intern.
        comment.Content = QByteArray("{\\rtf1 comment ") + QByteArray::number(k) + '}';
        cells.Comments().SetComment(1, 2 + k * XLSX_BENCH_DRAWING_STEP, workbook.CommentTable().Intern(comment));
    }
    // Has to be read before the restart, which sets the timer back to zero for the write.
    const double fill = timer.nsecsElapsed() / 1e9;
    timer.restart();
    TssXLSXWriter writer(&workbook, false);
    QString error;
    // On failure the message goes to stderr and neither time is printed.
    if (!writer.SaveToFile(QString::fromLocal8Bit(argv[1]), nullptr, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("fill %.3f\nwrite %.3f\n", fill, timer.nsecsElapsed() / 1e9);
    RemoveChartGraphics();
    return 0;
}
