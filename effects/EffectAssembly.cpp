/*
 * Turns an effect's plan into host automation calls on a custom effect. BuildEffect puts Exit,
 * then the effect's timing, then each behaviour row in table order through PutBehaviour.
 * PutBehaviour obtains the behaviour, puts its timing, then writes its content according to its
 * kind. Formula texts are the row's literal followed by the number text of a parameter term.
 * AddMultiShapeEffects adds one custom effect per element of a shape array and passes each one to
 * its builder.
 */
#include "EffectAssembly.h"

#include "NumberText.h"

#include <cstring>
#include "ShapeArray.h"

Arg Seconds::ToArg() const {
  // Whole seconds go as integers, anything else as currency carrying the ten-thousandths count.
  // For example, 1 s is 10000 and becomes Int(1), while 0.001 s is 10 and 2.5 s is 25000, which
  // both go as currency.
  if (tenThousandths % 10000 == 0) return Arg::Int(static_cast<int32_t>(tenThousandths / 10000));
  return Arg::Currency(tenThousandths);
}

TimingArgs ToArgs(const TimingSpec& timing) {
  return {timing.accelerate.ToArg(), timing.decelerate.ToArg(), timing.duration.ToArg(), timing.delay.ToArg()};
}

namespace {
// The number text of the formula's term into `out`; nothing for a bare literal.
size_t WriteTerm(const Formula& formula, const TAnimParams& params, char* out) {
  // Term::None breaks out to the final return, so a bare literal adds no characters.
  switch (formula.term) {
    case Term::None: break;
    case Term::Distance: return WriteFormulaNumberText(params.Distance, out);
    case Term::Bounce: return WriteFormulaNumberText(params.Bounce, out);
    case Term::InitialSize: return WriteFormulaNumberText(params.InitialSize, out);
    case Term::HalfGrowth: return WriteFormulaNumberText(HalfGrowth(params.InitialSize), out);
  }
  return 0;
}
}  // namespace

Arg FormulaArg(const Formula& formula, const TAnimParams& params) {
  char number[kNumberTextSize];
  const size_t numberLength = WriteTerm(formula, params, number);
  const size_t literal = std::strlen(formula.literal);
  char text[Arg::kInlineText];
  // Text that would not fit the inline buffer is built as a std::string instead. For example,
  // "#ppt_x+" is 7 characters, so a number text of n characters stays inline only while 7 + n <=
  // kInlineText.
  if (literal + numberLength > sizeof text) return Arg::Text(std::string(formula.literal).append(number, numberLength));
  std::memcpy(text, formula.literal, literal);
  std::memcpy(text + literal, number, numberLength);
  return Arg::Text(std::string_view(text, literal + numberLength));
}

void PutExit(const TAutomationRef& effect, int exit) { Put(effect, "Exit", Arg::Int(exit)); }

// The four settings are always put in this order. RepeatCount is put only when it is non-zero, so
// a 0 leaves the host's value untouched.
void PutTiming(const TAutomationRef& owner, const TimingArgs& timing, int repeatCount) {
  TAutomationRef object;
  Fetch(object, owner, "Timing");
  Put(object, "Accelerate", timing.accelerate);
  Put(object, "Decelerate", timing.decelerate);
  Put(object, "Duration", timing.duration);
  Put(object, "TriggerDelayTime", timing.delay);
  if (repeatCount) Put(object, "RepeatCount", Arg::Int(repeatCount));
}

// For First, Item 1 is taken whatever the row's place in the plan, and its Type is then
// overwritten with `kind`. For Added, a new behaviour is appended through Add.
void ObtainBehaviour(TAutomationRef& behaviour, const TAutomationRef& effect, Obtain obtain, int kind) {
  TAutomationRef behaviours;
  Fetch(behaviours, effect, "Behaviors");
  if (obtain == Obtain::First) {
    // A new custom effect already holds one behaviour.
    CallMethod(behaviour, behaviours, "Item", {Arg::Int(1)});
    Put(behaviour, "Type", Arg::Int(kind));
  } else {
    CallMethod(behaviour, behaviours, "Add", {Arg::Int(kind)});
  }
}

// SetEffect is fetched again before each Put. Property becomes visibility, and To is 1 for Show
// and 0 for Hide.
void PutVisibility(const TAutomationRef& behaviour, int to) {
  TAutomationRef set;
  Fetch(set, behaviour, "SetEffect");
  Put(set, "Property", Arg::Int(ppt::msoAnimVisibility));
  Fetch(set, behaviour, "SetEffect");
  Put(set, "To", Arg::Int(to));
}

// Subtype is always 0. `reveal` holds msoTrue or msoFalse as Filter maps it.
void PutFilter(const TAutomationRef& behaviour, int type, int reveal) {
  TAutomationRef filter;
  Fetch(filter, behaviour, "FilterEffect");
  Put(filter, "Type", Arg::Int(type));
  Fetch(filter, behaviour, "FilterEffect");
  Put(filter, "Subtype", Arg::Int(0));
  Fetch(filter, behaviour, "FilterEffect");
  Put(filter, "Reveal", Arg::Int(reveal));
}

namespace {
// Each call walks PropertyEffect.Points afresh and appends one point. Formula is put only when a
// text pointer is given.
void AddPoint(const TAutomationRef& behaviour, int time, const PointArgs& point) {
  TAutomationRef property;
  TAutomationRef points;
  TAutomationRef added;
  Fetch(property, behaviour, "PropertyEffect");
  Fetch(points, property, "Points");
  Fetch(added, points, "Add");
  Put(added, "Time", Arg::Int(time));
  Put(added, "Value", point.value);
  if (point.formula) Put(added, "Formula", Arg::Text(point.formula));
}
}  // namespace

// The property is set first, and the point at time 0 is added before the one at time 1. PointArgs
// built from FormulaArg carry no formula pointer, so no Formula is put.
void PutPropertyAnimation(const TAutomationRef& behaviour, int property, const PointArgs& at0, const PointArgs& at1) {
  TAutomationRef object;
  Fetch(object, behaviour, "PropertyEffect");
  Put(object, "Property", Arg::Int(property));
  object.Clear();
  AddPoint(behaviour, 0, at0);
  AddPoint(behaviour, 1, at1);
}

// The behaviour's timing is put without a repeat count, so RepeatCount is never set here.
void StartBehaviour(TAutomationRef& behaviour, const TAutomationRef& effect, Obtain obtain, int kind,
                    const TimingArgs& timing) {
  ObtainBehaviour(behaviour, effect, obtain, kind);
  PutTiming(behaviour, timing);
}

// Kinds other than Set and Filter are all treated as property animations. Their from and to
// formulas are expanded against `params` at this point.
void PutBehaviour(TAutomationRef& behaviour, const TAutomationRef& effect, const Behaviour& row,
                  const TAnimParams& params) {
  StartBehaviour(behaviour, effect, row.obtain, row.kind, ToArgs(row.timing));
  switch (row.kind) {
    case ppt::msoAnimTypeSet: PutVisibility(behaviour, row.setting); break;
    case ppt::msoAnimTypeFilter: PutFilter(behaviour, row.setting, row.reveal); break;
    default:
      PutPropertyAnimation(behaviour, row.setting, {FormulaArg(row.from, params)}, {FormulaArg(row.to, params)});
      break;
  }
}

// One behaviour reference is reused across rows, and each row's ObtainBehaviour overwrites it.
// Exit and the effect's timing precede every row.
void BuildEffect(const TAutomationRef& effect, const EffectPlan& plan, const TAnimParams& params) {
  const TAutomationRef own(effect);
  const TAnimParams record = params;
  PutExit(own, plan.exit);
  PutTiming(own, ToArgs(plan.timing), plan.repeatCount);
  TAutomationRef behaviour;
  for (const Behaviour& row : plan.behaviours) PutBehaviour(behaviour, own, row, record);
}

// An empty array (upper < lower) adds no effects. The count is computed in long long, so for lower
// 1 and upper 3 it is 3. The loop index is also long long, so `++index` cannot overflow when upper
// is the largest LONG.
void AddMultiShapeEffects(const TAutomationRef& timeline, const TAutomationRef& shapes, MultiShapeBuild build) {
  const TAutomationRef timelineCopy(timeline);
  const TAutomationRef shapesCopy(shapes);
  const ShapeArray array(shapesCopy);
  const LONG lower = array.Lower();
  const LONG upper = array.Upper();
  if (upper < lower) return;
  const auto count = static_cast<int32_t>(static_cast<long long>(upper) - lower + 1);
  TAutomationRef element;
  TAutomationRef sequence;
  TAutomationRef effect;
  for (long long index = lower; index <= upper; ++index) {
    array.Fetch(static_cast<LONG>(index), element);
    Fetch(sequence, timelineCopy, "MainSequence");
    // The element goes as fetched, by value; the trigger follows its place alone.
    CallMethod(effect, sequence, "AddEffect",
               {Arg::Variant(element.Value()), Arg::Int(ppt::msoAnimEffectCustom), Arg::Int(ppt::msoAnimateLevelNone),
                Arg::Int(index == lower ? ppt::msoAnimTriggerOnPageClick : ppt::msoAnimTriggerWithPrevious)});
    // The builder receives a zero-based position, so lower 1 and upper 3 give 0, 1 and 2.
    build(effect, count, static_cast<int32_t>(index - lower));
  }
}
