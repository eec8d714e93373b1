// Hostile questionnaires, each made in memory (tests/support/qst/QstxHostile.h
// and the builders below) and put through what a user does with a document:
// it is loaded by the program's reader under its own limits (answers into the
// viewer), then printed to PDF (from the viewer's tool bar, as a user does)
// and exported to XLSX. Prints one table: per case and step, the outcome,
// the time, the resident peak of the step above what the process held before
// it, and the verdict: refused clearly (the message), or loaded, printed and
// exported. Goal: each step under 2 s and 300 MB; a print or an export of a
// document of many pages may take longer (it shows its progress with Cancel)
// as long as it stays under 300 MB, and the print's time and memory a page
// are given.
//
// Each case runs in a child process of its own (the same program with
// "--case N"), under a memory ceiling and a time-out, so that one case that
// blows up costs its own row, not the table. Cases are one list (kCases): a
// new case is one line there.
//
// Usage: bench_qst_hostile [text]    runs the cases whose name holds `text`
// HX_HOSTILE_TIMEOUT (s, 300) and HX_HOSTILE_MEMORY (MiB, 6144) set the child's bounds;
// with HX_HOSTILE_KEEP naming a folder, each case's archive made in memory is
// written there as case-N.qstx, to be opened in the program.

#include "ProcessMemory.h"
#include "QstxHostile.h"

#include "common/lang/LanguageManager.h"
#include "common/progress/WorkTurns.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstReader.h"
#include "qst/gui/TfrmQstViewer.h"
#include "qst/print/QstPrinting.h"
#include "qst/print/QstPrintingHost.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/xlsx/ssXLSXPackage.h"
#include "spreadsheet/charts/ssChartPlotArea.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <zlib.h>

namespace {

// Letters that deflate about as well as prose does (a run of one byte would
// be refused by the archive's ratio limit before anything else is measured).
QByteArray ProseBytes(qsizetype size, unsigned seed = 1)
{
    std::mt19937 random(seed);
    static const char kLetters[] = "etaoinshrdlu cmfwypvbgkqjxz ETAOIN";
    QByteArray text(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        text[i] = kLetters[random() % (sizeof kLetters - 1)];
    return text;
}

QByteArray ColumnName(int col)
{
    QByteArray name;
    for (; col > 0; col = (col - 1) / 26)
        name.prepend(char('A' + (col - 1) % 26));
    return name;
}

// A printable sheet whose rows are made by `row(r)` (the row's cells).
QByteArray Sheet(int rows, const std::function<QByteArray(int)>& row, const QByteArray& view = "printable=\"1\"")
{
    QByteArray xml = "<sheet><view " + view + "/><rows>";
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\">" + row(r) + "</row>";
    return xml + "</rows></sheet>";
}

QByteArray WithSheet(const QByteArray& sheet)
{
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] = sheet;
    return archive.Pack();
}

// A pattern of two components with `lines` answered lines.
QByteArray AnsweredLines(int lines)
{
    QstxBuilder archive;
    archive.Parts["components.xml"] =
        "<components><components><c t=\"e\" h=\"Product\"/><c t=\"e\" h=\"Quantity\"/></components></components>";
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\"/><rows><row r=\"3\"><c c=\"1\" q=\"0\"/>"
                                         "<c c=\"2\" q=\"1\"/></row></rows></sheet>";
    archive.Parts["containers.xml"] =
        "<containers><patterns><p s=\"0\" name=\"Lines\" range=\"A3:B3\" addline=\"1\"/></patterns></containers>";
    QByteArray answers = "<answers><c i=\"0\">";
    for (int i = 0; i < lines; ++i)
        answers += "<r><v t=\"3\">P" + QByteArray::number(i) + "</v></r>";
    archive.Extra.push_back({"answers/Lines.xml", answers + "</c></answers>"});
    return archive.Pack();
}

// `count` numbers, ten a row.
QByteArray Values(int count)
{
    return WithSheet(Sheet(count / 10, [](int r) {
        QByteArray cells;
        for (int c = 1; c <= 10; ++c)
            cells += "<c c=\"" + QByteArray::number(c) + "\"><v>" + QByteArray::number(r * 10 + c) + "</v></c>";
        return cells;
    }));
}

// A print area of `rows` x 10 cells, a value at each end.
QByteArray TallPrintArea(int rows)
{
    const QByteArray view = "printable=\"1\" area=\"A1:J" + QByteArray::number(rows) + "\"";
    QByteArray sheet = "<sheet><view " + view + "/><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row><row r=\""
                       + QByteArray::number(rows) + "\"><c c=\"10\"><v>2</v></c></row></rows></sheet>";
    return WithSheet(sheet);
}

// A used range of `cols` columns and `rows` rows (two values at its
// corners), printed fit to the page's width: a page at the smallest scale
// holds thousands of columns and rows of cells.
QByteArray WideFitPage(int cols, int rows)
{
    QByteArray sheet = "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row><row r=\""
                       + QByteArray::number(rows) + "\"><c c=\"" + QByteArray::number(cols) + "\"><v>2</v></c></row></rows></sheet>";
    return WithSheet(sheet);
}

// `count` texts of `size` bytes, one a row.
QByteArray Texts(int count, qsizetype size)
{
    return WithSheet(Sheet(count, [size](int r) {
        return "<c c=\"1\"><v t=\"3\">" + ProseBytes(size, unsigned(r)) + "</v></c>";
    }));
}

// An entity of `size` bytes referred to 1,000 times.
QByteArray EntityReferences(int size)
{
    const QByteArray dtd = "<!DOCTYPE sheet [<!ENTITY e \"" + QByteArray(size, 'e') + "\">]>";
    return WithSheet(dtd + Sheet(10, [](int) { return "<c c=\"1\"><v t=\"3\">" + QByteArray("&e;").repeated(100) + "</v></c>"; }));
}

// `rows` x `cols` formulas, each the cell above plus one.
QByteArray FormulaGrid(int rows, int cols)
{
    return WithSheet(Sheet(rows, [cols](int r) {
        QByteArray cells;
        for (int c = 1; c <= cols; ++c) {
            const QByteArray formula = r == 1 ? QByteArray("1") : ColumnName(c) + QByteArray::number(r - 1) + "+1";
            cells += "<c c=\"" + QByteArray::number(c) + "\"><f>" + formula + "</f></c>";
        }
        return cells;
    }));
}

// `count` formulas, each the sum of `terms` cells of a column of values.
QByteArray LongFormulas(int count, int terms)
{
    return WithSheet(Sheet(count, [terms](int r) {
        QByteArray sum;
        for (int t = 1; t <= terms; ++t)
            sum += (t > 1 ? "+B" : "B") + QByteArray::number(t);
        return "<c c=\"1\"><f>" + sum + "</f></c><c c=\"2\"><v>" + QByteArray::number(r) + "</v></c>";
    }));
}

// A pattern whose model row holds `formulas` formulas over the row's first
// cells, its initial range `items` lines deep: each line repeats the row.
QByteArray PatternOfFormulas(int items, int formulas)
{
    QByteArray cells;
    for (int c = 1; c <= formulas; ++c)
        cells += "<c c=\"" + QByteArray::number(c) + "\"><f>IF(A3=\"\",0,LEN(A3))+B3*" + QByteArray::number(c) +
                 "</f></c>";
    const QByteArray last = ColumnName(formulas);
    QstxBuilder archive;
    archive.Parts["sheets/sheet0.xml"] =
        "<sheet><view printable=\"1\"/><rows><row r=\"3\">" + cells + "</row></rows></sheet>";
    archive.Parts["containers.xml"] = "<containers><patterns><p s=\"0\" name=\"Items\" range=\"A3:" + last +
                                      "3\" irange=\"A3:" + last + QByteArray::number(items + 2) +
                                      "\"/></patterns></containers>";
    return archive.Pack();
}

QByteArray WithPart(const QByteArray& part, const QByteArray& xml)
{
    QstxBuilder archive;
    archive.Parts[part] = xml;
    return archive.Pack();
}

// One formula of about `size` bytes: random numbers added up, which deflate
// as digits do (a run of one text would be refused by the ratio limit).
QByteArray HugeFormula(qsizetype size)
{
    std::mt19937 random(3);
    QByteArray formula;
    formula.reserve(size + 16);
    while (formula.size() < size)
        formula += QByteArray::number(quint32(random())) + '+';
    formula += '1';
    return WithSheet(Sheet(1, [&formula](int) { return "<c c=\"1\"><f>" + formula + "</f></c>"; }));
}

// `count` sheets whose names share their first 31 characters.
QByteArray SheetsSharingTheirStart(int count)
{
    QstxBuilder archive;
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        list += "<sheet name=\"Thirty-one characters long base " + QByteArray::number(i) + "\"/>";
        archive.Parts["sheets/sheet" + QByteArray::number(i) + ".xml"] =
            "<sheet><view printable=\"1\"/><rows><row r=\"1\"><c c=\"1\"><v>" + QByteArray::number(i)
            + "</v></c></row></rows></sheet>";
    }
    archive.Parts["workbook.xml"] = "<workbook><sheets>" + list + "</sheets></workbook>";
    return archive.Pack();
}

// Texts and a formula past what an XLSX cell takes: the export tells each.
QByteArray PastWhatACellTakes()
{
    return WithSheet(Sheet(100, [](int r) {
        return "<c c=\"1\"><v t=\"3\">" + ProseBytes(40000, unsigned(r)) + "</v></c><c c=\"2\"><f>1"
               + QByteArray("+1").repeated(5000) + "</f></c>";
    }));
}

// `rows` x `cols` cells from column `firstCol` on, each the formula
// `formula`; `extra(r)` adds cells of its own to row r.
QByteArray SameFormula(int rows, int cols, const QByteArray& formula, int firstCol = 1,
                       const std::function<QByteArray(int)>& extra = {})
{
    return WithSheet(Sheet(rows, [&](int r) {
        QByteArray cells = extra ? extra(r) : QByteArray();
        for (int c = firstCol; c < firstCol + cols; ++c)
            cells += "<c c=\"" + QByteArray::number(c) + "\"><f>" + formula + "</f></c>";
        return cells;
    }));
}

// A text of 32,000 characters in A100 and `count` formulas, ten a row from
// column B, each that text and one more character.
QByteArray ConcatenationsOfALongText(int count)
{
    return SameFormula(count / 10, 10, "$A$100&amp;\"x\"", 2, [](int r) {
        return r == 100 ? "<c c=\"1\"><v t=\"3\">" + ProseBytes(32000) + "</v></c>" : QByteArray();
    });
}

// `count` criteria of 40 stars, each another one, counted over `cells`
// texts of `size` characters: runs of "a" with a few "c", never a "b",
// where a matcher that backtracks over every star tries each way to share
// the text between the stars.
QByteArray WildcardCriteria(int count, int cells, qsizetype size)
{
    std::mt19937 random(7);
    return WithSheet(Sheet(cells, [&](int r) {
        QByteArray text(size, 'a');
        for (qsizetype i = 0; i < size; ++i)
            if (random() % 16 == 0)
                text[i] = 'c';
        QByteArray row = "<c c=\"1\"><v t=\"3\">" + text + "</v></c>";
        if (r <= count) {
            QByteArray pattern = "*";
            for (int star = 1; star < 40; ++star)
                pattern += (star == r ? "c*" : "a*");
            row += "<c c=\"2\"><f>COUNTIF(A1:A" + QByteArray::number(cells) + ",\"" + pattern + "b\")</f></c>";
        }
        return row;
    }));
}

// `count` look-ups, VLOOKUP and MATCH in turn, of a key into a table of
// 10,000 rows beside them.
QByteArray LookUps(int count)
{
    return WithSheet(Sheet(count, [](int r) {
        const QByteArray key = QByteArray::number((r * 7919) % 10000 + 1);
        const QByteArray row = QByteArray::number(r);
        const QByteArray look = r % 2 ? "VLOOKUP(" + key + ",A$1:B$10000,2,FALSE)" : "MATCH(" + key + ",A$1:A$10000,0)";
        QByteArray cells;
        if (r <= 10000)
            cells = "<c c=\"1\"><v>" + row + "</v></c><c c=\"2\"><v>" + QByteArray::number(r * 3) + "</v></c>";
        return cells + "<c c=\"3\"><f>" + look + "</f></c>";
    }));
}

// A chain of `count` cells each reading the one above through INDIRECT: the
// first formula calculated reads every other as its precedent.
QByteArray IndirectChain(int count)
{
    return WithSheet(Sheet(count, [count](int r) {
        const QByteArray formula = r == count ? QByteArray("1")
                                              : "INDIRECT(\"A" + QByteArray::number(r + 1) + "\")+1";
        return "<c c=\"1\"><f>" + formula + "</f></c>";
    }));
}

// A styles part of `count` fonts, of names that pass the ratio check.
QByteArray Fonts(int count)
{
    QByteArray fonts = "<styles><fonts>";
    for (int i = 0; i < count; ++i)
        fonts += "<font name=\"F" + QByteArray::number((quint64(i) * 2654435761u) % 1000000007u) + "\" sz=\""
                 + QByteArray::number(8 + i % 20) + "\"/>";
    return WithPart("styles.xml", fonts + "</fonts><styles><style fontIdx=\"0\"/></styles></styles>");
}

// A chart of `kind` ("lineChart", "areaChart", "radarChart") over `points`
// numbers of column A, each point labelled with its category: a text of
// `length` characters in column B, far wider than the room of a point.
QByteArray LabelledChart(const QByteArray& kind, int points, int length)
{
    const QByteArray words = ProseBytes(length, 7);
    QByteArray rows;
    rows.reserve(qsizetype(points) * (length + 80));
    for (int r = 1; r <= points; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c c=\"1\"><v>" + QByteArray::number(r % 97)
                + "</v></c><c c=\"2\"><v t=\"3\">" + words.mid(r % 7) + QByteArray::number(r) + "</v></c></row>";
    const QByteArray last = QByteArray::number(points);
    const QByteArray chart = "<chartSpace><chart><plotArea><" + kind + ">"
                             + (kind == "radarChart" ? QByteArray("<radarStyle val=\"marker\"/>") : QByteArray("<grouping val=\"standard\"/>"))
                             + "<ser><idx val=\"0\"/><order val=\"0\"/><dLbls><showLegendKey val=\"0\"/><showVal val=\"0\"/>"
                               "<showCatName val=\"1\"/><showSerName val=\"0\"/><showPercent val=\"0\"/></dLbls>"
                               "<cat><strRef><f>Q1!$B$1:$B$" + last + "</f></strRef></cat><val><numRef><f>Q1!$A$1:$A$" + last
                             + "</f></numRef></val></ser><axId val=\"1\"/><axId val=\"2\"/></" + kind + "><catAx><axId val=\"1\"/><delete val=\"0\"/>"
                               "<axPos val=\"b\"/><crossAx val=\"2\"/></catAx><valAx><axId val=\"2\"/><delete val=\"0\"/>"
                               "<axPos val=\"l\"/><crossAx val=\"1\"/></valAx></plotArea></chart></chartSpace>";
    QstxBuilder archive;
    // The chart 800 x 480 pixels beside the first columns, on the first page.
    archive.Parts["sheets/sheet0.xml"] = "<sheet><view printable=\"1\" area=\"A1:M32\"/><rows>" + rows + "</rows>"
                                         + "<charts><chart target=\"../charts/chart1.xml\"><sizesinfo type=\"1\" "
                                           "topLeft=\"3,1\" w=\"7620000\" h=\"4572000\"/></chart></charts></sheet>";
    archive.Extra.push_back({"charts/chart1.xml", chart});
    return archive.Pack();
}

// `sheets` printable sheets of `rows` x `cols` short texts each, over
// 4,096 fonts and 65,536 styles (each cell of its own style, the styles
// going round the sheets): a PDF of a page or so a sheet, thousands of pages.
QByteArray SheetsOfAPage(int sheets, int rows, int cols)
{
    QStringList names;
    QstxBuilder archive;
    for (int s = 0; s < sheets; ++s)
        names << QStringLiteral("S%1").arg(s);
    archive.Sheets(names);
    archive.Parts["styles.xml"] = QstxHostile::StylesPart(4096, 65536);
    for (int s = 0; s < sheets; ++s) {
        QByteArray xml = "<sheet><view printable=\"1\" grid=\"1\"/><rows>";
        for (int r = 1; r <= rows; ++r) {
            xml += "<row r=\"" + QByteArray::number(r) + "\">";
            for (int c = 1; c <= cols; ++c)
                xml += "<c c=\"" + QByteArray::number(c) + "\" s=\"" + QByteArray::number((s * rows * cols + r * cols + c) % 65536)
                       + "\"><v t=\"3\">" + ProseBytes(12, unsigned(s * 1000 + r * 10 + c)) + "</v></c>";
            xml += "</row>";
        }
        archive.Parts["sheets/sheet" + QByteArray::number(s) + ".xml"] = xml + "</rows></sheet>";
    }
    return archive.Pack();
}

struct TCase {
    const char* Name;
    std::function<QByteArray()> Make;  // the archive's bytes
    TQuestionnaire::TMode Mode = TQuestionnaire::Answer;
    qint64 SparseFileSize = 0;         // above 0: a sparse file of this size is opened instead
    qint64 StoredZeros = 0;            // above 0: Make's archive and a stored entry of this many zeros, from a file
    const char* ZerosName = "extra/film.bin";
};

// `archive` and one more entry, `name` of `size` zero bytes stored as they
// are (a hole of the file), written to `path`: a valid questionnaire of any
// size whose parts are those of `archive`. The new entry goes after the
// others, so that their offsets hold.
bool WriteWithStoredZeros(const QString& path, const QByteArray& archive, const QByteArray& name, qint64 size)
{
    const qsizetype end = archive.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || end + 22 > archive.size())
        return false;
    const auto word = [&](qsizetype at, int bytes) {
        quint32 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(archive[at + i]);
        return value;
    };
    const quint32 entries = word(end + 10, 2);
    const quint32 directorySize = word(end + 12, 4);
    const quint32 directoryAt = word(end + 16, 4);
    uLong crc = crc32(0, nullptr, 0);
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = size; left > 0; left -= zeros.size())
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.constData()), uInt(std::min<qint64>(left, zeros.size())));
    QByteArray out;
    const auto put = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(archive.left(directoryAt)) != directoryAt)
        return false;
    // Its local header, then the zeros as a hole.
    put(0x04034b50u, 4), put(20, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2), put(quint32(crc), 4);
    put(quint32(size), 4), put(quint32(size), 4), put(quint32(name.size()), 2), put(0, 2);
    out += name;
    if (file.write(out) != out.size() || !file.resize(file.pos() + size) || !file.seek(file.size()))
        return false;
    const qint64 newDirectoryAt = file.pos();
    out = archive.mid(directoryAt, directorySize);
    put(0x02014b50u, 4), put(20, 2), put(20, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2), put(quint32(crc), 4);
    put(quint32(size), 4), put(quint32(size), 4), put(quint32(name.size()), 2), put(0, 2), put(0, 2), put(0, 2);
    put(0, 2), put(0, 4), put(directoryAt, 4);
    out += name;
    const qint64 newDirectorySize = out.size();
    put(0x06054b50u, 4), put(0, 2), put(0, 2), put(entries + 1, 2), put(entries + 1, 2);
    put(quint32(newDirectorySize), 4), put(quint32(newDirectoryAt), 4), put(0, 2);
    return file.write(out) == out.size();
}

const TCase kCases[] = {
    {"5000x5000 PNG x 40", [] { return QstxHostile::SharedPicture(40, 5000, 5000); }},
    {"1,000 media of 1 MiB", [] { return QstxHostile::ManyMedia(1000); }},
    {"1,100 media of 1 MiB", [] { return QstxHostile::ManyMedia(1100); }},
    {"1,100 comments of 1 MiB", [] { return QstxHostile::ManyComments(1100); }},
    {"irange of 1,000,000 rows", [] { return QstxHostile::TallInitialRange(1000000); }},
    {"irange of 10,000 rows", [] { return QstxHostile::TallInitialRange(10000); }},
    {"picture without sizesinfo", [] { return QstxHostile::PictureWithoutSizes(); }},
    {"answered lines 100,000", [] { return AnsweredLines(100000); }},
    {"answered lines 500,000", [] { return AnsweredLines(500000); }},
    {"answered lines 1,000,000", [] { return AnsweredLines(1000000); }},
    {"print area 9.9 M cells", [] { return TallPrintArea(990000); }},
    // Fitted to the paper's width at the smallest scale, a page holds some
    // 1,100 columns by 1,400 rows: it is built and drawn in bands of rows.
    {"page of 1,400 x 1,400 cells fit to width", [] { return WideFitPage(1400, 1400); }},
    {"1,000,000 values", [] { return Values(1000000); }},
    {"one text of 100 MB", [] { return Texts(1, 100 << 20); }},
    {"200 texts of 1 MB", [] { return Texts(200, 1 << 20); }},
    {"one text of 30 MB", [] { return Texts(1, 30 << 20); }},
    {"entity of 5 KB x 1,000", [] { return EntityReferences(5 << 10); }},
    {"entity of 306 KB x 1,000", [] { return EntityReferences(306 << 10); }},
    {"sparse file of 2 GB", {}, TQuestionnaire::Answer, qint64(2) << 30},
    {"sparse file of 40 GB", {}, TQuestionnaire::Answer, qint64(40) << 30},
    {"16-bit PNG 5000x5000 x 2", [] { return QstxHostile::DistinctPictures(2, 5000, 5000, true); }},
    {"16-bit PNG 5000x5000 x 1", [] { return QstxHostile::DistinctPictures(1, 5000, 5000, true); }},
    {"16-bit PNG 4000x4000 x 8", [] { return QstxHostile::DistinctPictures(8, 4000, 4000, true); }},
    {"10,000 formulas of 100 terms", [] { return LongFormulas(10000, 100); }},
    {"1,000,000 formulas", [] { return FormulaGrid(100000, 10); }},
    {"100,000 VLOOKUP/MATCH", [] { return LookUps(100000); }},
    {"INDIRECT chain of 100,000", [] { return IndirectChain(100000); }},
    {"1,000,000 fonts", [] { return Fonts(1000000); }},
    {"pattern 10,000 x 100 formulas", [] { return PatternOfFormulas(10000, 100); }},
    // The same rows, a quarter of them, and a tenth of the columns: what a page
    // costs follows the cells it shows (a hundred columns fit to a page's
    // width put some 59,000 cells on each page), not the pattern's length.
    {"pattern 2,500 x 100 formulas", [] { return PatternOfFormulas(2500, 100); }},
    {"pattern 10,000 x 10 formulas", [] { return PatternOfFormulas(10000, 10); }},
    {"props of another root", [] { return WithPart("props.xml", "<sheet version=\"7\"/>"); }},
    {"sheet of another root", [] { return WithPart("sheets/sheet0.xml", "<props><rows><row r=\"1\"><c c=\"1\"><v>1</v></c></row></rows></props>"); }},
    {"irange past the last row", [] { return WithPart("containers.xml", "<containers><patterns><p s=\"0\" name=\"Low\" range=\"A1048570:C1048570\" irange=\"A1048570:C1048580\"/></patterns></containers>"); }},
    {"zoom 0", [] { return WithPart("sheets/sheet0.xml", "<sheet><view printable=\"1\" zoom=\"0\"/></sheet>"); }},
    {"zoom -50", [] { return WithPart("sheets/sheet0.xml", "<sheet><view printable=\"1\" zoom=\"-50\"/></sheet>"); }},
    {"formula of 30 MB", [] { return HugeFormula(30 << 20); }},
    {"sparse file of 900 MB", {}, TQuestionnaire::Answer, qint64(900) << 20},
    // A valid questionnaire of small parts in a large file: what is opened
    // costs its parts, not the file; a media of 900 MB is refused by its size.
    {"900 MB archive, a 900 MB media", [] { return QstxBuilder().Pack(); }, TQuestionnaire::Design, 0,
     qint64(900) << 20, "medias/film.bin"},
    {"900 MB archive, small parts, answers", [] {
         QstxBuilder archive;
         QstxEntry answers;
         answers.Name = "answers/answers.xml";
         answers.Data = "<answers/>";
         archive.Extra.push_back(answers);
         return archive.Pack();
     }, TQuestionnaire::Answer, 0, qint64(900) << 20},
    {"900 MB archive, small parts, design", [] { return QstxBuilder().Pack(); }, TQuestionnaire::Design, 0,
     qint64(900) << 20},
    {"grey JPEG 8000x8000 x 4", [] { return QstxHostile::GreyJpegs(4, 8000); }},
    // The same shown at their size, the sheet printed on one page: what a
    // page draws of a picture is made from its pixels where they lie.
    {"grey JPEG 8000x8000 x 4 shown", [] { return QstxHostile::GreyJpegs(4, 8000, true); }},
    {"1,100 sheets of one 31-character start", [] { return SheetsSharingTheirStart(1100); }},
    {"100 texts and formulas past a cell", [] { return PastWhatACellTakes(); }},
    // Texts the formulas compute: what they may hold together is bounded
    // with the texts read.
    {"REPT of 32,766 x 100,000", [] { return SameFormula(10000, 10, "REPT(\"ab\",16383)"); }},
    {"32,000 characters & x 100,000", [] { return ConcatenationsOfALongText(100000); }},
    // Wildcard criteria: time bounded by the text's length times the pattern's.
    {"COUNTIF 40 stars x 8 over 300 x 30,000", [] { return WildcardCriteria(8, 300, 30000); }},
    // Merged areas: their marks and their count.
    {"merged 64x64 x 999,999", [] { return QstxHostile::MergedAreas(999999, 64, 64); }},
    {"merged 64x64 x 64 (bound)", [] { return QstxHostile::MergedAreas(64, 64, 64); }},
    {"merged 2x1 x 1,000,000", [] { return QstxHostile::MergedAreas(1000000, 2, 1); }},
    {"merged 2x1 x 65,536 (bound)", [] { return QstxHostile::MergedAreas(65536, 2, 1); }},
    // Pictures filling charts.
    {"chart fill 5600x5600 x 40", [] { return QstxHostile::ChartPictureFill(40); }},
    {"chart fill 5600x5600 x 1", [] { return QstxHostile::ChartPictureFill(1); }},
    // Chart points.
    {"chart of 1,000,000 points", [] { return QstxHostile::ChartOfPoints(1000000, 1, 1, 1000); }},
    {"chart 100 series x 1,000,000", [] { return QstxHostile::ChartOfPoints(1000000, 100, 1, 1000); }},
    {"64 charts of 1,000,000 points", [] { return QstxHostile::ChartOfPoints(1000000, 1, 64, 1000); }},
    {"chart of 131,072 points (bound)", [] { return QstxHostile::ChartOfPoints(131072, 1, 1, 16); }},
    {"32 charts of 4,096 points (bound)", [] { return QstxHostile::ChartOfPoints(4096, 1, 32); }},
    // Thirty series under the points' bound, drawn by 32 charts: a print of
    // many drawings, whose memory is a page's.
    {"32 charts of 30 series x 4,096", [] { return QstxHostile::ChartOfPoints(4096, 30, 32); }},
    {"chart of 1,000,000 literal points", [] { return QstxHostile::ChartOfLiteralPoints(1000000); }},
    {"chart of 99,000 literal points", [] { return QstxHostile::ChartOfLiteralPoints(99000); }},
    // Labels of 200 characters at each of 10,000 points: the first view
    // lays out and draws every one.
    {"line chart 10,000 labels of 200", [] { return LabelledChart("lineChart", 10000, 200); }},
    {"area chart 10,000 labels of 200", [] { return LabelledChart("areaChart", 10000, 200); }},
    {"radar chart 10,000 labels of 200", [] { return LabelledChart("radarChart", 10000, 200); }},
    // The lists of a sheet part, at the old bound and at the bound.
    {"1,000,000 validation rules", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::Validations, 1000000); }},
    {"1,000,000 conditional formats", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::ConditionalFormats, 1000000); }},
    {"1,000,000 links", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::Links, 1000000); }},
    {"1,000,000 data sources", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::DataSources, 1000000); }},
    {"1,000,000 row spans", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::RowSpans, 1000000); }},
    {"131,072 validation rules (bound)", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::Validations, 131072); }},
    {"131,072 conditional formats (bound)", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::ConditionalFormats, 131072); }},
    {"131,072 links (bound)", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::Links, 131072); }},
    {"131,072 data sources (bound)", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::DataSources, 131072); }},
    {"131,072 row spans (bound)", [] { return QstxHostile::SheetListItems(QstxHostile::SheetList::RowSpans, 131072); }},
    {"4,096 sheets", [] { return QstxHostile::ManySheets(4096); }},
    // Every bound near its top at once: each alone loads, together they
    // would pass what a document may hold.
    {"all bounds at once", [] { return QstxHostile::AllBoundsAtOnce(); }},
    {"all bounds at once, 4,096 sheets", [] { return QstxHostile::AllBoundsAtOnce(4096); }},
    // The same without the picture: what the budget lets through loads,
    // prints and exports within the same figure.
    {"all bounds at once but the picture", [] { return QstxHostile::AllBoundsAtOnce(4090, false); }},
    // The same bounds, every sheet printable: the largest document a print
    // goes through, some thousands of pages, exported as the viewer's tool
    // bar exports it.
    {"all bounds printed, 4,090 sheets", [] { return QstxHostile::AllBoundsPrinted(4090); }},
    // The same, its chart on the first page: the progress window and its
    // Cancel come while that page's chart is laid out.
    {"all bounds printed, chart on the first page", [] { return QstxHostile::AllBoundsPrinted(4090, 0); }},
    // What a print of many sheets holds past a page: the sheets of 320
    // cells of as many styles name the same faces again and again, the
    // sheets of one cell make a document of thousands of pages.
    {"500 printed sheets of 320 styles", [] { return SheetsOfAPage(500, 40, 8); }},
    {"4,090 printed sheets of a cell", [] { return SheetsOfAPage(4090, 1, 1); }},
    // Lists far past their bound: counted as they stream, refused before
    // they are built.
    {"1,000,000 styles", [] { return QstxHostile::ManyStyles(1, 1000000); }},
    {"1,000,000 fonts", [] { return QstxHostile::ManyStyles(1000000, 0); }},
    {"1,048,577 components", [] { return QstxHostile::ManyComponents((1 << 20) + 1); }},
    {"65,536 styles, 4,096 fonts (bound)", [] { return QstxHostile::ManyStyles(4096, 65536); }},
    {"65,536 styles of one font", [] { return QstxHostile::ManyStyles(1, 65536); }},
    {"4,096 fonts of as many faces", [] { return QstxHostile::ManyStyles(4096, 1); }},
    {"group 4,000 items x 1,000 formulas", [] { return QstxHostile::GroupOfFormulas(4000, 1000); }},
    // Copies are charged to the budget: a real questionnaire's sites load,
    // and copies near the budget's top.
    {"group 100 items x 5,300 cells", [] { return QstxHostile::GroupOfCells(100, 5000, 300); }},
    {"group 1,600 items x 1,000 formulas (budget)", [] { return QstxHostile::GroupOfFormulas(1600, 1000); }},
    // Copies of what reading the master once charged little or nothing for:
    // each is charged what it holds, refused past the budget before any copy
    // is made, loaded within it.
    {"group 400 items x 300,000 empty styled component cells",
     [] { return QstxHostile::GroupOfComponentCells(400, 300000); }},
    {"group 20 items x 100,000 empty styled component cells (budget)",
     [] { return QstxHostile::GroupOfComponentCells(20, 100000); }},
    {"3,000,000 empty component cells", [] { return QstxHostile::GroupOfComponentCells(0, 3000000, false); }},
    {"group 400 items x 20 formulas of 8,000 terms", [] { return QstxHostile::GroupOfLongFormulas(400, 20, 8000); }},
    {"group 34 items x 20 formulas of 8,000 terms (budget)",
     [] { return QstxHostile::GroupOfLongFormulas(34, 20, 8000); }},
    {"group 400 items x 20,000 local names", [] { return QstxHostile::GroupOfLocalNames(400, 20000); }},
    {"group 50 items x 20,000 local names (budget)", [] { return QstxHostile::GroupOfLocalNames(50, 20000); }},
    {"group 400 items x sized last row and column", [] { return QstxHostile::GroupOfSizedLastRow(400, true); }},
    {"group 8 items x sized last row and column (budget)", [] { return QstxHostile::GroupOfSizedLastRow(8, true); }},
};
constexpr int kCaseCount = int(sizeof kCases / sizeof kCases[0]);

QString OneLine(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).left(150); }

// What the parts of a ZIP archive hold once inflated: the sum of the sizes its
// central directory gives (0 for bytes that are no archive).
qint64 UnpackedBytes(const QByteArray& zip)
{
    auto word = [&](qsizetype at, int bytes) {
        quint64 value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | quint8(zip[at + i]);
        return value;
    };
    qint64 total = 0;
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= zip.size(); at = zip.indexOf("PK\x01\x02", at + 46))
        total += qint64(word(at + 24, 4));
    return total;
}

// The pages of a PDF the printing system wrote (each page object names its type).
int PdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression kPage(QStringLiteral("/Type\\s*/Page(?!s)"));
    return int(QString::fromLatin1(file.readAll()).count(kPage));
}

// How soon the progress window's Cancel must answer during a long step, in ms.
constexpr double kCancelGoalMs = 500;

// The longest the program left its events unserved (the progress window's
// Cancel unreachable) during `step`, in ms: a timer of 10 ms notes when it
// is served, which only happens where the step lets events through.
template <typename F>
double LongestWaitMs(F&& step)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    step();
    ticks.stop();
    return double(std::max(longest, clock.elapsed() - last));
}

// The longest `step` (a load) went without giving its progress window a
// turn, in ms: the longest a Cancel would wait to be heard.
template <typename F>
double LongestTurnGapMs(F&& step)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    const TWorkTurns turns(
        [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            return true;
        },
        std::chrono::milliseconds(0));
    step();
    return double(std::max(longest, clock.elapsed() - last));
}

// What the user answers the viewer's PDF export: the file `path`, the
// options as they are, and no program opened on the file. It notes how long
// after the file is chosen the export's progress window shows.
class TChosenPDFFile : public IQstPrintingHost, public QObject {
public:
    explicit TChosenPDFFile(QString path) : m_path(std::move(path)) { qApp->installEventFilter(this); }
    bool EditPDFExportOptions(TQstPDFExportOptions&, bool, QWidget*) override { return true; }
    QString ChoosePDFFile(const QString&, const QString&, QWidget*) override
    {
        m_chosen.start();
        m_shownAfter = -1;
        return m_path;
    }
    void OpenExportedDocument(const QString&, QWidget*) override {}
    // Milliseconds from the file chosen to the progress window shown; -1: never shown.
    qint64 ProgressShownAfter() const { return m_shownAfter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_shownAfter < 0 && m_chosen.isValid()
            && watched->objectName() == QLatin1String("ProgressDialog"))
            m_shownAfter = m_chosen.elapsed();
        return false;
    }

private:
    QString m_path;
    QElapsedTimer m_chosen;
    qint64 m_shownAfter = -1;
};

// One case, in this process: one line per step, then the verdict.
int RunCase(const TCase& c)
{
    TOperatorCharTable::Initialize();
    // The whole engine, its worksheet functions with it, as the program's
    // start-up installs it: without them every call of one is #NAME? and
    // costs nothing.
    InstallCalculationEngine();
    QstComponentRegistry::RegisterStandardKinds();
    // The charts' groups, as the program's start-up installs them: without
    // them a chart part reads no series, and a chart costs nothing.
    InstallChartGraphics();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    QTemporaryDir dir;
    TQstDocumentReaders readers;
    // Answers are opened in the viewer, as the program opens them: its PDF
    // is the one its tool bar exports, of the document it shows.
    std::unique_ptr<TfrmQstViewer> viewer;
    std::unique_ptr<TQuestionnaire> designed;
    if (c.Mode == TQuestionnaire::Answer)
        viewer = std::make_unique<TfrmQstViewer>();
    else
        designed = std::make_unique<TQuestionnaire>(c.Mode);
    TQuestionnaire& q = viewer ? viewer->Questionnaire() : *designed;
    q.SetReaders(&readers);
    QString message;
    bool loaded = false;
    qint64 size = c.SparseFileSize;
    qint64 unpacked = 0;
    TStep load;
    double loadWait = 0;
    if (c.SparseFileSize > 0) {
        QFile file(dir.filePath(QStringLiteral("sparse.qstx")));
        if (!file.open(QIODevice::ReadWrite) || !file.resize(c.SparseFileSize)) {
            std::printf("  cannot make the sparse file\n");
            return 1;
        }
        file.seek(0);
        load = Measure([&] { loadWait = LongestTurnGapMs([&] { loaded = q.LoadFromStream(file, false, message); }); });
    } else if (c.StoredZeros > 0) {
        const QByteArray small = c.Make();
        const QString path = dir.filePath(QStringLiteral("large.qstx"));
        if (!WriteWithStoredZeros(path, small, c.ZerosName, c.StoredZeros)) {
            std::printf("  cannot make the large archive\n");
            return 1;
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        size = file.size();
        load = Measure([&] { loadWait = LongestTurnGapMs([&] { loaded = q.LoadFromStream(file, false, message); }); });
    } else {
        QByteArray bytes = c.Make();
        // Kept for a look in the program itself (`hxclient FILE.qstx`).
        if (const QString keep = qEnvironmentVariable("HX_HOSTILE_KEEP"); !keep.isEmpty()) {
            QFile kept(QDir(keep).filePath(QStringLiteral("case-%1.qstx").arg(&c - kCases)));
            if (!kept.open(QIODevice::WriteOnly) || kept.write(bytes) != bytes.size())
                std::printf("  cannot keep the archive in %s\n", qPrintable(keep));
        }
        size = bytes.size();
        unpacked = UnpackedBytes(bytes);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        load = Measure([&] { loadWait = LongestTurnGapMs([&] { loaded = q.LoadFromStream(stream, false, message); }); });
    }
    bool within = load.Seconds < 2 && load.PeakMB < 300;
    std::printf("%-30s %11lld B  load    %-8s %8.3f s %8.1f MB  Cancel within %.0f ms\n", c.Name,
                static_cast<long long>(size), loaded ? "loaded" : "refused", load.Seconds, load.PeakMB, loadWait);
    if (loaded && unpacked > 0) {
        // The memory goal of a loaded document: three times what its parts
        // hold once inflated, plus 50 MB.
        const double goal = 3.0 * double(unpacked) / (1 << 20) + 50;
        std::printf("%-30s   unpacked %.1f MB: memory goal %.1f MB %s\n", "", double(unpacked) / (1 << 20), goal,
                    load.PeakMB <= goal ? "met" : "not met");
    }
    // A load long enough to show its progress window is cancelled midway, as
    // the window's Cancel does: how long until the document is gone.
    if (loaded && load.Seconds > 0.5 && c.SparseFileSize == 0 && c.StoredZeros == 0) {
        QByteArray bytes = c.Make();
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        const qint64 midway = qint64(load.Seconds * 500);
        clock.start();
        {
            TQuestionnaire cancelled(c.Mode);
            cancelled.SetReaders(&readers);
            const TWorkTurns turns([&] {
                if (clock.elapsed() < midway)
                    return true;
                cancelledAt = clock.elapsed();
                return false;
            });
            QString ignored;
            cancelled.LoadFromStream(stream, false, ignored);
        }
        std::printf("%-30s   cancelled at %.2f s: document gone %lld ms later\n", "", double(cancelledAt) / 1000,
                    static_cast<long long>(clock.elapsed() - cancelledAt));
    }
    if (!loaded) {
        std::printf("%-30s   message: %s\n", "", qPrintable(OneLine(message)));
        std::printf("%-30s   verdict: %s\n", "", within && !message.isEmpty() ? "refused clearly" : "OVER GOAL");
        return 0;
    }
    bool printed = false;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    const auto chooser = std::make_shared<TChosenPDFFile>(pdf);
    SetQstPrintingHost(chooser);
    if (viewer) {
        viewer->resize(1366, 768);
        // The first view: the window shown and its sheet drawn.
        double viewWait = 0;
        const TStep view = Measure([&] {
            viewWait = LongestWaitMs([&] {
                viewer->show();
                viewer->grab();
                QCoreApplication::processEvents();
            });
        });
        std::printf("%-30s %13s  view    %-8s %8.3f s %8.1f MB  Cancel within %.0f ms\n", "", "", "shown", view.Seconds,
                    view.PeakMB, viewWait);
    }
    double printWait = 0;
    const TStep print = Measure([&] {
        printWait = LongestWaitMs([&] {
            if (viewer) {
                // Every printable sheet, as the viewer's tool bar exports them.
                viewer->acFilePDFExport->trigger();
                printed = TQstPrintingSystem::Of(q).LastError.isEmpty() && QFileInfo::exists(pdf);
            } else {
                printed = TQstPrintingSystem::Of(q).ExportToPDF(nullptr, pdf);
            }
        });
    });
    std::printf("%-30s %13s  print   %-8s %8.3f s %8.1f MB  %lld B, Cancel within %.0f ms\n", "", "",
                printed ? "pdf" : "no pdf", print.Seconds, print.PeakMB, static_cast<long long>(QFileInfo(pdf).size()),
                printWait);
    if (!printed)
        std::printf("%-30s   message: %s\n", "", qPrintable(OneLine(TQstPrintingSystem::Of(q).LastError)));
    if (viewer && chooser->ProgressShownAfter() >= 0)
        std::printf("%-30s   progress window shown %lld ms after the file was chosen\n", "",
                    static_cast<long long>(chooser->ProgressShownAfter()));
    // A large document may print for longer than the goal: its print shows
    // its progress with a Cancel that answers within half a second, and what
    // it must hold to is a memory bounded by a page and a steady time a page.
    const int pages = printed ? PdfPageCount(pdf) : 0;
    const bool longPrint = print.PeakMB < 300 && print.Seconds >= 2 && printWait <= kCancelGoalMs;
    if (pages > 0)
        std::printf("%-30s   %d pages: %.1f ms and %.3f MB a page\n", "", pages, print.Seconds * 1000 / pages,
                    print.PeakMB / pages);
    within = within && ((print.Seconds < 2 && print.PeakMB < 300) || longPrint);
    bool exported = false;
    QStringList warnings;
    QString exportMessage;
    const QString xlsx = dir.filePath(QStringLiteral("out.xlsx"));
    // The longest the export went without asking its progress, as the viewer's window hears it.
    QElapsedTimer exportClock;
    qint64 lastAsked = 0, exportWait = 0;
    const TStep exportStep = Measure([&] {
        exportClock.start();
        exported = q.ExportToXLSX(xlsx, warnings, exportMessage, [&](const TssXLSXProgress&) {
            const qint64 now = exportClock.elapsed();
            exportWait = std::max(exportWait, now - lastAsked);
            lastAsked = now;
            return true;
        });
        exportWait = std::max(exportWait, exportClock.elapsed() - lastAsked);
    });
    std::printf("%-30s %13s  export  %-8s %8.3f s %8.1f MB  %lld B, Cancel within %lld ms\n", "", "",
                exported ? "xlsx" : "no xlsx", exportStep.Seconds, exportStep.PeakMB,
                static_cast<long long>(QFileInfo(xlsx).size()), static_cast<long long>(exportWait));
    if (!exported)
        std::printf("%-30s   message: %s\n", "", qPrintable(OneLine(exportMessage)));
    else if (!warnings.isEmpty())
        std::printf("%-30s   %lld warnings, the first: %s\n", "", static_cast<long long>(warnings.size()),
                    qPrintable(OneLine(warnings.front())));
    // The workbook of a large document is written with its progress and
    // Cancel as a print is: its bounds are memory and how soon Cancel answers.
    const bool longExport = exported && exportStep.PeakMB < 300 && exportStep.Seconds >= 2 && exportWait <= kCancelGoalMs;
    within = within && ((exportStep.Seconds < 2 && exportStep.PeakMB < 300) || longExport);
    std::printf("%-30s   verdict: %s%s\n", "", within ? "loads, prints, exports" : "OVER GOAL",
                within && (longPrint || longExport) ? " (a large document: long steps show their progress)" : "");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--case") {
        const int index = QByteArray(argv[2]).toInt();
        const rlim_t ceiling = rlim_t(qEnvironmentVariableIntValue("HX_HOSTILE_MEMORY") > 0
                                          ? qEnvironmentVariableIntValue("HX_HOSTILE_MEMORY")
                                          : 6144) << 20;
        const rlimit limit{ceiling, ceiling};
        setrlimit(RLIMIT_AS, &limit);
        // A line per step as it ends: the steps of a case stopped later still show.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        // Offscreen unless a display is asked for (QT_QPA_PLATFORM=xcb under Xvfb shows the real windows).
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const int result = index >= 0 && index < kCaseCount ? RunCase(kCases[index]) : 2;
        std::fflush(stdout);
        return result;
    }
    QCoreApplication app(argc, argv);
    const QString filter = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int timeout = qEnvironmentVariableIntValue("HX_HOSTILE_TIMEOUT") > 0
                            ? qEnvironmentVariableIntValue("HX_HOSTILE_TIMEOUT")
                            : 300;
    std::printf("%-30s %13s  %-7s %-8s %10s %11s\n", "case", "size", "step", "outcome", "time", "peak");
    std::fflush(stdout);
    for (int i = 0; i < kCaseCount; ++i) {
        if (!filter.isEmpty() && !QString::fromUtf8(kCases[i].Name).contains(filter, Qt::CaseInsensitive))
            continue;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), QString::number(i)});
        QElapsedTimer clock;
        clock.start();
        const bool ended = child.waitForFinished(timeout * 1000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        std::fputs(child.readAllStandardOutput().constData(), stdout);
        if (!ended)
            std::printf("%-30s   verdict: OVER GOAL (stopped after %d s)\n", kCases[i].Name, timeout);
        else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            std::printf("%-30s   verdict: OVER GOAL (ended by %s after %.1f s)\n", kCases[i].Name,
                        child.exitStatus() != QProcess::NormalExit ? "a signal" : "a failure",
                        double(clock.elapsed()) / 1000.0);
        std::fflush(stdout);
    }
    return 0;
}
