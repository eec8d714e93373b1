// sheetrender FIXTURE.json OUT.png: paints the fixture's sheet into a PNG.

#include "SheetRender.h"

#include "spreadsheet/charts/ssChartPlotArea.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: sheetrender FIXTURE.json OUT.png\n");
        return 2;
    }
    // The chart groups, as the program's start-up makes them.
    InstallChartGraphics();
    try {
        TSheetFixture fixture = LoadSheetFixture(QString::fromLocal8Bit(argv[1]));
        const QImage image = RenderSheetFixture(fixture);
        if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
