#include "platform/linux/LinuxCrashHandler.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

// Everything the handler touches is prepared here, at file scope, before any crash: the
// handler itself only formats numbers into these buffers and calls async-signal-safe
// functions (open, write, _Fork, execv, sigaction, raise).
namespace {
constexpr std::size_t MaxBaseUnits = PATH_MAX;
// The time "yyyyMMdd-hhmmss" and ".dmp": what the handler appends to the base.
constexpr std::size_t StampLength = 15 + 4;
// UTF-8 takes at most three bytes for one UTF-16 unit (four for a pair of two).
char reportPath[MaxBaseUnits * 3 + StampLength + 1];
std::size_t baseLength = 0;
char reporterPath[PATH_MAX + 1];
char reportSwitch[] = "-report";
char *reporterArgv[] = {reporterPath, reportSwitch, nullptr};
bool startReporter = false;
char about[256];
std::size_t aboutLength = 0;
// Lock-free, so safe in a handler, and shared by threads that crash at the same moment.
std::atomic_flag handling = ATOMIC_FLAG_INIT;
// Handlers run here, so a stack overflow of the main thread can still be reported.
alignas(16) char alternateStack[64 * 1024];

constexpr int CaughtSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Appends text to a buffer of the given capacity; never writes past its end.
void append(char *buffer, std::size_t capacity, std::size_t &length, const char *text)
{
    while (*text && length + 1 < capacity)
        buffer[length++] = *text++;
    buffer[length] = '\0';
}

// Appends a number with at least the given number of digits, zero-padded.
void appendNumber(char *buffer, std::size_t capacity, std::size_t &length, unsigned long value,
                  int base = 10, int digits = 1)
{
    char text[32];
    int n = 0;
    do {
        text[n++] = "0123456789abcdef"[value % base];
        value /= base;
    } while ((value || n < digits) && n < int(sizeof(text)));
    char reversed[33];
    for (int i = 0; i < n; ++i)
        reversed[i] = text[n - 1 - i];
    reversed[n] = '\0';
    append(buffer, capacity, length, reversed);
}

// The UTC calendar date of a day count since 1970-01-01 (proleptic Gregorian), without
// gmtime, which may take locks.
void civilDate(long days, long &year, unsigned &month, unsigned &day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = long(yearOfEra) + era * 400 + (month <= 2);
}

void writeAll(int fd, const char *text, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= std::size_t(n);
    }
}

void writeText(int fd, const char *text)
{
    std::size_t length = 0;
    while (text[length])
        ++length;
    writeAll(fd, text, length);
}

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    }
    return "?";
}

void resetAndRaise(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // Delivered once the handler returns (the signal is blocked while it runs), so a
    // signal sent from outside ends the process too, not only a fault that repeats.
    raise(signal);
}

// Writes the report; false when its file could not be created.
bool writeReport(int signal, const siginfo_t *info, const char *stamp)
{
    const int fd = open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    char line[128];
    std::size_t n = 0;
    writeAll(fd, about, aboutLength);
    append(line, sizeof(line), n, "signal: ");
    appendNumber(line, sizeof(line), n, unsigned(signal));
    append(line, sizeof(line), n, " ");
    append(line, sizeof(line), n, signalName(signal));
    append(line, sizeof(line), n, "\naddress: 0x");
    appendNumber(line, sizeof(line), n,
                 reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
    append(line, sizeof(line), n, "\ntime: ");
    append(line, sizeof(line), n, stamp);
    append(line, sizeof(line), n, " UTC\n");
    writeAll(fd, line, n);
    writeText(fd, startReporter ? "reporter: started\n" : "reporter: none\n");
    writeText(fd, "backtrace:\n");
    void *frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
    return true;
}

void startReporterProcess()
{
    const pid_t pid = _Fork();
    if (pid != 0)
        return;
    // The child inherits the handler's blocked signal; the reporter must be able to crash
    // (and be reported) normally.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(reporterPath, reporterArgv);
    _exit(127);
}

void onCrash(int signal, siginfo_t *info, void *)
{
    // A crash inside the handler (another signal while this one runs) goes straight to the
    // default action: one report and one reporter at most.
    if (handling.test_and_set()) {
        resetAndRaise(signal);
        return;
    }

    const long now = long(time(nullptr));
    long year;
    unsigned month, day;
    civilDate(now / 86400, year, month, day);
    const long seconds = now % 86400;
    char stamp[32];
    std::size_t n = 0;
    appendNumber(stamp, sizeof(stamp), n, (unsigned long)year, 10, 4);
    appendNumber(stamp, sizeof(stamp), n, month, 10, 2);
    appendNumber(stamp, sizeof(stamp), n, day, 10, 2);
    append(stamp, sizeof(stamp), n, "-");
    appendNumber(stamp, sizeof(stamp), n, (unsigned long)(seconds / 3600), 10, 2);
    appendNumber(stamp, sizeof(stamp), n, (unsigned long)(seconds / 60 % 60), 10, 2);
    appendNumber(stamp, sizeof(stamp), n, (unsigned long)(seconds % 60), 10, 2);

    std::size_t length = baseLength;
    append(reportPath, sizeof(reportPath), length, stamp);
    append(reportPath, sizeof(reportPath), length, ".dmp");

    if (writeReport(signal, info, stamp) && startReporter)
        startReporterProcess();
    resetAndRaise(signal);
}
} // namespace

std::u16string LinuxCrashHandler::executablePath() const
{
    char path[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(path, int(n))).toStdU16String();
}

std::size_t LinuxCrashHandler::maxBaseLength() const
{
    return MaxBaseUnits - StampLength - 1;
}

bool LinuxCrashHandler::install(const std::u16string &base, const std::u16string &reporter,
                                const std::string &aboutLine)
{
    const QByteArray nativeBase = QFile::encodeName(QString::fromStdU16String(base));
    const QByteArray nativeReporter = QFile::encodeName(QString::fromStdU16String(reporter));
    if (base.size() > maxBaseLength() ||
        std::size_t(nativeBase.size()) + StampLength + 1 > sizeof(reportPath) ||
        std::size_t(nativeReporter.size()) + 1 > sizeof(reporterPath))
        return false;

    baseLength = 0;
    append(reportPath, sizeof(reportPath), baseLength, nativeBase.constData());
    std::size_t length = 0;
    append(reporterPath, sizeof(reporterPath), length, nativeReporter.constData());
    startReporter = !reporter.empty();
    aboutLength = 0;
    append(about, sizeof(about), aboutLength, aboutLine.c_str());
    append(about, sizeof(about), aboutLength, "\n");

    // The first backtrace() loads the unwinder, which allocates: do it now, not in the
    // handler.
    void *frame[1];
    backtrace(frame, 1);

    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    if (sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action = {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    bool installed = true;
    for (int signal : CaughtSignals)
        installed = sigaction(signal, &action, nullptr) == 0 && installed;
    return installed;
}

ICrashHandler *createCrashHandler()
{
    return new LinuxCrashHandler;
}
