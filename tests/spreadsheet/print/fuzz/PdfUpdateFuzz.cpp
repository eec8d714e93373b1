// libFuzzer target of the reader behind the information update at a PDF's
// end (TdxPSPdfInformationUpdate): the input is a whole file. Whatever it
// holds, the reader accepts it or refuses it, never a crash, a leak or a
// hang; an accepted file gets an update that names a classic table right
// after its information object, whose startxref points at that table.
//
// With HX_QST_FUZZ_SEEDS naming a folder, the start writes seeds there: small
// documents ending in each of the ways the reader tells apart.

#include "qst/core/fuzz/QstFuzzSeeds.h"
#include "spreadsheet/print/dxPSPdfUpdate.h"

#include <QBuffer>
#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// A document of one page ending in a classic table (with `trailerExtra` in
// its trailer) or in a cross-reference stream.
QByteArray Document(const QByteArray& trailerExtra, bool stream)
{
    QByteArray pdf = "%PDF-1.5\n";
    std::vector<qint64> places;
    for (const QByteArray& body : {QByteArray("<< /Type /Catalog /Pages 2 0 R >>"),
                                   QByteArray("<< /Type /Pages /Kids [3 0 R] /Count 1 >>"),
                                   QByteArray("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"),
                                   QByteArray("<< /Title (t) /Producer (p) >>")}) {
        places.push_back(pdf.size());
        pdf += QByteArray::number(qint64(places.size())) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qint64 at = pdf.size();
    if (stream) {
        pdf += "5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 1] /Root 1 0 R /Length 0 >>\nstream\n\nendstream\nendobj\n";
    } else {
        pdf += "xref\n0 5\n0000000000 65535 f \n";
        for (const qint64 place : places)
            pdf += QByteArray::number(place).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R" + trailerExtra + " >>\n";
    }
    pdf += "startxref\n" + QByteArray::number(at) + "\n%%EOF\n";
    return pdf;
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    const QByteArray plain = Document({}, false);
    const std::vector<std::pair<const char*, QByteArray>> seeds = {
        {"classic", plain},
        {"hybrid", Document(" /XRefStm 9", false)},
        {"encrypted", Document(" /Encrypt 9 0 R", false)},
        {"stream", Document({}, true)},
        {"cut", plain.left(plain.size() / 2)},
        {"nested", Document(" /A [[[[[[[[[[[[[[[[[[[[<<>>]]]]]]]]]]]]]]]]]]]", false)},
    };
    WriteQstFuzzSeeds(folder, seeds, QStringLiteral(".pdf"));
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "information update: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartQstFuzzTarget(WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    TdxPSPdfInformationUpdate update;
    if (!update.Read(source))
        return 0;
    update.Set("/Title", QStringLiteral("Title \U0001F44D") + QChar(0xD800));
    update.Set("/Author", QStringLiteral("(a) <b>"));
    const QByteArray end = update.Update();
    const qsizetype table = end.indexOf("\nxref\n");
    const qsizetype start = end.lastIndexOf("startxref\n");
    if (!end.startsWith('\n') || !end.endsWith("%%EOF\n") || table < 0 || start < table)
        Fail("the update is not one object, a table and its trailer");
    if (end.mid(start + 10).split('\n').value(0).toLongLong() != qint64(size) + table + 1)
        Fail("startxref does not name the update's table");
    return 0;
}
