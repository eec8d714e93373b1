// The questionnaires that once took minutes and gigabytes to print (the
// tests' hostile archives), and long legitimate ones, each loaded, exported
// to PDF and printed to a PDF printer by the program's own printing. Prints,
// per case and step: the outcome (pages, or the refusal), the time, the
// resident peak above what the process held before the case, and the same
// per page. Goal: each hostile case refused clearly or done within 2 s and
// 300 MB; a long document's peak bounded by a page, not by the document.
// Each step runs in a process of its own (the peak of a fresh heap).
// Usage: bench_qst_print [part of a case's name]

#include "ProcessMemory.h"
#include "QstxHostile.h"
#include "support/spreadsheet/PrintFixture.h"

#include "common/lang/LanguageManager.h"
#include "common/messages/MessageBoxPresenter.h"
#include "qst/core/document/QstComponents.h"
#include "qst/core/document/Questionnaire.h"
#include "qst/core/io/QstReader.h"
#include "qst/print/QstPrinting.h"
#include "spreadsheet/calc/tokenizer/OperatorCharTable.h"
#include "spreadsheet/print/dxPSCore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Boxes are written out, never shown (a box would wait for a click).
class TPrintedBoxes : public IMessageBoxPresenter {
public:
    int Show(const QString& text, const QString&, unsigned) override
    {
        std::printf("    box: %s\n", qPrintable(QString(text).replace(u'\n', u' ').left(200)));
        return 1;
    }
};

bool Within(const TStep& s) { return s.Seconds < 2.0 && s.PeakMB < 300.0; }

void Line(const char* name, const char* step, const TStep& s, int pages, const QString& outcome)
{
    std::printf("%-24s %-7s %8.3f s  peak %8.1f MB", name, step, s.Seconds, s.PeakMB);
    if (pages > 0)
        std::printf("  %6d pages  %7.2f ms/page  %7.3f MB/page", pages, s.Seconds * 1000 / pages, s.PeakMB / pages);
    std::printf("  %s\n", qPrintable(outcome));
}

// The pages of a PDF file, as pdfinfo counts them (0 when it cannot).
int PdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(600000))
        return 0;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return 0;
}

// The engine's pages to a PDF printer writing `pdf`.
bool PrintToPdf(TdxComponentPrinter& printer, const QString& pdf, QString& error)
{
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(pdf);
    return printer.Print(paper, error);
}

// Runs `draw` (an export or a print to `pdf`), prints its line; true when it
// kept the goal, was refused, or is no hostile case.
bool MeasuredStep(const char* name, const QString& step, const QString& pdf, bool hostile,
                  const std::function<bool(QString& error)>& draw)
{
    bool done = false;
    QString error;
    const TStep measured = Measure([&] { done = draw(error); });
    const int pages = done ? PdfPages(pdf) : 0;
    Line(name, qPrintable(step), measured, pages,
         done ? QStringLiteral("%1 MB file").arg(QFileInfo(pdf).size() / 1e6, 0, 'f', 1)
              : QStringLiteral("refused: ") + error.left(200));
    QFile::remove(pdf);
    return Within(measured) || !done || !hostile;
}

// How long into the finishing pass Cancel is pressed.
constexpr qint64 kPressIntoFinishingMs = 300;

// An export of `printing`'s document to `pdf` over a previous file, Cancel
// pressed kPressIntoFinishingMs after the last page was drawn. Cancel is
// seen where the progress window would see it (the printer's working hook,
// at its own pace): the time from the press to the export's end is the
// user's wait.
bool CancelWhileFinishing(const char* name, TQstPrintingSystem& printing, const QString& pdf)
{
    {
        QFile previous(pdf);
        previous.open(QIODevice::WriteOnly);
        previous.write("the previous export");
    }
    // The links are made first: making them makes the printer anew.
    if (!printing.PrepareLinks(nullptr))
        return true;
    TdxComponentPrinter& printer = printing.Printer();
    QElapsedTimer clock;
    clock.start();
    qint64 lastPage = -1;
    bool stopped = false;
    printer.OnProgress = [&](int done, int total) {
        if (done >= total)
            lastPage = clock.elapsed();
        return true;
    };
    printer.OnWorking = [&] {
        stopped = lastPage >= 0 && clock.elapsed() >= lastPage + kPressIntoFinishingMs;
        return !stopped;
    };
    bool exported = false;
    const TStep measured = Measure([&] { exported = printing.ExportLinkToPDF(false, pdf); });
    const qint64 end = clock.elapsed();
    printer.OnProgress = nullptr;
    printer.OnWorking = nullptr;
    QFile kept(pdf);
    const bool previousKept = kept.open(QIODevice::ReadOnly) && kept.readAll() == "the previous export";
    const QStringList left = QDir(QFileInfo(pdf).absolutePath())
                                 .entryList({QStringLiteral(".*.hxpdf")}, QDir::Files | QDir::Hidden | QDir::System);
    std::printf("%-24s %-7s %8.3f s  peak %8.1f MB  ", name, "cancel", measured.Seconds, measured.PeakMB);
    if (exported || !stopped) {
        std::printf("the finishing pass ended before Cancel (%lld ms after the last page)\n",
                    static_cast<long long>(end - std::max<qint64>(lastPage, 0)));
        return true;
    }
    const qint64 wait = end - (lastPage + kPressIntoFinishingMs);
    std::printf("Cancel pressed %lld ms into the finishing: stopped %lld ms later, previous file %s, %lld copies left\n",
                static_cast<long long>(kPressIntoFinishingMs), static_cast<long long>(wait),
                previousKept ? "kept" : "LOST", static_cast<long long>(left.size()));
    return wait <= 500 && previousKept && left.isEmpty();
}

// One step of one case in this process: "load" alone, "export", "cancel" or
// "print" after the load. True when it kept the goal or ended in a clear refusal.
bool RunStep(const char* name, const QByteArray& archive, const QString& step, bool hostile, const QString& folder)
{
    TQuestionnaire q(TQuestionnaire::Answer);
    bool loaded = false;
    QString message;
    const TStep load = Measure([&] {
        TQstReader reader(q, false);
        loaded = reader.LoadFromStream(archive, message);
    });
    if (step == QLatin1String("load")) {
        std::printf("%-24s %lld bytes\n", name, static_cast<long long>(archive.size()));
        Line(name, "load", load, 0, loaded ? QStringLiteral("loaded") : QStringLiteral("refused: ") + message.left(160));
        return Within(load) || !hostile;
    }
    if (!loaded)
        return true;
    q.Printing().PDFExportOptions.OpenDocumentAfterExport = false;
    TQstPrintingSystem& printing = TQstPrintingSystem::Of(q);
    const QString pdf = folder + QStringLiteral("/") + step + QStringLiteral(".pdf");
    if (step == QLatin1String("cancel"))
        return CancelWhileFinishing(name, printing, pdf);
    return MeasuredStep(name, step, pdf, hostile, [&](QString& error) {
        if (step == QLatin1String("export")) {
            const bool done = printing.ExportToPDF(nullptr, pdf);
            error = printing.LastError;
            return done;
        }
        return printing.PrepareLinks(nullptr) && PrintToPdf(printing.Printer(), pdf, error);
    });
}

// The sheet of the printing tests' builder whose first cell holds one text
// of `length` characters (the archive reader refuses such a text: it is made
// on the workbook), printed by the print engine alone.
bool RunLongTextStep(const char* name, int length, const QString& step, const QString& folder)
{
    std::unique_ptr<TPrintFixture> f;
    const TStep build = Measure([&] {
        f = std::make_unique<TPrintFixture>();
        f->Text(1, 1, QString(length, QLatin1Char('x')));
    });
    if (step == QLatin1String("load")) {
        std::printf("%-24s %d characters\n", name, length);
        Line(name, "load", build, 0, QStringLiteral("built"));
        return true;
    }
    if (step == QLatin1String("cancel"))
        return true;
    TdxComponentPrinter printer;
    f->AddLink(printer);
    const QString pdf = folder + QStringLiteral("/") + step + QStringLiteral(".pdf");
    return MeasuredStep(name, step, pdf, true, [&](QString& error) {
        return step == QLatin1String("export") ? printer.ExportToPDF(pdf, error) : PrintToPdf(printer, pdf, error);
    });
}

struct Case {
    const char* name;
    std::function<QByteArray()> make;
    bool hostile;
    // Characters of the one text of a sheet made on the workbook (0: an archive).
    int sheetText = 0;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"print area 9.9 M cells", [] { return QstxHostile::HugePrintArea(); }, true},
        // 1,613 full pages: a long legitimate document, drawn with its progress
        // and Cancel, its peak bounded by a page.
        {"10^6 values", [] { return QstxHostile::ManyValues(1000000); }, false},
        // The archive reader refuses it at the load.
        {"one 30 MiB text (archive)", [] { return QstxHostile::LongText(30 << 20); }, true},
        {"one 100 MB text (sheet)", [] { return QByteArray(); }, true, 100 << 20},
        {"legit 100,000 values", [] { return QstxHostile::ManyValues(100000); }, false},
    };
    return cases;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Without "--step", each case's steps run in their own process, so that
    // each peak starts from a fresh heap.
    if (!args.contains(QStringLiteral("--step"))) {
        const QString only = args.value(1);
        bool all = true;
        for (size_t i = 0; i < Cases().size(); ++i) {
            if (!only.isEmpty() && !QString::fromLatin1(Cases()[i].name).contains(only))
                continue;
            for (const char* step : {"load", "export", "cancel", "print"}) {
                QProcess child;
                child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                child.start(args.first(), {QStringLiteral("--step"), QString::number(i), QString::fromLatin1(step)});
                child.waitForFinished(-1);
                std::fputs(child.readAllStandardOutput().constData(), stdout);
                std::fflush(stdout);
                all = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && all;
            }
        }
        std::printf("%s\n", all ? "each hostile case refused or within 2 s and 300 MB"
                                : "some hostile case is over the goal");
        return all ? 0 : 1;
    }
    TOperatorCharTable::Initialize();
    QstComponentRegistry::RegisterStandardKinds();
    if (!Languages())
        SetLanguages(std::make_shared<TLanguageManager>());
    Languages()->SetLanguage(lgEnglish);
    SetMessageBoxPresenter(std::make_shared<TPrintedBoxes>());
    QTemporaryDir folder;
    const Case& c = Cases().at(size_t(args.value(args.indexOf(QStringLiteral("--step")) + 1).toInt()));
    const QString step = args.value(args.indexOf(QStringLiteral("--step")) + 2);
    const bool ok = c.sheetText > 0 ? RunLongTextStep(c.name, c.sheetText, step, folder.path())
                                    : RunStep(c.name, c.make(), step, c.hostile, folder.path());
    std::fflush(stdout);
    return ok ? 0 : 1;
}
