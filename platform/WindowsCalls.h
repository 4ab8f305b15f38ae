#pragma once
// The Windows calls the platform layer makes on Windows, behind plain types,
// so that no other file of the program sees windows.h and its macros.

#include <cstdint>

class QProcess;

namespace windows {

// The shell's ShellExecuteA.
void* shellExecute(void* owner, const char* operation, const char* file, const char* parameters,
                   const char* directory, int showCommand);

// ActivateKeyboardLayout; a bare language identifier (a handle whose high
// word is zero) stands for the layout of that language the system has
// loaded, if any.
std::uintptr_t activateKeyboardLayout(std::uintptr_t layout, unsigned int flags);

// CoInitializeEx in the apartment model, for the calling thread.
void coInitializeApartment();

// Starts the child process in a job object of the calling process's that
// ends it when the calling process ends (the job's handle closes with it),
// limits the memory it commits and keeps a crash of it from showing a
// dialog. The child starts suspended and runs once it is in the job.
void startInJob(QProcess& child, std::uint64_t memoryLimitBytes);

} // namespace windows
