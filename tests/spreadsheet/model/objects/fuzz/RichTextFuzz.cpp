// libFuzzer target of the comment rich-text reader: any bytes are read, the
// runs rebuilt into a text document, and nothing may crash, leak or hang.

#include "spreadsheet/model/objects/ssRichText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

namespace {

QGuiApplication& Application()
{
    static int argc = 1;
    static char name[] = "richtextfuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Application();
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const TssRichText text = ReadRichText(content);
    QTextDocument document;
    text.FillDocument(document);
    // The document holds what the runs say.
    if (!text.Plain && document.toPlainText().size() > text.PlainText().size() + 1)
        __builtin_trap();
    return 0;
}
