// The progress of a print job on a terminal: a line per page, redrawn as its
// rows go ("page 2 of 5: 3200 of 7016 rows, 41%, 4.2 MB sent"), and a line
// for the job when it ends. A job whose stderr is not a terminal (a pipe, a
// log, a test) gets nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "inkband/host.h"

namespace inkband::cli {

// True when stderr is a terminal.
bool StderrIsTerminal();

class JobProgress : public host::PrintObserver {
public:
    // Draws on `out` when `enabled`; `pages` is the job's page count.
    JobProgress(std::FILE* out, bool enabled, std::size_t pages);
    // A line left half-drawn by an error is ended, so that the error message
    // starts on a line of its own.
    ~JobProgress() override;
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    // The stream's bytes as the job's writer takes them.
    void CountBytes(std::size_t bytes) { bytesSent_ += bytes; }

    void OnPageStart(int page, int width, int height) override;
    void OnRowDone(int page, int row) override;
    void OnPageEnd(int page, std::size_t bytes) override;

    // The job's line, after its last page.
    void Finish();

private:
    void Draw(bool force);

    std::FILE* out_;
    bool enabled_;
    std::size_t pages_;
    std::size_t bytesSent_ = 0;
    int page_ = 0;
    int rows_ = 0;
    int rowsDone_ = 0;
    int drawnPercent_ = -1;
    bool lineOpen_ = false;
};

}  // namespace inkband::cli
