#pragma once
// Localised names of the formula languages: the language enumeration, the
// boolean literals, the error values, the colour words of number formats and
// the names of the alias functions. The function repository builds its name
// table on top of these.

#include <QString>
#include <array>
#include <cstdint>

enum TssFnctLanguage : uint8_t {
    flEN = 0,
    flDA = 1,
    flNL = 2,
    flFI = 3,
    flFR = 4,
    flDE = 5,
    flIT = 6,
    flNO = 7,
    flPT = 8,
    flES = 9,
    flSV = 10,
};

constexpr int FnctLanguageCount = 11;

// One name in the eleven languages, indexed by TssFnctLanguage.
using TssFnctNames = std::array<QString, FnctLanguageCount>;
// The same text in every language.
TssFnctNames SameInEveryLanguage(const char16_t* text);

// Error codes of cell values, as indexes into the error names.
constexpr int ssErrorNameCount = 11;

// Colour words of number-format codes, in the order of the name table.
enum TssColorWord : uint8_t {
    cwColor = 0, // prefix of a numbered colour
    cwBlack,
    cwBlue,
    cwGreen,
    cwCyan,
    cwRed,
    cwMagenta,
    cwYellow,
    cwWhite,
};
constexpr int ssColorWordCount = 9;

// Indexes of the alias functions (HXMS.SUM ... HXMS.CONCATENATE).
enum TssAliasFunction : uint8_t {
    afSum = 0,
    afCount,
    afCountA,
    afMin,
    afMax,
    afAverage,
    afConcatenate,
};
constexpr int ssAliasFunctionCount = 7;

// "EN" ... "SV".
QString GetLanguageCode(TssFnctLanguage language);

// Formula language of a locale: compares the primary language (the low ten
// bits of the locale identifier); false for a language without formulas.
bool LangIdToFnctLanguage(uint32_t langId, TssFnctLanguage& language);

// Locale upper-casing, one code unit for one code unit, so positions in the
// upper-cased text stay those of the original ("ß" keeps its form).
QString UpperCaseName(const QString& text);

// The TRUE and FALSE function names, which serve as the boolean literals.
const TssFnctNames& GetTrueNames();
const TssFnctNames& GetFalseNames();
QString GetBooleanName(bool value, TssFnctLanguage language);
// Upper-cases the text and compares it with the TRUE name, then the FALSE name.
bool TryParseBooleanName(const QString& text, TssFnctLanguage language, bool& value);

// Error names by error code (0 "#SYNTAX!" ... 10 "#NOTSUPPORTED!"). A code
// outside 0..10 gives an empty text.
QString GetErrorName(int code, TssFnctLanguage language);
// The names in their static order (#DIV/0!, #N/A, #NAME?, #NUM!, #REF!,
// #VALUE!, #CIRCLE!, #PARAM!, #SYNTAX!, #UNKNOWN!, #NOTSUPPORTED!).
const TssFnctNames& GetErrorNameEntry(int entryIndex);
// Requires a text beginning with "#"; the first code whose name matches the
// upper-cased text.
bool TryParseErrorName(const QString& text, TssFnctLanguage language, int& code);

// Colour words of number formats.
const TssFnctNames& GetColorWordNames(TssColorWord word);
QString GetColorWord(TssColorWord word, TssFnctLanguage language);

// The names of the functions the aliases stand for (SUM, COUNT, COUNTA, MIN,
// MAX, AVERAGE, CONCATENATE), and the alias names built from them.
const TssFnctNames& GetAliasSourceNames(TssAliasFunction alias);
const TssFnctNames& GetAliasNames(TssAliasFunction alias);
// Each target name is "HXMS." followed by the source name of that language.
void BuildAliasNames(TssFnctNames& target, const TssFnctNames& source);

// Replaces every "OMBSGMO", then every "HXSGMO", ignoring case, by the name
// of HXMS.SUM in the language.
QString ReplaceSumAliasPlaceholder(const QString& text, TssFnctLanguage language);
