/*
 * Keeps one table of names in all formula languages, indexed by fixed ranges: own functions,
 * aliases, standard functions, errors, colour words and language codes. Table() makes it on first
 * reading from the lists here, the tab-separated standard names and the getters of ssFnctNames,
 * then publishes it for readers that take no lock. Alias entries stay empty until
 * BuildFunctionAliasNames asks for them, which the function repository does before it registers
 * any family. References into the table end with ReleaseFunctionNameTable.
 */
#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"

#include "common/base/HxException.h"
#include "spreadsheet/calc/localised_words/ssStandardFunctionNames.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

constexpr const char16_t* OwnOmbNames[] = {
    u"OMBCONCATLIST", u"OMBDISPLAYTEXT", u"OMBHASH",           u"OMBPATNUM",           u"OMBMOAXIS",
    u"OMBMOAXISVAL",  u"OMBMOGETSHEETNAME", u"OMBMOITEMNUM", u"OMBVALIDMAILADDRESS",
};

// The position in the list is the offset from fntOwnHxFirst, so reordering the names changes which
// index means which function. The assertions below catch a wrong length, not a wrong order.
constexpr const char16_t* OwnHxNames[] = {
    u"HXCONCATLIST",      u"HXDISPLAYTEXT",    u"HXHASH",
    u"HXPJSIZE",          u"HXPATNUM",         u"HXMOAXIS",
    u"HXMOAXISVAL",       u"HXMOGETSHEETNAME", u"HXMOGETSHEETNAMEFROMITEMNUM",
    u"HXMOITEMNUM",       u"HXVALIDMAILADDRESS", u"HXADMAILADDRESS",
};

// The standard functions the aliases stand for, in alias order.
constexpr const char16_t* AliasSources[ssAliasFunctionCount] = {
    u"SUM", u"COUNT", u"COUNTA", u"MIN", u"MAX", u"AVERAGE", u"CONCATENATE",
};

// These tie the index ranges to the lengths of the lists, so adding a name without moving the
// following indexes stops the build.
static_assert(std::size(OwnOmbNames) == fntAliasFirst - fntOwnOmbFirst);
static_assert(std::size(OwnHxNames) == fntStandardFirst - fntOwnHxFirst);
static_assert(fntErrorFirst - fntStandardFirst == ssStandardFunctionCount);
static_assert(fntColorFirst - fntErrorFirst == ssErrorNameCount);
static_assert(fntLanguageCodes - fntColorFirst == ssColorWordCount);
static_assert(fntLanguageCodes + 1 == ssFunctionNameCount);

struct TNameTable {
    std::array<TssFnctNames, ssFunctionNameCount> entries;
    bool aliasesBuilt = false;
};

// The table is made on its first reading, not at start-up: parsing the names
// of every language costs more than the first window needs. Readers that find
// it made take no lock; making, the alias request and the release take it.
std::mutex gTableLock;
std::unique_ptr<TNameTable> gTable;
std::atomic<TNameTable*> gReadyTable{nullptr};
// BuildFunctionAliasNames ran since the last release: a table made from now on
// gets its aliases at once.
bool gAliasesRequested = false;

[[noreturn]] void BadNameData(int line, const char* what)
{
    throw Exception(QStringLiteral("Function names, line %1: %2").arg(line).arg(QString::fromLatin1(what)));
}

void LoadStandardNames(TNameTable& table)
{
    const QStringList lines = QString::fromUtf8(StandardFunctionNamesTsv()).split(u'\n', Qt::SkipEmptyParts);
    // One line more than the functions, for the language header. Empty lines are dropped before
    // counting, so a final line break does no harm.
    if (lines.size() != ssStandardFunctionCount + 1) BadNameData(0, "wrong number of functions");
    for (int i = 0; i < FnctLanguageCount; ++i) {
        // value() gives an empty text for a missing column, so a short header fails the comparison
        // instead of reading past the list. The column order must be that of TssFnctLanguage.
        if (lines[0].split(u'\t').value(i) != GetLanguageCode(TssFnctLanguage(i)))
            BadNameData(1, "unexpected language columns");
    }
    for (int row = 0; row < ssStandardFunctionCount; ++row) {
        const QStringList names = lines[row + 1].split(u'\t');
        if (names.size() != FnctLanguageCount) BadNameData(row + 2, "wrong number of languages");
        // Rows are stored by position alone: lines[1] goes to fntStandardFirst, the next to the
        // index after it. The line order therefore has to follow the index order, which is not
        // checked here.
        TssFnctNames& entry = table.entries[size_t(fntStandardFirst + row)];
        for (int i = 0; i < FnctLanguageCount; ++i) {
            if (names[i].isEmpty()) BadNameData(row + 2, "empty name");
            entry[size_t(i)] = names[i];
        }
    }
}

std::unique_ptr<TNameTable> BuildTable()
{
    auto table = std::make_unique<TNameTable>();
    for (int i = 0; i < fntAliasFirst; ++i) table->entries[size_t(fntOwnOmbFirst + i)] = SameInEveryLanguage(OwnOmbNames[i]);
    for (int i = 0; i < fntStandardFirst - fntOwnHxFirst; ++i)
        table->entries[size_t(fntOwnHxFirst + i)] = SameInEveryLanguage(OwnHxNames[i]);
    // Throws on malformed data; the unfinished table is then dropped by its unique_ptr and never
    // published.
    LoadStandardNames(*table);
    // These follow the static order, not the error codes: offset 0 is "#DIV/0!", whereas
    // GetErrorName gives "#SYNTAX!" for code 0.
    for (int i = 0; i < ssErrorNameCount; ++i) table->entries[size_t(fntErrorFirst + i)] = GetErrorNameEntry(i);
    for (int i = 0; i < ssColorWordCount; ++i)
        table->entries[size_t(fntColorFirst + i)] = GetColorWordNames(TssColorWord(i));
    for (int i = 0; i < FnctLanguageCount; ++i)
        table->entries[fntLanguageCodes][size_t(i)] = GetLanguageCode(TssFnctLanguage(i));
    return table;
}

int FindEntry(const TNameTable& table, const QString& englishName)
{
    // Alias entries are empty until they are built, so an empty name would otherwise match one of
    // them.
    if (englishName.isEmpty()) return -1;
    // Stops before the errors, so error names, colour words and language codes are not found as
    // functions. The comparison is exact, without upper-casing, and the first match wins.
    for (int i = 0; i < fntErrorFirst; ++i) {
        if (table.entries[size_t(i)][flEN] == englishName) return i;
    }
    return -1;
}

void BuildAliases(TNameTable& table)
{
    // Makes a repeated request harmless: the entries are filled once for each table.
    if (table.aliasesBuilt) return;
    for (int i = 0; i < ssAliasFunctionCount; ++i) {
        const int source = FindEntry(table, QString::fromUtf16(AliasSources[i]));
        // The source has to be a standard function. For a name not found FindEntry gives -1, which
        // as size_t would be an index far outside the table.
        HX_ASSERT(source >= fntStandardFirst, QStringLiteral("ssFunctionNameTable"), __LINE__);
        // The alias follows the standard names just loaded, while GetAliasNames uses a list of its
        // own in ssFnctNames; a changed name has to be changed in both.
        BuildAliasNames(table.entries[size_t(fntAliasFirst + i)], table.entries[size_t(source)]);
    }
    table.aliasesBuilt = true;
}

TNameTable& Table()
{
    // The acquire pairs with the release store below: a reader that sees the pointer also sees the
    // filled entries.
    if (TNameTable* ready = gReadyTable.load(std::memory_order_acquire)) return *ready;
    std::lock_guard<std::mutex> lock(gTableLock);
    if (!gTable) {
        // Runs with gTableLock held, which is not recursive, so nothing called from here may go
        // back through Table(). If it throws, gTable stays empty and the next reading tries again.
        auto table = BuildTable();
        if (gAliasesRequested) BuildAliases(*table);
        gTable = std::move(table);
        gReadyTable.store(gTable.get(), std::memory_order_release);
    }
    return *gTable;
}

} // namespace

const TssFnctNames& GetFunctionNameEntry(int index)
{
    static const TssFnctNames none;
    if (index < 0 || index >= ssFunctionNameCount) return none;
    // The reference points into the table itself, so it must not be kept across
    // ReleaseFunctionNameTable.
    return Table().entries[size_t(index)];
}

int FindFunctionNameEntry(const QString& englishName)
{
    if (englishName.isEmpty()) return -1;
    return FindEntry(Table(), englishName);
}

const TssFnctNames& GetFunctionNames(const QString& englishName)
{
    const int index = FindFunctionNameEntry(englishName);
    // Unlike FindFunctionNameEntry, a missing name is an error here; "#N/A" also ends here,
    // because errors lie outside the searched range.
    if (index < 0) throw Exception(QStringLiteral("Function names: no entry for %1").arg(englishName));
    return Table().entries[size_t(index)];
}

void BuildFunctionAliasNames()
{
    std::lock_guard<std::mutex> lock(gTableLock);
    gAliasesRequested = true;
    // With no table yet the flag is enough, and the names are not parsed just for this request.
    if (gTable) BuildAliases(*gTable);
}

bool FunctionAliasNamesBuilt()
{
    // Once requested the aliases are in every table a reader can reach.
    std::lock_guard<std::mutex> lock(gTableLock);
    return gAliasesRequested;
}

void ReleaseFunctionNameTable()
{
    std::lock_guard<std::mutex> lock(gTableLock);
    // The pointer is withdrawn before the table is destroyed, so that later readers go to the lock
    // and make a new one.
    gReadyTable.store(nullptr, std::memory_order_release);
    gTable.reset();
    // The next table starts with empty alias entries until BuildFunctionAliasNames is called
    // again.
    gAliasesRequested = false;
}
