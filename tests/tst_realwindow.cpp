// The two windows on a real display, driven by real pointer input: what
// the offscreen platform cannot show. The pointer's button held down while
// a hot spot hides its window, and the captions the window system shows.
// On Linux the X display is driven by xdotool and read by xprop; on
// Windows, by the system's own input and window calls.

#include "BookFixture.h"

#include "Unit1/Publisher.h"
#include "Unit1/Tmain.h"
#include "jamkol/startup.h"
#include "platform/Controls.h"
#include "platform/MessageBoxes.h"
#include "vorudi/TForm2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#ifdef Q_OS_WIN
#include <iterator>

#include <windows.h>
#endif

namespace {

// A loaded machine may take its time; every wait polls up to this long.
constexpr int patience = 30000;

#ifdef Q_OS_WIN
const QString realPlatform = QStringLiteral("windows");

// The system turns these into real input, which reaches the program
// through its event loop. Moves go the same way as the buttons, so that
// they arrive in the order they were made.
bool sendMouse(DWORD flags, LONG x = 0, LONG y = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.dx = x;
    input.mi.dy = y;
    return SendInput(1, &input, sizeof input) == 1;
}

// An absolute move is given in 65536ths of the screen, which the system
// rounds down to a pixel: the smallest value in the pixel's span.
LONG inScreenUnits(int pixel, int screenSize)
{
    return LONG((qint64(pixel) * 65536 + screenSize - 1) / screenSize);
}

bool movePointerTo(QPoint global)
{
    return sendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, inScreenUnits(global.x(), GetSystemMetrics(SM_CXSCREEN)),
                     inScreenUnits(global.y(), GetSystemMetrics(SM_CYSCREEN)));
}

bool sendButton(DWORD flags)
{
    return sendMouse(flags);
}

bool pressButton()
{
    return sendButton(MOUSEEVENTF_LEFTDOWN);
}

bool releaseButton()
{
    return sendButton(MOUSEEVENTF_LEFTUP);
}

// The title the window system holds for the window: what a task bar or a
// caption bar shows.
QString shownCaption(const QWidget* window)
{
    wchar_t text[512] = {};
    const int length = GetWindowTextW(reinterpret_cast<HWND>(window->winId()), text, int(std::size(text)));
    return QString::fromWCharArray(text, length);
}
#else
const QString realPlatform = QStringLiteral("xcb");

// Runs xdotool with the arguments; the X server turns its requests into
// real input events, which reach the program through its event loop.
bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(patience) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool movePointerTo(QPoint global)
{
    return xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
}

bool pressButton()
{
    return xdotool({"mousedown", "1"});
}

bool releaseButton()
{
    return xdotool({"mouseup", "1"});
}

// The title the window system holds for the window: what a task bar or a
// caption bar shows.
QString shownCaption(const QWidget* window)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xprop"),
                  {"-id", QString::number(window->winId()), "-notype", "_NET_WM_NAME"});
    if (!process.waitForFinished(patience))
        return QStringLiteral("(xprop did not answer)");
    // _NET_WM_NAME = "caption"
    const QString line = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return line;
    return line.mid(first + 1, last - first - 1).replace(QLatin1String("\\\""), QLatin1String("\""));
}
#endif

bool click()
{
    return pressButton() && releaseButton();
}

bool movePointer(const QWidget* widget, QPoint at)
{
    return movePointerTo(widget->mapToGlobal(at));
}

bool movePointerToCentre(const QWidget* widget)
{
    return movePointer(widget, widget->rect().center());
}

TColor colourOf(const QWidget* window, const char* label)
{
    return fontColor(window->findChild<TLabel*>(QLatin1String(label)));
}

} // namespace

class RealWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captions();
    void boxCaptions_data();
    void boxCaptions();
    void hoverAfterTheCloseHotSpot();

private:
    QTemporaryDir dir;
};

void RealWindow::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), realPlatform);
    QVERIFY(writeBook(dir.filePath("namaz.mdb"), BookSpec::complete(5)));
    QDir::setCurrent(dir.path());
    startUp();
    vorudi::Form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(vorudi::Form2, patience));
}

void RealWindow::cleanupTestCase()
{
    shutDown();
}

// The windows' captions read exactly as the program sets them, with
// nothing of the application's appended.
void RealWindow::captions()
{
    QTRY_COMPARE_WITH_TIMEOUT(shownCaption(vorudi::Form2), productTitle(), patience);
    Unit1::main->show();
    QVERIFY(QTest::qWaitForWindowExposed(Unit1::main, patience));
    QTRY_COMPARE_WITH_TIMEOUT(shownCaption(Unit1::main), productTitle(), patience);
    Unit1::main->hide();
}

void RealWindow::boxCaptions_data()
{
    QTest::addColumn<bool>("errorBox"); // else the find feature's message
    QTest::addColumn<QString>("caption");
    QTest::newRow("error box") << true << publisherName();
    QTest::newRow("find message") << false << QStringLiteral("Error");
}

// A real box, shown and waiting: its caption and its one button as the
// window system shows them.
void RealWindow::boxCaptions()
{
    QFETCH(bool, errorBox);
    QFETCH(QString, caption);
    QString shown;
    QStringList buttons;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        poll.stop();
        QTest::qWait(100); // the window system has the caption with the window
        shown = shownCaption(box);
        for (const QAbstractButton* button : box->buttons())
            buttons << button->text();
        box->accept();
    });
    poll.start(50);
    QTimer::singleShot(patience, &poll, [] {
        if (QWidget* stuck = QApplication::activeModalWidget())
            stuck->close();
    });
    if (errorBox)
        ShowErrorBox(QStringLiteral("unable to open database file"));
    else
        ShowErrorMessageDlg(QStringLiteral("Could not find \"x\" in Memo1."));
    QCOMPARE(shown, caption);
    QCOMPARE(buttons, QStringList{"OK"});
}

// The close hot spot hides the browser window while the button is still
// held; once it is let go, the entry window's menu answers the pointer at
// once: hover colours and clicks.
void RealWindow::hoverAfterTheCloseHotSpot()
{
    TForm2* entry = vorudi::Form2;
    Tmain* browser = Unit1::main;
    auto* menu = entry->findChild<TLabel*>("Label1");
    QVERIFY(movePointerToCentre(menu));
    QTRY_COMPARE_WITH_TIMEOUT(colourOf(entry, "Label1"), clGreen, patience);
    QVERIFY(click());
    QTRY_VERIFY_WITH_TIMEOUT(browser->isVisible() && browser->windowHandle()->isExposed(), patience);

    for (int round = 1; round <= 2; ++round) {
        QVERIFY(movePointerToCentre(browser->findChild<QWidget*>("Shape2")));
        QVERIFY(pressButton());
        QTRY_VERIFY_WITH_TIMEOUT(browser->isHidden(), patience);
        QVERIFY(releaseButton());

        // Over the credits label, off it, over it again.
        auto* credits = entry->findChild<TLabel*>("Label2");
        QVERIFY(movePointerToCentre(credits));
        QVERIFY(movePointer(credits, credits->rect().center() + QPoint(2, 0)));
        QTRY_COMPARE_WITH_TIMEOUT(colourOf(entry, "Label2"), clGreen, patience);
        QVERIFY(movePointer(entry, QPoint(20, 200)));
        QTRY_COMPARE_WITH_TIMEOUT(colourOf(entry, "Label2"), clMaroon, patience);

        // The first click on the menu opens the browser again.
        QVERIFY(movePointerToCentre(menu));
        QTRY_COMPARE_WITH_TIMEOUT(colourOf(entry, "Label1"), clGreen, patience);
        QVERIFY(click());
        QTRY_VERIFY_WITH_TIMEOUT(browser->isVisible() && browser->windowHandle()->isExposed(), patience);
    }
}

QTEST_MAIN(RealWindow)
#include "tst_realwindow.moc"
