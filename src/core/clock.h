#pragma once

#include "localdatetime.h"

namespace vexo {

// The local clock, injectable so tests can fix "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // The same moment in coordinated universal time; a fixed clock keeps no time zone.
    virtual LocalDateTime utcNow() const { return now(); }
};

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override { return LocalDateTime::now(); }
    LocalDateTime utcNow() const override { return LocalDateTime::utcNow(); }
};

} // namespace vexo
