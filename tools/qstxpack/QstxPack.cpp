/*
 * Builds questionnaire archives from a folder on disk or from generated parts. Both routes produce
 * a list of entry names with their bytes and end in PackQstxParts, which adds them to the archive
 * in list order. The order of that list therefore decides the output: folder entries are sorted
 * first, while generated parts keep the order in which they are made. Everything is held in memory
 * until the finished bytes are returned.
 */
#include "QstxPack.h"

#include "common/base/HxException.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// A fixture file beyond this is a mistake, not a fixture.
constexpr qint64 kMaxFileSize = qint64(256) << 20;
} // namespace

QStringList QstxFolderEntries(const QString& folder)
{
    const QDir root(folder);
    QStringList entries;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // Hidden files and folders (editor and VCS leftovers) are no parts.
        bool hidden = false;
        // Each piece of the path is tested, not just the file name, so both ".cache/a.xml" and
        // "sheets/.a.xml" are left out.
        for (const QString& piece : relative.split(QLatin1Char('/')))
            hidden = hidden || piece.startsWith(QLatin1Char('.'));
        if (!hidden)
            entries << relative;
    }
    // Directory iteration order depends on the file system, so it is replaced by a fixed one.
    // Comparing UTF-8 bytes differs from QString's own order for characters beyond U+FFFF: their
    // surrogates would sort before U+FF5E, their UTF-8 form sorts after it.
    std::sort(entries.begin(), entries.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    return entries;
}

QByteArray PackQstxParts(const QList<QPair<QString, QByteArray>>& parts)
{
    TssXLSXArchive archive;
    for (const auto& [name, bytes] : parts)
        archive.Add(name, bytes);
    return archive.Finish();
}

QByteArray PackQstxFolder(const QString& folder)
{
    // Iterating a missing folder would simply find nothing, so this check keeps that case apart
    // from a folder that exists but is empty.
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("No folder %1").arg(folder));
    const QStringList entries = QstxFolderEntries(folder);
    if (entries.isEmpty())
        throw Exception(QStringLiteral("Nothing to pack in %1").arg(folder));
    QList<QPair<QString, QByteArray>> parts;
    for (const QString& entry : entries) {
        QFile file(QDir(folder).filePath(entry));
        // The size is checked before opening, so an oversized file is never read into memory; the
        // limit is 268435456 bytes. One bad file abandons the whole archive.
        if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read %1").arg(file.fileName()));
        parts.append({entry, file.readAll()});
    }
    return PackQstxParts(parts);
}

namespace {

QByteArray Sheet(int index, const TQstxGeneratorOptions& options)
{
    QByteArray part;
    // A rough 200 bytes per row, reserved up front to spare repeated regrowth on large sheets;
    // exceeding it only costs a reallocation.
    part.reserve(qsizetype(options.Rows) * 200);
    part += "<sheet><view zoom=\"100\" grid=\"1\" headers=\"1\"><cols ppi=\"96\" sz=\"64\"><c span=\"1\" sz=\"160\"/>"
            "<c span=\"2..5\" sz=\"80\"/></cols><rows ppi=\"96\" sz=\"20\"/></view><rows>";
    part += "<row r=\"1\"><c c=\"1\" s=\"1\"><v t=\"3\">Sheet " + QByteArray::number(index + 1) +
            "</v></c><c c=\"2\" s=\"1\"><v t=\"3\">Quantity</v></c><c c=\"3\" s=\"1\"><v t=\"3\">Price</v></c>"
            "<c c=\"4\" s=\"1\"><v t=\"3\">Amount</v></c><c c=\"5\" s=\"1\"><v t=\"3\">Answer</v></c></row>";
    // Row 1 is the header, so data rows run from 2 to Rows + 1 and the total sits at Rows + 2.
    // With Rows = 5000 the data ends at row 5001, and row 5002 holds SUM(D2:D5001).
    for (int r = 2; r <= options.Rows + 1; ++r) {
        const QByteArray row = QByteArray::number(r);
        part += "<row r=\"" + row + "\"><c c=\"1\" s=\"2\"><v t=\"3\">Item " + row + "</v></c>";
        // The values depend on the row number alone, which keeps the output repeatable. Row 20
        // gets 20 % 17 = 3 and 20 % 13 = 7, written as 7.25, and the formula B20*C20.
        part += "<c c=\"2\" s=\"3\" f=\"8\"><v>" + QByteArray::number(r % 17) + "</v></c>";
        part += "<c c=\"3\" s=\"3\" f=\"1\"><v>" + QByteArray::number(r % 13) + ".25</v></c>";
        part += "<c c=\"4\" s=\"3\" f=\"1\"><f>B" + row + "*C" + row + "</f></c>";
        part += "<c c=\"5\" s=\"2\"";
        // r % 3 stays within 0 to 2, matching the three entries GenerateQstxParts writes to
        // components.xml. Without the option the cell is still written, just without "q".
        if (options.ComponentCells)
            part += " q=\"" + QByteArray::number(r % 3) + "\"";
        part += "/></row>";
    }
    const QByteArray last = QByteArray::number(options.Rows + 1);
    part += "<row r=\"" + QByteArray::number(options.Rows + 2) + "\"><c c=\"4\" s=\"1\" f=\"1\"><f>SUM(D2:D" + last +
            ")</f></c></row></rows><merges><m r=\"1,1,1,1\"/></merges></sheet>";
    return part;
}

} // namespace

QList<QPair<QString, QByteArray>> GenerateQstxParts(const TQstxGeneratorOptions& options)
{
    QList<QPair<QString, QByteArray>> parts;
    QByteArray sheets;
    // Sheet names count from 1 but the part names below count from 0: "Sheet1" goes with
    // sheets/sheet0.xml. The workbook entry doesn't name its part, so both loops must run in the
    // same order.
    for (int i = 0; i < options.Sheets; ++i)
        sheets += "<sheet name=\"Sheet" + QByteArray::number(i + 1) + "\"/>";
    parts.append({QStringLiteral("props.xml"), "<props version=\"7\" ppi=\"96\"/>"});
    parts.append({QStringLiteral("workbook.xml"), "<workbook><sheets>" + sheets + "</sheets></workbook>"});
    parts.append({QStringLiteral("styles.xml"),
                  "<styles><fonts><font name=\"Arial\" sz=\"10\"/><font name=\"Arial\" sz=\"10\" b=\"1\"/></fonts>"
                  "<formats><nf t=\"16\"><s nPre=\"1\" eST=\"16\"><y t=\"-5\" st=\"0\"/></s></nf></formats>"
                  "<styles><style fontIdx=\"0\"/><style fontIdx=\"1\" Halign=\"2\" bkColor=\"DDDDDD\" "
                  "bBottom=\"1,0\"/><style fontIdx=\"0\" bLeft=\"1,C0C0C0\" bRight=\"1,C0C0C0\"/>"
                  "<style fontIdx=\"0\" Halign=\"3\"/></styles></styles>"});
    parts.append({QStringLiteral("tables.xml"), "<tables/>"});
    parts.append({QStringLiteral("components.xml"),
                  "<components><components><c t=\"e\" h=\"Remark\" d=\"Remark\"/><c t=\"e\" h=\"Amount\" d=\"Amount\"/>"
                  "<c t=\"e\" h=\"Note\" d=\"Note\"/></components></components>"});
    for (int i = 0; i < options.Sheets; ++i)
        parts.append({QStringLiteral("sheets/sheet%1.xml").arg(i), Sheet(i, options)});
    parts.append({QStringLiteral("containers.xml"), "<containers/>"});
    return parts;
}

// The parts are not sorted here: props.xml comes first, whereas packing the same files from a
// folder would put components.xml first and so give different bytes.
QByteArray GenerateQstx(const TQstxGeneratorOptions& options) { return PackQstxParts(GenerateQstxParts(options)); }
