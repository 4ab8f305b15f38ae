#include "platform/StringFunctions.h"

#include "platform/EngineUtf8.h"
#include "platform/StatementDeadline.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

using engineutf8::CodePoint;
using engineutf8::readRaw;

// What each function is registered with.
struct Call {
    const StatementDeadline* deadline;
    int trimSides;
};

const Call& callOf(sqlite3_context* context)
{
    return *static_cast<const Call*>(sqlite3_user_data(context));
}

WorkMeter meterOf(sqlite3_context* context)
{
    return WorkMeter(callOf(context).deadline);
}

void outOfTime(sqlite3_context* context)
{
    sqlite3_result_error_code(context, SQLITE_INTERRUPT);
}

// Moves past one character of UTF-8 text as the engine counts them.
void skipCharacter(const unsigned char*& z)
{
    if (*z++ >= 0xC0) {
        while ((*z & 0xC0) == 0x80)
            ++z;
    }
}

// instr(X, Y): where Y first occurs in X, in characters from 1 (in bytes
// when both are blobs); 0 when it does not; NULL when either is NULL.
void instr(sqlite3_context* context, int, sqlite3_value** argv)
{
    const int haystackType = sqlite3_value_type(argv[0]);
    const int needleType = sqlite3_value_type(argv[1]);
    if (haystackType == SQLITE_NULL || needleType == SQLITE_NULL)
        return;
    // Text read from a blob stops at its first zero byte, as the engine
    // reads it; so copies are needed when only one argument is a blob.
    sqlite3_value* haystackValue = argv[0];
    sqlite3_value* needleValue = argv[1];
    const bool isText = haystackType != SQLITE_BLOB || needleType != SQLITE_BLOB;
    const bool mixed = isText && (haystackType == SQLITE_BLOB || needleType == SQLITE_BLOB);
    if (mixed) {
        haystackValue = sqlite3_value_dup(argv[0]);
        needleValue = sqlite3_value_dup(argv[1]);
    }
    const auto release = [&] {
        if (mixed) {
            sqlite3_value_free(haystackValue);
            sqlite3_value_free(needleValue);
        }
    };
    const auto* haystack = static_cast<const unsigned char*>(
        isText ? sqlite3_value_text(haystackValue) : sqlite3_value_blob(haystackValue));
    const auto* needle = static_cast<const unsigned char*>(
        isText ? sqlite3_value_text(needleValue) : sqlite3_value_blob(needleValue));
    long long haystackBytes = sqlite3_value_bytes(haystackValue);
    const long long needleBytes = sqlite3_value_bytes(needleValue);
    if (needleBytes <= 0) {
        release();
        sqlite3_result_int(context, 1);
        return;
    }
    if (!needle || (haystackBytes && !haystack)) {
        release();
        if (mixed)
            sqlite3_result_error_nomem(context);
        return;
    }
    WorkMeter meter = meterOf(context);
    long long position = 1;
    while (needleBytes <= haystackBytes
           && (haystack[0] != needle[0] || std::memcmp(haystack, needle, size_t(needleBytes)) != 0)) {
        if (meter.spend(haystack[0] == needle[0] ? needleBytes : 1)) {
            release();
            outOfTime(context);
            return;
        }
        ++position;
        do {
            --haystackBytes;
            ++haystack;
        } while (isText && (haystack[0] & 0xC0) == 0x80);
    }
    release();
    sqlite3_result_int64(context, needleBytes > haystackBytes ? 0 : position);
}

// replace(X, Y, Z): X with every Y, from left to right and without
// overlapping, replaced by Z; X itself when Y is empty.
void replace(sqlite3_context* context, int, sqlite3_value** argv)
{
    const auto* text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    const long long textBytes = sqlite3_value_bytes(argv[0]);
    const auto* pattern = sqlite3_value_text(argv[1]);
    if (!pattern)
        return;
    if (pattern[0] == 0) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    const long long patternBytes = sqlite3_value_bytes(argv[1]);
    const auto* replacement = sqlite3_value_text(argv[2]);
    if (!replacement)
        return;
    const long long replacementBytes = sqlite3_value_bytes(argv[2]);
    const long long longest = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
    WorkMeter meter = meterOf(context);
    std::string out;
    long long i = 0;
    for (; i <= textBytes - patternBytes; ++i) {
        const bool found = text[i] == pattern[0] && std::memcmp(text + i, pattern, size_t(patternBytes)) == 0;
        if (meter.spend(text[i] == pattern[0] ? patternBytes : 1)) {
            outOfTime(context);
            return;
        }
        if (!found) {
            out += char(text[i]);
            continue;
        }
        if ((long long)out.size() + replacementBytes + (textBytes - i - patternBytes) > longest) {
            sqlite3_result_error_toobig(context);
            return;
        }
        out.append(reinterpret_cast<const char*>(replacement), size_t(replacementBytes));
        i += patternBytes - 1;
    }
    out.append(reinterpret_cast<const char*>(text + i), size_t(textBytes - i));
    sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

enum TrimSides { fromTheStart = 1, fromTheEnd = 2 };

// The length of the first character of `set` (UTF-8 up to its first zero
// byte) that `text` has at its start (or at its end); 0 when it has none.
long long setCharacterAt(const unsigned char* set, const unsigned char* text, long long bytes, bool atEnd)
{
    for (const unsigned char* z = set; *z;) {
        const unsigned char* character = z;
        skipCharacter(z);
        const long long length = z - character;
        if (length <= bytes && std::memcmp(atEnd ? text + bytes - length : text, character, size_t(length)) == 0)
            return length;
    }
    return 0;
}

// trim(X, Y), ltrim(X, Y), rtrim(X, Y): X without the characters of Y at
// its start, its end or both.
void trim(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto* text = sqlite3_value_text(argv[0]);
    if (!text)
        return;
    long long textBytes = sqlite3_value_bytes(argv[0]);
    const auto* set = sqlite3_value_text(argv[1]);
    if (!set)
        return;
    const long long setBytes = (long long)std::strlen(reinterpret_cast<const char*>(set));
    const int sides = callOf(context).trimSides;
    WorkMeter meter = meterOf(context);
    for (const bool atEnd : {false, true}) {
        if (setBytes == 0 || !(sides & (atEnd ? fromTheEnd : fromTheStart)))
            continue;
        while (textBytes > 0) {
            if (meter.spend(setBytes)) {
                outOfTime(context);
                return;
            }
            const long long length = setCharacterAt(set, text, textBytes, atEnd);
            if (length == 0)
                break;
            if (!atEnd)
                text += length;
            textBytes -= length;
        }
    }
    sqlite3_result_text64(context, reinterpret_cast<const char*>(text), sqlite3_uint64(textBytes), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

enum class Glob { Match, NoMatch, OutOfTime };

// Whether `have` is one of the set whose text follows its `[` at `p`, which
// is moved past the set's `]`; false too when the set has no end.
bool inSet(const unsigned char*& p, CodePoint have)
{
    bool seen = false, invert = false;
    CodePoint prior = 0;
    CodePoint member = readRaw(p);
    if (member == '^') {
        invert = true;
        member = readRaw(p);
    }
    if (member == ']') {
        seen = have == ']';
        member = readRaw(p);
    }
    while (member != 0 && member != ']') {
        if (member == '-' && p[0] != ']' && p[0] != 0 && prior > 0) {
            member = readRaw(p);
            if (have >= prior && have <= member)
                seen = true;
            prior = 0;
        } else {
            if (have == member)
                seen = true;
            prior = member;
        }
        member = readRaw(p);
    }
    return member != 0 && seen != invert;
}

// Whether `text` matches the glob `pattern`: `*` any run of characters, `?`
// one character, `[...]` one of a set (`^` first inverts it, `]` first is
// itself, `a-z` a range), everything else itself, case and all. Iterative,
// as like is: on a mismatch it only goes back to the last `*`, letting it
// take one more character; going further back could never match where this
// fails.
Glob globMatch(const unsigned char* pattern, const unsigned char* text, WorkMeter& meter)
{
    const unsigned char* p = pattern;
    const unsigned char* t = text;
    const unsigned char* afterStar = nullptr; // pattern after the last `*`, if any
    const unsigned char* retryFrom = nullptr; // text that `*` takes up to, next time
    for (;;) {
        CodePoint c = readRaw(p);
        if (c == '*') {
            // A run of * and ? takes the ? characters at once, then any run.
            const unsigned char* at;
            for (;;) {
                at = p;
                c = readRaw(p);
                if (c == '?' && readRaw(t) == 0)
                    return Glob::NoMatch;
                if (c != '*' && c != '?')
                    break;
            }
            if (c == 0)
                return Glob::Match;
            p = afterStar = at;
            retryFrom = t;
            continue;
        }
        const CodePoint have = readRaw(t);
        bool matched;
        if (c == 0)
            matched = have == 0;
        else if (c == '[')
            matched = have != 0 && inSet(p, have);
        else
            matched = have != 0 && (c == '?' || c == have);
        if (matched && c == 0)
            return Glob::Match;
        if (matched)
            continue;
        if (!afterStar)
            return Glob::NoMatch;
        if (meter.spend(t - retryFrom + 1))
            return Glob::OutOfTime;
        if (readRaw(retryFrom) == 0)
            return Glob::NoMatch;
        t = retryFrom;
        p = afterStar;
    }
}

// glob(pattern, text), the GLOB operator.
void glob(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(context);
    if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const unsigned char* pattern = sqlite3_value_text(argv[0]);
    const unsigned char* text = sqlite3_value_text(argv[1]);
    if (!pattern || !text)
        return;
    WorkMeter meter = meterOf(context);
    const Glob result = globMatch(pattern, text, meter);
    if (result == Glob::OutOfTime)
        outOfTime(context);
    else
        sqlite3_result_int(context, result == Glob::Match);
}

} // namespace

int registerStringFunctions(sqlite3* db, const StatementDeadline* deadline)
{
    struct Function {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
        int trimSides;
    };
    const Function functions[] = {
        {"instr", 2, instr, 0},
        {"replace", 3, replace, 0},
        {"trim", 2, trim, fromTheStart | fromTheEnd},
        {"ltrim", 2, trim, fromTheStart},
        {"rtrim", 2, trim, fromTheEnd},
        {"glob", 2, glob, 0},
    };
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const Function& function : functions) {
        const int rc = sqlite3_create_function_v2(
            db, function.name, function.arguments, flags, new Call{deadline, function.trimSides}, function.call,
            nullptr, nullptr, [](void* call) { delete static_cast<Call*>(call); });
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

} // namespace platform
