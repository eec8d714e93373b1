#pragma once
// What the questionnaire display targets share: their start, their seeds and
// the form of their inputs, and the questionnaire an input makes.
//
// An input is a list of parts, each "\n@@part@@ " followed by the entry's
// name, a line feed and its bytes; what comes before the first mark is
// ignored. Parts go into the archive as they are, so that mutations reach the
// XML rather than a compressed stream whose check sum they break.
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes the demo's
// questionnaires and answers there, and the test fixtures, as seeds.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class IssSheetViewFactory;
class TQuestionnaire;

// The application, the tables and services the viewer installs, and the seeds.
void StartQstDisplayTarget(int* argc, char*** argv);

// The input's questionnaire loaded as the viewer loads an answer, shown
// through `shown` when given; null when the input has no part or the
// reader refuses it (its message said nowhere).
std::unique_ptr<TQuestionnaire> LoadQstDisplayInput(const uint8_t* data, size_t size, IssSheetViewFactory* shown);

// A file of that name in a folder of the process's own, gone at its end.
QString QstDisplayOutput(const QString& name);
