#pragma once
// Access books: a book file whose header names the Jet or the ACE database
// engine is copied into a temporary SQLite database, which the connection
// then opens as it opens an SQLite book.

#include <QString>

#include <memory>

class QLockFile;
class QTemporaryDir;

namespace platform {

// True when the file's first bytes name the Jet or the ACE engine.
bool isJetFile(const QString& path);

// A folder in the system's temporary folder for one copy, removed with this
// object. A lock file inside marks it as the folder of a running reader, so
// that the folder of a reader that ended without removing it (it crashed or
// was killed) is recognised and removed by the next reader. There is no such
// folder (isValid() is false, errorString() says why) when the system names
// no temporary folder that exists and can be written, or names the book's
// own folder: a copy never goes anywhere else.
class AccessCopyFolder {
public:
    // Removes the abandoned copy folders first.
    explicit AccessCopyFolder(const QString& bookPath);
    ~AccessCopyFolder();
    AccessCopyFolder(const AccessCopyFolder&) = delete;
    AccessCopyFolder& operator=(const AccessCopyFolder&) = delete;

    bool isValid() const;
    QString errorString() const;
    QString path() const;
    QString filePath(const QString& name) const;

private:
    QString missing; // why there is no folder
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QLockFile> owner;
};

// Copies the Access file into `folder` with nivara-jet2sqlite, in a child
// process with limits on its time and output, and returns the copy's path.
// Throws EDatabaseError when the child fails, crashes or runs out of time.
QString copyJetBook(const QString& jetPath, const AccessCopyFolder& folder);

} // namespace platform
