#pragma once

#include <QUrl>

#include <functional>

#ifdef _WIN32
#include <qwindowdefs.h> // HWND and HINSTANCE, declared as Windows declares them
#else
using HWND = void*;
using HINSTANCE = void*;
#endif
constexpr int SW_SHOWNORMAL = 1;

// The shell's open call. "open" of a web address opens it in the default web
// browser; a bare host name such as www.example.org is taken as a web address.
// Like the shell, it reports nothing when the address cannot be opened. On
// Windows it is the shell's own call; elsewhere Qt opens the address.
HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file,
                        const char* parameters, const char* directory, int showCommand);

// The owner every link passes: the application's own window.
HWND applicationWindow();

namespace platform {

// A test installs a hook: it receives the address of each "open", as the web
// address the shell would open, and the shell is not called.
using ShellHook = std::function<void(const QUrl&)>;
void setShellHook(ShellHook hook);

} // namespace platform
