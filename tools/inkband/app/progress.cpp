#include "app/progress.h"

#include <unistd.h>

#include <cstdio>

namespace inkband::cli {
namespace {

constexpr int kBarWidth = 40;

}  // namespace

bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }

ProgressBar::ProgressBar(std::string label, long total, bool enabled)
    : label_(std::move(label)), total_(total > 0 ? total : 1), enabled_(enabled) {}

ProgressBar::~ProgressBar() {
    // A bar left half-drawn by an error still gets its line ended, so the
    // error message starts on a line of its own.
    if (enabled_ && !finished_ && drawnPercent_ >= 0) std::fputc('\n', stderr);
}

void ProgressBar::Update(long done) {
    if (!enabled_ || finished_) return;
    Draw(done);
}

void ProgressBar::Finish() {
    if (!enabled_ || finished_) return;
    Draw(total_);
    std::fputc('\n', stderr);
    finished_ = true;
}

void ProgressBar::Draw(long done) {
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == drawnPercent_) return;
    drawnPercent_ = percent;
    const int filled = percent * kBarWidth / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "########################################",
                 kBarWidth - filled, "", percent);
    std::fflush(stderr);
}

}  // namespace inkband::cli
