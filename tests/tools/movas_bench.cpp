// movas-bench: the library's cost per host call for effect 1 on 1, 100 and
// 10,000 shapes, next to the floor (the same calls made by a plain loop of
// GetIDsOfNames and Invoke on the same host), and the process's memory and
// handles over 10,000 requests.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ProcessUsage.h"
#include "SharedUnit.h"
#include "SimHost.h"
#include "ToolSupport.h"

using simhost::Cy;
using simhost::I4;

namespace {

// Getters are invoked with both the method and the property-get flags, so a member reached in
// either form answers.
constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
constexpr int kEffect = 1;  // Fade In Swipe Left

// Owns one object reference.
class Ref {
 public:
  // Takes over a reference the caller already owns, such as Call's result, and releases it on
  // destruction. A null object is allowed.
  explicit Ref(IDispatch* object) : object_(object) {}
  ~Ref() {
    if (object_) object_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  // The implicit conversion lets a Ref go straight into Call and its wrappers.
  operator IDispatch*() const { return object_; }

 private:
  IDispatch* object_;
};

// Owns one BSTR.
class Text {
 public:
  explicit Text(const wchar_t* text) : value_(SysAllocString(text)) {}
  ~Text() { SysFreeString(value_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  // The VARIANT borrows the BSTR: clearing it would free the Text's string, and it must not
  // outlive the Text.
  VARIANT AsVariant() const {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = value_;
    return v;
  }

 private:
  BSTR value_;
};

// One lookup and one Invoke; `reversed` is IDispatch's argument order. Returns the object result, owned.
IDispatch* Call(IDispatch* on, const wchar_t* name, WORD flags, VARIANTARG* reversed = nullptr, UINT count = 0) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  // The name is looked up on every call, as each traced library call is, so the floor pays the
  // same lookup cost.
  if (FAILED(on->GetIDsOfNames(IID_NULL, names, 1, GetThreadLocale(), &id))) throw std::runtime_error("lookup failed");
  DISPID putId = DISPID_PROPERTYPUT;
  // A property put needs the named DISPID_PROPERTYPUT argument; gets and methods pass no named
  // arguments and ask for a result.
  const bool put = flags == DISPATCH_PROPERTYPUT;
  DISPPARAMS params{reversed, put ? &putId : nullptr, count, put ? 1u : 0u};
  VARIANT result;
  VariantInit(&result);
  // Any result but S_OK, S_FALSE included, throws runtime_error.
  if (on->Invoke(id, IID_NULL, 0, flags, &params, put ? nullptr : &result, nullptr, nullptr) != S_OK)
    throw std::runtime_error("invoke failed");
  // An object result goes to the caller with its reference. Any other result is cleared and null
  // returned, so the callers that drop the result own nothing.
  if (result.vt == VT_DISPATCH) return result.pdispVal;
  VariantClear(&result);
  return nullptr;
}

// With one argument, the reversed order of Put and Method makes no difference.
IDispatch* Get(IDispatch* on, const wchar_t* name) { return Call(on, name, kGet); }
void Put(IDispatch* on, const wchar_t* name, VARIANT value) { Call(on, name, DISPATCH_PROPERTYPUT, &value, 1); }
IDispatch* Method(IDispatch* on, const wchar_t* name, VARIANT arg) { return Call(on, name, DISPATCH_METHOD, &arg, 1); }

// The formula texts of effect 1 with its default Distance 1 and Bounce 0.03.
struct Texts {
  // Built once and shared by every floor request. The overshoot text is both the end of the swing
  // and the start of the settle.
  Text y{L"#ppt_y"};
  Text start{L"#ppt_x+1"};
  Text overshoot{L"#ppt_x-0.0299999993294477"};
  Text rest{L"#ppt_x"};
};

void PlainTiming(IDispatch* owner, VARIANT accelerate, VARIANT decelerate, VARIANT duration, VARIANT delay) {
  Ref timing(Get(owner, L"Timing"));
  Put(timing, L"Accelerate", accelerate);
  Put(timing, L"Decelerate", decelerate);
  Put(timing, L"Duration", duration);
  Put(timing, L"TriggerDelayTime", delay);
}

void PlainPoint(IDispatch* behaviour, LONG time, const Text& value) {
  Ref property(Get(behaviour, L"PropertyEffect"));
  Ref points(Get(property, L"Points"));
  Ref point(Get(points, L"Add"));
  Put(point, L"Time", I4(time));
  Put(point, L"Value", value.AsVariant());
}

void PlainProperty(IDispatch* effect, VARIANT a, VARIANT d, VARIANT duration, VARIANT delay, LONG property,
                   const Text& from, const Text& to) {
  Ref behaviours(Get(effect, L"Behaviors"));
  Ref behaviour(Method(behaviours, L"Add", I4(5)));
  PlainTiming(behaviour, a, d, duration, delay);
  {
    Ref object(Get(behaviour, L"PropertyEffect"));
    Put(object, L"Property", I4(property));
  }
  PlainPoint(behaviour, 0, from);
  PlainPoint(behaviour, 1, to);
}

// The floor: the calls of "Fade In Swipe Left" for one shape, nothing else.
void PlainFadeInSwipeLeft(IDispatch* timeline, VARIANT* shape, bool withPrevious, const Texts& t) {
  Ref sequence(Get(timeline, L"MainSequence"));
  // IDispatch takes arguments last first: args[0] is AddEffect's fourth argument (1 for the first
  // shape, 2 for a later one), and args[3] is the shape, passed by reference to its array element.
  VARIANT args[4] = {I4(withPrevious ? 2 : 1), I4(0), I4(0), {}};
  args[3].vt = VT_VARIANT | VT_BYREF;
  args[3].pvarVal = shape;
  Ref effect(Call(sequence, L"AddEffect", DISPATCH_METHOD, args, 4));
  Put(effect, L"Exit", I4(0));
  PlainTiming(effect, I4(0), I4(0), I4(1), I4(0));
  {
    Ref behaviours(Get(effect, L"Behaviors"));
    Ref behaviour(Method(behaviours, L"Item", I4(1)));
    Put(behaviour, L"Type", I4(8));
    // Cy takes currency's scaled integer in ten-thousandths, so 10 is the traced cy:0.001.
    // Likewise Cy(9000) below is 0.9 and Cy(1000) is 0.1.
    PlainTiming(behaviour, I4(0), I4(0), Cy(10), I4(0));
    // SetEffect is fetched anew for each put, in step with the library's trace.
    for (auto [member, value] : {std::pair{L"Property", 8}, std::pair{L"To", 1}}) {
      Ref set(Get(behaviour, L"SetEffect"));
      Put(set, member, I4(value));
    }
  }
  {
    Ref behaviours(Get(effect, L"Behaviors"));
    Ref behaviour(Method(behaviours, L"Add", I4(7)));
    PlainTiming(behaviour, I4(0), I4(0), I4(1), I4(0));
    for (auto [member, value] : {std::pair{L"Type", 8}, std::pair{L"Subtype", 0}, std::pair{L"Reveal", -1}}) {
      // FilterEffect is fetched once per put, three gets in all, as in the traced calls.
      Ref filter(Get(behaviour, L"FilterEffect"));
      Put(filter, member, I4(value));
    }
  }
  // Three property behaviours: y held in place; x from +1 to the overshoot, decelerating over 0.9;
  // then x accelerating back to rest after a 0.9 delay.
  PlainProperty(effect, I4(0), I4(0), I4(1), I4(0), 2, t.y, t.y);
  PlainProperty(effect, I4(0), I4(1), Cy(9000), I4(0), 1, t.start, t.overshoot);
  PlainProperty(effect, I4(1), I4(0), Cy(1000), Cy(9000), 1, t.overshoot, t.rest);
}

// Walks the shapes as the request does, straight from the array's storage.
void PlainRequest(IDispatch* timeline, const VARIANT& shapes, const Texts& texts) {
  // Reads only the first dimension of a VARIANT array, straight from pvData. Every element after
  // the first is added with the previous effect.
  SAFEARRAY* array = shapes.parray;
  VARIANT* elements = static_cast<VARIANT*>(array->pvData);
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) PlainFadeInSwipeLeft(timeline, &elements[i], i > 0, texts);
}

double Now() {
  // The counter frequency does not change while the system runs, so it is queried once.
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency;
}

constexpr int kRounds = 7;

// Both fields start at 1e30, so the first Best always takes the measured figure.
struct Cost {
  double secondsPerCall = 1e30;
  double secondsPerRequest = 1e30;
};

Cost Best(const Cost& a, const Cost& b) {
  return {std::min(a.secondsPerCall, b.secondsPerCall), std::min(a.secondsPerRequest, b.secondsPerRequest)};
}

// One batch of `batch` requests, the model cleared afterwards (untimed).
template <class Request>
Cost Measure(simhost::Host& host, int batch, Request&& request) {
  // Per-call cost divides by the host's own count of calls made in the batch, so the library and
  // the floor are compared per call. Clearing the model afterwards falls outside the timing.
  const size_t callsBefore = host.CallCount();
  const double start = Now();
  for (int i = 0; i < batch; ++i) request();
  const double seconds = Now() - start;
  const double calls = static_cast<double>(host.CallCount() - callsBefore);
  host.ClearModel();
  return {seconds / calls, seconds / batch};
}

// What a request's LoadParams costs here at least: two values, each read through its own key handle.
double RegistryReadSeconds(const ParamSet& params) {
  // Keeps the fastest of 200 rounds. Each round opens the key, reads up to 8 bytes and closes it
  // once per value, and a missing value still pays for the open and the query.
  double best = 1e30;
  for (int round = 0; round < 200; ++round) {
    const double start = Now();
    for (int i = 0; i < params.count; ++i) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CURRENT_USER, movastools::kSettingsKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        BYTE value[8];
        DWORD type = 0, size = sizeof value;
        RegQueryValueExA(key, params.slots[i].valueName, nullptr, &type, value, &size);
        RegCloseKey(key);
      }
    }
    best = std::min(best, Now() - start);
  }
  return best;
}

// Truncates toward zero, so 1023 bytes shows as 0 KB.
long long Kb(SIZE_T bytes) { return static_cast<long long>(bytes / 1024); }

}  // namespace

int main() {
  movastools::Dll dll;
  // Ok also needs both exports. When the load worked but an export is missing, Error is empty, so
  // the DLL's name is printed instead.
  if (!dll.Ok()) {
    std::fprintf(stderr, "cannot use %s\n", dll.Error().empty() ? "PellvarisMovas.dll" : dll.Error().c_str());
    return 1;
  }
  // The floor writes the default parameters: no stored value may differ during the run.
  movastools::StoredParams stored;
  const ParamSet params = EffectParams(kEffect);
  // With each stored value removed, the library uses its defaults, which are the values the Texts
  // formulas are written with. StoredParams puts the values back when main returns.
  for (int i = 0; i < params.count; ++i) stored.Remove(params.slots[i].valueName);
  // Answers any message box with OK; any box seen makes the exit status 1.
  movastools::ErrorBoxes errorBoxes;
  const Texts texts;

  // The floor must make exactly the library's calls.
  {
    // Separate hosts keep each trace to its own side's calls. Two shapes cover both the
    // first-shape path and the with-previous path of AddEffect.
    simhost::Host library, floor;
    simhost::Variant timeline = library.Timeline(), shapes = library.ShapeArray(2);
    dll.QuickApplyEffect(kEffect, timeline.get(), shapes.get());
    simhost::Variant floorTimeline = floor.Timeline(), floorShapes = floor.ShapeArray(2);
    PlainRequest(floorTimeline.dispatch(), floorShapes.get(), texts);
    const auto a = library.TraceLines(), b = floor.TraceLines();
    // An empty trace fails too, so a library that made no calls cannot pass as matching.
    if (a != b || a.empty()) {
      size_t i = 0;
      while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
      std::printf("the floor does not make the library's calls: first difference at call %zu\n  library: %s\n  floor:   %s\n",
                  i + 1, i < a.size() ? a[i].c_str() : "(end)", i < b.size() ? b[i].c_str() : "(end)");
      return 1;
    }
    std::printf("floor checked: the same %zu calls as the library for 2 shapes\n\n", a.size());
  }

  std::printf("effect %d \"%s\", each figure the best of %d rounds\n", kEffect, dll.CaptionOf(kEffect).c_str(), kRounds);
  std::printf("%7s %8s | %13s %13s | %11s %11s %6s\n", "shapes", "calls", "library us", "floor us",
              "library ns", "floor ns", "");
  std::printf("%7s %8s | %13s %13s | %11s %11s %6s\n", "", "/shape", "/request", "/request", "/call", "/call", "ratio");
  struct Row {
    int shapes;
    size_t callsPerShape;
    Cost library, floor;
  };
  std::vector<Row> rows;
  for (int shapes : {1, 100, 10000}) {
    simhost::Host host;
    // Tracing stays off, so no trace is kept while the calls are timed.
    host.SetTracing(false);
    simhost::Variant timeline = host.Timeline(), array = host.ShapeArray(shapes);
    // Sizes each batch to about 2000 shapes: 2000 requests of 1 shape, 20 of 100, and 1 of 10,000,
    // since 2000/10000 rounds to 0 and is raised to 1.
    const int batch = std::max(1, 2000 / shapes);
    const size_t before = host.CallCount();
    // The untimed first request also counts the calls, which sets calls per shape for the row.
    dll.QuickApplyEffect(kEffect, timeline.get(), array.get());  // warm up, and count the calls
    const size_t calls = host.CallCount() - before;
    host.ClearModel();
    // Integer division, so calls per shape holds only while every shape costs the same number of
    // calls.
    Row row{shapes, calls / shapes, {}, {}};
    for (int round = 0; round < kRounds; ++round) {  // interleaved, so that neither side gets a quieter machine
      row.library = Best(row.library, Measure(host, batch, [&] { dll.QuickApplyEffect(kEffect, timeline.get(), array.get()); }));
      row.floor = Best(row.floor, Measure(host, batch, [&] { PlainRequest(timeline.dispatch(), array.get(), texts); }));
    }
    std::printf("%7d %8zu | %13.1f %13.1f | %11.1f %11.1f %6.2f\n", shapes, row.callsPerShape,
                row.library.secondsPerRequest * 1e6, row.floor.secondsPerRequest * 1e6,
                row.library.secondsPerCall * 1e9, row.floor.secondsPerCall * 1e9,
                row.library.secondsPerCall / row.floor.secondsPerCall);
    // After a size's rounds the host must report exactly 1 + shapes external references, for
    // example 10,001 for 10,000 shapes, and no over-release; otherwise the run stops with the leak
    // report.
    if (host.ExternalRefs() != 1 + shapes || host.OverReleased()) {
      std::printf("references left over:\n%s", host.LeakReport().c_str());
      return 1;
    }
    rows.push_back(row);
  }
  // request = fixed + shapes x per shape, fitted through 1 and 10,000 shapes.
  auto fit = [&](auto cost) {
    // Draws a line through the 1-shape and 10,000-shape points: perShape is the rise over 9,999
    // shapes, and fixed is the line at zero shapes. For example, 20 us and 10,019 us give 1 us per
    // shape and 19 us fixed.
    const double one = cost(rows.front()), many = cost(rows.back());
    const double perShape = (many - one) / (rows.back().shapes - rows.front().shapes);
    return std::pair{one - perShape, perShape};
  };
  const auto [libraryFixed, libraryPerShape] = fit([](const Row& r) { return r.library.secondsPerRequest; });
  const auto [floorFixed, floorPerShape] = fit([](const Row& r) { return r.floor.secondsPerRequest; });
  std::printf("\nfitted: library %.1f us per request + %.2f us per shape; floor %.1f us + %.2f us per shape\n",
              libraryFixed * 1e6, libraryPerShape * 1e6, floorFixed * 1e6, floorPerShape * 1e6);
  // Dividing the per-shape slope by one shape's calls gives the cost per call with the fixed part
  // removed.
  std::printf("per shape, past the fixed cost: library %.1f ns per call, floor %.1f ns per call, ratio %.2f\n",
              libraryPerShape / rows.back().callsPerShape * 1e9, floorPerShape / rows.back().callsPerShape * 1e9,
              libraryPerShape / floorPerShape);
  // Prints the best registry read time next to the fitted fixed cost, so the two can be compared.
  std::printf("the fixed cost includes reading %d stored value(s): %.1f us here\n", params.count,
              RegistryReadSeconds(params) * 1e6);
  // Dividing each request by its shape count shows how the fixed cost thins out as the number of
  // shapes grows.
  std::printf("library us per shape, request / shapes: %.2f (1), %.2f (100), %.2f (10,000)\n\n",
              rows[0].library.secondsPerRequest * 1e6, rows[1].library.secondsPerRequest / 100 * 1e6,
              rows[2].library.secondsPerRequest / 10000 * 1e6);

  // Growth over 10,000 requests of one shape each; the host forgets each effect.
  {
    simhost::Host host;
    host.SetTracing(false);
    simhost::Variant timeline = host.Timeline(), array = host.ShapeArray(1);
    auto requests = [&](int count) {
      for (int i = 0; i < count; ++i) {
        dll.QuickApplyEffect(kEffect, timeline.get(), array.get());
        // Clearing the model after each request keeps the host's own storage from growing, so the
        // measured growth is the process's.
        host.ClearModel();
      }
    };
    requests(500);  // heaps and caches settle first
    const movastest::ProcessUsage before = movastest::MeasureProcess();
    requests(10000);
    const movastest::ProcessUsage after = movastest::MeasureProcess();
    std::printf("10,000 requests of 1 shape: committed private %lld KB -> %lld KB (%+lld KB), handles %lu -> %lu\n",
                Kb(before.privateBytes), Kb(after.privateBytes), Kb(after.privateBytes) - Kb(before.privateBytes),
                before.handles, after.handles);
    // The same 1 + shapes rule as above, which gives 2 for one shape.
    if (host.ExternalRefs() != 2 || host.OverReleased()) {
      std::printf("references left over:\n%s", host.LeakReport().c_str());
      return 1;
    }
  }
  for (const std::string& box : errorBoxes.Seen()) std::printf("error box: %s\n", box.c_str());
  // Any error box seen during the run turns an otherwise complete run into exit status 1.
  return errorBoxes.Seen().empty() ? 0 : 1;
}
