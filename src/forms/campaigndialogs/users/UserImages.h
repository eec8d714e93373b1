#pragma once
// The pictures of the administration windows, drawn in code: a user (5), a
// locked user (11), a session (3), a group (0) and the two model types (0
// questionnaire, 1 spreadsheet) with the filtering-columns button (2).

#include <QImage>
#include <QList>

// Indexes 3 (session), 5 (user) and 11 (locked user); the others are empty.
const QList<QImage>& AdministrationImages();
// Index 0 a group.
QImage GroupImage();
// Indexes 0 and 1 the model types, 2 the filtering-columns button.
const QList<QImage>& ModelFilterImages();
