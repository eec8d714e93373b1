#pragma once
// The pictures the main window's lists draw in front of their rows: 30
// small images, 0 to 29, index 0 blank. The lists use: 3 a report, 4 a
// questionnaire, 10 an integration, 12 an error, 17 a closing, 19 a
// follow-up, 24 a warning, 28 SQL, 29 refused answers. Images rather than
// pixmaps so that they may outlive the application object; GUI thread only.

#include <QColor>
#include <QImage>
#include <QList>

// Built on first use.
const QList<QImage>& MainListImages();

// One more picture drawn as those are: a coloured sheet with a one-letter mark.
QImage MainListSheet(const QColor& fill, QChar mark);
