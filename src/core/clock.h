#pragma once

#include "localdatetime.h"

namespace vexo {

// The local clock, injectable so tests can fix "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    LocalDateTime now() const override { return LocalDateTime::now(); }
};

} // namespace vexo
