/*
 * Words the refusal thrown when a charge would pass a document's capacity, and the list of the
 * shares that hold the most. Refuse and Largest both hand arrays of counts and bytes to
 * LargestShares, which sorts share indices by bytes and names the first of them in the user's
 * language. These arrays and the name table are indexed by TShare, so a new share needs its name
 * at the same position. Nothing here changes the running totals.
 */
#include "qst/core/io/QstDocumentBudget.h"

#include "common/lang/LanguageManager.h"
#include "qst/core/document/QstObjects.h"
#include "qst/core/document/QstTexts.h"

#include <algorithm>
#include <numeric>

#include <QStringList>

namespace {

constexpr std::int64_t kMiB = std::int64_t(1) << 20;

// The name of each share, in the order of TShare.
constexpr std::array<TLanguageStrings, TQstDocumentBudget::ShareCount> kShareNames = {{
    {u"feuilles", u"sheets"},
    {u"polices", u"fonts"},
    {u"styles", u"styles"},
    {u"formats de nombre", u"number formats"},
    {u"composants", u"components"},
    {u"motifs et multi-onglets", u"patterns and multi-tab groups"},
    {u"valeurs de cellules", u"cell values"},
    {u"formules", u"formulas"},
    {u"cellules des lignes répondues", u"cells of answered lines"},
    {u"caractères de texte", u"characters of text"},
    {u"zones fusionnées", u"merged areas"},
    {u"cellules des zones fusionnées", u"cells of merged areas"},
    {u"contraintes de validation", u"validation constraints"},
    {u"liens hypertexte", u"hyperlinks"},
    {u"sources de données", u"data sources"},
    {u"mises en forme conditionnelles", u"conditional formats"},
    {u"étendues de lignes et de colonnes", u"row and column spans"},
    {u"lignes et colonnes des étendues", u"rows and columns of spans"},
    {u"éléments de graphiques", u"chart elements"},
    {u"points de graphiques", u"chart points"},
    {u"images", u"pictures"},
    {u"commentaires", u"comments"},
    {u"verrous, anciennes mises en forme et transpositions", u"locks, legacy formats and transpositions"},
    {u"cellules porteuses d'un composant", u"cells carrying a component"},
    {u"styles et marques de cellules", u"styles and marks of cells"},
    {u"noms", u"names"},
    {u"lignes et colonnes des en-têtes", u"rows and columns of the headers"},
}};

// A share: its name, its count and the megabytes it holds; and what
// separates two.
const TLanguageStrings kShare{u"%s : %d (%d Mo)", u"%s: %d (%d MB)"};
const TLanguageStrings kShareSeparator{u" ; ", u"; "};

// Rounds to the nearest megabyte, halves up: 524,288 bytes give 1 and 524,287 give 0, which
// LargestShares takes as too little to name after the first share.
std::int64_t MegaBytes(std::int64_t bytes) { return (bytes + kMiB / 2) / kMiB; }

// The largest of the shares given, largest first, joined: the first always,
// the others when they hold half a megabyte or more.
QString LargestShares(const std::array<std::int64_t, TQstDocumentBudget::ShareCount>& counts,
                      const std::array<std::int64_t, TQstDocumentBudget::ShareCount>& bytes, int shares)
{
    std::array<int, TQstDocumentBudget::ShareCount> order{};
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted, not the figures, so that a position still leads to its name, count and
    // bytes. Shares of equal bytes keep the order of TShare.
    std::stable_sort(order.begin(), order.end(),
                     [&bytes](int a, int b) { return bytes[size_t(a)] > bytes[size_t(b)]; });
    QStringList named;
    for (const int share : order) {
        // The order is descending, so the first share that fails a test ends the list: those after
        // it hold no more.
        if (int(named.size()) >= shares || bytes[size_t(share)] <= 0
            || (!named.isEmpty() && MegaBytes(bytes[size_t(share)]) == 0))
            break;
        named << LangTextFmt(kShare, LangText(kShareNames[size_t(share)]), counts[size_t(share)],
                             MegaBytes(bytes[size_t(share)]));
    }
    return named.join(LangText(kShareSeparator));
}

} // namespace

QString TQstDocumentBudget::Largest(int shares) const
{
    return LargestShares(m_counts, m_bytes, shares);
}

void TQstDocumentBudget::Refuse(TShare share, std::int64_t count, std::int64_t bytes) const
{
    std::array<std::int64_t, ShareCount> counts = m_counts;
    std::array<std::int64_t, ShareCount> held = m_bytes;
    // The refused amount is added to copies. With 250 MB of pictures held and 10 MB more asked,
    // the message lists pictures at 260 MB against a capacity of 256, while the budget still holds
    // 250.
    counts[share] += count;
    held[share] += bytes;
    throw EQstOpenError(LangTextFmt(QstText::DocumentTooLarge, MegaBytes(m_capacity), LargestShares(counts, held, 4)));
}
