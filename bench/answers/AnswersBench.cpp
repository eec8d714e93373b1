// Decoding a large answers reply against libxml2 alone parsing the same
// document into a tree, in two shapes:
//  - Wide: 20,000 lines of 40 columns (22 system columns, 18 axes), 5,000
//    entities (about 24 MB);
//  - Million: 10^6 lines of 8 columns (7 system columns, 1 axis), 250,000
//    entities (about 200 MB).
// Ours: the reply's text (UTF-16, as the program holds it) decoded into the
// answer table and the entities, as the list command does (DecodeAnswersReply);
// Libxml: xmlReadMemory on the same UTF-8 bytes, then freed.
// Run one filter per process to read each one's peak memory (the counter
// "peak_rss_MB" is the process's high-water mark so far, "growth_MB" how far
// the benchmark raised it); compare.py runs both sides in turn and prints
// their ratios.

#include "hxclient/objects/HxAnswersReply.h"
#include "common/xml/XmlLibrary.h"
#include "common/xml/XmlTreeParse.h"
#include "hxclient/xml/HxXmlDocument.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

#include <vector>

namespace {

const char* const kSystemColumns[] = {
    "AId", "DateEnvoiQst", "DateEnvoi", "ValidationStatus", "ValidationComment", "ValidationTime",
    "Validator", "EMail", "QId", "RefusStatus", "QstClosed", "HasValidationRight", "HasQViewRight",
    "HasAViewRight", "HasAcceptRefusedRight", "HasRelanceRight", "HasCloseQstRight", "EffAddr", "Comment",
    "Rep_Certif", "HasAViewRightForModif", "HasQViewRightForModif"};

struct TShape {
    int Lines;
    int LinesPerEntity;
    // Fields of kSystemColumns sent, in column order.
    std::vector<int> System;
    int Axes;
};

const TShape kWide{20000, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 18};
const TShape kMillion{1000000, 4, {0, 1, 2, 3, 7, 8, 13}, 1};

// Axis 0 is the key, 1 the e-mail, 2 a validation axis; 3 a date, 4 and 5 numbers.
const char* AxisType(int axis)
{
    return axis == 3 ? "System.DateTime" : axis == 4 || axis == 5 ? "System.Double" : "System.String";
}

QString AxisValue(int entity, int line, int axis)
{
    switch (axis) {
    case 0: return QStringLiteral("ENT-%1").arg(entity, 6, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("contact%1@example.org").arg(entity);
    case 3: return QStringLiteral("%1/%2/2024 00:00:00").arg(1 + entity % 28, 2, 10, QLatin1Char('0')).arg(1 + line % 12, 2, 10, QLatin1Char('0'));
    case 4: return QStringLiteral("%1,%2").arg(entity * 13 % 10000).arg(line % 100);
    case 5: return QString::number(line * 7 % 1000);
    default: return QStringLiteral(u"Libellé %1 de l'axe %2").arg(entity % 97).arg(axis);
    }
}

QString Time(int day, int second)
{
    return QStringLiteral("2024-%1-%2T%3:%4:00Z")
        .arg(1 + day % 12, 2, 10, QLatin1Char('0'))
        .arg(1 + day % 28, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 24, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

// Three lines of four answered, the last one not.
bool Answered(const TShape& shape, int line)
{
    return line % shape.LinesPerEntity != shape.LinesPerEntity - 1;
}

QString SystemCell(const TShape& shape, int field, int line)
{
    const bool answered = Answered(shape, line);
    switch (field) {
    case 0: return answered ? QString::number(100000 + line) : QString();
    case 1: return Time(line, line);
    case 2: return answered ? Time(line + 3, line * 7) : QString();
    case 3: return answered ? QString::number(line % 3) : QString();
    case 4: return line % 5 == 0 ? QStringLiteral("Vérifié par téléphone") : QString();
    case 5: return answered && line % 3 ? Time(line + 5, line) : QString();
    case 6: return line % 3 ? QStringLiteral("valideur%1").arg(line % 11) : QString();
    case 7:
    case 17: return QStringLiteral("contact%1@example.org").arg(line / shape.LinesPerEntity);
    case 8: return QString::number(500000 + line);
    case 9: return QString::number(line % 17 == 0 ? 1 : 0);
    case 18: return line % 7 == 0 ? QStringLiteral("Commentaire & remarque <%1>").arg(line) : QString();
    case 19: return QString();
    default: return QString::number((line + field) % 2);
    }
}

// The reply as the list command gets it after its two fields: the columns,
// the lines and the entities under one document element.
QString BuildReply(const TShape& shape)
{
    const int systemCount = static_cast<int>(shape.System.size());
    const int entities = shape.Lines / shape.LinesPerEntity;
    QString x;
    // Grown in place: a text doubled again and again would leave the heap
    // in pieces that every allocation of the decoding then searches.
    x.reserve(qsizetype(shape.Lines) * (24 * (systemCount + shape.Axes) + 60) + 4096);
    x += QStringLiteral("<Reply><Columns>");
    for (int c = 0; c < systemCount; ++c)
        x += QStringLiteral("<C Name=\"%1\" Idx=\"%2\"/>").arg(QLatin1String(kSystemColumns[shape.System[c]])).arg(c);
    for (int a = 0; a < shape.Axes; ++a)
        x += QStringLiteral("<C Name=\"Axe%1\" Idx=\"%2\" Ombrel=\"1\" U=\"%3\" T=\"%4\"/>")
                 .arg(a)
                 .arg(systemCount + a)
                 .arg(a == 0 ? 2 : a == 1 ? 1 : a == 2 ? 4 : a > 14 ? 8 : 0)
                 .arg(QLatin1String(AxisType(a)));
    x += QStringLiteral("</Columns><Lines>");
    for (int line = 0; line < shape.Lines; ++line) {
        const int entity = line / shape.LinesPerEntity;
        x += QStringLiteral("<L>");
        for (int c = 0; c < systemCount; ++c) {
            const QString v = SystemCell(shape, shape.System[c], line).toHtmlEscaped();
            x += v.isEmpty() ? QStringLiteral("<C Idx=\"%1\"/>").arg(c)
                             : QStringLiteral("<C Idx=\"%1\">%2</C>").arg(c).arg(v);
        }
        for (int a = 0; a < shape.Axes; ++a)
            x += QStringLiteral("<C Idx=\"%1\">%2</C>")
                     .arg(systemCount + a)
                     .arg(AxisValue(entity, line, a).toHtmlEscaped());
        x += QStringLiteral("</L>");
    }
    x += QStringLiteral("</Lines><Entities>");
    for (int e = 0; e < entities; ++e) {
        x += QStringLiteral("<E HasAnswers=\"1\" ValidationStatus=\"%1\"><Axes>").arg(e % 3);
        for (int a = 0; a < shape.Axes; ++a)
            x += QStringLiteral("<V>%1</V>").arg(AxisValue(e, e * shape.LinesPerEntity, a).toHtmlEscaped());
        x += QStringLiteral("</Axes><List>");
        for (int k = 0; k < shape.LinesPerEntity; ++k) {
            const int line = e * shape.LinesPerEntity + k;
            x += Answered(shape, line) ? QStringLiteral("<AId>%1</AId>").arg(100000 + line)
                                       : QStringLiteral("<QId>%1</QId>").arg(500000 + line);
        }
        x += QStringLiteral("</List></E>");
    }
    x += QStringLiteral("</Entities></Reply>");
    x.squeeze();
    return x;
}

const QString& Reply(const TShape& shape)
{
    static const QString wide = BuildReply(kWide);
    if (&shape == &kWide)
        return wide;
    static const QString million = BuildReply(kMillion);
    return million;
}

// The size of the text in UTF-8, counted without making it: a copy made here
// would raise the high-water mark the decoding is measured against.
qsizetype Utf8Size(QStringView text)
{
    qsizetype size = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        size += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    }
    return size;
}

double PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `before`: the high-water mark once the reply was built, so that the growth
// is what the decoding itself needed.
void ReportMemory(benchmark::State& state, qsizetype bytes, double before)
{
    state.counters["peak_rss_MB"] = PeakRssMB();
    state.counters["growth_MB"] = PeakRssMB() - before;
    state.counters["reply_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["growth_per_reply"] = (PeakRssMB() - before) / state.counters["reply_MB"];
}

const TShape& ShapeOf(const benchmark::State& state)
{
    return state.range(0) == 0 ? kWide : kMillion;
}

void BM_Ours(benchmark::State& state)
{
    const TShape& shape = ShapeOf(state);
    const QString& reply = Reply(shape);
    const qsizetype bytes = Utf8Size(reply);
    const int entityCount = shape.Lines / shape.LinesPerEntity;
    InitXmlLibrary();
    const double before = PeakRssMB();
    for (auto _ : state) {
        const THxAnswersReply decoded = DecodeAnswersReply(reply);
        if (decoded.Table->Count() != shape.Lines || decoded.Entities->Count() != entityCount ||
            decoded.Entities->GetItem(entityCount - 1)->GetLastOrValidated() == nullptr)
            state.SkipWithError("the reply did not decode as built");
        benchmark::DoNotOptimize(decoded.Entities->GetItem(0));
    }
    ReportMemory(state, bytes, before);
}

// The reading before the decoder read the reply on the way, kept as the
// reference: the whole tree built, then read (the path taken for a reply
// whose parts come out of order).
void BM_WholeTree(benchmark::State& state)
{
    const TShape& shape = ShapeOf(state);
    const QString& reply = Reply(shape);
    const qsizetype bytes = Utf8Size(reply);
    InitXmlLibrary();
    const double before = PeakRssMB();
    for (auto _ : state) {
        const THxXmlDocument document(ParseXmlTree(reply).release());
        THxAnswerList table;
        table.LoadFromXml(document.DocumentElement());
        THxEntityList entities;
        entities.LoadFromXml(document.DocumentElement().FindChild(u"Entities"), table);
        if (table.Count() != shape.Lines)
            state.SkipWithError("the reply did not decode as built");
        benchmark::DoNotOptimize(entities.GetItem(0));
    }
    ReportMemory(state, bytes, before);
}

void BM_LibxmlParse(benchmark::State& state)
{
    const QByteArray utf8 = Reply(ShapeOf(state)).toUtf8();
    InitXmlLibrary();
    const double before = PeakRssMB();
    for (auto _ : state) {
        xmlDoc* doc = xmlReadMemory(utf8.constData(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc)
            state.SkipWithError("libxml2 refused the reply");
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    ReportMemory(state, utf8.size(), before);
}

} // namespace

// Warm: the wide reply decoded again and again in one process.
BENCHMARK(BM_LibxmlParse)->Name("BM_LibxmlParse/wide")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours)->Name("BM_Ours/wide")->Arg(0)->Unit(benchmark::kMillisecond);
// First: one decode in the process (compare.py starts one per run).
BENCHMARK(BM_LibxmlParse)->Name("BM_LibxmlParseFirst/wide")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours)->Name("BM_OursFirst/wide")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxmlParse)->Name("BM_LibxmlParseFirst/million")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours)->Name("BM_OursFirst/million")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTree)->Name("BM_WholeTreeFirst/wide")->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTree)->Name("BM_WholeTreeFirst/million")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
