#pragma once
// What the reader allows a book, so that no book can hang it or take the
// machine's memory. Each bound lies far above what a real book needs: the
// statements the program runs are short, a question's answer is at most a
// few megabytes, and the largest book read so far (100,000 questions)
// answers every statement in well under a second.

namespace platform::limits {

// The longest text or binary value, in bytes.
constexpr int valueBytes = 32 << 20;
// The longest statement, in bytes (a view's definition included).
constexpr int statementBytes = 1 << 20;
// The most columns in a table, a view or a result.
constexpr int columns = 200;
// The deepest expression and the most terms of one compound select.
constexpr int expressionDepth = 200;
constexpr int compoundTerms = 50;
// The most operations one statement compiles to.
constexpr int compiledOperations = 250000;
// The engine's memory, its temporary results included.
constexpr long long engineMemoryBytes = 256LL << 20;
// The longest a statement may run before it is interrupted.
constexpr int statementMilliseconds = 5000;
// How long a read waits for another program's lock before it gives up.
constexpr int lockWaitMilliseconds = 2000;

} // namespace platform::limits
