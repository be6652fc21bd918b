/*
 * Starts a program with fork and execvp, waits for that one child with wait4 and turns the usage
 * it reports into a ChildCost. The wall clock runs from just before the fork until the child is
 * reaped, so process start-up counts in it. A failed fork, a lost child or an exit other than 0
 * becomes a std::runtime_error that carries the command line.
 */
#include "child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace inkband::host::bench {
namespace {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

std::string CommandLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& argument : argv) line += (line.empty() ? "" : " ") + argument;
    return line;
}

}  // namespace

ChildCost RunChild(const std::vector<std::string>& argv, const std::string& stdoutPath) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot fork for " + CommandLine(argv));
    if (child == 0) {
        const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        execvp(arguments[0], arguments.data());
        // Reached when execvp fails. _exit leaves the stdio buffers and exit handlers copied from
        // the parent alone, and 127 makes the parent throw.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("lost the child " + CommandLine(argv));
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    // The message prints the raw wait status, not the exit code: on Linux an exit with 1 reads as
    // 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(CommandLine(argv) + " failed (status " + std::to_string(status) + ")");
    }
    // Linux gives ru_maxrss in kilobytes, hence the division by 1024.
    return {Seconds(usage.ru_utime) + Seconds(usage.ru_stime), wall.count(), static_cast<double>(usage.ru_maxrss) / 1024};
}

}  // namespace inkband::host::bench
