// A clock fixed at one date, installed for the lifetime of the object.
#pragma once

#include "platform/sys/dates.h"

namespace testsupport {

class FixedClock : public sys::Clock {
public:
    explicit FixedClock(sys::Date d) : date_(d) { sys::setClock(this); }
    ~FixedClock() override { sys::setClock(nullptr); }
    sys::Date today() const override { return date_; }
    void set(sys::Date d) { date_ = d; }

private:
    sys::Date date_;
};

}  // namespace testsupport
