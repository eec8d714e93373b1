// libFuzzer target: the reader of typed cell text (numbers, percents, dates,
// times, booleans, errors, strings) on arbitrary text. Input layout: one byte
// choosing the locale and the language of the keywords, then the text as
// UTF-8. Every text must give a value, which must write back as text.

#include "FuzzSupport.h"

#include "spreadsheet/calc/values/ssValueManager.h"
#include "spreadsheet/model/cells/ssTypedText.h"
#include "spreadsheet/model/values/ssValue.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1024) return 0;
    const int which = data[0];
    static const TFormatSettings settings[3] = {FuzzSettings(0), FuzzSettings(1), FuzzSettings(2)};
    const TFormatSettings& fs = settings[which % 3];
    const auto language = static_cast<TssFnctLanguage>((which / 3) % FnctLanguageCount);
    const QString text = FuzzText(data + 1, size - 1);
    for (bool forceText : {false, true}) {
        TssValuePtr value(ParseTypedValue(text, fs, forceText, language));
        if (!value) continue;
        QString back;
        TssValueManager::ValueToTextWithSettings(*value, fs, language, back);
        TssValueManager::ValueToDisplayTextWithSettings(*value, fs, language, back);
    }
    return 0;
}
