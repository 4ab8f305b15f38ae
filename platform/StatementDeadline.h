#pragma once
// Whether the statement that is running has used up its time. The engine
// asks between the steps of a statement; a function whose one call may run
// long (it compares every place of one text with another) asks as it goes.

#include <cstdint>

namespace platform {

struct StatementDeadline {
    bool (*passed)(const void* context) = nullptr;
    const void* context = nullptr;

    bool hasPassed() const { return passed && passed(context); }
};

// Counts the work of one function call and asks the deadline after every
// million or so of its units (a byte compared, a character matched).
class WorkMeter {
public:
    explicit WorkMeter(const StatementDeadline* deadline) : deadline(deadline) {}

    // True once the statement's time is up.
    bool spend(std::int64_t units)
    {
        done += units;
        if (done < unitsBetweenLooks)
            return false;
        done = 0;
        return deadline && deadline->hasPassed();
    }

private:
    static constexpr std::int64_t unitsBetweenLooks = std::int64_t(1) << 20;
    const StatementDeadline* deadline;
    std::int64_t done = 0;
};

} // namespace platform
