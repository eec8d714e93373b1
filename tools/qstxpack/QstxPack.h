#pragma once
// The questionnaire archive kit: packs a folder of parts into a ".qstx"
// archive and generates large archives. Entries come in a fixed order with
// fixed times and attributes (those of the XLSX writer's archive), so that
// one folder always gives the same bytes. Used at build time for the test
// fixtures and the demo's questionnaires, and by the benchmarks.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The files below `folder` (hidden ones left out), by their path relative to
// it with "/" separators, in byte order of those paths.
QStringList QstxFolderEntries(const QString& folder);

// The archive of `folder`; raises Exception for a folder that is missing,
// empty or holds a file that cannot be read.
QByteArray PackQstxFolder(const QString& folder);

// What a generated archive holds.
struct TQstxGeneratorOptions {
    int Sheets = 20;
    int Rows = 5000;
    // Cells naming a component ("q") in every row; the components part is
    // written either way.
    bool ComponentCells = true;
};

// The parts (entry name, bytes) of a generated questionnaire: every sheet has
// the given number of rows of six cells: a styled text, two numbers with a
// number format, a formula over them, a component cell and a total row.
QList<QPair<QString, QByteArray>> GenerateQstxParts(const TQstxGeneratorOptions& options);
QByteArray GenerateQstx(const TQstxGeneratorOptions& options);

// `parts` packed in their order.
QByteArray PackQstxParts(const QList<QPair<QString, QByteArray>>& parts);
