// Opening a questionnaire of a million cells, of a million formula rows or of
// a million answer lines; run_qst_open_bench.py sets it beside LibreOffice
// loading the XLSX our exporter writes for the same questionnaire.
//
// bench_qst_open make KIND COUNT DIR: writes DIR/KIND.qstx (KIND is cells,
// formulas or answers, COUNT its size) and DIR/KIND.xlsx, the questionnaire
// opened and exported to XLSX as a user would.
// bench_qst_open open KIND FILE...: reads each FILE and opens it (design mode
// for cells and formulas, answer mode for answers), then prints the seconds
// of the open ("open S"), the processor time it took ("cpu S") and the peak
// resident memory so far ("peak KiB").

#include "QstxPack.h"

#include "qst/core/document/QstComponents.h"
#include "qst/core/io/QstReader.h"
#include "qst/core/document/Questionnaire.h"
#include "spreadsheet/calc/evaluator/ssEngineSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kProps = R"(<props version="7" ppi="96" AllowExcelExport="1"/>)";
const char* const kStyles =
    R"(<styles><fonts><font name="Arial" sz="10"/><font name="Arial" sz="10" b="1"/></fonts>)"
    R"(<styles><style fontIdx="0"/><style fontIdx="1" bkColor="DDDDDD" bBottom="1,0"/></styles></styles>)";

// `count` cells: rows of ten, numbers and texts, the header row styled.
QList<QPair<QString, QByteArray>> Cells(int count)
{
    const int columns = 10, rows = std::max(1, count / columns);
    QByteArray part;
    part.reserve(qsizetype(rows) * 300);
    part += "<sheet><rows>";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray row = QByteArray::number(r);
        part += "<row r=\"" + row + "\">";
        for (int c = 1; c <= columns; ++c) {
            part += "<c c=\"" + QByteArray::number(c) + (r == 1 ? "\" s=\"1\">" : "\">");
            part += c % 2 ? "<v t=\"3\">Text " + QByteArray::number((r + c) % 1000) + "</v></c>"
                          : "<v>" + QByteArray::number(r * 7 + c) + "</v></c>";
        }
        part += "</row>";
    }
    part += "</rows></sheet>";
    return {{QStringLiteral("sheets/sheet0.xml"), part}};
}

// `count` rows, each a number and a formula over it.
QList<QPair<QString, QByteArray>> Formulas(int count)
{
    QByteArray part;
    part.reserve(qsizetype(count) * 80);
    part += "<sheet><rows>";
    for (int r = 1; r <= count; ++r) {
        const QByteArray row = QByteArray::number(r);
        part += "<row r=\"" + row + "\"><c c=\"1\"><v>" + QByteArray::number(r % 1000) + "</v></c><c c=\"2\"><f>A" +
                row + "*2+1</f></c></row>";
    }
    part += "</rows></sheet>";
    return {{QStringLiteral("sheets/sheet0.xml"), part}};
}

// A pattern of three components (a text, a number, a text) answered on
// `count` lines, as the server sends an answered questionnaire.
QList<QPair<QString, QByteArray>> Answers(int count)
{
    QList<QPair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("components.xml"),
                  R"(<components><components><c t="e" h="LABEL" d="Label"/><c t="e" h="AMOUNT" d="Amount"/>)"
                  R"(<c t="e" h="NOTE" d="Note"/></components></components>)"});
    parts.append({QStringLiteral("containers.xml"),
                  R"(<containers><patterns><p s="0" name="LINES" range="A2:C2" addline="1" delline="1"/></patterns></containers>)"});
    parts.append({QStringLiteral("sheets/sheet0.xml"),
                  R"(<sheet><rows><row r="1"><c c="1" s="1"><v t="3">Label</v></c><c c="2" s="1"><v t="3">Amount</v></c>)"
                  R"(<c c="3" s="1"><v t="3">Note</v></c></row>)"
                  R"(<row r="2"><c c="1" q="0"/><c c="2" q="1"/><c c="3" q="2"/></row></rows></sheet>)"});
    QByteArray labels = "<c i=\"0\">", amounts = "<c i=\"1\">", notes = "<c i=\"2\">";
    labels.reserve(qsizetype(count) * 40);
    amounts.reserve(qsizetype(count) * 30);
    notes.reserve(qsizetype(count) * 40);
    for (int r = 0; r < count; ++r) {
        labels += "<r><v t=\"3\">Line " + QByteArray::number(r + 1) + "</v></r>";
        amounts += "<r><v>" + QByteArray::number((r * 37) % 10000) + "</v></r>";
        notes += "<r><v t=\"3\">Note " + QByteArray::number(r % 97) + "</v></r>";
    }
    parts.append({QStringLiteral("answers/LINES.xml"), "<answers>" + labels + "</c>" + amounts + "</c>" + notes + "</c></answers>"});
    parts.append({QStringLiteral("answers/##root##.xml"), "<answers/>"});
    parts.append({QStringLiteral("answers/##infos##.xml"), R"(<infos activeindex="0"><Comment/></infos>)"});
    return parts;
}

QByteArray Archive(const QByteArray& kind, int count)
{
    QList<QPair<QString, QByteArray>> parts = kind == "cells" ? Cells(count)
                                              : kind == "formulas" ? Formulas(count)
                                                                   : Answers(count);
    const auto has = [&parts](const char* name) {
        for (const auto& part : parts)
            if (part.first == QLatin1String(name))
                return true;
        return false;
    };
    parts.append({QStringLiteral("props.xml"), kProps});
    parts.append({QStringLiteral("workbook.xml"), R"(<workbook><sheets><sheet name="Data"/></sheets></workbook>)"});
    parts.append({QStringLiteral("styles.xml"), kStyles});
    parts.append({QStringLiteral("tables.xml"), "<tables/>"});
    if (!has("components.xml"))
        parts.append({QStringLiteral("components.xml"), "<components><components/></components>"});
    if (!has("containers.xml"))
        parts.append({QStringLiteral("containers.xml"), "<containers/>"});
    return PackQstxParts(parts);
}

TQuestionnaire::TMode ModeOf(const QByteArray& kind)
{
    return kind == "answers" ? TQuestionnaire::Answer : TQuestionnaire::Design;
}

// User and system time of the process: on a loaded machine the wall time
// also counts the waits for the CPU.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Open(TQuestionnaire& q, const QByteArray& bytes)
{
    TQstReader reader(q, false);
    QString message;
    if (reader.LoadFromStream(bytes, message))
        return true;
    std::fprintf(stderr, "open failed: %s\n", qPrintable(message));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    InstallCalculationEngine();
    QstComponentRegistry::RegisterStandardKinds();
    const QByteArray mode = argv[1], kind = argv[2];
    if (kind != "cells" && kind != "formulas" && kind != "answers")
        return 2;
    if (mode == "make" && argc > 4) {
        const int count = std::max(1, std::atoi(argv[3]));
        const QDir dir(QString::fromLocal8Bit(argv[4]));
        const QString base = QString::fromLatin1(kind);
        const QByteArray bytes = Archive(kind, count);
        QFile file(dir.filePath(base + QStringLiteral(".qstx")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        TQuestionnaire q(ModeOf(kind));
        if (!Open(q, bytes))
            return 1;
        QStringList warnings;
        QString message;
        if (!q.ExportToXLSX(dir.filePath(base + QStringLiteral(".xlsx")), warnings, message)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(message));
            return 1;
        }
        return 0;
    }
    if (mode != "open")
        return 2;
    // Each file in turn in this one process: a small one first takes the
    // libraries' first use out of the open timed after it.
    for (int i = 3; i < argc; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = CpuSeconds();
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        auto* q = new TQuestionnaire(ModeOf(kind));
        if (!Open(*q, bytes))
            return 1;
        const double open = timer.nsecsElapsed() / 1e9;
        const double cpu = CpuSeconds() - cpuBefore;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("open %.3f\ncpu %.3f\npeak %ld\n", open, cpu, usage.ru_maxrss);
        // The last questionnaire's tear-down is no part of the open.
        if (i + 1 < argc)
            delete q;
    }
    std::fflush(stdout);
    std::_Exit(0);
}
