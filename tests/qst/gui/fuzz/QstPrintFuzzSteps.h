#pragma once
// What the questionnaire print targets share: the PDF export's answers, the
// steps a loaded questionnaire goes through (every preview page drawn, the
// current page exported to PDF, the questionnaire exported to XLSX), and the
// count of the inputs each step was reached by, told at the process's exit.

#include <memory>

class TQuestionnaire;

// The PDF export's host (the dialog confirmed on the preview's current page,
// the file named) and the count told at exit.
void StartQstPrintSteps();

// A loaded questionnaire drawn, printed to PDF and exported to XLSX; null is
// an input the reader refused, only counted.
void RunQstPrintSteps(std::unique_ptr<TQuestionnaire> q);
