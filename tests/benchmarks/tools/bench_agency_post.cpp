// Posting a 20 MB form body to praxa-agency on 127.0.0.1: the program's transport
// against the curl command doing the same post.
#include "foundation/net/UThttpRTC.h"
#include "tests/support/AgencyProcess.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

namespace {

// 20 × 1024 × 1024 = 20,971,520 bytes. Each benchmark reports this amount per iteration as bytes
// processed.
constexpr size_t kBodyBytes = 20u * 1024u * 1024u;

// Members are built in declaration order. The agency's data folder lies under dir, and port is
// read from the agency once it exists. The constructor then writes the same body to a file for
// curl's --data-binary @file.
struct AgencyFixture {
    QTemporaryDir dir;
    praxa::test::Agency agency{dir.path() + "/data"};
    std::string port = agency.port();
    std::string value = std::string(kBodyBytes - 4, 'A'); // "xml=" + value = 20 MB
    std::string bodyFile;

    AgencyFixture() {
        bodyFile = dir.path().toStdString() + "/body.txt";
        std::ofstream(bodyFile, std::ios::binary) << "xml=" << value;
    }
};

// A function-local static, built on the first call and then shared by both benchmarks. The server
// and body are therefore made once, before the first timed loop.
AgencyFixture& fixture() {
    static AgencyFixture f;
    return f;
}

void BM_ThttpRTCPost(benchmark::State& state) {
    auto& f = fixture();
    const std::vector<std::string> params{"xml=" + f.value};
    for (auto _ : state) {
        // A fresh ThttpRTC for each post, as curl is a fresh process for each post.
        ThttpRTC http;
        if (!http.Post("127.0.0.1", f.port, "/praxa/registrar", &params)) {
            state.SkipWithError("post failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}
BENCHMARK(BM_ThttpRTCPost)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlCommandPost(benchmark::State& state) {
    auto& f = fixture();
    const QString url =
        QString("http://127.0.0.1:%1/praxa/registrar").arg(QString::fromStdString(f.port));
    for (auto _ : state) {
        QProcess curl;
        curl.start("curl", {"-s", "-o", "/dev/null", "-H",
                            "Content-type: application/x-www-form-urlencoded", "--data-binary",
                            "@" + QString::fromStdString(f.bodyFile), url});
        // Only the exit code is checked. The reply is discarded to /dev/null.
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}
BENCHMARK(BM_CurlCommandPost)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A plain run with no ratios between the two benchmarks.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
