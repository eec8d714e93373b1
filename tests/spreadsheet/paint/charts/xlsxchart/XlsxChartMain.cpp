// Draws every chart of an XLSX fixture to PNG, each at its anchor's size:
//   xlsxchart IN.xlsx OUT_PREFIX      writes OUT_PREFIX1.png, OUT_PREFIX2.png, ...
//   xlsxchart IN.xlsx OUT_PREFIX OUT.xlsx   and our export of the data and charts read
// Not a user feature: the program itself reads no XLSX. Used to set our
// drawing beside LibreOffice's (compare_libreoffice.sh) and by the bar bench.

#include "support/spreadsheet/XlsxChartFixture.h"

#include "common/base/HxException.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"
#include "spreadsheet/model/sheet/ssSheet.h"
#include "spreadsheet/xlsx/ssXLSXWriter.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: xlsxchart IN.xlsx OUT_PREFIX [EXPORT.xlsx]\n");
        return 2;
    }
    SetScreenPixelsPerInch(96);
    InstallChartGraphics();
    TssWorkbook workbook{flEN};
    try {
        const auto charts = hxtest::LoadXlsxFixture(hxtest::ReadFileBytes(QString::fromLocal8Bit(argv[1])), workbook);
        int n = 0;
        for (const auto& chart : charts) {
            const QImage image = hxtest::DrawChart(chart);
            const QString path = QString::fromLocal8Bit(argv[2]) + QString::number(++n) + QStringLiteral(".png");
            if (!image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        if (argc == 4) {
            // Each chart where it stood, anchored absolutely (EMU, 9525 to the pixel).
            for (const auto& chart : charts) {
                TssDrawingAnchor anchor;
                anchor.Kind = TssAnchorKind::Absolute;
                anchor.FromX = chart.Rect.Left * 9525;
                anchor.FromY = chart.Rect.Top * 9525;
                anchor.Width = (chart.Rect.Right - chart.Rect.Left) * 9525;
                anchor.Height = (chart.Rect.Bottom - chart.Rect.Top) * 9525;
                chart.Chart->SetAnchor(anchor);
                chart.Chart->Sheet()->Charts().push_back(chart.Chart);
            }
            TssXLSXWriter writer(&workbook, false);
            QString error;
            if (!writer.SaveToFile(QString::fromLocal8Bit(argv[3]), nullptr, error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    RemoveChartGraphics();
    return 0;
}
