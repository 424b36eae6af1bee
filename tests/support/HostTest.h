// Requests through the real DLL on the simulated host, and the built model as
// short lines that read like the effect tables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MovasTest.h"
#include "SharedUnit.h"
#include "SimHost.h"

namespace movastest {

// "i4:3" -> 3, "str:#ppt_x" -> "#ppt_x" in quotes; other types as the host renders them.
std::string Brief(const std::string& rendered);
// "acc/dec/dur/delay", then " repeat N" when RepeatCount was put.
std::string Describe(const simhost::TimingModel& timing);
// "<type> <timing> set <property> <to>" | "filter <type> <subtype> <reveal>" |
// "prop <property> 0=<value>[ f=<formula>] 1=<value>[ f=<formula>]"
std::string Describe(const simhost::BehaviourModel& behaviour);
// "<shape> <effectId> <level> <trigger> exit <exit> <timing>"
std::string Describe(const simhost::EffectModel& effect);
std::vector<std::string> Behaviours(const simhost::EffectModel& effect);

// Replaces every "{key}" in each line.
std::vector<std::string> Fill(std::vector<std::string> lines, const std::vector<std::pair<std::string, std::string>>& values);

// A 2 x 2 array of empty VARIANTs: an array the walk cannot index with one number.
simhost::Variant TwoDimensionalArray();

// The elements of `array` (of VARIANTs or of objects) in a descriptor that records no element
// type, as some runtimes make theirs: SafeArrayAllocDescriptor and the copy feature alone, so
// only the VARIANT's own type names the elements.
simhost::Variant UntypedArray(const simhost::Variant& array);

// A VARIANT by reference to `target` (VT_BYREF | VT_VARIANT); it owns nothing.
simhost::Variant ReferenceTo(simhost::Variant& target);

class HostTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_FALSE(host.OverReleased()) << host.LeakReport(); }

  // QuickApplyEffect with the host's timeline; every host reference the
  // library took is released again, and the message boxes it showed are kept.
  void Quick(EffectId id, const simhost::Variant& shapes) { Quick(id, host.Timeline(), shapes); }
  void Quick(EffectId id, const simhost::Variant& timeline, const simhost::Variant& shapes);

  std::vector<std::string> BoxTexts() const;

  MovasDll dll;
  CleanSettings clean;
  simhost::Host host;
  std::vector<BoxSeen> boxes;
};

}  // namespace movastest
