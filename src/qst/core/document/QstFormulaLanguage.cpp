/*
 * Maps a locale to a formula language number and keeps the process-wide default. A QLocale is
 * first turned into a primary language number and that into a position in a table; a locale id
 * enters at the second step.
 */
#include "qst/core/document/QstFormulaLanguage.h"

#include <atomic>
#include <iterator>

namespace {

// Atomic, so reading the default while another thread sets it is no data race.
std::atomic<int> gDefault{0};

// Primary language numbers in formula-language order.
constexpr int kPrimaryLanguages[] = {9, 6, 19, 11, 12, 7, 16, 20, 22, 10, 29};

struct TLanguagePrimary {
    QLocale::Language Language;
    int Primary;
};

constexpr TLanguagePrimary kQtLanguages[] = {
    {QLocale::English, 9},          {QLocale::Danish, 6},   {QLocale::Dutch, 19},
    {QLocale::Finnish, 11},         {QLocale::French, 12},  {QLocale::German, 7},
    {QLocale::Italian, 16},         {QLocale::NorwegianBokmal, 20}, {QLocale::NorwegianNynorsk, 20},
    {QLocale::Portuguese, 22},      {QLocale::Spanish, 10}, {QLocale::Swedish, 29},
};

} // namespace

void TQstFormulaLanguage::Initialize()
{
    SetDefault(FromLocale(QLocale::system()));
}

int TQstFormulaLanguage::Default()
{
    return gDefault.load();
}

void TQstFormulaLanguage::SetDefault(int language)
{
    gDefault.store(language);
}

int TQstFormulaLanguage::FromPrimaryLanguage(int primaryLanguage)
{
    for (std::size_t i = 0; i < std::size(kPrimaryLanguages); ++i) {
        // The position found is the result, so the table's order is fixed: 7 stands at index 5 and
        // gives 5.
        if (kPrimaryLanguages[i] == primaryLanguage)
            return int(i);
    }
    return 0;
}

int TQstFormulaLanguage::FromLocaleId(TLocaleId locale)
{
    // For example 0x0407 & 0x3FF is 7, which gives 5.
    return FromPrimaryLanguage(int(locale & 0x3FF));
}

int TQstFormulaLanguage::FromLocale(const QLocale& locale)
{
    return FromPrimaryLanguage(PrimaryLanguageOf(locale));
}

int TQstFormulaLanguage::PrimaryLanguageOf(const QLocale& locale)
{
    for (const TLanguagePrimary& entry : kQtLanguages) {
        if (entry.Language == locale.language())
            return entry.Primary;
    }
    return 0;
}
