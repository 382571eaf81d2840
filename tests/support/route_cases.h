// The routing of an array export by its work measure, seen from outside:
// with one scripted thread, a call that stays on the calling thread never
// asks for the thread count and a call for the driver asks once.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "qelm.h"
#include "scripted_core.h"

namespace qt {

struct RouteCase {
    int n, count;
    bool driver;
};

// run(n, count) makes one call of `count` objects of order n and returns its
// status.
template <class Run>
void expectRoutes(const std::string& name, std::initializer_list<RouteCase> cases, Run&& run) {
    core::ScopedThreads threads(1);
    for (const RouteCase& c : cases) {
        core::resetCounts();
        EXPECT_EQ(run(c.n, c.count), qelOk) << name << " n=" << c.n;
        EXPECT_EQ(core::threadQueries(), c.driver ? 1 : 0) << name << " n=" << c.n << " count=" << c.count;
    }
}

}  // namespace qt
