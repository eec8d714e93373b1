/*
 * Finds the message for an error code, first in a dictionary filled from the fixed rows, then by
 * the thousand the code belongs to. The dictionary borrows pointers to static records, so freeing
 * it leaves the texts alone.
 */
#include "common/messages/ServerMessageTable.h"

#include "common/containers/CustomDictionary.h"
#include "common/lang/LanguageManager.h"
#include "common/messages/ServerMessageTexts.h"

#include <memory>

namespace {

using TMessageTable = TCustomDictionary<qint32, const TLanguageStrings*>;

// Filled once at start-up and only read afterwards: lookups from any thread
// need no lock.
std::unique_ptr<TMessageTable> gTable;

bool IsTranspositionCode(qint32 code)
{
    return code >= 22000 && code <= 22999;
}

const TLanguageStrings* RangeText(qint32 code)
{
    if (code < 20000 || code > 29999)
        return nullptr;
    // Integer division drops the last three digits: 22082 gives 22, and 20005 gives 20, which has
    // no text.
    switch (code / 1000) {
    case 21:
        return &kFarrowkitLaunchRangeText;
    case 22:
        return &kTranspositionRangeText;
    case 24:
        return &kMailReceptionRangeText;
    default:
        return nullptr;
    }
}

} // namespace

void FillServerMessageTable()
{
    auto table = std::make_unique<TMessageTable>();
    std::size_t count = 0;
    const TServerMessageRow* rows = ServerMessageRows(count);
    for (std::size_t i = 0; i < count; ++i)
        table->Add(rows[i].Code, rows[i].Text);
    // Swapped in when complete, so an exception during filling leaves the former table in place.
    gTable = std::move(table);
}

void FreeServerMessageTable()
{
    gTable.reset();
}

QString GetServerErrorText(qint32 code)
{
    const TLanguageStrings* record = nullptr;
    // Without a table, range texts still work: 24010 gets the mail reception text.
    if (gTable && gTable->TryGetValue(code, record)) {
        QString text = LangText(*record);
        if (IsTranspositionCode(code))
            text += u'\r' + LangText(kConsultDetailsLine);
        return text;
    }
    const TLanguageStrings* range = RangeText(code);
    return range ? LangText(*range) : QString();
}
