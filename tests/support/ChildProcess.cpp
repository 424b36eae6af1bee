/*
 * Reruns one test case of this executable as a separate process, marked by an environment variable
 * the child inherits, and judges it by exit code and by the XML report gtest writes to a fresh
 * temporary file; IsChild lets the test body know it is that child.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace movastest {

void ExpectPassesInAChild(const std::string& name, const char* marker) {
  char self[MAX_PATH], folder[MAX_PATH], report[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  GetTempPathA(MAX_PATH, folder);
  ASSERT_TRUE(GetTempFileNameA(folder, "mvs", 0, report));
  std::string command = std::string("\"") + self + "\" --gtest_filter=" + name + " --gtest_output=xml:" + report;
  // The marker is set here only while CreateProcessA copies the environment into the child, so
  // later tests in this process do not see it.
  SetEnvironmentVariableA(marker, "1");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(marker, nullptr);
  ASSERT_TRUE(started);
  const DWORD waited = WaitForSingleObject(process.hProcess, 240000);
  // A child still running after four minutes is killed; the second wait lets it exit before its
  // code is read.
  if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  WaitForSingleObject(process.hProcess, 10000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0) << name << " did not end";
  EXPECT_EQ(code, 0u) << name << " failed";
  std::string xml;
  if (FILE* file = std::fopen(report, "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) xml.append(chunk, n);
    std::fclose(file);
  }
  DeleteFileA(report);
  // Exit code 0 would also follow a filter that matched nothing, so the report must show one test
  // run to completion.
  EXPECT_NE(xml.find(" tests=\"1\""), std::string::npos) << name << " did not run:\n" << xml;
  EXPECT_NE(xml.find("result=\"completed\""), std::string::npos) << name << " did not run:\n" << xml;
}

bool IsChild(const char* marker) { return GetEnvironmentVariableA(marker, nullptr, 0) != 0; }

}  // namespace movastest
