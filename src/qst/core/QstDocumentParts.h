#pragma once
// Parts of a questionnaire document that later work fills: its printing
// settings (the printing of questionnaires),
// its multi-tab groups and transpositions (the patterns and groups). Here
// they hold what the document itself resets and clears.

#include "qst/core/QstCancelStack.h"
#include "qst/core/QstObjects.h"

#include <QString>

#include <memory>
#include <vector>

class TQstPrinting {
public:
    // Back to the settings of a new document.
    void Reset() { PrintOnlyPrintableSheets = true; }
    bool PrintOnlyPrintableSheets = true;
};

class TQstMultitabGroup;
class TQstTransposition;
