// Decoding the reply of the model view (a model holding a 64 MB file) through
// the command's decoder, against the work of `base64 -d` plus
// `xmllint --noout` on the same text, timed in the same run. Also reports the
// peak memory of one decoding (the reply text held as the command holds it
// included) as a multiple of the file's size.
//
//   bench_viewmodel [--benchmark_...]   (HX_VIEWMODEL_MB changes the size)

#include "hxclient/commands/HxViewCommands.h"
#include "hxclient/objects/HxModel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

qint64 FileBytes()
{
    const char* mb = std::getenv("HX_VIEWMODEL_MB");
    return (mb ? std::atoll(mb) : 64) * 1024 * 1024;
}

struct TSample {
    TSample()
    {
        QByteArray file(FileBytes(), Qt::Uninitialized);
        QRandomGenerator generator(1030);
        generator.fillRange(reinterpret_cast<quint32*>(file.data()), file.size() / 4);
        Size = file.size();
        const QByteArray base64 = file.toBase64();
        file.clear();
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Model><Id>4</Id><Name>Survey</Name>"
                               "<BlobName>survey.qstx</BlobName><Type>0</Type><Data><![CDATA["
                               + base64 + "]]></Data><Messages/></Model>\n";
        Base64File = Dir.filePath(QStringLiteral("data.b64"));
        XmlFile = Dir.filePath(QStringLiteral("model.xml"));
        Write(Base64File, base64);
        Write(XmlFile, xml);
        Payload = QStringLiteral("1\t") + QString::fromUtf8(xml);
    }
    static void Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }

    QTemporaryDir Dir;
    QString Base64File;
    QString XmlFile;
    QString Payload;
    qint64 Size = 0;
};

TSample& Sample()
{
    static TSample sample;
    return sample;
}

std::unique_ptr<THxModel> Decode(const QString& payload)
{
    THxCommandViewModel command(4);
    command.Response = std::make_unique<THxResponse>(hxrOK, 0, payload);
    auto model = command.GetModel();
    if (!model || !model->Data)
        std::abort();
    return model;
}

// The process's peak resident set since the last reset, in bytes.
qint64 PeakRss()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    }
    return -1;
}

void ResetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_DecodeViewModel(benchmark::State& state)
{
    TSample& sample = Sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode(sample.Payload));
    // One more decoding alone for the peak: the reply text, which the command
    // holds while it decodes, counts as the decoder's.
    // Freed blocks the allocator kept would count against the decoder.
    malloc_trim(0);
    ResetPeakRss();
    const qint64 before = PeakRss();
    {
        const auto model = Decode(sample.Payload);
    }
    state.counters["file_MB"] = double(sample.Size) / (1024 * 1024);
    state.counters["peak_MB"] = double(PeakRss()) / (1024 * 1024);
    state.counters["peak_x_file"] = double(PeakRss()) / double(sample.Size);
    state.counters["rss_before_x_file"] = double(before) / double(sample.Size);
}

void BM_Base64AndXmllint(benchmark::State& state)
{
    TSample& sample = Sample();
    const QString base64 = QStandardPaths::findExecutable(QStringLiteral("base64"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (base64.isEmpty() || xmllint.isEmpty()) {
        state.SkipWithError("base64 or xmllint missing");
        return;
    }
    for (auto _ : state) {
        QProcess decode;
        decode.setStandardOutputFile(QProcess::nullDevice());
        decode.start(base64, {QStringLiteral("-d"), sample.Base64File});
        const bool decoded = decode.waitForFinished(-1) && decode.exitCode() == 0;
        // Without --huge xmllint refuses a text past 10 MB.
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--huge"), sample.XmlFile});
        if (!decoded || !lint.waitForFinished(-1) || lint.exitCode() != 0)
            state.SkipWithError("base64 or xmllint failed");
    }
}

} // namespace

BENCHMARK(BM_DecodeViewModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Base64AndXmllint)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
