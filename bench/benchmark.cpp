// nivara-bench [--sizes 1000,10000,100000] [--out FILE] [--samples N]
//
// For each size, writes a made-up book of that many questions into the
// system's temporary folder, drives the real windows over it headless, and
// prints the median of every figure beside its floor: the engine alone
// evaluating the same statements, or for start-up and memory a bare Qt
// program that shows one empty window. The table goes to standard output
// and to FILE (default ./bench-results.md). The book is deleted afterwards.

#include "BookMaker.h"
#include "Children.h"
#include "Timing.h"

#include "platform/TADODataSet.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QtGlobal>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Declared by hand for posix_spawn, so each child gets this process's environment, including the
// Qt variables that setUpEnvironment puts in before any child starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using bench::median;
using bench::Stopwatch;

// Defaults used when the command line leaves an option out; samples is the number of measured
// rounds, each figure reported as their median.
struct Options {
    std::vector<int> sizes{1000, 10000, 100000};
    std::string out = "bench-results.md";
    int samples = 9;
};

// Splits on commas and reads each part with atoi, so "1000,abc" and "1000,,10" both throw on a
// part that reads as zero, while "10k" is taken as 10.
std::vector<int> parseSizes(const std::string& list)
{
    std::vector<int> sizes;
    std::stringstream parts(list);
    std::string part;
    while (std::getline(parts, part, ',')) {
        const int size = std::atoi(part.c_str());
        if (size <= 0)
            throw std::runtime_error("not a book size: " + part);
        sizes.push_back(size);
    }
    return sizes;
}

// Every option is a flag followed by its value, so a lone last argument throws before its name is
// even checked; --samples 0 or a non-number becomes 1.
Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            throw std::runtime_error("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--sizes")
            options.sizes = parseSizes(value);
        else if (arg == "--out")
            options.out = value;
        else if (arg == "--samples")
            options.samples = std::max(1, std::atoi(value.c_str()));
        else
            throw std::runtime_error("unknown option " + arg);
    }
    return options;
}

// The benchmark runs this same executable again in its child modes, located through Linux's /proc
// link to the running binary.
std::string selfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// What a child printed, keyed by the first word of each line, and when it
// said "ready", counted from the moment it was spawned.
struct ChildReport {
    // A multimap because the interaction child prints one "figure" line per trial, all under the
    // same key; equal keys keep the order they arrived in, so the table keeps the child's order.
    std::multimap<std::string, std::string> facts;
    // Measured in the parent from just before the spawn, so unlike the child's own "ready" figure
    // it includes process creation and loading the executable.
    double readyAfterMs = 0;

    double number(const std::string& key) const
    {
        const auto found = facts.find(key);
        if (found == facts.end())
            throw std::runtime_error("the child did not report " + key);
        return std::atof(found->second.c_str());
    }
};

// Starts a child with the given mode arguments, collects its standard output line by line until it
// exits, and throws if it exits abnormally or with a nonzero status, such as 3 from the box hook
// or 1 from a caught exception.
ChildReport runChild(const std::vector<std::string>& args)
{
    static const std::string self = selfPath();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output and both original ends are closed;
    // standard error is left shared, so the child's messages reach the terminal.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);

    ChildReport report;
    const Stopwatch watch;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its own copy of the write end, or fgets would never see end of file and
    // the read loop would wait forever after the child exits.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + self);
    }
    FILE* output = fdopen(pipeEnds[0], "r");
    char line[4096];
    while (std::fgets(line, sizeof line, output)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // The key runs up to the first space or tab: "ready 12.345" gives key "ready" and value
        // "12.345", while a figure line gives "figure" and the rest of the line, still
        // tab-separated.
        const auto space = text.find_first_of(" \t");
        const std::string key = text.substr(0, space);
        // The time is recorded when the line is read, and the child flushes after each report, so
        // pipe delay is the only lag added.
        if (key == "ready")
            report.readyAfterMs = watch.ms();
        report.facts.emplace(key, space == std::string::npos ? std::string() : text.substr(space + 1));
    }
    std::fclose(output);
    int status = 0;
    // Reaped only after end of file, when the child has closed its output, normally by exiting.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child " + args.front() + " failed");
    return report;
}

// The floor's share of start-up: a fresh connection counting the rows of
// the seven tables and the seven stored queries.
double countAllDatasets(const std::string& book)
{
    // The clock covers opening the connection as well as every count, because a cold start has to
    // do both.
    const Stopwatch watch;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(book.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (const auto* names : {&bench::bookTables, &bench::storedQueries}) {
        for (const char* name : *names) {
            const std::string sql = std::string("SELECT count(*) FROM ") + name;
            sqlite3_stmt* statement = nullptr;
            // Only the first step is checked for a row; the count itself is thrown away, since
            // only the time it takes matters.
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK ||
                sqlite3_step(statement) != SQLITE_ROW)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_finalize(statement);
        }
    }
    sqlite3_close(db);
    return watch.ms();
}

struct Row {
    int size;
    std::string figure;
    // A negative floor marks a figure with no floor; the table then prints dashes for the floor
    // and the ratio.
    double program, floor; // ms or MB
    std::string unit;
    std::string bar; // the target and whether it was met, empty when none applies
};

std::string formatted(double value, const std::string& unit)
{
    char text[64];
    // Two decimals below 10 and one from there up: 3.14159 ms prints as "3.14 ms", 123.456 as
    // "123.5 ms".
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : "%.1f %s", value, unit.c_str());
    return text;
}

std::string verdict(bool met, const std::string& target)
{
    return target + (met ? ": met" : ": MISSED");
}

// The figures of one book that a fresh process measures: start-up and
// memory, program and bare window taking turns. Returns the program's peak
// memory in MB.
double measureStartUp(int size, const fs::path& bookDir, const Options& options, std::vector<Row>& rows)
{
    const std::string book = (bookDir / "namaz.mdb").string();
    std::vector<double> startUp, startUpProcess, peak, bare, bareProcess, barePeak, count;
    // Runs samples + 1 rounds; round 0 warms the caches and is dropped, and the bare window goes
    // first on odd rounds so that load on the machine falls on both alike.
    for (int s = 0; s <= options.samples; ++s) {
        const bool bareFirst = s % 2 == 1;
        ChildReport program, window;
        if (bareFirst)
            window = runChild({"--child-bare"});
        program = runChild({"--child-program", bookDir.string()});
        if (!bareFirst)
            window = runChild({"--child-bare"});
        const double counted = countAllDatasets(book);
        if (s == 0)
            continue; // the first round only fills the caches
        startUp.push_back(program.number("ready"));
        startUpProcess.push_back(program.readyAfterMs);
        // The child reports VmHWM in kB; dividing by 1024 gives MB.
        peak.push_back(program.number("peak") / 1024);
        bare.push_back(window.number("ready"));
        bareProcess.push_back(window.readyAfterMs);
        barePeak.push_back(window.number("peak") / 1024);
        count.push_back(counted);
    }
    // With a bare window at 40 ms and row counts at 10 ms the floor is 50 ms, so at 100000
    // questions or more the bar is met when start-up is at most 75 ms.
    const double floor = median(bare) + median(count);
    const double program = median(startUp);
    rows.push_back({size, "start-up (floor: bare window + row counts)", program, floor, "ms",
                    size >= 100000 ? verdict(program <= 1.5 * floor, "<= 1.5x") : ""});
    rows.push_back({size, "start-up, whole process from spawn", median(startUpProcess),
                    median(bareProcess) + median(count), "ms", ""});
    const double memory = median(peak), bareMemory = median(barePeak);
    rows.push_back({size, "peak memory (floor: bare window)", memory, bareMemory, "MB",
                    size >= 100000 ? verdict(memory <= bareMemory + 150, "<= floor + 150 MB") : ""});
    return memory;
}

// Memory must not follow the length of the answers: the same number of
// questions with answers four times as long.
void measureLongAnswers(int size, const Options& options, double shortAnswersMb, std::vector<Row>& rows,
                        const fs::path& scratch)
{
    const fs::path dir = scratch / "long";
    fs::create_directories(dir);
    bench::makeBook((dir / "namaz.mdb").string(), {size, 1, 4});
    std::vector<double> peak;
    // No warm-up round here and fewer samples: max(3, samples / 3) gives 3 for the default 9 and
    // 10 for 30.
    for (int s = 0; s < std::max(3, options.samples / 3); ++s)
        peak.push_back(runChild({"--child-program", dir.string()}).number("peak") / 1024);
    const double memory = median(peak);
    // A book small enough to be held whole grows with its answers by design.
    const bool heldWhole = qsizetype(fs::file_size(dir / "namaz.mdb")) <= wholeBookBudget;
    rows.push_back({size,
                    heldWhole ? "peak memory, answers 4x longer, held whole (floor: answers 1x)"
                              : "peak memory, answers 4x longer (floor: answers 1x)",
                    memory, shortAnswersMb, "MB",
                    heldWhole ? "" : verdict(memory <= shortAnswersMb + 5, "<= floor + 5 MB")});
    fs::remove_all(dir);
}

std::string barForInteraction(int size, const std::string& figure, double program, double floor)
{
    // rfind with position 0 is a starts-with test; the filter has an absolute 16 ms bar at exactly
    // 10000 questions, a ratio bar from 100000 up, and no bar at other sizes.
    if (figure.rfind("filter", 0) == 0) {
        if (size == 10000)
            return verdict(program <= 16, "<= 16 ms");
        if (size >= 100000)
            return verdict(program <= 1.5 * floor, "<= 1.5x");
        return "";
    }
    if (figure.rfind("advanced search", 0) == 0 || figure.rfind("navigation", 0) == 0)
        return verdict(program <= 1.5 * floor, "<= 1.5x");
    // Any figure not matched above, such as the category switch that has no floor, is held to an
    // absolute 2 ms.
    return verdict(program < 2, "< 2 ms");
}

void measureInteraction(int size, const fs::path& bookDir, const Options& options, std::vector<Row>& rows)
{
    const ChildReport report =
        runChild({"--child-ui", bookDir.string(), std::to_string(options.samples)});
    for (const auto& [key, value] : report.facts) {
        if (key != "figure")
            continue;
        // Each figure line carries the name, the program's median, the floor's median or "-", and
        // the row count; the navigation floors report -1 rows, so no count is added to their
        // names.
        std::stringstream fields(value);
        std::string figure, program, floor, found;
        std::getline(fields, figure, '\t');
        std::getline(fields, program, '\t');
        std::getline(fields, floor, '\t');
        std::getline(fields, found, '\t');
        const bool hasFloor = floor != "-";
        const bool countsRows = hasFloor && found != "-1";
        // For example "filter keystroke, first letter", 3.2, 1.1, 250 becomes the row "filter
        // keystroke, first letter (250 rows)".
        const std::string name = countsRows ? figure + " (" + found + " rows)" : figure;
        const double programMs = std::atof(program.c_str());
        const double floorMs = hasFloor ? std::atof(floor.c_str()) : -1;
        rows.push_back({size, name, programMs, floorMs, "ms", barForInteraction(size, figure, programMs, floorMs)});
    }
}

void measureSize(int size, const Options& options, std::vector<Row>& rows)
{
    // The scratch folder is named after this process's id, so two benchmarks running at once do
    // not share a book.
    const fs::path scratch = fs::temp_directory_path() / ("nivara-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch / "book");
    const fs::path bookDir = scratch / "book";
    try {
        const Stopwatch making;
        bench::makeBook((bookDir / "namaz.mdb").string(), {size, 1, 1});
        std::fprintf(stderr, "%d questions: book of %.0f MB made in %.1f s\n", size,
                     double(fs::file_size(bookDir / "namaz.mdb")) / (1 << 20), making.ms() / 1000);
        const double peakMb = measureStartUp(size, bookDir, options, rows);
        measureInteraction(size, bookDir, options, rows);
        // The long-answer run is made only up to 10000 questions, comparing against the peak of
        // the short book just measured.
        if (size <= 10000)
            measureLongAnswers(size, options, peakMb, rows, scratch);
    } catch (...) {
        fs::remove_all(scratch);
        throw;
    }
    fs::remove_all(scratch);
}

std::string firstLineOf(const char* file, const std::string& key)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            const auto colon = line.find(':');
            // Skips the colon and the space after it, as in "model name\t: ..." in /proc/cpuinfo;
            // a missing file or key yields "unknown".
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string table(const std::vector<Row>& rows, const Options& options, const std::string& loadBefore)
{
    std::ostringstream out;
    out << "Machine: " << sysconf(_SC_NPROCESSORS_ONLN) << " cores, " << firstLineOf("/proc/cpuinfo", "model name")
        << "; load average " << loadBefore << " before, " << loadAverage() << " after.\n";
    out << "Qt " << qVersion() << ", SQLite " << sqlite3_libversion() << "; median of " << options.samples
        << " samples; filter '" << bench::filterLetter << "', then '" << bench::filterWordPrefix << "' -> '"
        << bench::filterWord << "' in kolliyat; answers searched for '" << bench::searchWord << "'.\n\n";
    out << "| size | figure | program | floor | ratio | bar |\n|---:|---|---:|---:|---:|---|\n";
    for (const Row& row : rows) {
        out << "| " << row.size << " | " << row.figure << " | " << formatted(row.program, row.unit) << " | ";
        if (row.floor >= 0) {
            char ratio[32];
            // The ratio is program over floor, so 75 ms against a 50 ms floor prints "1.50x".
            std::snprintf(ratio, sizeof ratio, "%.2fx", row.program / row.floor);
            out << formatted(row.floor, row.unit) << " | " << ratio;
        } else {
            out << "- | -";
        }
        out << " | " << row.bar << " |\n";
    }
    return out.str();
}

// Headless, at the pixel size the windows were drawn for, unless the
// caller chose otherwise. The children inherit it.
void setUpEnvironment()
{
    // An existing setting is left as it is, so a caller can still choose another platform or
    // resolution.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI"))
        qputenv("QT_FONT_DPI", "96");
}

int runChildMode(int argc, char** argv)
{
    // Each mode insists on its exact argument count; anything else ends with status 2, which
    // runChild reports as a failed child.
    const std::string mode = argv[1];
    if (mode == "--child-program" && argc == 3)
        return bench::runProgramChild(argv[2]);
    if (mode == "--child-bare" && argc == 2)
        return bench::runBareWindowChild();
    if (mode == "--child-ui" && argc == 4)
        return bench::runInteractionChild(argv[2], std::atoi(argv[3]));
    std::fprintf(stderr, "nivara-bench: bad child arguments\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Done before the mode check, so a child started by hand with none of these variables set is
    // still headless.
    setUpEnvironment();
    // Only a first argument beginning with the eight characters "--child-" selects a child mode;
    // everything else is read as options.
    if (argc > 1 && std::strncmp(argv[1], "--child-", 8) == 0)
        return runChildMode(argc, argv);
    try {
        const Options options = parseOptions(argc, argv);
        // The load is sampled before the first book is made, to set beside the load after all runs
        // in the table's heading.
        const std::string loadBefore = loadAverage();
        std::vector<Row> rows;
        for (int size : options.sizes)
            measureSize(size, options, rows);
        const std::string result = table(rows, options, loadBefore);
        std::cout << result;
        // The file is written only once every size has finished; any exception before that leaves
        // no results file and exits with status 1.
        std::ofstream(options.out) << result;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nivara-bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
