#include "platform/jet/JetBook.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <csignal>
#endif
#ifdef Q_OS_WIN
#include "platform/WindowsCalls.h"
#endif

namespace platform {

namespace {

// Copying a book of a few megabytes takes well under a second; a child that
// runs this long is looping on a damaged file (it also has a limit on its
// processor time of its own).
constexpr int copyTimeLimitMs = 30000;
// Copy folders are named so that a later reader knows them.
const QString copyFolderPrefix = QStringLiteral("nivara-access-");
const QString ownerLockName = QStringLiteral("owner.lock");
const QString copyFileName = QStringLiteral("book.sqlite");
// A folder whose owner has not yet made its lock file is that young.
constexpr qint64 unlockedFolderGraceSecs = 60;
// The reader's own reason is the last line of its error output; only the
// end of that output is read, however much the library wrote before.
constexpr qint64 reasonTailBytes = 4096;

QString notAnAccessDatabase()
{
    return QStringLiteral("The book file could not be read as an Access database.");
}

// Beside the running program when installed; in the build tree otherwise.
QString converterPath()
{
    const QString name = QFileInfo(QStringLiteral(NIVARA_JET2SQLITE_BUILD_PATH)).fileName();
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStringLiteral(NIVARA_JET2SQLITE_BUILD_PATH);
}

QString lastLineOf(const QByteArray& output)
{
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Starts the converter. How the child is started lives here alone: it
// never outlives the reader (on Linux a parent-death signal ends it; on
// Windows a job object that closes with the reader, which also bounds the
// memory it commits).
void startConverter(QProcess& child, const QStringList& arguments)
{
    child.setProgram(converterPath());
    child.setArguments(arguments);
    child.setStandardInputFile(QProcess::nullDevice());
    child.setStandardOutputFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
    const pid_t reader = getpid();
    child.setChildProcessModifier([reader] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The reader may have ended before the signal was asked for.
        if (getppid() != reader)
            _exit(1);
    });
#endif
#ifdef Q_OS_WIN
    windows::startInJob(child, quint64(4) << 30);
#else
    child.start();
#endif
}

// Copies the file, or throws the reader's reason. Of the child's error
// output only the tail is kept, however much the library writes.
QString runConverter(const QString& jetPath, const AccessCopyFolder& folder)
{
    const QString copyPath = folder.filePath(copyFileName);
    QProcess child;
    QByteArray errorTail;
    QObject::connect(&child, &QProcess::readyReadStandardError, [&] {
        errorTail += child.readAllStandardError();
        if (errorTail.size() > reasonTailBytes)
            errorTail = errorTail.right(reasonTailBytes);
    });
    // The converter starts in the reader's own current folder: the book's
    // path may be relative to it, in bytes that need not be valid text.
    startConverter(child, {jetPath, copyPath});
    if (!child.waitForStarted())
        throw EDatabaseError(QStringLiteral("The Access database reader could not be started: ") + child.errorString());
    if (!child.waitForFinished(copyTimeLimitMs)) {
        child.kill();
        child.waitForFinished();
        throw EDatabaseError(QStringLiteral("The book file could not be read as an Access database in time."));
    }
    if (child.exitStatus() == QProcess::CrashExit)
        throw EDatabaseError(notAnAccessDatabase());
    if (child.exitCode() != 0) {
        errorTail += child.readAllStandardError();
        const QString reason = lastLineOf(errorTail.right(reasonTailBytes));
        throw EDatabaseError(reason.isEmpty() ? notAnAccessDatabase() : reason);
    }
    return copyPath;
}

// A file that could not be copied fails the same way until it changes: a
// later reopen does not start the reader again, nor wait for it again when
// it hangs.
struct FailedCopy {
    qint64 size;
    QDateTime modified;
    QString reason;
};

QHash<QString, FailedCopy>& failedCopies()
{
    static QHash<QString, FailedCopy> failed;
    return failed;
}

// The system's temporary folder as a canonical path, if it is one that a
// copy may go in; otherwise empty, with the reason in `why`. When the
// variable that names it names no folder, Qt's temporary path is empty,
// which as a path is the current folder, where the book lies; and the
// book's own folder must stay as it is.
QString temporaryFolderFor(const QString& bookPath, QString* why)
{
    const QString named = QDir::tempPath();
    const QFileInfo folder(named);
    if (named.isEmpty() || !folder.isAbsolute() || !folder.exists()) {
        *why = QStringLiteral("the system names no temporary folder that exists");
        return {};
    }
    if (!folder.isDir()) {
        *why = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(named));
        return {};
    }
    const QFileInfo canonical(folder.canonicalFilePath());
    if (canonical == QFileInfo(QFileInfo(bookPath).absolutePath())) {
        *why = QStringLiteral("the temporary folder %1 is the book's own folder").arg(QDir::toNativeSeparators(named));
        return {};
    }
    return canonical.filePath();
}

bool ownedByThisUser(const QFileInfo& entry)
{
#ifdef Q_OS_UNIX
    return entry.ownerId() == uint(geteuid());
#else
    // Windows gives each user a temporary folder of their own.
    Q_UNUSED(entry);
    return true;
#endif
}

// A folder that a reader made: named as readers name them, owned by this
// user, and itself a folder, not a link to one.
bool isCopyFolder(const QFileInfo& entry)
{
    static const QRegularExpression readersName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(copyFolderPrefix) + QStringLiteral("[A-Za-z0-9]{6}")));
    return readersName.match(entry.fileName()).hasMatch() && entry.isDir() && !entry.isSymLink()
        && !entry.isJunction() && ownedByThisUser(entry);
}

// Removes what a reader puts in its copy folder, then the folder if that
// left it empty: whatever else is there was not made by a reader.
void removeCopyFolder(const QString& path)
{
    const QDir folder(path);
    for (const QString& name : {ownerLockName, copyFileName})
        QFile::remove(folder.filePath(name));
    QDir().rmdir(path);
}

// Removes the copy folders in `temporary` that no running reader owns.
void removeAbandonedCopyFolders(const QString& temporary)
{
    const QFileInfoList entries = QDir(temporary).entryInfoList(
        {copyFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& found : entries) {
        if (!isCopyFolder(found))
            continue;
        const QString lockPath = QDir(found.absoluteFilePath()).filePath(ownerLockName);
        if (!QFileInfo::exists(lockPath)) {
            if (found.lastModified().secsTo(QDateTime::currentDateTime()) > unlockedFolderGraceSecs)
                removeCopyFolder(found.absoluteFilePath());
            continue;
        }
        // A lock whose process is gone is taken at once.
        QLockFile lock(lockPath);
        if (lock.tryLock(0)) {
            lock.unlock();
            removeCopyFolder(found.absoluteFilePath());
        }
    }
}

} // namespace

bool isJetFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20
        && (header.mid(4) == QByteArray("Standard Jet DB\0", 16) || header.mid(4) == QByteArray("Standard ACE DB\0", 16));
}

QString copyJetBook(const QString& jetPath, const AccessCopyFolder& folder)
{
    if (!folder.isValid())
        throw EDatabaseError(QStringLiteral("No temporary folder for the copy of the book: ") + folder.errorString());
    const QFileInfo book(jetPath);
    const auto known = failedCopies().constFind(jetPath);
    if (known != failedCopies().constEnd() && known->size == book.size() && known->modified == book.lastModified())
        throw EDatabaseError(known->reason);
    try {
        return runConverter(jetPath, folder);
    } catch (const EDatabaseError& error) {
        failedCopies().insert(jetPath, {book.size(), book.lastModified(), error.Message});
        throw;
    }
}

AccessCopyFolder::AccessCopyFolder(const QString& bookPath)
{
    const QString temporary = temporaryFolderFor(bookPath, &missing);
    if (temporary.isEmpty())
        return;
    removeAbandonedCopyFolders(temporary);
    folder = std::make_unique<QTemporaryDir>(temporary + QLatin1Char('/') + copyFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder->isValid()) {
        missing = QStringLiteral("no folder can be made in %1 (%2)").arg(QDir::toNativeSeparators(temporary),
                                                                         folder->errorString());
        return;
    }
    owner = std::make_unique<QLockFile>(folder->filePath(ownerLockName));
    if (!owner->tryLock(0))
        missing = QStringLiteral("its lock file could not be made");
}

AccessCopyFolder::~AccessCopyFolder()
{
    if (owner)
        owner->unlock();
}

bool AccessCopyFolder::isValid() const
{
    return missing.isEmpty();
}

QString AccessCopyFolder::errorString() const
{
    return missing;
}

QString AccessCopyFolder::path() const
{
    return folder ? folder->path() : QString();
}

QString AccessCopyFolder::filePath(const QString& name) const
{
    return folder ? folder->filePath(name) : QString();
}

} // namespace platform
