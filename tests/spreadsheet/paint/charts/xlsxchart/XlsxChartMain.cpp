// Draws every chart of an XLSX fixture to PNG, each at its anchor's size:
//   xlsxchart IN.xlsx OUT_PREFIX      writes OUT_PREFIX1.png, OUT_PREFIX2.png, ...
// Not a user feature: the program itself reads no XLSX. Used to set our
// drawing beside LibreOffice's (compare_libreoffice.sh) and by the bar bench.

#include "support/spreadsheet/XlsxChartFixture.h"

#include "common/base/HxException.h"
#include "spreadsheet/charts/ssChartPlotArea.h"
#include "spreadsheet/drawingml/Units.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsxchart IN.xlsx OUT_PREFIX\n");
        return 2;
    }
    SetScreenPixelsPerInch(96);
    TssChartGraphicFactory::Create();
    TssWorkbook workbook{flEN};
    try {
        const auto charts = hxtest::LoadXlsxFixture(hxtest::ReadFileBytes(QString::fromLocal8Bit(argv[1])), workbook);
        int n = 0;
        for (const auto& chart : charts) {
            const QImage image = hxtest::RenderChartImage(chart);
            const QString path = QString::fromLocal8Bit(argv[2]) + QString::number(++n) + QStringLiteral(".png");
            if (!image.save(path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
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
    TssChartGraphicFactory::Free();
    return 0;
}
