// libFuzzer target: any text given to the log reader reads through or is
// refused with its date error; never a crash, a leak, a hang or another
// exception. The bytes are read as UTF-8, as the server's replies are.

#include "forms/logviewer/LogEntryList.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    THxLogEntryList list;
    try {
        list.Parse(text);
    } catch (const EHxLogDateError&) {
        if (list.Count() != 0)
            __builtin_trap();
        return 0;
    }
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i).Number != i + 1)
            __builtin_trap();
    return 0;
}
