#pragma once
// Parts of a questionnaire document that later work fills: its printing
// settings (the printing of questionnaires), its undo stack (answer input),
// its multi-tab groups and transpositions (the patterns and groups). Here
// they hold what the document itself resets and clears.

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

class TQstCancelStack {
public:
    int Count() const { return int(m_captions.size()); }
    // Empties the stack; the document's modified flag is left to the caller.
    void Clear() { m_captions.clear(); }

private:
    std::vector<QString> m_captions;
};

class TQstMultitabGroup;
class TQstTransposition;
