#pragma once
// The questionnaire's objects that read themselves from an older file's
// keyword text: the page setup and the PDF options (each a section of
// sub-entries), a transposition, and the component ids of a pattern's key.
// Each walks the token stream from its entry and gives back the keyword that
// ends it.

#include <QString>

class TQstPatternKey;
class TQstPDFExportOptions;
class TQstPrinterPageSetup;
class TQstTransposition;
class TQstV2Tokens;
class TQuestionnaire;

// From after the section's name to its "ENDSEC" (read): the defaults, then
// the "GLOBALS", "PAGEHEADER" and "PAGEFOOTER" entries.
void QstPageSetupLoadFromV2(TQstPrinterPageSetup& setup, TQstV2Tokens& tokens);
// From after the section's name to its "ENDSEC" (read): the defaults with
// every permission withdrawn, then the codes of the section.
void QstPDFOptionsLoadFromV2(TQstPDFExportOptions& options, TQstV2Tokens& tokens);
// The entry's codes up to the next keyword (given back).
void QstTranspositionLoadFromV2(TQstTransposition& transposition, TQstV2Tokens& tokens);
// Hexadecimal component ids separated by ","; each must name a component of
// the questionnaire that may belong to a key.
void QstPatternKeyLoadFromV2Ids(TQstPatternKey& key, const QString& text, const TQuestionnaire& questionnaire);
