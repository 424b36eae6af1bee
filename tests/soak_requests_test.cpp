// Ten thousand requests over every effect and several shape counts, one in ten
// failing somewhere in the host: nothing of the process grows.
#include <gtest/gtest.h>

#include "HostTest.h"
#include "ProcessUsage.h"

#include <cstdio>

using namespace movastest;

namespace {

struct Usage {
  ProcessUsage process;
  long long hostRefs = 0;
};

Usage Measure(const simhost::Host& host) { return {MeasureProcess(), host.ExternalRefs()}; }

void Print(const char* when, const Usage& u) {
  std::printf("%s: private %zu KiB, handles %lu, GDI %lu, USER %lu, windows %zu, host references %lld\n", when,
              static_cast<size_t>(u.process.privateBytes / 1024), u.process.handles, u.process.gdi, u.process.user, u.process.windows,
              u.hostRefs);
}

class Soak : public HostTest {};

TEST_F(Soak, TenThousandMixedRequestsLeaveNothingBehind) {
  host.SetTracing(false);
  const simhost::Variant timeline = host.Timeline();
  int failuresInjected = 0;
  int boxesSeen = 0;
  Usage afterHundred, settled;
  for (int request = 1; request <= 10000; ++request) {
    const EffectId id = 1 + request % 58;
    const int shapes = 1 + request % 5;
    host.ClearModel();
    host.ClearFaults();
    const bool failing = request % 10 == 0;
    if (failing) {
      // Early enough to fall inside every request; the three kinds in turn.
      const size_t k = 1 + (request / 10) % 50;
      const simhost::FaultKind kinds[3] = {simhost::FaultKind::UnknownName, simhost::FaultKind::Exception,
                                           simhost::FaultKind::PlainHResult};
      host.FailAtCall(host.CallCount() + k, {kinds[request % 3], L"Refused.", static_cast<HRESULT>(0x8004ABCD)});
      ++failuresInjected;
    }
    Quick(id, timeline, host.ShapeArray(shapes));
    boxesSeen += static_cast<int>(boxes.size());
    if (!failing && host.EffectCount() == 0) ADD_FAILURE() << "request " << request << " built nothing";
    if (HasFatalFailure() || ::testing::Test::HasFailure()) break;
    if (request == 100) afterHundred = Measure(host);
    if (request == 1000) settled = Measure(host);
  }
  host.ClearModel();
  const Usage atEnd = Measure(host);
  Print("after 100 requests", afterHundred);
  Print("after 1000 requests", settled);
  Print("after 10000 requests", atEnd);
  EXPECT_EQ(boxesSeen, failuresInjected);
  // Wine opens a handle of its own now and then, once, at no fixed request; a
  // leak on any path would show as hundreds (a thousand requests fail).
  EXPECT_LE(atEnd.process.handles, afterHundred.process.handles + 2);
  EXPECT_EQ(atEnd.process.gdi, afterHundred.process.gdi);
  EXPECT_EQ(atEnd.process.user, afterHundred.process.user);
  EXPECT_EQ(atEnd.process.windows, afterHundred.process.windows);
  EXPECT_EQ(atEnd.hostRefs, afterHundred.hostRefs);
  // The heap settles after the first requests; a leak of even a few bytes a
  // request would show as hundreds of KiB here.
  EXPECT_LT(atEnd.process.privateBytes, afterHundred.process.privateBytes + 256 * 1024);
}

}  // namespace
