// Console reporter that also prints, after the run, each benchmark's time beside
// its baseline's and the ratio of the two.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (ours, baseline) benchmark names, as Google Benchmark prints them.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : m_pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_ms[run.benchmark_name()] = run.GetAdjustedRealTime() * factor(run.time_unit);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %12s %12s %8s\n", "work", "ours ms", "baseline ms", "ratio");
        for (const auto& [ours, base] : m_pairs) {
            if (!m_ms.count(ours) || !m_ms.count(base))
                continue;
            const double a = m_ms[ours], b = m_ms[base];
            std::printf("%-44s %12.3f %12.3f %8.2f\n", ours.c_str(), a, b, b > 0 ? a / b : 0.0);
        }
    }

    double millis(const std::string& name) const
    {
        const auto it = m_ms.find(name);
        return it == m_ms.end() ? -1.0 : it->second;
    }

private:
    static double factor(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1.0;
        default: return 1e3;
        }
    }
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_ms;
};

} // namespace benchsupport
