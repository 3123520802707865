// A console reporter that keeps each benchmark's best time per iteration over its repetitions (the run
// least disturbed by the rest of the machine), so a program can print its ratios after the ordinary report.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) {
                if (r.aggregate_name == "median") shown.push_back(r);
                continue;
            }
            std::string name = r.benchmark_name();
            if (auto at = name.find("/repeats:"); at != std::string::npos) name.erase(at);
            const double t = r.GetAdjustedRealTime();
            if (!ns.count(name) || t < ns[name]) ns[name] = t;
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};
