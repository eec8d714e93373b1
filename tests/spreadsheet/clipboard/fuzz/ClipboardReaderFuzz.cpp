// libFuzzer target of the clipboard stream reader: any bytes are read into a
// workbook; a refusal is fine, a crash, a leak, a read past the end or an
// allocation sized by the input is not. The seeds are streams the writer makes.

#include "ClipboardFuzzSeeds.h"

#include "common/base/HxException.h"
#include "spreadsheet/clipboard/ssClipboardStream.h"
#include "spreadsheet/model/workbook/ssWorkbook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

TssWorkbook& Target()
{
    static TssWorkbook* workbook = new TssWorkbook(flEN);
    return *workbook;
}

} // namespace

// With HX_CLIPBOARD_SEEDS naming a folder, the writer's streams are put there first.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("HX_CLIPBOARD_SEEDS")) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        int n = 0;
        for (const QByteArray& seed : ClipboardFuzzSeeds()) {
            QFile file(QStringLiteral("%1/writer-%2").arg(QString::fromLocal8Bit(folder)).arg(n++));
            if (file.open(QIODevice::WriteOnly))
                file.write(seed);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TssOmbrelClipboardReader reader(&Target());
    reader.SetStream(&buffer);
    try {
        reader.Read();
    } catch (const Exception&) {
        // another version
    }
    return 0;
}
