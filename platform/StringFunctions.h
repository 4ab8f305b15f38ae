#pragma once
// The engine's string functions whose one call costs the product of its
// arguments' lengths: instr(X,Y), replace(X,Y,Z), trim(X,Y), ltrim(X,Y),
// rtrim(X,Y) and glob(P,X). Over values of megabytes one such call would
// run for minutes, and the engine looks at a statement's time only between
// calls. Registered on a connection, these versions take the built-ins'
// places: each gives exactly the built-in's result, and stops with
// "interrupted" once the statement's time is up.

struct sqlite3;

namespace platform {

struct StatementDeadline;

// Registers the functions on `db`; `deadline` must outlive the connection.
// Returns SQLITE_OK, or the error code of the registration that failed.
int registerStringFunctions(sqlite3* db, const StatementDeadline* deadline);

} // namespace platform
