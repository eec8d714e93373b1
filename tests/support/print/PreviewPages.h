#pragma once
// What the print preview window shows, caught while it is open: its pages
// drawn once more, through the preview's own request, on a PDF printer (so
// the poppler tools read them), and the preview widget as it is painted.

#include "spreadsheet/print/dxPSPreview.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

#include <functional>

struct TPreviewPages {
    // False when no preview window showed.
    bool Shown = false;
    int PageCount = 0;
    // The first page, whole, as the preview painted it.
    QImage FirstPage;
};

// Runs `open` (which shows the preview modally) and catches what the preview
// shows into the PDF file `pdf`; the preview is closed after.
inline TPreviewPages CatchPreview(const std::function<void()>& open, const QString& pdf)
{
    TPreviewPages caught;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = dynamic_cast<TdxPSPreviewWindow*>(w);
            if (!preview || !preview->isVisible())
                continue;
            caught.Shown = true;
            caught.PageCount = preview->PageCount();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            emit preview->PreviewWidget()->paintRequested(&printer);
            preview->resize(900, 900);
            preview->Command(QStringLiteral("first"))->trigger();
            preview->Command(QStringLiteral("wholePage"))->trigger();
            QApplication::processEvents();
            caught.FirstPage = preview->PreviewWidget()->grab().toImage();
            preview->reject();
        }
    });
    open();
    return caught;
}
