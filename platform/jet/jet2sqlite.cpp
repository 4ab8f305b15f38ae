// nivara-jet2sqlite IN OUT: copies the Access file IN into the new SQLite
// database OUT. The reader starts it as a child process, so that a damaged
// file that crashes or hangs mdbtools' library ends only this process.
// Exit status 0 on success; otherwise 1 with the reason as the last line of
// the standard error (the library may write warnings before it).

#include "platform/jet/JetCopy.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

// On some damaged files the library loops, taking memory and time as it
// goes; these limits end it, whether or not the reader still waits, before
// it takes the machine's memory, disk or processor. Copying a book of a few
// megabytes takes well under a second. On Windows the reader puts this
// process in a job object that limits its memory and processor time.
#ifndef _WIN32
constexpr rlim_t memoryLimit = rlim_t(4) << 30;
constexpr rlim_t copySizeLimit = rlim_t(4) << 30;
constexpr rlim_t processorSeconds = 15;

const char outOfTime[] = "\nThe book file could not be read as an Access database in time.\n";

// The processor limit's signal: the reason, as the reader's own time limit
// gives it, is the last line.
void onProcessorLimit(int)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, outOfTime, sizeof outOfTime - 1);
    _exit(1);
}

void limitResources()
{
    std::signal(SIGXCPU, onProcessorLimit);
    const rlimit processor{processorSeconds, processorSeconds + 1};
    setrlimit(RLIMIT_CPU, &processor);
    const rlimit memory{memoryLimit, memoryLimit};
    setrlimit(RLIMIT_AS, &memory);
    const rlimit fileSize{copySizeLimit, copySizeLimit};
    setrlimit(RLIMIT_FSIZE, &fileSize);
}
#else
void limitResources() {}
#endif

// The paths arrive in UTF-8.
int convert(const std::vector<std::string>& arguments)
{
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: nivara-jet2sqlite IN.mdb OUT.sqlite\n");
        return 2;
    }
    limitResources();
    try {
        jet::copyToSqlite(arguments[1], arguments[2]);
    } catch (const jet::ReadError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "The book file is too large to be read as an Access database.\n");
        return 1;
    }
    return 0;
}

#ifdef _WIN32
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.pop_back();
    return result;
}
#endif

} // namespace

#ifdef _WIN32
// main would get its arguments in the ANSI code page, which lacks most of
// the letters a path may hold (a Persian folder on an English system);
// wmain gets them whole.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8(argv[i]));
    return convert(arguments);
}
#else
int main(int argc, char** argv)
{
    return convert({argv, argv + argc});
}
#endif
