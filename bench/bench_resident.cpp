// The library's resident memory in a client process, beyond the handset's
// shared mapping: two small C clients (bench/resident/client.c) run on the
// live handset, one linked with libzel_time.so and making every client
// call once, one the same program without it. Each reports its own
// /proc/self/smaps; the figures are counters (kB), the time is meaningless.
//
//   lib_rss_kb       resident memory of libzel_time.so's mappings (read-only
//                    text, which other clients share, included)
//   lib_anon_kb      the part of it this process wrote (relocations, data,
//                    .bss): what each further client costs
//   rss_diff_kb, anon_diff_kb    the same for the whole client with the
//                    library minus the bare one: the library and everything
//                    it pulls in (the C++ runtime, SQLite), handset segment
//                    left out
//   segment_rss_kb   the handset segment the client maps (shared, reported
//                    for scale)
#include "bench_handset.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

using report = std::map<std::string, double>;

// Runs a client with ZEL_HANDSET set to the live handset and parses its
// "key=value ..." line; empty on failure.
report run_client(const char* name) {
    const std::string cmd =
        "ZEL_HANDSET='" + zel::bench::live_handset_dir() + "' '" + ZEL_BIN_DIR + "/" + name + "'";
    report out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char line[512] = "";
    const bool got = fgets(line, sizeof line, p) != nullptr;
    if (pclose(p) != 0 || !got)
        return {};
    std::istringstream words(line);
    for (std::string w; words >> w;)
        if (const auto eq = w.find('='); eq != std::string::npos)
            out[w.substr(0, eq)] = std::strtod(w.c_str() + eq + 1, nullptr);
    return out;
}

void BM_library_resident_memory(benchmark::State& state) {
    if (!zel::bench::attach_live_handset(state))
        return;
    report with, bare;
    for (auto _ : state) {
        with = run_client("zel-rss-client");
        bare = run_client("zel-rss-bare");
    }
    if (with.empty() || bare.empty()) {
        state.SkipWithError("a resident-memory client did not run");
        return;
    }
    state.counters["lib_rss_kb"] = with["lib_rss_kb"];
    state.counters["lib_anon_kb"] = with["lib_anon_kb"];
    state.counters["rss_diff_kb"] = with["rss_kb"] - bare["rss_kb"];
    state.counters["anon_diff_kb"] = with["anon_kb"] - bare["anon_kb"];
    state.counters["segment_rss_kb"] = with["segment_rss_kb"];
    state.counters["client_rss_kb"] = with["rss_kb"];
    state.counters["bare_rss_kb"] = bare["rss_kb"];
}
BENCHMARK(BM_library_resident_memory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

} // namespace
