// libFuzzer target over server replies: the first byte chooses a reader of
// ServerXmlReaders.cpp, the rest is the reply's text. A reply either reads or
// raises the program's exception; never a crash, a leak, a hang or an
// exception of another kind.

#include "ServerXmlReaders.h"

#include "common/lang/LanguageManager.h"
#include "hxclient/commands/HxReplyDecoders.h"
#include "hxclient/objects/HxMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (!Languages()) {
        SetLanguages(std::make_shared<TLanguageManager>());
        InitSysVarTables(); // as the program's start-up does
    }
    const TServerXmlReader& reader = kServerXmlReaders[data[0] % kServerXmlReaderCount];
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        // Parsed as every reply is: bounded, no DTD loaded, no entity substituted.
        const THxXmlDocumentPtr doc = ParseReplyDocument(text);
        reader.Read(doc->DocumentElement());
    } catch (const Exception&) {
    }
    return 0;
}
