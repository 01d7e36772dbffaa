// Shared main of the benchmark programs: runs Google Benchmark, then appends the recorded
// figures to the file named by --figures=PATH (and always prints them).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"

namespace {
std::mutex g_mutex;
std::vector<std::pair<std::string, double>> g_figures;
}  // namespace

namespace railgrab::bench {
void RecordFigure(const std::string& name, double value) {
    std::lock_guard lock(g_mutex);
    g_figures.emplace_back(name, value);
}
}  // namespace railgrab::bench

int main(int argc, char** argv) {
    std::string figuresPath;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--figures=", 10) == 0) {
            figuresPath = argv[i] + 10;
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::FILE* out = figuresPath.empty() ? nullptr : std::fopen(figuresPath.c_str(), "a");
    for (const auto& [name, value] : g_figures) {
        std::printf("%s: %.4g\n", name.c_str(), value);
        if (out) std::fprintf(out, "%s: %.4g\n", name.c_str(), value);
    }
    if (out) std::fclose(out);
    return 0;
}
