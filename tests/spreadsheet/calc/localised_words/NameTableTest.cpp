/*
 * Checks the table that holds the names of functions, error values and colours, with one name per
 * language in each entry. Some tests compare entries with the data file or with fixed rows, and
 * others follow the alias entries, which are filled on request and lost when the table is
 * released. The table is shared by the whole process, so the tests that release it leave the
 * aliases built again at their end.
 */
#include "common/base/HxException.h"
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"

#include <QFile>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// GoogleTest finds this through the namespace of QString, so it has to stand outside the unnamed
// namespace below. It makes failures show readable text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}

namespace {

// A file that cannot be opened gives an empty list, which the caller sees as a wrong line count.
// Skipping empty parts drops the one after a final newline, which would otherwise count as an
// extra line.
QStringList ReadTsvLines()
{
    QFile file(QStringLiteral(HX_SOURCE_DIR "/src/spreadsheet/calc/localised_words/function-names.tsv"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Fills the languages in enumeration order, from English to Swedish. Names left out stay empty,
// and there must be no more names than languages.
TssFnctNames Row(std::initializer_list<const char*> names)
{
    TssFnctNames row;
    int i = 0;
    for (const char* name : names) row[size_t(i++)] = QString::fromUtf8(name);
    return row;
}

TEST(FunctionNameTable, CompiledNamesMatchTheDataFile)
{
    const QStringList lines = ReadTsvLines();
    // One header line comes on top of the functions. The assertion also keeps the indexing below
    // in range, where line row + 1 belongs to entry fntStandardFirst + row.
    ASSERT_EQ(lines.size(), ssStandardFunctionCount + 1);
    EXPECT_EQ(lines[0], QStringLiteral("EN\tDA\tNL\tFI\tFR\tDE\tIT\tNO\tPT\tES\tSV"));
    for (int row = 0; row < ssStandardFunctionCount; ++row) {
        const QStringList names = lines[row + 1].split(u'\t');
        const TssFnctNames& entry = GetFunctionNameEntry(fntStandardFirst + row);
        // A line with too few tabs would otherwise be read past its last name.
        ASSERT_EQ(names.size(), FnctLanguageCount) << row;
        for (int i = 0; i < FnctLanguageCount; ++i) EXPECT_EQ(entry[size_t(i)], names[i]) << row << " " << i;
    }
}

// Pins entries at the edges of the groups, because other code reaches them by index. The entry
// just before fntErrorFirst is XNPV, so the error names follow the standard functions without a
// gap.
TEST(FunctionNameTable, StandsInItsFixedOrder)
{
    EXPECT_EQ(GetFunctionNameEntry(0)[flDE], QStringLiteral("OMBCONCATLIST"));
    EXPECT_EQ(GetFunctionNameEntry(8)[flSV], QStringLiteral("OMBVALIDMAILADDRESS"));
    EXPECT_EQ(GetFunctionNameEntry(16)[flEN], QStringLiteral("HXCONCATLIST"));
    EXPECT_EQ(GetFunctionNameEntry(27)[flFR], QStringLiteral("HXADMAILADDRESS"));
    EXPECT_EQ(GetFunctionNameEntry(fntStandardFirst)[flEN], QStringLiteral("DATE"));
    EXPECT_EQ(GetFunctionNameEntry(fntErrorFirst - 1)[flEN], QStringLiteral("XNPV"));
    EXPECT_EQ(GetFunctionNameEntry(fntErrorFirst)[flEN], QStringLiteral("#DIV/0!"));
    EXPECT_EQ(GetFunctionNameEntry(fntErrorFirst + 5)[flES], QStringLiteral("#¡VALOR!"));
    EXPECT_EQ(GetFunctionNameEntry(fntErrorFirst + 10)[flEN], QStringLiteral("#NOTSUPPORTED!"));
    EXPECT_EQ(GetFunctionNameEntry(fntColorFirst)[flDA], QStringLiteral("FARVE"));
    EXPECT_EQ(GetFunctionNameEntry(fntColorFirst + 8)[flDE], QStringLiteral("WEIß"));
    EXPECT_EQ(GetFunctionNameEntry(fntLanguageCodes)[flNO], QStringLiteral("NO"));
    // One past the end and one before the start both give an empty entry, so a caller with a bad
    // index gets empty names and no exception.
    EXPECT_TRUE(GetFunctionNameEntry(ssFunctionNameCount)[flEN].isEmpty());
    EXPECT_TRUE(GetFunctionNameEntry(-1)[flEN].isEmpty());
}

// Samples rows with accents, with dots and with words shared between languages, such as HVIS in
// Danish and Norwegian or SI in French and Spanish.
TEST(FunctionNameTable, TellingRowsOfTheStandardFunctions)
{
    const struct {
        const char* english;
        TssFnctNames names;
    } rows[] = {
        {"SUM", Row({"SUM", "SUM", "SOM", "SUMMA", "SOMME", "SUMME", "SOMMA", "SUMMER", "SOMA", "SUMA", "SUMMA"})},
        {"IF", Row({"IF", "HVIS", "ALS", "JOS", "SI", "WENN", "SE", "HVIS", "SE", "SI", "OM"})},
        {"TRUE", Row({"TRUE", "SAND", "WAAR", "TOSI", "VRAI", "WAHR", "VERO", "SANN", "VERDADEIRO", "VERDADERO", "SANT"})},
        {"FALSE", Row({"FALSE", "FALSK", "ONWAAR", "EPÄTOSI", "FAUX", "FALSCH", "FALSO", "USANN", "FALSO", "FALSO", "FALSKT"})},
        {"SUBTOTAL", Row({"SUBTOTAL", "SUBTOTAL", "SUBTOTAAL", "VÄLISUMMA", "SOUS.TOTAL", "TEILERGEBNIS", "SUBTOTALE",
                          "DELSUM", "SUBTOTAL", "SUBTOTALES", "DELSUMMA"})},
        {"EOMONTH", Row({"EOMONTH", "SLUT.PÅ.MÅNED", "LAATSTE.DAG", "KUUKAUSI.LOPPU", "FIN.MOIS", "MONATSENDE",
                         "FINE.MESE", "MÅNEDSSLUTT", "FIMMÊS", "FIN.MES", "SLUTMÅNAD"})},
        {"NETWORKDAYS.INTL",
         Row({"NETWORKDAYS.INTL", "ANTAL.ARBEJDSDAGE.INTL", "NETWERKDAGEN.INTL", "TYÖPÄIVÄT.KANSVÄL",
              "NB.JOURS.OUVRES.INTL", "NETTOARBEITSTAGE.INTL", "GIORNI.LAVORATIVI.TOT.INTL", "NETT.ARBEIDSDAGER.INTL",
              "DIATRABALHOTOTAL.INTL", "DIAS.LAB.INTL", "NETTOARBETSDAGAR.INTL"})},
    };
    for (const auto& row : rows) EXPECT_EQ(GetFunctionNames(QString::fromUtf8(row.english)), row.names) << row.english;
    // The boolean literals are the TRUE and FALSE function names.
    EXPECT_EQ(GetFunctionNames(QStringLiteral("TRUE")), GetTrueNames());
    EXPECT_EQ(GetFunctionNames(QStringLiteral("FALSE")), GetFalseNames());
    // The two lookups fail differently: this one throws for an unknown name, while
    // FindFunctionNameEntry returns -1. The latter does not find #N/A because it is the name of an
    // error and not of a function.
    EXPECT_THROW(GetFunctionNames(QStringLiteral("NOSUCHFUNCTION")), Exception);
    EXPECT_EQ(FindFunctionNameEntry(QStringLiteral("#N/A")), -1);
}

TEST(FunctionNameTable, NoLanguageUsesOneNameTwice)
{
    // An alias entry is empty until built, and an empty name fails the check below.
    BuildFunctionAliasNames();
    for (int language = 0; language < FnctLanguageCount; ++language) {
        QSet<QString> seen;
        for (int i = 0; i < fntErrorFirst; ++i) {
            // Lookups ignore case, so two names that differ only in case would clash and are
            // compared upper-cased.
            const QString name = UpperCaseName(GetFunctionNameEntry(i)[size_t(language)]);
            EXPECT_FALSE(name.isEmpty()) << i;
            EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " in " << language;
            seen.insert(name);
        }
    }
}

// Each alias is the prefix HXMS. put before the standard name in the same language, so the French
// SOMME becomes HXMS.SOMME.
TEST(FunctionNameTable, AliasNamesAreBuiltFromTheStandardNames)
{
    ReleaseFunctionNameTable();
    EXPECT_FALSE(FunctionAliasNamesBuilt());
    EXPECT_TRUE(GetFunctionNameEntry(fntAliasFirst)[flEN].isEmpty());
    BuildFunctionAliasNames();
    EXPECT_TRUE(FunctionAliasNamesBuilt());
    EXPECT_EQ(GetFunctionNameEntry(fntAliasFirst)[flFR], QStringLiteral("HXMS.SOMME"));
    EXPECT_EQ(GetFunctionNameEntry(fntAliasFirst)[flDE], QStringLiteral("HXMS.SUMME"));
    EXPECT_EQ(GetFunctionNameEntry(fntAliasFirst + 5)[flES], QStringLiteral("HXMS.PROMEDIO"));
    // Must keep the order of the alias entries. Position 5 is AVERAGE, which is why entry
    // fntAliasFirst + 5 reads HXMS.PROMEDIO in Spanish.
    const char* const sources[] = {"SUM", "COUNT", "COUNTA", "MIN", "MAX", "AVERAGE", "CONCATENATE"};
    for (int i = 0; i < ssAliasFunctionCount; ++i) {
        const TssFnctNames& source = GetFunctionNames(QString::fromLatin1(sources[i]));
        const TssFnctNames& alias = GetFunctionNameEntry(fntAliasFirst + i);
        for (int language = 0; language < FnctLanguageCount; ++language)
            EXPECT_EQ(alias[size_t(language)], QStringLiteral("HXMS.") + source[size_t(language)]);
        EXPECT_EQ(FindFunctionNameEntry(alias[flEN]), fntAliasFirst + i);
    }
    // Building again must not add the prefix to a name that already has it.
    BuildFunctionAliasNames();
    EXPECT_EQ(GetFunctionNameEntry(fntAliasFirst)[flEN], QStringLiteral("HXMS.SUM"));
}

TEST(FunctionNameTable, AliasesAskedForBeforeTheTableIsMadeAreInItsFirstReading)
{
    // Start-up asks for the aliases only; the table is made by whichever
    // thread reads it first, possibly several at once.
    ReleaseFunctionNameTable();
    BuildFunctionAliasNames();
    // True as soon as the aliases have been asked for, although no entry has been read since the
    // release.
    EXPECT_TRUE(FunctionAliasNamesBuilt());
    std::vector<const TssFnctNames*> seen(8);
    std::vector<std::thread> readers;
    for (size_t i = 0; i < seen.size(); ++i)
        readers.emplace_back([&seen, i] { seen[i] = &GetFunctionNameEntry(fntAliasFirst + 6); });
    for (auto& reader : readers) reader.join();
    // One address for all readers shows that they share a single table, even when their first
    // reads race.
    for (const TssFnctNames* entry : seen) EXPECT_EQ(entry, seen[0]);
    // Offset 6 is the last of the seven aliases. An empty name here would mean that the table was
    // made without the request being honoured.
    EXPECT_EQ((*seen[0])[flEN], QStringLiteral("HXMS.CONCATENATE"));
    EXPECT_EQ(FindFunctionNameEntry(QStringLiteral("HXMS.SUM")), fntAliasFirst);
    ReleaseFunctionNameTable();
    EXPECT_FALSE(FunctionAliasNamesBuilt());
    // The release also forgets the request, so this lookup works on a table without aliases.
    EXPECT_EQ(FindFunctionNameEntry(QStringLiteral("HXMS.SUM")), -1);
    // Puts the aliases back for tests that run later in the same process.
    BuildFunctionAliasNames();
}

} // namespace
