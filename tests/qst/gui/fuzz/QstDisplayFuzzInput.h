#pragma once
// What the questionnaire display targets share: their start, their seeds and
// the form of their inputs, and the questionnaire an input makes.
//
// An input is a list of parts, each "\n@@part@@ " followed by the entry's
// name, a line feed and its bytes; what comes before the first mark is
// ignored. Parts go into the archive as they are, so that mutations reach the
// XML rather than a compressed stream whose check sum they break.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes the target's
// seeds there (for the display targets, the demo's questionnaires and
// answers and the test fixtures).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IssSheetViewFactory;
class TQuestionnaire;

// The entries of a questionnaire's archive, each its name and its bytes, in order.
using TQstArchiveParts = QList<QPair<QString, QByteArray>>;

// The demo's questionnaires and answers (an answer with its model's parts)
// and the test fixtures, each with the name of its seed; read once.
const std::vector<std::pair<QString, TQstArchiveParts>>& QstDisplayDocuments();

// The documents above in the input form, into `folder`.
void WriteQstDisplaySeeds(const QString& folder);

// The application, the tables and services the viewer installs, and the
// seeds `writeSeeds` writes.
void StartQstDisplayTarget(int* argc, char*** argv, void (*writeSeeds)(const QString& folder) = WriteQstDisplaySeeds);

// The input's questionnaire loaded as the viewer loads an answer, shown
// through `shown` when given; null when the input has no part or the
// reader refuses it (its message said nowhere).
std::unique_ptr<TQuestionnaire> LoadQstDisplayInput(const uint8_t* data, size_t size, IssSheetViewFactory* shown);
// The same from the parts themselves; null when there is none.
std::unique_ptr<TQuestionnaire> LoadQstDisplayParts(const TQstArchiveParts& parts, IssSheetViewFactory* shown);

// A file of that name in a folder of the process's own, gone at its end.
QString QstDisplayOutput(const QString& name);
