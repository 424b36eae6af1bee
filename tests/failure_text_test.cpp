// What the error box says when the host raises an exception without a text of
// its own, in each form the host may give it.
#include <gtest/gtest.h>

#include "HostTest.h"

using namespace movastest;
using simhost::Fault;
using simhost::FaultKind;

namespace {

using Lines = std::vector<std::string>;

class HostException : public HostTest {};

// A status (scode) is a status and reads as one; a wCode is the host's own
// number, which no system table knows, so it is shown as the number itself
// (2 is not "file not found" here). Both the same when the host fills the
// exception in only when asked.
TEST_F(HostException, WithoutADescriptionItsCodeIsShownForWhatItIs) {
  const struct {
    const char* what;
    Fault fault;
    std::string message;
  } cases[] = {
      {"scode", {FaultKind::Exception, L"", static_cast<HRESULT>(0x80041234)}, "Error: OLE error 80041234"},
      {"wCode 2", {FaultKind::Exception, L"", 0, 2}, "Error: OLE error 00000002"},
      {"wCode 1001", {FaultKind::Exception, L"", 0, 1001}, "Error: OLE error 000003E9"},
      {"deferred description", {FaultKind::Exception, L"The value is out of range.\r\n", E_FAIL, 0, true},
       "Error: The value is out of range"},
      {"deferred scode", {FaultKind::Exception, L"", static_cast<HRESULT>(0x80041234), 0, true},
       "Error: OLE error 80041234"},
      {"deferred wCode", {FaultKind::Exception, L"", 0, 2, true}, "Error: OLE error 00000002"},
  };
  for (const auto& c : cases) {
    host.ClearModel();
    host.ClearFaults();
    host.FailMember("Reveal", c.fault);
    Quick(1, host.ShapeArray(2));
    EXPECT_EQ(BoxTexts(), Lines{c.message}) << c.what;
    EXPECT_EQ(host.EffectCount(), 1u) << c.what << ": the walk stops at the failing shape";
  }
}

}  // namespace
