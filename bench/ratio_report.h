// The console report plus, at the end, inkband's speed as a multiple of every
// reference line's, per layout and page, with the targets marked.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace inkband::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    // Median real time per page benchmark when repeated, else the one run's.
    std::map<std::string, double> seconds_;
    std::map<std::string, bool> fromMedian_;
    std::map<std::string, double> pageMegabytes_;
};

}  // namespace inkband::bench
