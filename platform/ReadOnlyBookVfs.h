#pragma once
// The file layer the book is read through. SQLite's own layer creates,
// writes and deletes files beside a database even on a read-only
// connection: the write-ahead log and its index of a book whose header asks
// for that mode, and it deletes a log that lies beside an empty file. This
// layer wraps the system's and never creates, writes or deletes anything:
// - every file is opened read-only and only if it exists, without waiting
//   (a pipe or a device never blocks), and only a regular file is kept;
//   nothing opened is given another mode or owner;
// - a delete does nothing;
// - a book whose header asks for write-ahead-log mode but has no log, or an
//   empty one, beside it is complete in its own file and is read as a
//   rollback-journal book; once a writer has written to the log, SQLite
//   finds it and reads through it (the log's index is opened read-only, see
//   readOnlyBookUri);
// - a book read as a file of its own is read afresh by every read: nothing
//   the engine kept from an earlier read is trusted, since neither the
//   file's time and size nor its change counter need show a writer's visit;
// - a read during which a write-ahead-log writer came (its log or index
//   appeared or changed) is counted as disturbed: a checkpoint may have
//   rewritten pages under it, and no lock of the book file shows that.

#include <QString>

struct sqlite3;

namespace platform {

// The name of the layer, registered on first use.
const char* readOnlyBookVfs();

// The URI that opens `path` (relative to the current folder, or absolute)
// through that layer, with the log's index opened read-only as well. The
// engine receives the path as the file system's own bytes.
QString readOnlyBookUri(const QString& path);

// How many of the connection's reads of its book were disturbed so far.
unsigned disturbedReads(sqlite3* db);

} // namespace platform
