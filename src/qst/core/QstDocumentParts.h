#pragma once
// Parts of a questionnaire document that later work fills: its printing
// settings (the printing of questionnaires),
// its multi-tab groups and transpositions (the patterns and groups). Here
// they hold what the document itself resets and clears.

#include "qst/core/QstCancelStack.h"
#include "qst/core/QstObjects.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class TQstPrinting {
public:
    // Back to the settings of a new document.
    void Reset()
    {
        PrintOnlyPrintableSheets = true;
        ReadAttributes.clear();
    }
    // The archive's "printing" element; until the printing is written its
    // attributes are only kept as they were read.
    void LoadFromXml(const TSAXElement& element);
    bool PrintOnlyPrintableSheets = true;
    QHash<QString, QString> ReadAttributes;
};

class TQstMultitabGroup;
class TQstTransposition;
