// The table layer: open time of a 1,000,000-record table against a 10-record
// one (expected ratio about 1: open reads the header only), and a full scan of
// every field of every record against shapelib's DBF reader on the same file.
// Tables: generated once by data/make_customer.py (without the memo field, so
// that both readers do the same work) into the build directory.
#include <benchmark/benchmark.h>
#include <shapefil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "table/dbf.h"

namespace {

std::string Table(int records) {
    const std::string dir = std::string(BENCH_TABLE_DIR) + "/" + std::to_string(records);
    const std::string path = dir + "/CUSTOMER.dbf";
    if (!std::filesystem::exists(path)) {
        const std::string cmd = "/usr/bin/python3 '" + std::string(CUSTOMER_GENERATOR) + "' --no-memo --records " +
                                std::to_string(records) + " --out '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "could not generate %s\n", path.c_str());
            std::exit(1);
        }
    }
    return path;
}

void BM_Open(benchmark::State& state) {
    const std::string path = Table(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        table::TOpenFailure failure;
        auto t = table::TDbfFile::Open(path, true, true, failure);
        if (!t) state.SkipWithError("open failed");
        benchmark::DoNotOptimize(t->RecCount());
    }
}
BENCHMARK(BM_Open)->Arg(10)->Arg(1000000);

void BM_Scan_TableLayer(benchmark::State& state) {
    const std::string path = Table(1000000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        table::TOpenFailure failure;
        auto t = table::TDbfFile::Open(path, true, true, failure);
        std::string text;
        for (std::uint32_t r = 1; r <= t->RecCount(); ++r) {
            bytes += t->Deleted(r);
            for (std::size_t i = 0; i < t->Fields().size(); ++i) {
                t->FieldText(r, i, text);
                bytes += text.size();
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Scan_TableLayer)->Unit(benchmark::kMillisecond);

void BM_Scan_Shapelib(benchmark::State& state) {
    const std::string path = Table(1000000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        DBFHandle h = DBFOpen(path.c_str(), "rb");
        if (!h) {
            state.SkipWithError("DBFOpen failed");
            break;
        }
        const int records = DBFGetRecordCount(h), fields = DBFGetFieldCount(h);
        for (int r = 0; r < records; ++r) {
            bytes += DBFIsRecordDeleted(h, r);
            for (int i = 0; i < fields; ++i) bytes += std::strlen(DBFReadStringAttribute(h, r, i));
        }
        DBFClose(h);
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Scan_Shapelib)->Unit(benchmark::kMillisecond);

// Prints the results as usual, then the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration) times_[r.run_name.str()] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times_[r.run_name.str()] = r.GetAdjustedRealTime();  // with repetitions
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* what, const char* a, const char* b) {
            if (times_.count(a) && times_.count(b) && times_[b] > 0)
                std::printf("%s: %.2f\n", what, times_[a] / times_[b]);
        };
        ratio("open 1,000,000 records / open 10 records", "BM_Open/1000000", "BM_Open/10");
        ratio("full scan: table layer / shapelib", "BM_Scan_TableLayer", "BM_Scan_Shapelib");
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
