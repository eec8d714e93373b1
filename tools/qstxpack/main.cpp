// hxqstxpack FOLDER OUT.qstx          packs a folder of parts
// hxqstxpack --generate SHEETS ROWS OUT.qstx
//                                      writes a generated large archive
// The archive is written atomically; the same input gives the same bytes.

#include "QstxPack.h"

#include "common/base/HxException.h"

#include <QSaveFile>

#include <cstdio>

namespace {
int Usage()
{
    std::fputs("usage: hxqstxpack FOLDER OUT.qstx\n       hxqstxpack --generate SHEETS ROWS OUT.qstx\n", stderr);
    // Returned by main as the exit status, which sets bad arguments (2) apart from a failed run
    // (1).
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QByteArray bytes;
    QString out;
    try {
        // The option counts only with exactly four arguments; given two, the first is taken as a
        // folder whatever it says.
        if (args.size() == 4 && args[0] == QLatin1String("--generate")) {
            TQstxGeneratorOptions options;
            bool ok1 = false, ok2 = false;
            options.Sheets = args[1].toInt(&ok1);
            options.Rows = args[2].toInt(&ok2);
            // toInt yields 0 and a false flag for text that is no number. The upper bounds also
            // keep Rows + 2 in the generator far from overflow.
            if (!ok1 || !ok2 || options.Sheets < 1 || options.Sheets > 4096 || options.Rows < 1
                || options.Rows > 1000000)
                return Usage();
            bytes = GenerateQstx(options);
            out = args[3];
        } else if (args.size() == 2) {
            bytes = PackQstxFolder(args[0]);
            out = args[1];
        } else {
            return Usage();
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "hxqstxpack: %s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
    // The output is opened only once all bytes exist. QSaveFile writes to a temporary file and
    // commit puts it in place, so after a failed write an existing archive remains as it was.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        std::fprintf(stderr, "hxqstxpack: cannot write %s\n", out.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
