#include "platform/ShellApi.h"

#include <QApplication>
#include <QDesktopServices>
#include <QString>
#include <QWidget>

#ifdef _WIN32
#include "platform/WindowsCalls.h"
#endif

namespace {
platform::ShellHook& shellHook()
{
    static platform::ShellHook hook;
    return hook;
}
} // namespace

void platform::setShellHook(ShellHook hook)
{
    shellHook() = std::move(hook);
}

HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCommand)
{
    if (!file || QByteArrayView(operation) != QByteArrayView("open"))
        return nullptr;
    // fromUserInput, not QUrl(): "www.example.org" alone is a relative file path.
    const QUrl url = QUrl::fromUserInput(QString::fromLocal8Bit(file));
    if (shellHook()) {
        shellHook()(url);
        return nullptr;
    }
#ifdef _WIN32
    return static_cast<HINSTANCE>(windows::shellExecute(owner, operation, file, parameters, directory, showCommand));
#else
    Q_UNUSED(owner);
    Q_UNUSED(parameters);
    Q_UNUSED(directory);
    Q_UNUSED(showCommand);
    QDesktopServices::openUrl(url);
    return nullptr;
#endif
}

HWND applicationWindow()
{
#ifdef _WIN32
    // The window the user acts in owns whatever the shell shows.
    if (QWidget* window = QApplication::activeWindow())
        return reinterpret_cast<HWND>(window->winId());
#endif
    return nullptr;
}
