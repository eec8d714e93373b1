// The XML reader and writer against libxml2 alone, on a generated worksheet
// of about 50 MB (rows of cells with attributes, numbers and texts that need
// escaping).
//  - read: our pull reader walking every node, name, value and attribute
//    (as UTF-16 strings, or as views) against libxml2's text reader making the
//    same calls on the same bytes, with the same parser settings; in this
//    executable both sides reach libxml2 through the program's binding (its
//    forwarders stand in for the library's symbols). libxml2's reader reads
//    the bytes in place, ours pulls them from a QBuffer. read_ratios.py runs
//    the three walks interleaved and prints their ratios;
//  - the program's own caller: the event-style reader (every element with
//    its names, attributes and text as strings, end tags matched), keeping
//    nothing;
//  - write: our writer against libxml2's xmlTextWriter writing the same
//    document into memory.

#include "common/xml/MixedSAXReader.h"
#include "common/xml/SimpleXMLWriter.h"
#include "common/xml/XmlLibrary.h"
#include "common/xml/XmlTextReader.h"

#include <QBuffer>
#include <QString>
#include <benchmark/benchmark.h>

#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>

#include <cstring>
#include <vector>

namespace {

constexpr int Columns = 8;
constexpr int Rows = 105000;   // about 50 MB

struct Cell {
    QString ref, style, type, value;
    QByteArray refU, styleU, typeU, valueU;
};

struct Row {
    QString spans;
    QByteArray spansU;
    double height;
    std::vector<Cell> cells;
};

QString ColumnName(int c)
{
    return QString(QChar(u'A' + c));
}

const std::vector<Row>& Sheet()
{
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        out.reserve(Rows);
        for (int r = 1; r <= Rows; ++r) {
            Row row;
            row.spans = QStringLiteral("1:%1").arg(Columns);
            row.spansU = row.spans.toUtf8();
            row.height = 15 + (r % 4) * 0.25;
            for (int c = 0; c < Columns; ++c) {
                Cell cell;
                cell.ref = ColumnName(c) + QString::number(r);
                cell.style = QString::number((r + c) % 17);
                if (c % 3 == 2) {
                    cell.type = QStringLiteral("str");
                    cell.value = QStringLiteral(u"Société Générale & Co <%1> \"libellé\"").arg(r * c);
                } else {
                    cell.type = QStringLiteral("n");
                    cell.value = QString::number(r * 1.5 + c, 'g', 12);
                }
                cell.refU = cell.ref.toUtf8();
                cell.styleU = cell.style.toUtf8();
                cell.typeU = cell.type.toUtf8();
                cell.valueU = cell.value.toUtf8();
                row.cells.push_back(std::move(cell));
            }
            out.push_back(std::move(row));
        }
        return out;
    }();
    return rows;
}

void WriteOurs(QBuffer& out)
{
    TSimpleXMLWriter w(&out, true);
    w.StartElement(QStringLiteral("worksheet"));
    w.AddAttribute(QStringLiteral("xmlns"), QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.StartElement(QStringLiteral("sheetData"));
    int r = 0;
    for (const Row& row : Sheet()) {
        w.StartElement(QStringLiteral("row"));
        w.AddIntAttribute(QStringLiteral("r"), ++r);
        w.AddAttribute(QStringLiteral("spans"), row.spans);
        w.AddFloatAttribute(QStringLiteral("ht"), row.height);
        for (const Cell& cell : row.cells) {
            w.StartElement(QStringLiteral("c"));
            w.AddAttribute(QStringLiteral("r"), cell.ref);
            w.AddAttribute(QStringLiteral("s"), cell.style);
            w.AddAttribute(QStringLiteral("t"), cell.type);
            w.AddTextElement(QStringLiteral("v"), cell.value);
            w.EndElement();
        }
        w.EndElement();
    }
    w.EndElement();
    w.EndElement();
    if (!w.Finish()) abort();
}

const QByteArray& Document()
{
    static const QByteArray doc = [] {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        WriteOurs(out);
        return out.data();
    }();
    return doc;
}

// Every node's name and value, and every attribute's, as copies or, with
// `views`, as the texts the reader holds (for a caller that measures or
// compares them without keeping them). Each walk stays out of line so that a
// profiler can single it out (valgrind --toggle-collect='*WalkOurs*').
template <bool views>
[[gnu::noinline]] qsizetype WalkOurs(const QByteArray& doc)
{
    auto name = [](TXmlTextReader& r) {
        if constexpr (views)
            return r.GetNameView().size();
        else
            return r.GetName().size();
    };
    auto value = [](TXmlTextReader& r) {
        if constexpr (views)
            return r.GetValueView().size();
        else
            return r.GetValue().size();
    };
    QBuffer in;
    in.setData(doc);
    in.open(QIODevice::ReadOnly);
    TXmlTextReader reader(&in);
    qsizetype total = 0;
    while (reader.Read()) {
        const TXmlReaderNodeType type = reader.GetNodeType();
        total += name(reader);
        if (type != xntElement) {
            total += value(reader);
            continue;
        }
        total += reader.GetIsEmptyElement();
        if (!reader.GetHasAttributes()) continue;
        const int count = reader.GetAttributeCount();
        for (int i = 0; i < count; ++i) {
            reader.MoveToAttribute(i);
            total += value(reader);
            total += name(reader);
        }
        reader.MoveToElement();
    }
    return total;
}

template <bool views>
void ReadOurs(benchmark::State& state)
{
    const QByteArray& doc = Document();
    for (auto _ : state) benchmark::DoNotOptimize(WalkOurs<views>(doc));
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_ReadOurs(benchmark::State& state) { ReadOurs<false>(state); }
void BM_ReadOursViews(benchmark::State& state) { ReadOurs<true>(state); }

class TStreamingReader : public TMixedSAXReader<int> {
public:
    qsizetype total = 0;

protected:
    void StartElement(TSAXElement* element, bool& keep) override
    {
        total += element->GetAttributeCount();
        keep = false;
    }
    bool EndElement(TSAXElement* element) override
    {
        total += element->Text().size();
        return true;
    }
};

void BM_ReadEvents(benchmark::State& state)
{
    const QByteArray& doc = Document();
    for (auto _ : state) {
        QBuffer in;
        in.setData(doc);
        in.open(QIODevice::ReadOnly);
        TStreamingReader reader;
        reader.Parse(&in);
        benchmark::DoNotOptimize(reader.total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

size_t Len(const xmlChar* s)
{
    return s != nullptr ? strlen(reinterpret_cast<const char*>(s)) : 0;
}

[[gnu::noinline]] size_t WalkLibxml2(const QByteArray& doc)
{
    xmlTextReaderPtr reader = xmlReaderForMemory(doc.constData(), int(doc.size()), "", nullptr, 0);
    size_t total = 0;
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        total += Len(xmlTextReaderConstName(reader));
        if (type != XML_READER_TYPE_ELEMENT) {
            total += Len(xmlTextReaderConstValue(reader));
            continue;
        }
        total += xmlTextReaderIsEmptyElement(reader);
        if (xmlTextReaderHasAttributes(reader) != 1) continue;
        const int count = xmlTextReaderAttributeCount(reader);
        for (int i = 0; i < count; ++i) {
            xmlTextReaderMoveToAttributeNo(reader, i);
            total += Len(xmlTextReaderConstValue(reader));
            total += Len(xmlTextReaderConstName(reader));
        }
        xmlTextReaderMoveToElement(reader);
    }
    xmlFreeTextReader(reader);
    return total;
}

void BM_ReadLibxml2(benchmark::State& state)
{
    const QByteArray& doc = Document();
    InitXmlLibrary();
    for (auto _ : state) benchmark::DoNotOptimize(WalkLibxml2(doc));
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_WriteOurs(benchmark::State& state)
{
    Sheet();
    int64_t bytes = 0;
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        WriteOurs(out);
        bytes += out.size();
        benchmark::DoNotOptimize(out.data().constData());
    }
    state.SetBytesProcessed(bytes);
}

int AppendBytes(void* context, const char* data, int len)
{
    static_cast<QByteArray*>(context)->append(data, len);
    return len;
}

const xmlChar* X(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

void BM_WriteLibxml2(benchmark::State& state)
{
    Sheet();
    int64_t bytes = 0;
    for (auto _ : state) {
        // Into a growing byte array through an output callback, as our
        // writer writes into a memory stream.
        QByteArray buffer;
        xmlOutputBufferPtr output = xmlOutputBufferCreateIO(AppendBytes, nullptr, &buffer, nullptr);
        xmlTextWriterPtr w = xmlNewTextWriter(output);
        xmlTextWriterStartDocument(w, "1.0", "UTF-8", "yes");
        xmlTextWriterStartElement(w, X("worksheet"));
        xmlTextWriterWriteAttribute(w, X("xmlns"), X("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        xmlTextWriterStartElement(w, X("sheetData"));
        int r = 0;
        for (const Row& row : Sheet()) {
            xmlTextWriterStartElement(w, X("row"));
            xmlTextWriterWriteFormatAttribute(w, X("r"), "%d", ++r);
            xmlTextWriterWriteAttribute(w, X("spans"), X(row.spansU.constData()));
            xmlTextWriterWriteFormatAttribute(w, X("ht"), "%.15g", row.height);
            for (const Cell& cell : row.cells) {
                xmlTextWriterStartElement(w, X("c"));
                xmlTextWriterWriteAttribute(w, X("r"), X(cell.refU.constData()));
                xmlTextWriterWriteAttribute(w, X("s"), X(cell.styleU.constData()));
                xmlTextWriterWriteAttribute(w, X("t"), X(cell.typeU.constData()));
                xmlTextWriterWriteElement(w, X("v"), X(cell.valueU.constData()));
                xmlTextWriterEndElement(w);
            }
            xmlTextWriterEndElement(w);
        }
        xmlTextWriterEndDocument(w);
        xmlFreeTextWriter(w);
        bytes += buffer.size();
        benchmark::DoNotOptimize(buffer.constData());
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(BM_ReadOurs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadOursViews)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadLibxml2)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WriteLibxml2)->Unit(benchmark::kMillisecond)->MinTime(3);

BENCHMARK_MAIN();
