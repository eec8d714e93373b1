// Decoding a large answers reply (20,000 lines of 40 columns, 5,000 entities)
// against libxml2 alone parsing the same document into a tree:
//  - Ours: the reply's text parsed, the answer table read, the entities read,
//    their answers indexed and ordered;
//  - LibxmlParse: xmlReadMemory on the same UTF-8 bytes, then freed.
// Run one filter per process to read each one's peak memory (the counter
// "peak_rss_MB" is the process's high-water mark so far, "growth_MB" how far
// the benchmark raised it).

#include "hxclient/objects/HxAnswer.h"
#include "hxclient/objects/HxEntity.h"
#include "common/xml/XmlLibrary.h"
#include "hxclient/xml/HxXmlUtils.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/resource.h>

namespace {

constexpr int kLines = 20000;
constexpr int kEntities = 5000;
constexpr int kLinesPerEntity = kLines / kEntities;

const char* const kSystemColumns[] = {
    "AId", "DateEnvoiQst", "DateEnvoi", "ValidationStatus", "ValidationComment", "ValidationTime",
    "Validator", "EMail", "QId", "RefusStatus", "QstClosed", "HasValidationRight", "HasQViewRight",
    "HasAViewRight", "HasAcceptRefusedRight", "HasRelanceRight", "HasCloseQstRight", "EffAddr", "Comment",
    "Rep_Certif", "HasAViewRightForModif", "HasQViewRightForModif"};
constexpr int kSystemCount = 22;
constexpr int kAxisCount = 18;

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
bool Answered(int line)
{
    return line % kLinesPerEntity != kLinesPerEntity - 1;
}

QString SystemCell(int field, int line)
{
    const bool answered = Answered(line);
    switch (field) {
    case 0: return answered ? QString::number(100000 + line) : QString();
    case 1: return Time(line, line);
    case 2: return answered ? Time(line + 3, line * 7) : QString();
    case 3: return answered ? QString::number(line % 3) : QString();
    case 4: return line % 5 == 0 ? QStringLiteral("Vérifié par téléphone") : QString();
    case 5: return answered && line % 3 ? Time(line + 5, line) : QString();
    case 6: return line % 3 ? QStringLiteral("valideur%1").arg(line % 11) : QString();
    case 7:
    case 17: return QStringLiteral("contact%1@example.org").arg(line / kLinesPerEntity);
    case 8: return QString::number(500000 + line);
    case 9: return QString::number(line % 17 == 0 ? 1 : 0);
    case 18: return line % 7 == 0 ? QStringLiteral("Commentaire & remarque <%1>").arg(line) : QString();
    case 19: return QString();
    default: return QString::number((line + field) % 2);
    }
}

const QString& Reply()
{
    static const QString text = [] {
        QString x;
        x.reserve(40'000'000);
        x += QStringLiteral("<Reply><Answers><Columns>");
        for (int c = 0; c < kSystemCount; ++c)
            x += QStringLiteral("<C Name=\"%1\" Idx=\"%2\"/>").arg(QLatin1String(kSystemColumns[c])).arg(c);
        for (int a = 0; a < kAxisCount; ++a)
            x += QStringLiteral("<C Name=\"Axe%1\" Idx=\"%2\" Ombrel=\"1\" U=\"%3\" T=\"%4\"/>")
                     .arg(a)
                     .arg(kSystemCount + a)
                     .arg(a == 0 ? 2 : a == 1 ? 1 : a == 2 ? 4 : a > 14 ? 8 : 0)
                     .arg(QLatin1String(AxisType(a)));
        x += QStringLiteral("</Columns><Lines>");
        for (int line = 0; line < kLines; ++line) {
            const int entity = line / kLinesPerEntity;
            x += QStringLiteral("<L>");
            for (int c = 0; c < kSystemCount; ++c) {
                const QString v = SystemCell(c, line).toHtmlEscaped();
                x += v.isEmpty() ? QStringLiteral("<C Idx=\"%1\"/>").arg(c)
                                 : QStringLiteral("<C Idx=\"%1\">%2</C>").arg(c).arg(v);
            }
            for (int a = 0; a < kAxisCount; ++a)
                x += QStringLiteral("<C Idx=\"%1\">%2</C>")
                         .arg(kSystemCount + a)
                         .arg(AxisValue(entity, line, a).toHtmlEscaped());
            x += QStringLiteral("</L>");
        }
        x += QStringLiteral("</Lines></Answers><Entities>");
        for (int e = 0; e < kEntities; ++e) {
            x += QStringLiteral("<E HasAnswers=\"1\" ValidationStatus=\"%1\"><Axes>").arg(e % 3);
            for (int a = 0; a < kAxisCount; ++a)
                x += QStringLiteral("<V>%1</V>").arg(AxisValue(e, e * kLinesPerEntity, a).toHtmlEscaped());
            x += QStringLiteral("</Axes><List>");
            for (int k = 0; k < kLinesPerEntity; ++k) {
                const int line = e * kLinesPerEntity + k;
                x += Answered(line) ? QStringLiteral("<AId>%1</AId>").arg(100000 + line)
                                    : QStringLiteral("<QId>%1</QId>").arg(500000 + line);
            }
            x += QStringLiteral("</List></E>");
        }
        x += QStringLiteral("</Entities></Reply>");
        return x;
    }();
    return text;
}

double PeakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `before`: the high-water mark once the reply was built, so that the growth
// is what the decoding itself needed.
void ReportMemory(benchmark::State& state, std::size_t bytes, double before)
{
    state.counters["peak_rss_MB"] = PeakRssMB();
    state.counters["growth_MB"] = PeakRssMB() - before;
    state.counters["reply_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_Ours(benchmark::State& state)
{
    const QString& reply = Reply();
    const double before = PeakRssMB();
    for (auto _ : state) {
        const THxXmlDocumentPtr doc = LoadXmlDocument(reply);
        const std::vector<THxXmlNode> parts = doc->DocumentElement().ChildElements();
        THxAnswerList answers;
        answers.LoadFromXml(parts.at(0));
        THxEntityList entities;
        entities.LoadFromXml(parts.at(1), answers);
        if (answers.Count() != kLines || entities.Count() != kEntities ||
            entities.GetItem(kEntities - 1)->GetLastOrValidated() == nullptr)
            state.SkipWithError("the reply did not decode as built");
        benchmark::DoNotOptimize(entities.GetItem(0));
    }
    ReportMemory(state, static_cast<std::size_t>(reply.toUtf8().size()), before);
}

void BM_LibxmlParse(benchmark::State& state)
{
    const QByteArray utf8 = Reply().toUtf8();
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
    ReportMemory(state, static_cast<std::size_t>(utf8.size()), before);
}

} // namespace

BENCHMARK(BM_LibxmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
