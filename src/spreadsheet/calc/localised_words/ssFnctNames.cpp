/*
 * Holds the localised booleans, error names, colour words and alias names, and converts between
 * them and codes, in both directions for booleans and errors. The raw UTF-16 rows are turned into
 * QStrings once, when Tables() is first called, and the getters then hand out references or copies
 * from that one constant object. Parsing upper-cases the given text and compares it with the
 * stored names of a single language. An index or language out of range gives an empty text, an
 * entry of empty names or false, except that ReplaceSumAliasPlaceholder returns its text
 * unchanged.
 */
#include "spreadsheet/calc/localised_words/ssFnctNames.h"

#include <QStringList>

namespace {

using RawNames = std::array<const char16_t*, FnctLanguageCount>;

// A row with too few columns still compiles: the missing pointers are null, and fromUtf16 turns
// them into empty names.
TssFnctNames MakeNames(const RawNames& raw)
{
    TssFnctNames names;
    for (int i = 0; i < FnctLanguageCount; ++i) names[i] = QString::fromUtf16(raw[i]);
    return names;
}

// Primary language identifiers of the locales, by formula language.
constexpr uint32_t PrimaryLanguageIds[FnctLanguageCount] = {9, 6, 19, 11, 12, 7, 16, 20, 22, 10, 29};

// Indexed by TssFnctLanguage, like the columns of the rows below; the name table also checks the
// header of the standard names against these codes.
constexpr const char* LanguageCodes[FnctLanguageCount] = {"EN", "DA", "NL", "FI", "FR", "DE",
                                                          "IT", "NO", "PT", "ES", "SV"};

//                              EN        DA        NL        FI          FR        DE        IT        NO        PT              ES             SV
const RawNames RawTrue = {u"TRUE", u"SAND", u"WAAR", u"TOSI", u"VRAI", u"WAHR", u"VERO", u"SANN", u"VERDADEIRO", u"VERDADERO", u"SANT"};
// Boolean and error names have to be stored in upper case, because parsing upper-cases the text it
// is given and not the stored name.
const RawNames RawFalse = {u"FALSE", u"FALSK", u"ONWAAR", u"EPÄTOSI", u"FAUX", u"FALSCH", u"FALSO", u"USANN", u"FALSO", u"FALSO", u"FALSKT"};

// Error names in their static order.
const RawNames RawErrors[] = {
    {u"#DIV/0!", u"#DIVISION/0!", u"#DEEL/0!", u"#JAKO/0!", u"#DIV/0!", u"#DIV/0!", u"#DIV/0!", u"#DIV/0!", u"#DIV/0!", u"#¡DIV/0!", u"#DIVISION/0!"},
    {u"#N/A", u"#I/T", u"#N/B", u"#PUUTTUU!", u"#N/A", u"#NV", u"#N/D", u"#I/T", u"#N/D", u"#N/A", u"#SAKNAS!"},
    {u"#NAME?", u"#NAVN?", u"#NAAM?", u"#NIMI?", u"#NOM?", u"#NAME?", u"#NOME?", u"#NAVN?", u"#NOME?", u"#¿NOMBRE?", u"#NAMN?"},
    {u"#NUM!", u"#NUM!", u"#GETAL!", u"#LUKU!", u"#NOMBRE!", u"#ZAHL!", u"#NUM!", u"#NUM!", u"#NÚM!", u"#¡NUM!", u"#OGILTIGT!"},
    {u"#REF!", u"#REFERENCE!", u"#VERW!", u"#VIITTAUS!", u"#REF!", u"#BEZUG!", u"#RIF!", u"#REF!", u"#REF!", u"#¡REF!", u"#REFERENS!"},
    {u"#VALUE!", u"#VÆRDI!", u"#WAARDE!", u"#ARVO!", u"#VALEUR!", u"#WERT!", u"#VALORE!", u"#VERDI!", u"#VALOR!", u"#¡VALOR!", u"#VÄRDEFEL!"},
};
// Entry i belongs at static position 6 + i. The null at index 2 keeps the place of position 8, the
// syntax error, which has a row of its own because French writes "#SYNTAXE!".
constexpr const char16_t* SameErrors[] = {u"#CIRCLE!", u"#PARAM!", nullptr, u"#UNKNOWN!", u"#NOTSUPPORTED!"};
const RawNames RawSyntax = {u"#SYNTAX!", u"#SYNTAX!", u"#SYNTAX!", u"#SYNTAX!", u"#SYNTAXE!", u"#SYNTAX!",
                            u"#SYNTAX!", u"#SYNTAX!", u"#SYNTAX!", u"#SYNTAX!", u"#SYNTAX!"};

// Entry of each error code in the static order.
constexpr int ErrorCodeToEntry[ssErrorNameCount] = {8, 5, 0, 1, 2, 3, 4, 6, 7, 9, 10};

// Rows follow TssColorWord and columns TssFnctLanguage; moving a row silently gives a colour the
// words of another.
const RawNames RawColorWords[ssColorWordCount] = {
    {u"COLOR", u"FARVE", u"KLEUR", u"VÄRI", u"COULEUR", u"FARBE", u"COLORE", u"FARGE", u"COR", u"COLOR", u"FÄRG"},
    {u"BLACK", u"SORT", u"ZWART", u"MUSTA", u"NOIR", u"SCHWARZ", u"NERO", u"SVART", u"PRETO", u"NEGRO", u"SVART"},
    {u"BLUE", u"BLÅ", u"BLAUW", u"SININEN", u"BLEU", u"BLAU", u"BLU", u"BLÅ", u"AZUL", u"AZUL", u"BLÅ"},
    {u"GREEN", u"LYSEGRØN", u"GROEN", u"VIHREÄ", u"VERT", u"GRÜN", u"VERDE", u"GRØNN", u"VERDE", u"VERDE", u"GRÖN"},
    {u"CYAN", u"AKVAMARIN", u"CYAAN", u"SYAANI", u"CYAN", u"ZYAN", u"CELESTE", u"CYAN", u"TURQUESA", u"AGUAMARINA", u"CYANBLÅ"},
    {u"RED", u"RØD", u"ROOD", u"PUNAINEN", u"ROUGE", u"ROT", u"ROSSO", u"RØD", u"VERMELHO", u"ROJO", u"RÖD"},
    {u"MAGENTA", u"LYSLILLA", u"MAGENTA", u"MAGENTA", u"MAGENTA", u"MAGENTA", u"FUCSIA", u"MAGENTA", u"MAGENTA", u"MAGENTA", u"MAGENTA"},
    {u"YELLOW", u"GUL", u"GEEL", u"KELTAINEN", u"JAUNE", u"GELB", u"GIALLO", u"GUL", u"AMARELO", u"AMARILLO", u"GUL"},
    {u"WHITE", u"HVID", u"WIT", u"VALKOINEN", u"BLANC", u"WEIß", u"BIANCO", u"HVIT", u"BRANCO", u"BLANCO", u"VIT"},
};

// Functions that the aliases stand for.
const RawNames RawAliasSources[ssAliasFunctionCount] = {
    {u"SUM", u"SUM", u"SOM", u"SUMMA", u"SOMME", u"SUMME", u"SOMMA", u"SUMMER", u"SOMA", u"SUMA", u"SUMMA"},
    {u"COUNT", u"TÆL", u"AANTAL", u"LASKE", u"NB", u"ANZAHL", u"CONTA.NUMERI", u"ANTALL", u"CONTAR", u"CONTAR", u"ANTAL"},
    {u"COUNTA", u"TÆLV", u"AANTALARG", u"LASKE.A", u"NBVAL", u"ANZAHL2", u"CONTA.VALORI", u"ANTALLA", u"CONTAR.VAL", u"CONTARA", u"ANTALV"},
    {u"MIN", u"MIN", u"MIN", u"MIN", u"MIN", u"MIN", u"MIN", u"MIN", u"MÍNIMO", u"MIN", u"MIN"},
    {u"MAX", u"MAKS", u"MAX", u"MAKS", u"MAX", u"MAX", u"MAX", u"STØRST", u"MÁXIMO", u"MAX", u"MAX"},
    {u"AVERAGE", u"MIDDEL", u"GEMIDDELDE", u"KESKIARVO", u"MOYENNE", u"MITTELWERT", u"MEDIA", u"GJENNOMSNITT", u"MÉDIA", u"PROMEDIO", u"MEDEL"},
    {u"CONCATENATE", u"SAMMENKÆDNING", u"TEKST.SAMENVOEGEN", u"KETJUTA", u"CONCATENER", u"VERKETTEN", u"CONCATENA", u"KJEDE.SAMMEN", u"CONCATENAR", u"CONCATENAR", u"SAMMANFOGA"},
};

// All converted names in one object. Its constructor runs while the static in Tables() is being
// initialised, so it must not call a getter that goes through Tables(); the helpers it uses work
// on their arguments alone.
struct NameTables {
    TssFnctNames trueNames = MakeNames(RawTrue);
    TssFnctNames falseNames = MakeNames(RawFalse);
    std::array<TssFnctNames, ssErrorNameCount> errors;
    std::array<TssFnctNames, ssColorWordCount> colorWords;
    std::array<TssFnctNames, ssAliasFunctionCount> aliasSources;
    std::array<TssFnctNames, ssAliasFunctionCount> aliases;

    NameTables()
    {
        // Positions 0 to 5 have translated rows; 6 to 10 are filled one by one below. Together
        // they give the static order that ErrorCodeToEntry points into.
        for (int i = 0; i < 6; ++i) errors[i] = MakeNames(RawErrors[i]);
        errors[6] = SameInEveryLanguage(SameErrors[0]);
        errors[7] = SameInEveryLanguage(SameErrors[1]);
        errors[8] = MakeNames(RawSyntax);
        errors[9] = SameInEveryLanguage(SameErrors[3]);
        errors[10] = SameInEveryLanguage(SameErrors[4]);
        for (int i = 0; i < ssColorWordCount; ++i) colorWords[i] = MakeNames(RawColorWords[i]);
        for (int i = 0; i < ssAliasFunctionCount; ++i) {
            aliasSources[i] = MakeNames(RawAliasSources[i]);
            // Needs aliasSources[i] to be filled by the line before, since the alias is made from
            // it.
            BuildAliasNames(aliases[i], aliasSources[i]);
        }
    }
};

const NameTables& Tables()
{
    // A function-local static is built on first use, and the language makes other threads wait
    // until that is done. The references returned by the getters stay valid until the program
    // ends.
    static const NameTables tables;
    return tables;
}

bool ValidLanguage(TssFnctLanguage language)
{
    // The enumeration has an unsigned base type, so a value cannot be negative and the upper bound
    // is enough.
    return static_cast<int>(language) < FnctLanguageCount;
}

} // namespace

TssFnctNames SameInEveryLanguage(const char16_t* text)
{
    TssFnctNames names;
    names.fill(QString::fromUtf16(text));
    return names;
}

QString GetLanguageCode(TssFnctLanguage language)
{
    if (!ValidLanguage(language)) return QString();
    return QString::fromLatin1(LanguageCodes[language]);
}

bool LangIdToFnctLanguage(uint32_t langId, TssFnctLanguage& language)
{
    // The bits above the low ten tell regional variants apart and are dropped: 0x0C07 and 0x0407
    // both give 7, which stands at index 5, flDE. When nothing matches, `language` is left as it
    // was.
    const uint32_t primary = langId & 0x3FF;
    for (int i = 0; i < FnctLanguageCount; ++i) {
        if (PrimaryLanguageIds[i] != primary) continue;
        language = static_cast<TssFnctLanguage>(i);
        return true;
    }
    return false;
}

QString UpperCaseName(const QString& text)
{
    // Names are mostly written in upper case already: the copy then stays
    // shared with the text instead of allocating.
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        // Reading through at() does not detach the shared copy; the first write through out[i]
        // does.
        const char16_t c = out.at(i).unicode();
        if (c >= u'A' && c <= u'Z') continue;
        // ASCII letters are shifted directly, so "sum" becomes "SUM" without a Unicode lookup.
        // Other characters use QChar::toUpper, which gives one code unit back, so the length
        // cannot change.
        const QChar upper = c >= u'a' && c <= u'z' ? QChar(char16_t(c - u'a' + u'A')) : QChar(c).toUpper();
        if (upper != QChar(c)) out[i] = upper;
    }
    return out;
}

const TssFnctNames& GetTrueNames()
{
    return Tables().trueNames;
}

const TssFnctNames& GetFalseNames()
{
    return Tables().falseNames;
}

QString GetBooleanName(bool value, TssFnctLanguage language)
{
    if (!ValidLanguage(language)) return QString();
    return value ? GetTrueNames()[language] : GetFalseNames()[language];
}

bool TryParseBooleanName(const QString& text, TssFnctLanguage language, bool& value)
{
    if (!ValidLanguage(language)) return false;
    // Only the literals of the given language count: in German "wahr" gives true, while "TRUE" is
    // not recognised. `value` is written on a match and otherwise left alone.
    const QString upper = UpperCaseName(text);
    if (upper == GetTrueNames()[language]) {
        value = true;
        return true;
    }
    if (upper == GetFalseNames()[language]) {
        value = false;
        return true;
    }
    return false;
}

QString GetErrorName(int code, TssFnctLanguage language)
{
    if (code < 0 || code >= ssErrorNameCount || !ValidLanguage(language)) return QString();
    // The code is first turned into a static position: code 2 gives entry 0, which is "#DIV/0!" in
    // English and "#DEEL/0!" in Dutch.
    return Tables().errors[ErrorCodeToEntry[code]][language];
}

const TssFnctNames& GetErrorNameEntry(int entryIndex)
{
    // Shared answer for a bad index: eleven empty names, so a caller can still index it by
    // language.
    static const TssFnctNames none;
    if (entryIndex < 0 || entryIndex >= ssErrorNameCount) return none;
    return Tables().errors[entryIndex];
}

bool TryParseErrorName(const QString& text, TssFnctLanguage language, int& code)
{
    // Text without a leading "#" is turned away before the upper-casing, which keeps the test
    // cheap for ordinary text.
    if (text.isEmpty() || text[0] != u'#' || !ValidLanguage(language)) return false;
    const QString upper = UpperCaseName(text);
    for (int c = 0; c < ssErrorNameCount; ++c) {
        // The loop runs over error codes, not static positions, so `c` can be returned directly:
        // "#value!" in English matches entry 5 at c = 1.
        if (Tables().errors[ErrorCodeToEntry[c]][language] != upper) continue;
        code = c;
        return true;
    }
    return false;
}

const TssFnctNames& GetColorWordNames(TssColorWord word)
{
    static const TssFnctNames none;
    if (static_cast<int>(word) >= ssColorWordCount) return none;
    return Tables().colorWords[word];
}

QString GetColorWord(TssColorWord word, TssFnctLanguage language)
{
    if (!ValidLanguage(language)) return QString();
    // A word out of range needs no test here, because GetColorWordNames then gives the entry of
    // empty names.
    return GetColorWordNames(word)[language];
}

const TssFnctNames& GetAliasSourceNames(TssAliasFunction alias)
{
    static const TssFnctNames none;
    if (static_cast<int>(alias) >= ssAliasFunctionCount) return none;
    return Tables().aliasSources[alias];
}

const TssFnctNames& GetAliasNames(TssAliasFunction alias)
{
    static const TssFnctNames none;
    if (static_cast<int>(alias) >= ssAliasFunctionCount) return none;
    return Tables().aliases[alias];
}

void BuildAliasNames(TssFnctNames& target, const TssFnctNames& source)
{
    // The prefix is the same in all languages and the rest is localised: "SOMME" becomes
    // "HXMS.SOMME" in French.
    for (int i = 0; i < FnctLanguageCount; ++i) target[i] = QStringLiteral("HXMS.") + source[i];
}

QString ReplaceSumAliasPlaceholder(const QString& text, TssFnctLanguage language)
{
    if (!ValidLanguage(language)) return text;
    const QString& sumAlias = GetAliasNames(afSum)[language];
    QString out = text;
    // In German "ombsgmo(A1)" becomes "HXMS.SUMME(A1)". The inserted name contains neither
    // placeholder, so the second replacement does not touch it.
    out.replace(QStringLiteral("OMBSGMO"), sumAlias, Qt::CaseInsensitive);
    out.replace(QStringLiteral("HXSGMO"), sumAlias, Qt::CaseInsensitive);
    return out;
}
