/*
 * Turns the simulated host's recorded effect model into short text lines for comparison, builds
 * unusual SAFEARRAY and by-reference VARIANT inputs, and runs QuickApplyEffect while counting host
 * references and catching message boxes. Each effect line embeds its timing line; behaviour lines
 * are produced separately, one per behaviour.
 */
#include "HostTest.h"

namespace movastest {

std::string Brief(const std::string& rendered) {
  // rfind at position 0 is a prefix test: "i4:3" becomes 3, "str:x" becomes "x" in quotes.
  if (rendered.rfind("i4:", 0) == 0) return rendered.substr(3);
  if (rendered.rfind("str:", 0) == 0) return '"' + rendered.substr(4) + '"';
  return rendered;
}

std::string Describe(const simhost::TimingModel& t) {
  std::string text = Brief(t.accelerate) + "/" + Brief(t.decelerate) + "/" + Brief(t.duration) + "/" +
                     Brief(t.triggerDelayTime);
  if (!t.repeatCount.empty()) text += " repeat " + Brief(t.repeatCount);
  return text;
}

std::string Describe(const simhost::BehaviourModel& b) {
  std::string text = Brief(b.type) + " " + Describe(b.timing);
  // Each optional section appears only when one of its fields was recorded, so lines for unset
  // parts stay short.
  if (!b.setProperty.empty() || !b.setTo.empty()) text += " set " + Brief(b.setProperty) + " " + Brief(b.setTo);
  if (!b.filterType.empty() || !b.filterSubtype.empty() || !b.filterReveal.empty())
    text += " filter " + Brief(b.filterType) + " " + Brief(b.filterSubtype) + " " + Brief(b.filterReveal);
  if (!b.property.empty() || !b.points.empty()) {
    text += " prop " + Brief(b.property);
    for (const simhost::PointModel& p : b.points) {
      text += ' ' + Brief(p.time) + '=' + Brief(p.value);
      if (!p.formula.empty()) text += " f=" + Brief(p.formula);
    }
  }
  return text;
}

std::string Describe(const simhost::EffectModel& e) {
  return Brief(e.shape) + " " + Brief(e.effectId) + " " + Brief(e.level) + " " + Brief(e.trigger) + " exit " +
         Brief(e.exit) + " " + Describe(e.timing);
}

std::vector<std::string> Behaviours(const simhost::EffectModel& effect) {
  std::vector<std::string> lines;
  for (const simhost::BehaviourModel& b : effect.behaviours) lines.push_back(Describe(b));
  return lines;
}

std::vector<std::string> Fill(std::vector<std::string> lines,
                              const std::vector<std::pair<std::string, std::string>>& values) {
  for (std::string& line : lines)
    for (const auto& [key, value] : values) {
      const std::string marker = "{" + key + "}";
      // The search resumes after the inserted value, so a value containing the marker is not
      // replaced again and the loop ends.
      for (size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at + value.size()))
        line.replace(at, marker.size(), value);
    }
  return lines;
}

simhost::Variant TwoDimensionalArray() {
  // Each bound is a count of 2 with lower bound 0, giving a 2 x 2 array.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  VARIANT v;
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = SafeArrayCreate(VT_VARIANT, 2, bounds);
  return simhost::Variant(v);
}

simhost::Variant UntypedArray(const simhost::Variant& typed) {
  SAFEARRAY* source = typed.get().parray;
  const VARTYPE type = typed.vt() & VT_TYPEMASK;
  SAFEARRAY* array = nullptr;
  if (FAILED(SafeArrayAllocDescriptor(1, &array))) throw std::bad_alloc();
  array->fFeatures = type == VT_VARIANT ? FADF_VARIANT : FADF_DISPATCH;
  // Element size and bounds are copied from the source, so the new data block matches it element
  // for element.
  array->cbElements = SafeArrayGetElemsize(source);
  array->rgsabound[0] = source->rgsabound[0];
  VARIANT holder;
  holder.vt = typed.vt();
  holder.parray = array;
  simhost::Variant result(holder);
  if (FAILED(SafeArrayAllocData(array))) throw std::bad_alloc();
  const LONG lower = array->rgsabound[0].lLbound;
  for (LONG i = lower; i < lower + static_cast<LONG>(array->rgsabound[0].cElements); ++i) {
    VARIANT element;
    VariantInit(&element);
    if (type == VT_VARIANT) {
      SafeArrayGetElement(source, &i, &element);
      SafeArrayPutElement(array, &i, &element);
    } else {
      element.vt = VT_DISPATCH;
      // The element is read as a bare interface pointer; marking it VT_DISPATCH lets VariantClear
      // release the reference the read added.
      SafeArrayGetElement(source, &i, &element.pdispVal);
      SafeArrayPutElement(array, &i, element.pdispVal);
    }
    VariantClear(&element);
  }
  return result;
}

simhost::Variant ReferenceTo(simhost::Variant& target) {
  VARIANT reference;
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = target.ptr();
  return simhost::Variant(reference);
}

void HostTest::Quick(EffectId id, const simhost::Variant& timeline, const simhost::Variant& shapes) {
  // References are sampled before and compared after the catcher is gone, so any reference the
  // library kept shows as a leak.
  const long long before = host.ExternalRefs();
  {
    MessageBoxCatcher catcher;
    dll.QuickApplyEffect(id, timeline.get(), shapes.get());
    boxes = catcher.Boxes();
    EXPECT_EQ(catcher.TimedOut(), 0) << "a message box stayed open";
  }
  EXPECT_EQ(host.ExternalRefs(), before) << host.LeakReport();
}

std::vector<std::string> HostTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const BoxSeen& box : boxes) {
    // Every box is expected to carry the library's fixed caption and the error icon; texts are
    // returned in the order shown.
    EXPECT_EQ(box.caption, "Pellvaris Movella");
    EXPECT_TRUE(box.errorIcon) << box.text;
    texts.push_back(box.text);
  }
  return texts;
}

}  // namespace movastest
