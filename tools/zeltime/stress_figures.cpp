// The stress harness's figures: single calls' times in buckets, their
// percentiles, the sum of several readers', and the line a reader process
// hands its figures over in.
#include "stress.h"

#include <algorithm>
#include <string>

namespace zel {

namespace {

// 16 buckets to each power of two: the bit length and the next 4 bits.
size_t bucket_of(uint64_t ns) {
    if (ns < 16)
        return static_cast<size_t>(ns);
    const int bits = 64 - __builtin_clzll(ns);
    return static_cast<size_t>(bits - 4) * 16 + static_cast<size_t>((ns >> (bits - 5)) & 15);
}

// The largest time a bucket holds.
uint64_t bucket_top(size_t b) {
    if (b < 16)
        return b;
    const int bits = static_cast<int>(b / 16) + 4;
    return ((uint64_t{16} + b % 16 + 1) << (bits - 5)) - 1;
}

} // namespace

void stress_figures::add_query(uint64_t ns) {
    ++queries;
    longest_ns = std::max(longest_ns, ns);
    ++query_ns[std::min(bucket_of(ns), kQueryBuckets - 1)];
}

uint64_t stress_figures::quantile_ns(double q) const {
    const uint64_t want = static_cast<uint64_t>(q * static_cast<double>(queries));
    uint64_t seen = 0;
    for (size_t b = 0; b < query_ns.size(); ++b) {
        seen += query_ns[b];
        if (seen > want)
            return std::min(bucket_top(b), longest_ns);
    }
    return longest_ns;
}

void stress_add(stress_figures& all, const stress_figures& f) {
    all.queries += f.queries;
    all.longest_ns = std::max(all.longest_ns, f.longest_ns);
    for (size_t b = 0; b < kQueryBuckets && b < f.query_ns.size(); ++b)
        all.query_ns[b] += f.query_ns[b];
    if (all.violations == 0)
        all.first_violation = f.first_violation;
    all.violations += f.violations;
}

// "QUERIES LONGEST VIOLATIONS B:N,B:N,... FIRST-VIOLATION": the buckets
// that hold calls, then the first violation's text, which may hold spaces.
std::string stress_figures_line(const stress_figures& f) {
    std::string buckets;
    for (size_t b = 0; b < f.query_ns.size(); ++b)
        if (f.query_ns[b])
            buckets += (buckets.empty() ? "" : ",") + std::to_string(b) + ":" +
                       std::to_string(f.query_ns[b]);
    return std::to_string(f.queries) + " " + std::to_string(f.longest_ns) + " " +
           std::to_string(f.violations) + " " + (buckets.empty() ? "-" : buckets) + " " +
           f.first_violation;
}

bool stress_figures_parse(const std::string& line, stress_figures& f) {
    size_t a = 0, b = 0;
    try {
        f.queries = std::stoull(line, &a);
        f.longest_ns = std::stoull(line.substr(a), &b);
        a += b;
        f.violations = std::stoull(line.substr(a), &b);
        a += b + 1;
        const size_t end = std::min(line.find(' ', a), line.size());
        for (size_t at = a; at < end && line[at] != '-';) {
            size_t used = 0;
            const size_t bucket = std::stoull(line.substr(at), &used);
            at += used + 1;
            const uint64_t n = std::stoull(line.substr(at), &used);
            at += used + 1;
            if (bucket >= kQueryBuckets)
                return false;
            f.query_ns[bucket] += n;
        }
        a = end;
    } catch (...) {
        return false;
    }
    f.first_violation = a < line.size() ? line.substr(a + 1) : "";
    return true;
}

} // namespace zel
