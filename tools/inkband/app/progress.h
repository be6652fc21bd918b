// A progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <string>

namespace inkband::cli {

// True when stderr is a terminal.
bool StderrIsTerminal();

class ProgressBar {
public:
    ProgressBar(std::string label, long total, bool enabled);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(long done);
    // Draws the full bar and ends its line.
    void Finish();

private:
    void Draw(long done);

    std::string label_;
    long total_;
    bool enabled_;
    bool finished_ = false;
    int drawnPercent_ = -1;
};

}  // namespace inkband::cli
