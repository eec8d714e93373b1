/*
 * Fills a function repository with stub spreadsheet functions built from a compact text table, one
 * string per family. InstallStubFamilies hands the registry one routine per family; when such a
 * routine runs, it calls RegisterStubFamily, which parses that family's string and registers a
 * function for each entry. Those functions share CountArgumentsCallback, whose result tells a test
 * which function ran and with how many arguments. The text table, the category table and the
 * routine table are all indexed by family number, so their rows must stay in the same order.
 */
#include "support/functions/StubFamilies.h"

#include "spreadsheet/calc/localised_words/ssFunctionNameTable.h"
#include "spreadsheet/model/values/ssValue.h"

#include <QStringList>

// Counts calls of both callbacks. Nothing here sets it back to zero, so a test must reset it or
// compare against an earlier reading.
int gStubCalls = 0;

namespace {

// "NAME min max flags" per line; max -1 is unbounded; flags: v volatile,
// x prefixed, a alias, o own.
const char* const kFamilies[ssFunctionFamilyCount] = {
    // Date & Time
    "DATE 3 3|DATEVALUE 1 1|DAY 1 1|DAYS360 2 3|EDATE 2 2|EOMONTH 2 2|HOUR 1 1|ISOWEEKNUM 1 1 x|MINUTE 1 1|"
    "MONTH 1 1|NETWORKDAYS 2 3|NETWORKDAYS.INTL 2 4|NOW 0 0 v|SECOND 1 1|TIME 3 3|TIMEVALUE 1 1|TODAY 0 0 v|"
    "WEEKDAY 1 2|WEEKNUM 1 2|YEAR 1 1",
    // Logic
    "AND 1 -1|FALSE 0 0|IF 2 3|IFERROR 2 2|NOT 1 1|OR 1 -1|TRUE 0 0",
    // Math
    "ATAN2 2 2|CEILING 2 2|COMBIN 2 2|EVEN 1 1|FLOOR 2 2|GCD 1 -1|LCM 1 -1|LOG 1 2|MOD 2 2|MROUND 2 2|"
    "MULTINOMIAL 1 -1|ODD 1 1|PI 0 0|POWER 2 2|PRODUCT 1 -1|QUOTIENT 2 2|RAND 0 0 v|RANDBETWEEN 2 2 v|ROUND 2 2|"
    "ROUNDDOWN 2 2|ROUNDUP 2 2|SUBTOTAL 2 -1|SUM 1 -1|SUMIF 2 3|SUMIFS 3 -1|SUMPRODUCT 1 -1|SUMSQ 1 -1|"
    "SUMX2MY2 2 2|SUMX2PY2 2 2|SUMXMY2 2 2|TRUNC 1 2|ABS 1 1|ACOS 1 1|ACOSH 1 1|ASIN 1 1|ASINH 1 1|ATAN 1 1|"
    "ATANH 1 1|COS 1 1|COSH 1 1|DEGREES 1 1|EXP 1 1|FACT 1 1|FACTDOUBLE 1 1|INT 1 1|LN 1 1|LOG10 1 1|RADIANS 1 1|"
    "SIGN 1 1|SIN 1 1|SINH 1 1|SQRT 1 1|SQRTPI 1 1|TAN 1 1|TANH 1 1",
    // Text
    "CHAR 1 1|CLEAN 1 1|CODE 1 1|CONCATENATE 1 -1|EXACT 2 2|FIND 2 3|FIXED 1 3|LEFT 1 2|LEN 1 1|LOWER 1 1|MID 3 3|"
    "PROPER 1 1|REPLACE 4 4|REPT 2 2|RIGHT 1 2|SEARCH 2 3|SUBSTITUTE 3 4|T 1 1|TEXT 2 2|TRIM 1 1|UPPER 1 1|VALUE 1 1",
    // Lookup & Reference
    "ADDRESS 2 5|CHOOSE 2 -1|COLUMN 0 1|COLUMNS 1 1|HLOOKUP 3 4|INDEX 2 3|INDIRECT 1 2 v|MATCH 2 3|LOOKUP 2 3|"
    "OFFSET 3 5 v|ROW 0 1|ROWS 1 1|VLOOKUP 3 4",
    // Information
    "ERROR.TYPE 1 1|ISBLANK 1 1|ISERR 1 1|ISERROR 1 1|ISEVEN 1 1|ISLOGICAL 1 1|ISNA 1 1|ISNONTEXT 1 1|ISNUMBER 1 1|"
    "ISODD 1 1|ISREF 1 1|ISTEXT 1 1|N 1 1|NA 0 0|TYPE 1 1",
    // Statistical
    "AVEDEV 1 -1|AVERAGE 1 -1|AVERAGEA 1 -1|AVERAGEIF 2 3|AVERAGEIFS 3 -1|COUNT 1 -1|COUNTA 1 -1|COUNTBLANK 1 1|"
    "COUNTIF 2 2|COUNTIFS 2 -1|COVAR 2 2|DEVSQ 1 -1|MAX 1 -1|MAXA 1 -1|MEDIAN 1 -1|MIN 1 -1|MINA 1 -1|RANK 2 3|"
    "STDEV 1 -1|STDEVP 1 -1|VAR 1 -1|VARP 1 -1",
    // Ombrel
    "OMBCONCATLIST 1 -1 o|OMBDISPLAYTEXT 1 1 o|OMBMOAXIS 0 1 o|OMBMOAXISVAL 0 1 o|OMBMOGETSHEETNAME 1 3 o|"
    "OMBMOITEMNUM 0 0 o|OMBPATNUM 0 1 o|OMBHASH 1 4 o|OMBVALIDMAILADDRESS 0 0 ov|HXCONCATLIST 1 -1 o|"
    "HXDISPLAYTEXT 1 1 o|HXMOAXIS 0 1 o|HXMOAXISVAL 0 1 o|HXMOGETSHEETNAME 1 3 o|HXMOITEMNUM 0 0 o|"
    "HXMOGETSHEETNAMEFROMITEMNUM 1 3 o|HXPATNUM 0 1 o|HXHASH 1 4 o|HXVALIDMAILADDRESS 0 0 ov|HXADMAILADDRESS 0 0 o|"
    "HXPJSIZE 1 1 ov|HXMS.SUM 1 -1 oa|HXMS.COUNT 1 -1 oa|HXMS.COUNTA 1 -1 oa|HXMS.MIN 1 -1 oa|HXMS.MAX 1 -1 oa|"
    "HXMS.AVERAGE 1 -1 oa|HXMS.CONCATENATE 1 -1 oa",
    // Financial
    "NPV 2 -1|XNPV 3 3",
};

const QString kCategories[ssFunctionFamilyCount] = {
    ssCategoryDateTime,    ssCategoryLogic,       ssCategoryMath,  ssCategoryText,      ssCategoryLookupReference,
    ssCategoryInformation, ssCategoryStatistical, ssCategoryOmbrel, ssCategoryFinancial,
};

// The routine's signature has no room for a family number, so the number is baked in as a template
// argument, giving each family a distinct function.
template <int Family>
void StubRoutine(TssFunctionRepository& repository)
{
    RegisterStubFamily(repository, TssFunctionFamily(Family));
}

constexpr TssFunctionFamilyRoutine kRoutines[ssFunctionFamilyCount] = {
    StubRoutine<0>, StubRoutine<1>, StubRoutine<2>, StubRoutine<3>, StubRoutine<4>,
    StubRoutine<5>, StubRoutine<6>, StubRoutine<7>, StubRoutine<8>,
};

} // namespace

TssValuePtr CountArgumentsCallback(const TssValueList& arguments, TssValueManager*, TssFunctionExtra& extra)
{
    ++gStubCalls;
    // Packs two facts into one number: 3 arguments to the function with id 42 give 3042. The parts
    // can be told apart only while ids stay below 1000; without a function the id part is 0.
    return TssValue::CreateNumber(arguments.Count() * 1000 + (extra.Function ? extra.Function->Id() : 0));
}

TssValuePtr RaisingCallback(const TssValueList&, TssValueManager*, TssFunctionExtra&)
{
    // Counted before the throw, so a raising call is counted too.
    ++gStubCalls;
    throw ENumberException();
}

void RegisterStubFamily(TssFunctionRepository& repository, TssFunctionFamily family)
{
    // The table's literals join into one string, so a line break inside a family needs its
    // trailing bar, and a bar after the last entry would yield an empty entry with no counts to
    // read.
    const QStringList lines = QString::fromLatin1(kFamilies[family]).split(u'|');
    for (const QString& line : lines) {
        const QStringList parts = line.split(u' ');
        // Most entries have no fourth field; value() then gives an empty string where indexing
        // would run out of range.
        const QString flags = parts.value(3);
        auto function = TssFunction::Create(kCategories[family], GetFunctionNames(parts[0]), CountArgumentsCallback,
                                            flags.contains(u'o'), flags.contains(u'a'), flags.contains(u'x'));
        // "SUM 1 -1" sets a minimum of 1 and no upper bound.
        function->SetArgCount(parts[1].toInt(), parts[2].toInt());
        function->SetVolatile(flags.contains(u'v'));
        repository.Register(std::move(function));
    }
}

void InstallStubFamilies()
{
    for (int f = 0; f < ssFunctionFamilyCount; ++f) SetFunctionFamilyRoutine(TssFunctionFamily(f), kRoutines[f]);
}

// Clears each family's routine to null; routines set before InstallStubFamilies are not put back.
void UninstallFamilies()
{
    for (int f = 0; f < ssFunctionFamilyCount; ++f) SetFunctionFamilyRoutine(TssFunctionFamily(f), nullptr);
}
