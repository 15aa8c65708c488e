// Cold start to the first rendered frame, and peak memory, of the client's sign-in page next to
// the smallest Qt Quick window, in one run. Each program is started afresh for every sample, the
// two alternating; time runs from the fork to the program's "first-frame" line, and peak memory
// is the process's maximum resident set (wait4). Needs a display (run it under xvfb-run).
//
//   bench_startup [samples]     (default 15)
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sample
{
    double ms = 0;
    long peakKiB = 0;
    bool ok = false;
};

Sample runOnce(const char *program, const std::string &profile)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        setenv("TAVRIN_PROFILE_DIR", profile.c_str(), 1);
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    Sample sample;
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, size_t(n));
        if (!sample.ok && text.find("first-frame") != std::string::npos) {
            sample.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            sample.ok = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.peakKiB = usage.ru_maxrss;
    sample.ok = sample.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs a display: run it under xvfb-run\n");
        return 2;
    }
    // A fresh profile for the client: no token (so no request), default settings.
    QTemporaryDir profile;
    const char *names[2] = {"tavrin (sign-in page)", "minimal Qt Quick window"};
    const char *programs[2] = {TAVRIN_PROBE, MINIMAL_PROBE};
    std::vector<double> ms[2];
    std::vector<double> peak[2];
    // One unmeasured start of each first, so that both find the libraries in the page cache.
    for (const char *program : programs)
        runOnce(program, profile.path().toStdString());
    for (int i = 0; i < samples; ++i) {
        for (int p = 0; p < 2; ++p) {
            const Sample s = runOnce(programs[p], profile.path().toStdString());
            if (!s.ok) {
                std::fprintf(stderr, "%s did not report its first frame\n", names[p]);
                return 1;
            }
            ms[p].push_back(s.ms);
            peak[p].push_back(double(s.peakKiB) / 1024.0);
        }
    }
    std::printf("%d samples each, medians\n", samples);
    std::printf("%-26s %12s %14s\n", "", "first frame", "peak memory");
    for (int p = 0; p < 2; ++p)
        std::printf("%-26s %9.1f ms %10.1f MiB\n", names[p], median(ms[p]), median(peak[p]));
    std::printf("%-26s %11.2fx %13.2fx\n", "ratio (tavrin / minimal)", median(ms[0]) / median(ms[1]),
                median(peak[0]) / median(peak[1]));
    return 0;
}
