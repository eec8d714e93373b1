#pragma once
// The component library's own texts (check-box values, editor menus, the grid's
// group box, the filter builder...). Our widgets show GetLibraryText() of their
// default English text; the language manager replaces those texts on every
// change of language.

#include "common/lang/LanguageStrings.h"

#include <QString>

#include <cstddef>

struct TLibraryTextRow {
    const char16_t* LibraryText;   // the library's default (English) text
    PLanguageStrings Text;         // its translation
};

// The text that replaces `libraryText`, or `libraryText` itself when none does.
QString GetLibraryText(const QString& libraryText);
// The text that replaces `libraryText`; a null text when none does (no
// language set yet), so that a caller may fall back on its own.
QString ReplacedLibraryText(const QString& libraryText);
void SetLibraryText(const QString& libraryText, const QString& text);
// Forgets every replacement (tests).
void ResetLibraryTexts();

// The editors', grid's and filter builder's texts, in their fixed order.
const TLibraryTextRow* ComponentLibraryTextRows(std::size_t& count);
