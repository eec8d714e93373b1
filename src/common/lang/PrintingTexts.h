#pragma once
// The printing system's texts (print, page set-up, preview, zoom and options
// dialogs, fill effects, header and footer functions, PDF export). Our printing
// layer shows PrintingText() of each element; each time the language manager
// translates the component library's texts, every row here is replaced, in
// order, by its record's text in the current language. Until the first
// translation the printing system shows its default English texts.

#include "common/lang/LanguageStrings.h"
#include "common/lang/PrintingTextsIds.h"

#include <QString>

#include <cstddef>

class TLanguageManager;

struct TPrintingTextRow {
    const char16_t* DefaultText;   // the printing system's own (English) text
    TLanguageStrings Text;         // its translation
};

// The PrintingTextCount rows, in TPrintingTextId order.
const TPrintingTextRow* PrintingTextRows(std::size_t& count);

// The element's current text. Safe from any thread.
QString PrintingText(TPrintingTextId id);
QString PrintingDefaultText(TPrintingTextId id);

// Replaces every text by its record's text in the manager's language.
void ApplyPrintingTexts(const TLanguageManager& manager);
// Puts every default text back (tests).
void ResetPrintingTexts();

// Makes `manager` translate the printing texts now and at every later language
// change, until UninstallPrintingTexts. One manager at a time.
void InstallPrintingTexts(TLanguageManager& manager);
void UninstallPrintingTexts(TLanguageManager& manager);
