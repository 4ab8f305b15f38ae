#include "platform/WindowsCalls.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <QProcess>

#include <vector>

namespace windows {

void* shellExecute(void* owner, const char* operation, const char* file, const char* parameters,
                   const char* directory, int showCommand)
{
    return ::ShellExecuteA(static_cast<HWND>(owner), operation, file, parameters, directory, showCommand);
}

namespace {

// A layout handle holds its language in the low word and the layout's own
// identifier in the high word (0x04290429 is the standard Persian layout).
HKL loadedLayoutOfLanguage(WORD language)
{
    const int count = ::GetKeyboardLayoutList(0, nullptr);
    std::vector<HKL> layouts(count > 0 ? count : 0);
    const int listed = ::GetKeyboardLayoutList(count, layouts.data());
    for (int i = 0; i < listed; ++i) {
        if (LOWORD(reinterpret_cast<std::uintptr_t>(layouts[i])) == language)
            return layouts[i];
    }
    return nullptr;
}

} // namespace

std::uintptr_t activateKeyboardLayout(std::uintptr_t layout, unsigned int flags)
{
    HKL handle = reinterpret_cast<HKL>(layout);
    if (HIWORD(layout) == 0) {
        if (HKL loaded = loadedLayoutOfLanguage(LOWORD(layout)))
            handle = loaded;
    }
    return reinterpret_cast<std::uintptr_t>(::ActivateKeyboardLayout(handle, flags));
}

void coInitializeApartment()
{
    // Qt's Windows platform has already initialised the library for its
    // user-interface thread in this model; the call then only counts.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

namespace {

// One job holds every child; its handle is never closed by the program, so
// the system closes it when the program ends, and then ends the children.
HANDLE childrenJob(std::uint64_t memoryLimitBytes)
{
    static const HANDLE job = [memoryLimitBytes] {
        HANDLE made = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE
            | JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        limits.ProcessMemoryLimit = SIZE_T(memoryLimitBytes);
        if (made)
            ::SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return made;
    }();
    return job;
}

} // namespace

void startInJob(QProcess& child, std::uint64_t memoryLimitBytes)
{
    PROCESS_INFORMATION* started = nullptr;
    child.setCreateProcessArgumentsModifier([&started](QProcess::CreateProcessArguments* arguments) {
        arguments->flags |= CREATE_SUSPENDED;
        started = arguments->processInformation;
    });
    child.start();
    // QProcess keeps the process's and thread's handles open while it runs.
    if (child.state() != QProcess::Running || !started)
        return;
    if (HANDLE job = childrenJob(memoryLimitBytes))
        ::AssignProcessToJobObject(job, started->hProcess);
    ::ResumeThread(started->hThread);
}

} // namespace windows
