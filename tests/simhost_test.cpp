// The simulated host on its own, driven through raw IDispatch calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimHost.h"

using simhost::Call;
using simhost::Fault;
using simhost::FaultKind;
using simhost::Host;
using simhost::Variant;
using simhost::Cy;
using simhost::I4;
using simhost::R8;

namespace {

// Gets are sent with both DISPATCH_METHOD and DISPATCH_PROPERTYGET. The strict test shows the host
// accepts this pair or a plain property get for a property, but refuses DISPATCH_METHOD alone.
constexpr WORD kGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
constexpr WORD kPut = DISPATCH_PROPERTYPUT;
constexpr WORD kMethod = DISPATCH_METHOD;

// How a raw call passes its named arguments.
enum class Named { Auto, None, Wrong };

// The lookup and Invoke statuses are kept apart. When the lookup fails, Raw returns before Invoke,
// so invoke stays S_OK. excep starts zeroed, which lets a test tell which fields Invoke filled.
// The caller must free any bstrDescription.
struct Outcome {
  HRESULT lookup = S_OK;
  HRESULT invoke = S_OK;
  EXCEPINFO excep{};
};

// One lookup and one Invoke, as a late-bound caller makes them; args first positional first.
// Auto passes DISPID_PROPERTYPUT for puts and nothing else.
Outcome Raw(IDispatch* target, const wchar_t* name, WORD flags, std::vector<VARIANT> args = {},
            Variant* result = nullptr, Named named = Named::Auto, LCID invokeLcid = 0) {
  // A failed lookup returns at once, so Invoke is never reached and no Invoke-side state is
  // touched.
  Outcome out;
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  out.lookup = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(out.lookup)) return out;
  // DISPPARAMS holds arguments last first, so the list is reversed. For example, {a, b, c} goes
  // out as rgvarg {c, b, a}.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // Named::Wrong sends DISPID 0 instead of DISPID_PROPERTYPUT. The host answers that with
  // DISP_E_PARAMNOTFOUND.
  DISPID namedId = named == Named::Wrong ? 0 : DISPID_PROPERTYPUT;
  // Under Auto only puts carry the named id. None never sends one, and Wrong always does, whatever
  // the flags.
  const bool withNamed = named == Named::Wrong || (named == Named::Auto && (flags & DISPATCH_PROPERTYPUT));
  // An empty argument list is passed as a null rgvarg, not as the data pointer of an empty vector.
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), withNamed ? &namedId : nullptr,
                    static_cast<UINT>(reversed.size()), withNamed ? 1u : 0u};
  UINT argError = 0;
  // A null result sends Invoke no output VARIANT. A nonzero invokeLcid shows up in the trace as
  // "lcid=".
  out.invoke = target->Invoke(id, IID_NULL, invokeLcid, flags, &params, result ? result->ptr() : nullptr,
                              &out.excep, &argError);
  return out;
}

// Failures are non-fatal EXPECTs, so the test goes on with an empty Variant. The lookup message
// prints the name's address, not its text.
Variant Get(IDispatch* target, const wchar_t* name) {
  Variant result;
  const Outcome out = Raw(target, name, kGet, {}, &result);
  EXPECT_EQ(out.lookup, S_OK) << "lookup " << static_cast<const void*>(name);
  EXPECT_EQ(out.invoke, S_OK);
  return result;
}

// The value goes out as the only positional argument, and Auto adds the named DISPID_PROPERTYPUT.
void Put(IDispatch* target, const wchar_t* name, VARIANT value) {
  const Outcome out = Raw(target, name, kPut, {value});
  EXPECT_EQ(out.lookup, S_OK);
  EXPECT_EQ(out.invoke, S_OK);
}

// args is moved into Raw, which reverses it for DISPPARAMS.
Variant Method(IDispatch* target, const wchar_t* name, std::vector<VARIANT> args) {
  Variant result;
  const Outcome out = Raw(target, name, kMethod, std::move(args), &result);
  EXPECT_EQ(out.lookup, S_OK);
  EXPECT_EQ(out.invoke, S_OK);
  return result;
}

// A new custom effect for `shape`, made the way a library would.
struct EffectFixture {
  // host is declared first, so it is built before the Variants and destroyed after them. Every
  // reference the fixture holds is therefore released while the host still lives. The member
  // initialisers run in order, so timeline exists before sequence reads from it.
  Host host;
  Variant timeline = host.Timeline();
  Variant shape = host.Shape("Shape1");
  // This read is call 1 of the host's call count, and AddEffect below is call 2, as the fault test
  // relies on.
  Variant sequence = Get(timeline.dispatch(), L"MainSequence");
  Variant effect;

  // The shape goes by reference, VT_VARIANT | VT_BYREF, pointing at the fixture's own Variant, so
  // the model records it as "var&:obj:Shape1". byRef only borrows it. The three I4 values are
  // recorded as effectId, level and trigger.
  EffectFixture() {
    VARIANT byRef;
    byRef.vt = VT_VARIANT | VT_BYREF;
    byRef.pvarVal = shape.ptr();
    effect = Method(sequence.dispatch(), L"AddEffect", {byRef, I4(0), I4(0), I4(1)});
  }
  // Each call reads Behaviors again, costing two host calls. Item is 1-based: with one behaviour,
  // Item(1) is it and Item(2) fails with DISP_E_BADINDEX.
  Variant Behaviour(LONG index) {
    Variant behaviours = Get(effect.dispatch(), L"Behaviors");
    return Method(behaviours.dispatch(), L"Item", {I4(index)});
  }
};

TEST(SimHostRender, RendersEachWireType) {
  Host host;
  Variant shape = host.Shape("Shape7");
  Variant timeline = host.Timeline();
  Variant text = Variant::Text(L"#ppt_x+0.5");
  LONG number = 42;
  VARIANT i4Ref;
  i4Ref.vt = VT_I4 | VT_BYREF;
  i4Ref.plVal = &number;
  VARIANT varRef;
  varRef.vt = VT_VARIANT | VT_BYREF;
  varRef.pvarVal = shape.ptr();
  VARIANT nullObject;
  nullObject.vt = VT_DISPATCH;
  nullObject.pdispVal = nullptr;
  VARIANT boolTrue;
  boolTrue.vt = VT_BOOL;
  boolTrue.boolVal = VARIANT_TRUE;
  VARIANT empty;
  VariantInit(&empty);

  // Currency counts ten-thousandths, and trailing zeros are dropped: Cy(10) gives "0.001",
  // Cy(24990) gives "2.499" and Cy(10000) gives "1".
  const struct {
    VARIANT value;
    const char* expected;
  } cases[] = {
      {I4(-1), "i4:-1"},
      {Cy(10), "cy:0.001"},
      {Cy(5000), "cy:0.5"},
      {Cy(24990), "cy:2.499"},
      {Cy(9990), "cy:0.999"},
      {Cy(10000), "cy:1"},
      {Cy(-5000), "cy:-0.5"},
      {R8(15), "r8:15"},
      {R8(4.999), "r8:4.999"},
      {R8(0.1), "r8:0.1"},
      {text.get(), "str:#ppt_x+0.5"},
      {i4Ref, "i4&:42"},
      {varRef, "var&:obj:Shape7"},
      {shape.get(), "obj:Shape7"},
      {timeline.get(), "obj:?"},
      {nullObject, "obj:null"},
      {boolTrue, "bool:-1"},
      {empty, "empty"},
      {Variant::Null().get(), "vt1"},
  };
  // By-reference values render with an "&" after their type. A shape renders by its name, an
  // object without a name such as the timeline as "?", and a null dispatch as "null". A type with
  // no form of its own, here VT_NULL, falls back to "vt" and its number.
  for (const auto& c : cases) EXPECT_EQ(simhost::Render(c.value), c.expected);
  // Only shape and timeline are external references. i4Ref and varRef borrow, and Render adds
  // none.
  EXPECT_EQ(host.ExternalRefs(), 2) << "rendering takes no references";
}

TEST(SimHostModel, RecordsEffectBehavioursAndPointsAsBuilt) {
  EffectFixture f;
  IDispatch* effect = f.effect.dispatch();
  Put(effect, L"Exit", I4(0));
  {
    // Each block releases its Variants at its close, so the reference check at the end sees only
    // what the fixture holds.
    Variant timing = Get(effect, L"Timing");
    Put(timing.dispatch(), L"Accelerate", I4(0));
    Put(timing.dispatch(), L"Duration", Cy(10));
    Put(timing.dispatch(), L"RepeatCount", I4(9999));
  }
  {
    // Item(1) already exists before any Add, so AddEffect makes one behaviour itself. That is why
    // Count later reads 3 after two Adds.
    Variant first = f.Behaviour(1);
    Put(first.dispatch(), L"Type", I4(8));
    Variant set = Get(first.dispatch(), L"SetEffect");
    Put(set.dispatch(), L"Property", I4(8));
    Put(set.dispatch(), L"To", I4(1));
  }
  {
    Variant behaviours = Get(effect, L"Behaviors");
    // Add takes the behaviour kind, and the model records it as that behaviour's type.
    Variant added = Method(behaviours.dispatch(), L"Add", {I4(5)});
    Variant timing = Get(added.dispatch(), L"Timing");
    Put(timing.dispatch(), L"Decelerate", I4(1));
    Variant property = Get(added.dispatch(), L"PropertyEffect");
    Put(property.dispatch(), L"Property", I4(1));
    // Points is read again on each pass, and Add is read as a property. The strict test shows
    // Points.Add answers both as a method and as a get. Points keep their order of adding, so
    // points[0] is time 0.
    for (LONG time : {0, 1}) {
      Variant points = Get(property.dispatch(), L"Points");
      Variant point = Get(points.dispatch(), L"Add");
      Put(point.dispatch(), L"Time", I4(time));
      // The temporary from Variant::Text lives until the end of the full expression, which covers
      // the put.
      Put(point.dispatch(), L"Value", Variant::Text(time ? L"#ppt_x" : L"#ppt_x+1").get());
    }
    Variant filterOwner = Method(behaviours.dispatch(), L"Add", {I4(7)});
    Variant filter = Get(filterOwner.dispatch(), L"FilterEffect");
    Put(filter.dispatch(), L"Reveal", I4(-1));
    Variant count = Get(behaviours.dispatch(), L"Count");
    EXPECT_EQ(simhost::Render(count.get()), "i4:3");
  }

  // Effects() returns the model as rendered strings. A field that was never put stays an empty
  // string, as with decelerate and formula below.
  const auto effects = f.host.Effects();
  ASSERT_EQ(effects.size(), 1u);
  const simhost::EffectModel& e = effects[0];
  EXPECT_EQ(e.shape, "var&:obj:Shape1");
  EXPECT_EQ(e.effectId, "i4:0");
  EXPECT_EQ(e.level, "i4:0");
  EXPECT_EQ(e.trigger, "i4:1");
  EXPECT_EQ(e.exit, "i4:0");
  EXPECT_EQ(e.timing.accelerate, "i4:0");
  EXPECT_EQ(e.timing.decelerate, "");
  EXPECT_EQ(e.timing.duration, "cy:0.001");
  EXPECT_EQ(e.timing.repeatCount, "i4:9999");
  ASSERT_EQ(e.behaviours.size(), 3u);
  EXPECT_EQ(e.behaviours[0].type, "i4:8");
  EXPECT_EQ(e.behaviours[0].setProperty, "i4:8");
  EXPECT_EQ(e.behaviours[0].setTo, "i4:1");
  EXPECT_EQ(e.behaviours[1].type, "i4:5") << "an added behaviour takes the kind given to Add";
  EXPECT_EQ(e.behaviours[1].timing.decelerate, "i4:1");
  EXPECT_EQ(e.behaviours[1].property, "i4:1");
  ASSERT_EQ(e.behaviours[1].points.size(), 2u);
  EXPECT_EQ(e.behaviours[1].points[0].time, "i4:0");
  EXPECT_EQ(e.behaviours[1].points[0].value, "str:#ppt_x+1");
  EXPECT_EQ(e.behaviours[1].points[1].value, "str:#ppt_x");
  EXPECT_EQ(e.behaviours[1].points[1].formula, "");
  EXPECT_EQ(e.behaviours[2].type, "i4:7");
  EXPECT_EQ(e.behaviours[2].filterReveal, "i4:-1");

  // Only what the fixture holds is left outstanding.
  EXPECT_EQ(f.host.ExternalRefs(), 4) << f.host.LeakReport();
  // The fixture holds timeline, shape, sequence and effect, four in all. Clearing the last two
  // leaves 2. A miss here would mean some Variant released in the blocks above still holds a
  // reference.
  f.sequence.Clear();
  f.effect.Clear();
  EXPECT_EQ(f.host.ExternalRefs(), 2) << f.host.LeakReport();
  EXPECT_FALSE(f.host.OverReleased());
}

TEST(SimHostTrace, RecordsFlagsArgumentsAndOwnLookups) {
  EffectFixture f;
  IDispatch* effect = f.effect.dispatch();
  // The lowercase name still resolves. Trace entry 2 records it with the host's spelling.
  Put(effect, L"exit", I4(-1));  // names are matched without case
  {
    Variant first = f.Behaviour(1);
    // A currency put to Type is recorded as given, with no conversion to the member's usual kind.
    Put(first.dispatch(), L"Type", Cy(24990));
  }
  // An Invoke with no lookup of its own, and one with a locale.
  DISPID exitId = DISPID_UNKNOWN;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(L"Exit")};
  // Each trace line is one Invoke together with the lookup that came before it. The first Invoke
  // below pairs with this lookup. The second reuses the id with no new lookup, so it is marked
  // no-lookup.
  ASSERT_EQ(effect->GetIDsOfNames(IID_NULL, names, 1, 0, &exitId), S_OK);
  VARIANT value = I4(0);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&value, &named, 1, 1};
  // Null result, EXCEPINFO and argument-error pointers are all accepted.
  ASSERT_EQ(effect->Invoke(exitId, IID_NULL, 0, kPut, &params, nullptr, nullptr, nullptr), S_OK);
  ASSERT_EQ(effect->Invoke(exitId, IID_NULL, 0, kPut, &params, nullptr, nullptr, nullptr), S_OK);
  Raw(effect, L"Exit", kPut, {I4(0)}, nullptr, Named::Auto, 1033);
  // Reveal belongs to a filter effect, not to Effect. The lookup fails and gets a trace line of
  // its own with the status in hex.
  Raw(effect, L"Reveal", kPut, {I4(0)});

  const std::vector<std::string> expected = {
      "Timeline.MainSequence get()",
      "Sequence.AddEffect method(var&:obj:Shape1, i4:0, i4:0, i4:1)",
      "Effect.Exit put(i4:-1)",
      "Effect.Behaviors get()",
      "Behaviors.Item method(i4:1)",
      "Behavior.Type put(cy:2.499)",
      "Effect.Exit put(i4:0)",
      "Effect.Exit put(i4:0) no-lookup",
      "Effect.Exit put(i4:0) lcid=1033",
      "Effect.Reveal lookup -> 80020006",
  };
  EXPECT_EQ(f.host.TraceLines(), expected);
  // Each traced entry counts as one call, including the failed lookup.
  EXPECT_EQ(f.host.CallCount(), expected.size());
  const std::vector<Call>& trace = f.host.Trace();
  EXPECT_TRUE(trace[2].namedPut);
  EXPECT_FALSE(trace[3].namedPut);
  // lookupLcid keeps the locale of the lookup, apart from the locale of the Invoke.
  EXPECT_EQ(trace[2].lookupLcid, LOCALE_USER_DEFAULT);
  EXPECT_EQ(trace[2].member, "Exit") << "the host's spelling";
  // A failed lookup is traced with invoked false and its status kept in result.
  EXPECT_FALSE(trace[9].invoked);
  EXPECT_EQ(trace[9].result, DISP_E_UNKNOWNNAME);

  // With tracing off, entries stop being added, but CallCount still grows and the model still
  // changes.
  f.host.SetTracing(false);
  Put(effect, L"Exit", I4(1));
  EXPECT_EQ(f.host.Trace().size(), expected.size());
  EXPECT_EQ(f.host.CallCount(), expected.size() + 1);
  EXPECT_EQ(f.host.Effects()[0].exit, "i4:1") << "the model goes on without the trace";
}

TEST(SimHostStrict, RefusesWrongCallKindsAndArgumentCounts) {
  EffectFixture f;
  IDispatch* effect = f.effect.dispatch();
  Variant behaviours = Get(effect, L"Behaviors");
  Variant first = Method(behaviours.dispatch(), L"Item", {I4(1)});
  Variant property = Get(first.dispatch(), L"PropertyEffect");
  Variant points = Get(property.dispatch(), L"Points");
  // After the trace is cleared, it holds exactly one entry per case, so Trace()[3] is the fourth
  // case.
  f.host.ClearTrace();

  // The rules shown by these cases are as follows. A put takes exactly one value plus the named
  // DISPID_PROPERTYPUT. A property get takes no argument. Item needs its index inside 1..Count and
  // given as a number. AddEffect needs four arguments with an object first.
  const struct {
    const char* what;
    IDispatch* target;
    const wchar_t* name;
    WORD flags;
    std::vector<VARIANT> args;
    Named named;
    HRESULT lookup, invoke;
  } cases[] = {
      {"put", effect, L"Exit", kPut, {I4(0)}, Named::Auto, S_OK, S_OK},
      {"put as method", effect, L"Exit", kMethod, {I4(0)}, Named::None, S_OK, DISP_E_MEMBERNOTFOUND},
      {"put as get", effect, L"Exit", kGet, {}, Named::None, S_OK, DISP_E_MEMBERNOTFOUND},
      {"put without named argument", effect, L"Exit", kPut, {I4(0)}, Named::None, S_OK, DISP_E_PARAMNOTFOUND},
      {"put with a wrong named argument", effect, L"Exit", kPut, {I4(0)}, Named::Wrong, S_OK, DISP_E_PARAMNOTFOUND},
      {"put of two values", effect, L"Exit", kPut, {I4(0), I4(1)}, Named::Auto, S_OK, DISP_E_BADPARAMCOUNT},
      {"get as method and get", effect, L"Timing", kGet, {}, Named::None, S_OK, S_OK},
      {"get as plain property get", effect, L"Timing", DISPATCH_PROPERTYGET, {}, Named::None, S_OK, S_OK},
      {"get as plain method", effect, L"Timing", kMethod, {}, Named::None, S_OK, DISP_E_MEMBERNOTFOUND},
      {"get as put", effect, L"Timing", kPut, {I4(0)}, Named::Auto, S_OK, DISP_E_MEMBERNOTFOUND},
      {"get with an argument", effect, L"Timing", kGet, {I4(1)}, Named::None, S_OK, DISP_E_BADPARAMCOUNT},
      {"method", behaviours.dispatch(), L"Item", kMethod, {I4(1)}, Named::None, S_OK, S_OK},
      {"method as get", behaviours.dispatch(), L"Item", DISPATCH_PROPERTYGET, {I4(1)}, Named::None, S_OK,
       DISP_E_MEMBERNOTFOUND},
      {"method without its argument", behaviours.dispatch(), L"Item", kMethod, {}, Named::None, S_OK,
       DISP_E_BADPARAMCOUNT},
      {"index outside the list", behaviours.dispatch(), L"Item", kMethod, {I4(2)}, Named::None, S_OK, DISP_E_BADINDEX},
      {"index of no number", behaviours.dispatch(), L"Item", kMethod, {Variant::Null().get()}, Named::None, S_OK,
       DISP_E_TYPEMISMATCH},
      {"point collection Add as method", points.dispatch(), L"Add", kMethod, {}, Named::None, S_OK, S_OK},
      {"point collection Add as get", points.dispatch(), L"Add", DISPATCH_PROPERTYGET, {}, Named::None, S_OK, S_OK},
      {"AddEffect with three arguments", f.sequence.dispatch(), L"AddEffect", kMethod,
       {f.shape.get(), I4(0), I4(0)}, Named::None, S_OK, DISP_E_BADPARAMCOUNT},
      {"AddEffect of no shape", f.sequence.dispatch(), L"AddEffect", kMethod, {I4(3), I4(0), I4(0), I4(1)},
       Named::None, S_OK, DISP_E_TYPEMISMATCH},
      {"member of another object", effect, L"Reveal", kPut, {I4(0)}, Named::Auto, DISP_E_UNKNOWNNAME, S_OK},
  };
  for (const auto& c : cases) {
    Variant result;
    // c.args is copied, since Raw takes the vector by value and c is const.
    const Outcome out = Raw(c.target, c.name, c.flags, c.args, &result, c.named);
    EXPECT_EQ(out.lookup, c.lookup) << c.what;
    EXPECT_EQ(out.invoke, c.invoke) << c.what;
  }
  // Refused invokes and the failed lookup are all traced, one entry each.
  EXPECT_EQ(f.host.Trace().size(), std::size(cases)) << "failed calls are recorded too";
  EXPECT_EQ(f.host.Trace()[3].result, DISP_E_PARAMNOTFOUND);

  // Refused calls changed nothing: one AddEffect, one put of Exit, two points.
  const auto effects = f.host.Effects();
  ASSERT_EQ(effects.size(), 1u);
  // Exit holds "i4:0" from the first case only. No refused put changed it.
  EXPECT_EQ(effects[0].exit, "i4:0");
  EXPECT_EQ(effects[0].behaviours.size(), 1u);
  // The two points come from the two Points.Add cases.
  EXPECT_EQ(effects[0].behaviours[0].points.size(), 2u);

  // The count starts at 7, so the check proves GetTypeInfoCount writes 0.
  UINT typeInfoCount = 7;
  EXPECT_EQ(effect->GetTypeInfoCount(&typeInfoCount), S_OK);
  EXPECT_EQ(typeInfoCount, 0u);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // 99 is an id no lookup in this test handed out. The host answers DISP_E_MEMBERNOTFOUND rather
  // than failing in some other way.
  EXPECT_EQ(effect->Invoke(99, IID_NULL, 0, kGet, &none, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(SimHostFaults, EachKindFailsTheChosenCallAndChangesNothing) {
  const struct {
    const char* what;
    Fault fault;
    HRESULT lookup, invoke;
    const wchar_t* description;
    HRESULT scode;
  } cases[] = {
      {"unknown name", {FaultKind::UnknownName, L"", 0}, DISP_E_UNKNOWNNAME, S_OK, nullptr, 0},
      {"exception", {FaultKind::Exception, L"The value is out of range.", E_INVALIDARG}, S_OK, DISP_E_EXCEPTION,
       L"The value is out of range.", E_INVALIDARG},
      {"exception without text", {FaultKind::Exception, L"", static_cast<HRESULT>(0x800A01A8)}, S_OK,
       DISP_E_EXCEPTION, nullptr, static_cast<HRESULT>(0x800A01A8)},
      {"plain status", {FaultKind::PlainHResult, L"", E_OUTOFMEMORY}, S_OK, E_OUTOFMEMORY, nullptr, 0},
  };
  for (const auto& c : cases) {
    EffectFixture f;                                            // calls 1 and 2
    Variant timing = Get(f.effect.dispatch(), L"Timing");       // call 3
    // The fault is set for the fifth call, where a lookup and its Invoke count as one call. Call 4
    // below still succeeds.
    f.host.FailAtCall(5, c.fault);
    Put(timing.dispatch(), L"Accelerate", I4(0));               // call 4
    // An UnknownName fault fails the lookup, so Invoke is never made. Exception returns
    // DISP_E_EXCEPTION with EXCEPINFO filled. PlainHResult returns the given status with EXCEPINFO
    // left zeroed.
    const Outcome failed = Raw(timing.dispatch(), L"Decelerate", kPut, {I4(1)});  // call 5
    EXPECT_EQ(failed.lookup, c.lookup) << c.what;
    EXPECT_EQ(failed.invoke, c.invoke) << c.what;
    // Empty description text gives a null bstrDescription, not an empty string.
    if (c.description)
      EXPECT_STREQ(failed.excep.bstrDescription, c.description) << c.what;
    else
      EXPECT_EQ(failed.excep.bstrDescription, nullptr) << c.what;
    EXPECT_EQ(failed.excep.scode, c.scode) << c.what;
    // The caller owns the description. Freeing a null BSTR is harmless.
    SysFreeString(failed.excep.bstrDescription);
    // The failed call's trace line ends with its status in hex. For a lookup fault the line
    // records the lookup, not a put.
    EXPECT_EQ(f.host.Trace().back().ToString(),
              c.lookup != S_OK ? "Timing.Decelerate lookup -> 80020006"
                               : "Timing.Decelerate put(i4:1) -> " + std::string(c.invoke == DISP_E_EXCEPTION ? "80020009" : "8007000E"))
        << c.what;
    const simhost::TimingModel timingModel = f.host.Effects()[0].timing;
    EXPECT_EQ(timingModel.accelerate, "i4:0") << c.what;
    EXPECT_EQ(timingModel.decelerate, "") << c.what << ": a failed call changes nothing";
    // A fault fires once, so the same put now succeeds and changes the model.
    Put(timing.dispatch(), L"Decelerate", I4(1));  // a fault fires once
    EXPECT_EQ(f.host.Effects()[0].timing.decelerate, "i4:1") << c.what;
  }
}

// The forms a host exception takes: a status (scode) or the host's own number
// (wCode), given at once or left to the deferred fill-in.
TEST(SimHostFaults, ExceptionsCarryTheirCodeAtOnceOrDeferred) {
  // Each Fault gives its kind, text, scode, and optionally a wCode and a deferred flag. The host's
  // exception carries either an scode or a wCode, never both.
  const struct {
    const char* what;
    Fault fault;
    const wchar_t* description;
    HRESULT scode;
    WORD wCode;
  } cases[] = {
      {"scode", {FaultKind::Exception, L"", static_cast<HRESULT>(0x80041234)}, nullptr,
       static_cast<HRESULT>(0x80041234), 0},
      {"wCode", {FaultKind::Exception, L"", 0, 1001}, nullptr, 0, 1001},
      {"deferred text and scode", {FaultKind::Exception, L"Refused.", E_INVALIDARG, 0, true}, L"Refused.",
       E_INVALIDARG, 0},
      {"deferred wCode", {FaultKind::Exception, L"", 0, 2, true}, nullptr, 0, 2},
  };
  for (const auto& c : cases) {
    EffectFixture f;
    // With no occurrence given, the next Exit call, the put below, fails.
    f.host.FailMember("Exit", c.fault);
    Outcome failed = Raw(f.effect.dispatch(), L"Exit", kPut, {I4(0)});
    ASSERT_EQ(failed.invoke, DISP_E_EXCEPTION) << c.what;
    // When deferred, Invoke fills only pfnDeferredFillIn. Calling it fills in the description and
    // codes and clears the pointer.
    if (c.fault.deferred) {
      EXPECT_EQ(failed.excep.bstrDescription, nullptr) << c.what << ": nothing before the fill-in";
      EXPECT_EQ(failed.excep.scode, 0) << c.what;
      EXPECT_EQ(failed.excep.wCode, 0) << c.what;
      ASSERT_NE(failed.excep.pfnDeferredFillIn, nullptr) << c.what;
      EXPECT_EQ(failed.excep.pfnDeferredFillIn(&failed.excep), S_OK) << c.what;
    }
    // In every form the fill-in pointer is null by now: never set, or cleared by the fill-in.
    EXPECT_EQ(failed.excep.pfnDeferredFillIn, nullptr) << c.what;
    if (c.description)
      EXPECT_STREQ(failed.excep.bstrDescription, c.description) << c.what;
    else
      EXPECT_EQ(failed.excep.bstrDescription, nullptr) << c.what;
    EXPECT_EQ(failed.excep.scode, c.scode) << c.what;
    EXPECT_EQ(failed.excep.wCode, c.wCode) << c.what;
    SysFreeString(failed.excep.bstrDescription);
    // The failed put leaves Exit never set.
    EXPECT_EQ(f.host.Effects()[0].exit, "") << c.what << ": a failed call changes nothing";
  }
}

TEST(SimHostFaults, NamedMemberFailsAtItsOccurrenceOnAnyObject) {
  EffectFixture f;
  // The name is matched without case. Occurrence 2 counts Reveal calls across all objects: the put
  // on filterA passes, the first on filterB fails, and the next passes.
  f.host.FailMember("reveal", {FaultKind::Exception, L"Reveal refused", E_FAIL}, 2);
  Variant first = f.Behaviour(1);
  Variant behaviours = Get(f.effect.dispatch(), L"Behaviors");
  Variant second = Method(behaviours.dispatch(), L"Add", {I4(7)});
  Variant filterA = Get(first.dispatch(), L"FilterEffect");
  Variant filterB = Get(second.dispatch(), L"FilterEffect");
  EXPECT_EQ(Raw(filterA.dispatch(), L"Reveal", kPut, {I4(-1)}).invoke, S_OK);
  Outcome failed = Raw(filterB.dispatch(), L"Reveal", kPut, {I4(0)});
  EXPECT_EQ(failed.invoke, DISP_E_EXCEPTION);
  EXPECT_STREQ(failed.excep.bstrDescription, L"Reveal refused");
  SysFreeString(failed.excep.bstrDescription);
  EXPECT_EQ(Raw(filterB.dispatch(), L"Reveal", kPut, {I4(0)}).invoke, S_OK);

  // An UnknownName fault on a member fails its lookup, as the fault-kind test shows for a timed
  // fault.
  f.host.FailMember("Item", {FaultKind::UnknownName, L"", 0});
  EXPECT_EQ(Raw(behaviours.dispatch(), L"Item", kMethod, {I4(1)}).lookup, DISP_E_UNKNOWNNAME);
}

TEST(SimHostRefs, CountsOutsideReferencesAndCatchesOverRelease) {
  Host host;
  EXPECT_EQ(host.ExternalRefs(), 0);
  Variant timeline = host.Timeline();
  Variant shapes = host.ShapeArray(3);
  Variant plain = host.PlainUnknown();
  // The timeline counts 1, three shapes count one each with nothing for the array, and the plain
  // object counts 1, for a total of 5.
  EXPECT_EQ(host.ExternalRefs(), 5);

  // A non-null starting value proves a failed QueryInterface clears the out pointer.
  IDispatch* noDispatch = reinterpret_cast<IDispatch*>(0x1);
  EXPECT_EQ(plain.get().punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&noDispatch)), E_NOINTERFACE);
  EXPECT_EQ(noDispatch, nullptr);
  IDispatch* again = nullptr;
  // A successful QueryInterface adds an external reference, giving 6. It is released right after,
  // going back to 5.
  ASSERT_EQ(timeline.dispatch()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&again)), S_OK);
  EXPECT_EQ(host.ExternalRefs(), 6);
  again->Release();

  // The returned sequence takes the count back up to 6.
  Variant sequence = Get(timeline.dispatch(), L"MainSequence");
  EXPECT_EQ(host.ExternalRefs(), 6);
  IDispatch* raw = sequence.dispatch();
  sequence.Clear();
  EXPECT_FALSE(host.OverReleased());
  // The release after the count has reached 0 returns 0 and sets OverReleased. The object stays
  // named in LeakReport.
  EXPECT_EQ(raw->Release(), 0u) << "one Release too many";
  EXPECT_TRUE(host.OverReleased());
  EXPECT_NE(host.LeakReport().find("Sequence#"), std::string::npos) << host.LeakReport();
  // The extra release is not subtracted, so only the sequence's proper release shows: 6 back to 5.
  EXPECT_EQ(host.ExternalRefs(), 5) << "an over-release is not counted";

  shapes.Clear();
  plain.Clear();
  // Only the timeline is still held.
  EXPECT_EQ(host.ExternalRefs(), 1);
  EXPECT_NE(host.LeakReport().find("Timeline#"), std::string::npos) << "test-held objects are listed";
}

TEST(SimHostRefs, ClearModelKeepsAHeldObjectCountedButDisconnected) {
  EffectFixture f;
  Variant timing = Get(f.effect.dispatch(), L"Timing");
  f.effect.Clear();
  f.sequence.Clear();
  f.host.ClearModel();
  EXPECT_EQ(f.host.EffectCount(), 0u);
  // The count is timeline, shape and the held timing, 3. ClearModel drops the effect count to 0
  // but leaves the timing counted.
  EXPECT_EQ(f.host.ExternalRefs(), 3) << f.host.LeakReport();
  EXPECT_NE(f.host.LeakReport().find("Timing#"), std::string::npos);
  // A call on an object cut off by ClearModel fails with RPC_E_DISCONNECTED, and the model is not
  // changed.
  EXPECT_EQ(Raw(timing.dispatch(), L"Duration", kPut, {I4(1)}).invoke, RPC_E_DISCONNECTED);
  timing.Clear();
  EXPECT_EQ(f.host.ExternalRefs(), 2);
  EXPECT_EQ(simhost::Render(f.shape.get()), "obj:Shape1") << "a held shape survives";
  EXPECT_FALSE(f.host.OverReleased());

  // The same timeline goes on building after the clear.
  Variant sequence = Get(f.timeline.dispatch(), L"MainSequence");
  // The shape is passed by value this time, so the new effect records "obj:Shape1" without the
  // "&".
  Method(sequence.dispatch(), L"AddEffect", {f.shape.get(), I4(0), I4(0), I4(2)});
  ASSERT_EQ(f.host.EffectCount(), 1u);
  EXPECT_EQ(f.host.Effects()[0].shape, "obj:Shape1");
}

TEST(SimHostRefs, ReferencesMayOutliveTheHost) {
  Variant timeline;
  Variant shape;
  {
    Host host;
    timeline = host.Timeline();
    shape = host.Shape("Late");
  }
  // After the host is gone, its objects refuse the lookup with RPC_E_DISCONNECTED. The Clears
  // below still release them.
  EXPECT_EQ(Raw(timeline.dispatch(), L"MainSequence", kGet).lookup, RPC_E_DISCONNECTED);
  timeline.Clear();  // frees it, no crash
  shape.Clear();
}

TEST(SimHostShapes, ArraysHoldNamedShapesInTheirBounds) {
  const struct {
    int count;
    LONG lower;
    VARTYPE type;
  } cases[] = {{3, 1, VT_VARIANT}, {2, 0, VT_DISPATCH}, {1, -5, VT_VARIANT}, {0, 1, VT_VARIANT}};
  for (const auto& c : cases) {
    Host host;
    {
      // Elements are named Shape1 to ShapeN in order, so the element at the upper bound is ShapeN.
      Variant shapes = host.ShapeArray(c.count, c.lower, c.type);
      ASSERT_EQ(shapes.vt(), VT_ARRAY | c.type);
      SAFEARRAY* array = shapes.get().parray;
      EXPECT_EQ(SafeArrayGetDim(array), 1u);
      LONG lower = 0, upper = 0;
      SafeArrayGetLBound(array, 1, &lower);
      SafeArrayGetUBound(array, 1, &upper);
      EXPECT_EQ(lower, c.lower);
      EXPECT_EQ(upper, c.lower + c.count - 1);
      // Each element is one external reference, and the array itself adds none.
      EXPECT_EQ(host.ExternalRefs(), c.count);
      if (c.count) {
        LONG index = upper;
        Variant element;
        if (c.type == VT_VARIANT) {
          ASSERT_EQ(SafeArrayGetElement(array, &index, element.ptr()), S_OK);
        } else {
          IDispatch* object = nullptr;
          // The element comes back with an added reference. It is released once wrapped, and the
          // check of 0 references below confirms the balance.
          ASSERT_EQ(SafeArrayGetElement(array, &index, &object), S_OK);
          element = Variant::Dispatch(object);
          object->Release();
        }
        EXPECT_EQ(simhost::Render(element.get()), "obj:Shape" + std::to_string(c.count));
      }
    }
    // Once the Variants in the inner block are gone, no reference is left.
    EXPECT_EQ(host.ExternalRefs(), 0) << host.LeakReport();
    EXPECT_FALSE(host.OverReleased());
  }
}

}  // namespace
