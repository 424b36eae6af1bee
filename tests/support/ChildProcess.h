// Test cases that must run in a process of their own.
#pragma once

#include <string>

namespace movastest {

// Runs the test case `name` of this program in a process of its own, with the
// variable `marker` set there, and expects it to have run and passed. The wait
// is bounded, and generous: a process start under emulation takes a minute.
void ExpectPassesInAChild(const std::string& name, const char* marker);

// Whether this process is the child that ExpectPassesInAChild started with `marker`.
bool IsChild(const char* marker);

}  // namespace movastest
