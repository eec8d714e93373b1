#pragma once
// The workbook's theme part ("xl/theme/theme1.xml"): the usual office colour,
// font and format schemes. Charts whose series have automatic fills take their
// colours from the theme's accents; without a theme part LibreOffice draws such
// series with no fill at all, while Excel falls back on the same defaults.

class TssXLSXPackage;

// The part's name relative to the workbook part, for its relationship.
extern const char* const XLSXThemeTarget;

// Adds the theme part and its content type; always the same bytes.
void WriteXLSXTheme(TssXLSXPackage& package);
