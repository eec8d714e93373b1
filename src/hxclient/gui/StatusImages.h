#pragma once
// The shared images of the client-table pickers: 0 blank, 1 a table, 2 a view,
// 3 a magnifier (the "view data" square). 16 by 16 pixels, transparent
// background. Images rather than pixmaps, so that they may outlive the
// application object; build and free them on the GUI thread.

#include <QList>
#include <QImage>

// Builds the images once; later calls do nothing.
void CreateStatusImageList();
// Frees them (module end).
void FreeStatusImageList();
// Empty before CreateStatusImageList.
const QList<QImage>& GStatusImages();
// The index of the magnifier; -1 before CreateStatusImageList.
int GStatusImageIndex();
