// 1,000 sequential commands to the local fake HXServer, over plain TCP and
// over TLS, through the program's command core and transport, against a
// minimal C client doing the same exchanges. Each iteration is one command.

#include "MinimalClient.h"

#include "fakeserver/FakeCertificates.h"
#include "hxclient/commands/HxCommandWithId.h"
#include "hxclient/transport/HxTlsSettings.h"

#include <benchmark/benchmark.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr int kCommands = 1000;
// The reply is registered under this code, and the minimal client's request text starts with the
// same 13 written by hand, so a change here has to be made there too.
constexpr qint32 kCode = 13;
const char* const kReply = "OK\t<Status><LastChange>13/12/2026 14:00:00</LastChange></Status>";

// Carries the id 42, which the minimal client's request has as its last field.
class TStatusCommand : public THxCommandWithId {
public:
    TStatusCommand() : THxCommandWithId(42) {}
    qint32 GetCode() const override { return kCode; }
};

// The server holds on to the core it is given, so `core` is declared first: it is constructed
// before `server` and destroyed after it. The reply is set before Start, so it is there for the
// first request. A null `tls` means a plain server.
struct TBenchServer {
    TBenchServer(const TFakeTlsConfig* tls)
    {
        core.SetLogging(false);
        core.SetReply(kCode, QString::fromLatin1(kReply));
        server.Start(tls);
    }
    TFakeHxCore core;
    TFakeTcpServer server{core};
};

// Made on first use and kept until the process ends, so all the runs share one set and its making
// is not repeated.
TFakeCertificates& Certificates()
{
    static const std::unique_ptr<TFakeCertificates> certificates = TFakeCertificates::Create();
    return *certificates;
}

void RunOurs(benchmark::State& state, bool tls)
{
    // Declared before the server that gets its address, so it outlives it.
    const TFakeTlsConfig config = Certificates().Valid();
    TBenchServer fake(tls ? &config : nullptr);
    THxTlsSettings::SetTrustedCAFile(Certificates().CAFile());
    // No login takes place: the token and the user are filled in by hand. The port is known only
    // from the started server, so `fake` has to exist first.
    THxSession session;
    session.Token = QStringLiteral("0123456789abcdef");
    session.User = std::make_unique<THxUser>(1);
    session.ServerAddress = session.Params.Server = QStringLiteral("127.0.0.1");
    session.Params.Port = fake.server.Port();
    session.Params.SecurityMode = tls ? smTLS : smNone;
    for (auto _ : state) {
        TStatusCommand command;
        command.Execute(&session, true);
        if (!command.Succeeded()) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(command.GetResponseText());
    }
}

void RunMinimal(benchmark::State& state, bool tls)
{
    const TFakeTlsConfig config = Certificates().Valid();
    TBenchServer fake(tls ? &config : nullptr);
    // Made once, outside the timed loop, so loading the CA file is not counted; the connection and
    // its handshake are, in each iteration. The null context of the plain case makes
    // minimal_exchange skip TLS.
    SSL_CTX* ctx = tls ? minimal_client_context(QFile::encodeName(Certificates().CAFile()).constData()) : nullptr;
    // The same token as the session's in RunOurs. sizeof counts the closing zero, so the call
    // passes one less, 22 bytes.
    const char request[] = "13\t0123456789abcdef\t42";
    char reply[4096];
    for (auto _ : state) {
        if (minimal_exchange(fake.server.Port(), ctx, request, sizeof request - 1, reply, sizeof reply) < 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    // Does nothing for the null context of the plain case.
    SSL_CTX_free(ctx);
}

// Both clients in turn within one run, so that a change of machine load
// between two runs does not skew the comparison: "ratio" is our time per
// command over the minimal client's.
void RunInterleaved(benchmark::State& state, bool tls)
{
    const TFakeTlsConfig config = Certificates().Valid();
    TBenchServer fake(tls ? &config : nullptr);
    THxTlsSettings::SetTrustedCAFile(Certificates().CAFile());
    SSL_CTX* ctx = tls ? minimal_client_context(QFile::encodeName(Certificates().CAFile()).constData()) : nullptr;
    THxSession session;
    session.Token = QStringLiteral("0123456789abcdef");
    session.User = std::make_unique<THxUser>(1);
    session.ServerAddress = session.Params.Server = QStringLiteral("127.0.0.1");
    session.Params.Port = fake.server.Port();
    session.Params.SecurityMode = tls ? smTLS : smNone;
    const char request[] = "13\t0123456789abcdef\t42";
    char reply[4096];
    std::chrono::nanoseconds ours{0};
    std::chrono::nanoseconds minimal{0};
    for (auto _ : state) {
        // t1 ends our time and starts the minimal client's, so nothing falls between the two.
        // Success is checked after t2, outside both, and a failed pair is not added to the sums.
        const auto t0 = std::chrono::steady_clock::now();
        TStatusCommand command;
        command.Execute(&session, true);
        const auto t1 = std::chrono::steady_clock::now();
        const int n = minimal_exchange(fake.server.Port(), ctx, request, sizeof request - 1, reply, sizeof reply);
        const auto t2 = std::chrono::steady_clock::now();
        if (!command.Succeeded() || n < 0) {
            state.SkipWithError("exchange failed");
            break;
        }
        ours += t1 - t0;
        minimal += t2 - t1;
    }
    SSL_CTX_free(ctx);
    // Totals over the iterations: 150 ms and 100 ms for 1,000 commands give 150 us, 100 us and a
    // ratio of 1.5. The benchmark's own time covers both clients together, so the comparison is in
    // these counters.
    state.counters["ours_us"] = std::chrono::duration<double, std::micro>(ours).count() / state.iterations();
    state.counters["minimal_us"] = std::chrono::duration<double, std::micro>(minimal).count() / state.iterations();
    // At least 1 ns in the divisor, as `minimal` is still zero when the first exchange fails.
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(std::max<qint64>(1, minimal.count()));
}

void BM_InterleavedTcp(benchmark::State& state) { RunInterleaved(state, false); }
void BM_InterleavedTls(benchmark::State& state) { RunInterleaved(state, true); }

void BM_HxCommandTcp(benchmark::State& state) { RunOurs(state, false); }
void BM_MinimalClientTcp(benchmark::State& state) { RunMinimal(state, false); }
void BM_HxCommandTls(benchmark::State& state) { RunOurs(state, true); }
void BM_MinimalClientTls(benchmark::State& state) { RunMinimal(state, true); }

// The count is fixed at 1,000 commands rather than left to the library to choose. Each of the 5
// repetitions calls the function again, with a new server and session, and only the aggregates
// over them are printed.
BENCHMARK(BM_InterleavedTcp)->Iterations(kCommands)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterleavedTls)->Iterations(kCommands)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HxCommandTcp)->Iterations(kCommands)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinimalClientTcp)->Iterations(kCommands)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HxCommandTls)->Iterations(kCommands)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinimalClientTls)->Iterations(kCommands)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
