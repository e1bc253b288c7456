// A check for the sys tests: the call raises the given error, and its message is the one expected.
#pragma once

#include <QString>
#include <gtest/gtest.h>

namespace systest {

// The message of the E that f raises; a test failure (and an empty text) when it raises none.
template <class E, class F>
QString messageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.text();
    }
    ADD_FAILURE() << "no exception was raised";
    return {};
}

}  // namespace systest
