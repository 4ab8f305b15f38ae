#include "platform/ShellApi.h"

#include <QApplication>
#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <QWidget>

#ifdef _WIN32
#include "platform/WindowsCalls.h"

namespace {

// On Windows the shell opens the web addresses: the program's own handler
// of Qt's web schemes makes the shell's call, owned by the application's
// window. It is registered before the program starts, so that a test's
// handler registered later takes its place.
class ShellOpener : public QObject {
    Q_OBJECT
public:
    ShellOpener()
    {
        for (const char* scheme : schemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~ShellOpener() override
    {
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }

public slots:
    void open(const QUrl& url)
    {
        windows::shellExecute(applicationWindow(), "open", url.toEncoded().constData(), nullptr, nullptr,
                              SW_SHOWNORMAL);
    }

private:
    static constexpr const char* schemes[] = {"http", "https"};
};

ShellOpener shellOpener;

} // namespace

#include "ShellApi.moc"
#endif

HINSTANCE ShellExecuteA(HWND, const char* operation, const char* file, const char*, const char*, int)
{
    if (!file || QByteArrayView(operation) != QByteArrayView("open"))
        return nullptr;
    // fromUserInput, not QUrl(): "www.example.org" alone is a relative file path.
    const QUrl url = QUrl::fromUserInput(QString::fromLocal8Bit(file));
    QDesktopServices::openUrl(url);
    return nullptr;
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
