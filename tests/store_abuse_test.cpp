// The parameter store when the registry is not as it wrote it: odd values, a
// key the user may only read, a key that vanishes between load and save.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cmath>
#include <limits>
#include <memory>

#include "MovasTest.h"
#include "SharedUnit.h"
#include "VBARegistry.h"

using namespace movastest;

namespace {

class StoreAbuse : public ::testing::Test {
 protected:
  void SetUp() override { SettingsRegistry = std::make_unique<TVBARegistry>(HKEY_CURRENT_USER); }
  void TearDown() override {
    // Full access is restored first, so a test that stopped while the key was locked leaves it
    // usable for the next one.
    AllowAll();
    SettingsRegistry.reset();
  }
  // Replaces the settings key's access list.
  static void SetAccess(const char* sddl) {
    HKEY key;
    // The key is opened only to read and replace its access list. An ASSERT failing here returns
    // from this helper, not from the test.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, READ_CONTROL | WRITE_DAC, &key), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
    LocalFree(descriptor);
    RegCloseKey(key);
  }
  static void AllowAll() {
    HKEY key;
    // If the key cannot be opened, for example because it was deleted, there is nothing to
    // restore.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, WRITE_DAC, &key) != ERROR_SUCCESS) return;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The access list grants every key right to everyone.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;KA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr)) {
      RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
      LocalFree(descriptor);
    }
    RegCloseKey(key);
  }
  CleanSettings clean_;
};

// Only REG_BINARY of exactly eight bytes is read. The same bytes under any other type, or a binary
// of any other length, leave id 42 at its default 0.2. The eight-byte binary form loads as 2.5.
TEST_F(StoreAbuse, EveryTypeAndLengthButEightBinaryBytesLeavesTheDefault) {
  const unsigned char bytes[16] = {0, 0, 0, 0, 0, 0, 0x04, 0x40, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
  const DWORD types[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_DWORD, REG_DWORD_BIG_ENDIAN, REG_MULTI_SZ, REG_QWORD};
  for (DWORD type : types) {
    StoreRaw("GlideOutDownDistance", type, bytes, 8);
    TAnimParams params;
    LoadParams(42, params);
    EXPECT_EQ(params.Distance, 0.2f) << "type " << type;
  }
  for (DWORD size : {0u, 1u, 4u, 7u, 9u, 16u}) {
    StoreRaw("GlideOutDownDistance", REG_BINARY, bytes, size);
    TAnimParams params;
    LoadParams(42, params);
    EXPECT_EQ(params.Distance, 0.2f) << size << " bytes";
  }
  StoreRaw("GlideOutDownDistance", REG_BINARY, bytes, 8);
  TAnimParams params;
  LoadParams(42, params);
  EXPECT_EQ(params.Distance, 2.5f);
}

// NaN, the infinities and values beyond float range are refused, so id 4 keeps Bounce 0.03 and
// Distance 1.0.
TEST_F(StoreAbuse, NotANumberInfinitiesAndHugeValuesLeaveTheDefault) {
  for (double value : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1e39, -1e39,
                       std::numeric_limits<double>::max()}) {
    StoreReal("FadeInSwipeDownBounce", value);
    TAnimParams params;
    LoadParams(4, params);
    EXPECT_EQ(params.Bounce, 0.03f) << value;
    EXPECT_EQ(params.Distance, 1.0f) << value;
  }
  // The largest 32-bit real and the smallest ones still count.
  for (double value : {static_cast<double>(std::numeric_limits<float>::max()), 1e-45, -1e-40}) {
    StoreReal("FadeInSwipeDownBounce", value);
    TAnimParams params;
    LoadParams(4, params);
    EXPECT_EQ(params.Bounce, static_cast<float>(value)) << value;
  }
}

// A key that the user may read but not write: its values still load, and a
// save changes nothing and says nothing.
TEST_F(StoreAbuse, ReadOnlyKeyLoadsAndIgnoresSaves) {
  StoreReal("PullOutUpInitialSize", 2.5);
  // A protected access list granting everyone read access only.
  SetAccess("D:P(A;;KR;;;WD)");
  TAnimParams params;
  LoadParams(25, params);
  EXPECT_EQ(params.InitialSize, 2.5f);
  params.InitialSize = 9.0f;
  // The save fails quietly, without throwing, and the value stored before it stays.
  SaveParams(25, params);
  AllowAll();
  TAnimParams reloaded;
  LoadParams(25, reloaded);
  EXPECT_EQ(reloaded.InitialSize, 2.5f);
}

// A key nobody may open: the defaults, and the stored value is still there afterwards.
TEST_F(StoreAbuse, KeyWithoutAccessGivesDefaultsAndLosesNothing) {
  StoreReal("Materialize", 3.0);
  // An empty protected access list, so nobody may open the key.
  SetAccess("D:P");
  TAnimParams params;
  LoadParams(53, params);
  EXPECT_EQ(params.InitialSize, 4.0f);
  SaveParams(53, params);
  AllowAll();
  TAnimParams reloaded;
  LoadParams(53, reloaded);
  EXPECT_EQ(reloaded.InitialSize, 3.0f);
}

TEST_F(StoreAbuse, KeyDeletedBetweenLoadAndSaveIsMadeAgain) {
  StoreReal("FadeOutDepartUpDistance", 0.5);
  StoreReal("FadeOutDepartDownDistance", 0.75);
  TAnimParams params;
  LoadParams(15, params);
  EXPECT_EQ(params.Distance, 0.5f);
  // The key is removed between load and save. The save must create it again.
  ClearSettings();
  params.Distance = 0.25f;
  SaveParams(15, params);
  TAnimParams reloaded;
  LoadParams(15, reloaded);
  EXPECT_EQ(reloaded.Distance, 0.25f);
  // The save writes only the one value name id 15 uses. The down distance removed with the key
  // does not come back.
  EXPECT_EQ(StoredValueNames(), std::vector<std::string>{"FadeOutDepartUpDistance"});
}

}  // namespace
