// Service client benchmarks: the two remaining-ticket parses of a 150-train answer, the station
// search and the station table load, each beside a memchr scan of the same bytes measured in
// the same run, so that the recorded ratio does not depend on the machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "figures.h"
#include "service/answer_parsers.h"
#include "service/service_client.h"
#include "service/station_table.h"

namespace {

using Clock = std::chrono::steady_clock;

const railgrab::ServiceClient& Client() {
    static const railgrab::ServiceClient client(railgrab::ServiceSettings{});
    return client;
}

// A remaining-ticket answer of `count` trains shaped like the service's: 39 fields, a secret
// token of about 300 characters and a remaining-ticket token of about 100.
std::string TicketAnswer(int count) {
    const auto& stations = Client().Stations;
    std::string list;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> f(39);
        f[0] = std::string(290, 'A') + "%0A" + std::to_string(i);
        f[1] = "预订";
        f[2] = "2400000G" + std::to_string(1000 + i) + "0I";
        f[3] = "G" + std::to_string(1000 + i);
        f[4] = f[6] = stations[static_cast<std::size_t>(i * 17) % stations.size()].Telecode;
        f[5] = f[7] = stations[static_cast<std::size_t>(i * 31 + 7) % stations.size()].Telecode;
        f[8] = "09:00";
        f[9] = "13:28";
        f[10] = "04:28";
        f[11] = "Y";
        f[12] = std::string(96, 'L') + "%3D";
        f[13] = "20190201";
        f[14] = "3";
        f[15] = "P2";
        f[16] = "01";
        f[17] = "05";
        f[18] = "1";
        f[19] = "0";
        f[26] = "无";
        f[30] = "有";
        f[31] = "8";
        f[32] = "无";
        f[34] = "O0M090";
        f[35] = "OM9";
        f[36] = "1";
        f[37] = "0";
        std::string entry;
        for (std::size_t k = 0; k < f.size(); ++k) entry += (k ? "|" : "") + f[k];
        list += (i ? ",\"" : "\"") + entry + "\"";
    }
    return R"({"data":{"flag":"1","map":{},"result":[)" + list +
           R"(]},"httpstatus":200,"messages":"","status":true})";
}

const std::string& Answer150() {
    static const std::string answer = TicketAnswer(150);
    return answer;
}
const railgrab::TelecodeIndex& Index() {
    static const railgrab::TelecodeIndex index = railgrab::BuildTelecodeIndex(Client().Stations);
    return index;
}

// The baseline: one pass over the bytes looking for a byte they do not hold, as cheap as
// touching them gets.
std::size_t MemchrScan(std::string_view bytes, char c) {
    std::size_t n = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while ((p = static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

void QueryParse() {
    std::vector<railgrab::TrainRecord> trains;
    railgrab::ParseTrainRecords(Answer150(), Client().Stations, Index(), trains);
    benchmark::DoNotOptimize(trains.data());
}
void GrabParse() {
    // The last train: the worst case, the whole answer is scanned.
    static const std::vector<std::string> wanted = {"G1149"};
    std::vector<railgrab::TrainRecord> trains;
    std::string message;
    benchmark::DoNotOptimize(railgrab::ParseGrabTrains(Answer150(), wanted, trains, message));
}
void SearchSh() {
    std::vector<std::string> matches;
    Client().SearchStations("sh", true, matches);
    benchmark::DoNotOptimize(matches.data());
}
void LoadStations() {
    auto stations = railgrab::ParseStationTable(railgrab::GbkToUtf8(railgrab::StationTableBytes()));
    benchmark::DoNotOptimize(stations.data());
}
void ScanAnswer() {
    benchmark::DoNotOptimize(MemchrScan(Answer150(), '\0'));
}
void ScanTable() {
    benchmark::DoNotOptimize(MemchrScan(railgrab::StationTableBytes(), '\0'));
}

void BM_QueryParse150(benchmark::State& state) {
    for (auto _ : state) QueryParse();
}
BENCHMARK(BM_QueryParse150)->Unit(benchmark::kMicrosecond);
void BM_GrabParse150(benchmark::State& state) {
    for (auto _ : state) GrabParse();
}
BENCHMARK(BM_GrabParse150)->Unit(benchmark::kMicrosecond);
void BM_MemchrAnswer150(benchmark::State& state) {
    for (auto _ : state) ScanAnswer();
}
BENCHMARK(BM_MemchrAnswer150)->Unit(benchmark::kMicrosecond);
void BM_SearchSh(benchmark::State& state) {
    for (auto _ : state) SearchSh();
}
BENCHMARK(BM_SearchSh)->Unit(benchmark::kMicrosecond);
void BM_LoadStations(benchmark::State& state) {
    for (auto _ : state) LoadStations();
}
BENCHMARK(BM_LoadStations)->Unit(benchmark::kMillisecond);
void BM_MemchrStationTable(benchmark::State& state) {
    for (auto _ : state) ScanTable();
}
BENCHMARK(BM_MemchrStationTable)->Unit(benchmark::kMicrosecond);

// Median seconds per call of `f` over `rounds` rounds of `reps` calls.
double MedianSeconds(const std::function<void()>& f, int rounds, int reps,
                     std::vector<double>& samples) {
    samples.clear();
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < reps; ++i) f();
        samples.push_back(std::chrono::duration<double>(Clock::now() - start).count() / reps);
    }
    std::nth_element(samples.begin(), samples.begin() + rounds / 2, samples.end());
    return samples[static_cast<std::size_t>(rounds / 2)];
}

// Each subject and its baseline in alternating rounds, so drift of the machine hits both alike.
void BM_RecordFigures(benchmark::State& state) {
    struct Pair {
        const char* name;
        std::function<void()> subject, baseline;
        double scale;  // seconds to the figure's unit
        int reps;
    };
    const std::vector<Pair> pairs = {
        {"query_parse_150_ms", QueryParse, ScanAnswer, 1e3, 20},
        {"grab_parse_150_ms", GrabParse, ScanAnswer, 1e3, 50},
        {"search_sh_us", SearchSh, ScanTable, 1e6, 50},
        {"load_stations_ms", LoadStations, ScanTable, 1e3, 5},
    };
    std::vector<double> samples;
    for (auto _ : state) {
        for (const Pair& p : pairs) {
            double subject = 1e9, baseline = 1e9;
            for (int round = 0; round < 5; ++round) {
                subject = std::min(subject, MedianSeconds(p.subject, 9, p.reps, samples));
                baseline = std::min(baseline, MedianSeconds(p.baseline, 9, p.reps, samples));
            }
            railgrab::bench::RecordFigure(p.name, subject * p.scale);
            railgrab::bench::RecordFigure(std::string(p.name) + "_ratio", subject / baseline);
        }
    }
}
BENCHMARK(BM_RecordFigures)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
