#pragma once
// The file layer the book is read through. SQLite's own layer creates,
// writes and deletes files beside a database even on a read-only
// connection: the write-ahead log and its index of a book whose header asks
// for that mode, and it deletes a log that lies beside an empty file. This
// layer wraps the system's and never creates, writes or deletes anything:
// - every file is opened read-only and only if it exists;
// - a delete does nothing;
// - a book whose header asks for write-ahead-log mode but that has no log
//   beside it is complete in its own file and is read as a rollback-journal
//   book; once a writer has made the log, SQLite finds it and reads through
//   it (the log's index is opened read-only, see readOnlyBookUri);
// - whenever the file changed on disk since the last read, the engine is
//   told so through the change counter of its header, so that no page it
//   kept from before is read again.

#include <QString>

namespace platform {

// The name of the layer, registered on first use.
const char* readOnlyBookVfs();

// The URI that opens `path` through that layer, with the log's index opened
// read-only as well.
QString readOnlyBookUri(const QString& path);

} // namespace platform
