// movas-trace: applies one effect through the DLL's QuickApplyEffect to
// simulated shapes and prints the animation that was built.
//
//   movas-trace <effect> [--shapes N] [--lower L] [--distance D] [--bounce B]
//               [--initial-size S] [--trace]
//
// Given parameter values are stored for the run and the previous ones put back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "SharedUnit.h"
#include "SimHost.h"
#include "ToolSupport.h"

namespace {

// Command-line settings. The three parameter values stay empty unless given, so StoreGiven stores
// only what the command line names.
struct Options {
  int effect = 0;
  int shapes = 1;
  // First index of the simulated shape array. With lower 1 and 3 shapes, the bounds print as 1..3.
  long lower = 1;
  std::optional<double> distance, bounce, initialSize;
  bool trace = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: movas-trace <effect> [--shapes N] [--lower L] [--distance D] [--bounce B]\n"
               "                   [--initial-size S] [--trace]\n");
  // main returns this 2 as the exit code for any malformed command line.
  return 2;
}

// Succeeds only when strtod consumes the whole text: "12" passes, while "12x" stops short of the
// terminator and "" never moves end.
bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool Parse(int argc, char** argv, Options& o) {
  if (argc < 2) return false;
  double number = 0;
  if (!ParseNumber(argv[1], number)) return false;
  // The effect number is parsed as a double and truncated, so "3.7" selects effect 3.
  o.effect = static_cast<int>(number);
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--trace") {
      o.trace = true;
      continue;
    }
    // Every flag except --trace takes the next argument as its number. A missing or unparsable
    // value rejects the whole command line.
    if (i + 1 >= argc || !ParseNumber(argv[i + 1], number)) return false;
    ++i;
    // A negative --shapes matches no branch and falls to the final else, failing just like an
    // unknown flag.
    if (flag == "--shapes" && number >= 0) o.shapes = static_cast<int>(number);
    else if (flag == "--lower") o.lower = static_cast<long>(number);
    else if (flag == "--distance") o.distance = number;
    else if (flag == "--bounce") o.bounce = number;
    else if (flag == "--initial-size") o.initialSize = number;
    else return false;
  }
  return true;
}

std::string Timing(const simhost::TimingModel& t) {
  // Empty timing fields print as "-", so a duration-only timing reads "- / - / 0.5 / -".
  auto value = [](const std::string& v) { return v.empty() ? std::string("-") : v; };
  std::string text = value(t.accelerate) + " / " + value(t.decelerate) + " / " + value(t.duration) + " / " +
                     value(t.triggerDelayTime);
  if (!t.repeatCount.empty()) text += ", repeat " + t.repeatCount;
  return text;
}

void PrintBehaviour(size_t index, const simhost::BehaviourModel& b) {
  std::printf("  behaviour %zu: type %s, timing %s\n", index, b.type.c_str(), Timing(b.timing).c_str());
  if (!b.setProperty.empty() || !b.setTo.empty())
    std::printf("    set: Property %s, To %s\n", b.setProperty.c_str(), b.setTo.c_str());
  if (!b.filterType.empty() || !b.filterSubtype.empty() || !b.filterReveal.empty())
    std::printf("    filter: Type %s, Subtype %s, Reveal %s\n", b.filterType.c_str(), b.filterSubtype.c_str(),
                b.filterReveal.c_str());
  // The property line also prints when there are points, even if the property name is empty.
  if (!b.property.empty() || !b.points.empty()) std::printf("    property: %s\n", b.property.c_str());
  for (const simhost::PointModel& p : b.points) {
    std::printf("      point: Time %s, Value %s", p.time.c_str(), p.value.c_str());
    if (!p.formula.empty()) std::printf(", Formula %s", p.formula.c_str());
    std::printf("\n");
  }
}

// Stores the given values under the effect's own value names.
void StoreGiven(const Options& o, movastools::StoredParams& stored) {
  const ParamSet set = EffectParams(o.effect);
  for (int i = 0; i < set.count; ++i) {
    const ParamSlot& slot = set.slots[i];
    // A slot whose field is neither Distance nor Bounce takes the initial size.
    const std::optional<double>& given = slot.field == ParamField::Distance ? o.distance
                                         : slot.field == ParamField::Bounce ? o.bounce
                                                                            : o.initialSize;
    // A value that was not given leaves its stored entry untouched.
    if (given) stored.StoreReal(slot.valueName, *given);
  }
  const bool anyGiven = o.distance || o.bounce || o.initialSize;
  // Values given for an effect without parameters are only noted; the run still goes ahead.
  if (anyGiven && set.count == 0) std::fprintf(stderr, "note: effect %d has no parameters\n", o.effect);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) return Usage();

  movastools::Dll dll;
  if (!dll.Ok()) {
    // Falls back to the DLL's file name when the loader gave no message; a load failure exits with
    // 1.
    std::fprintf(stderr, "cannot use %s\n", dll.Error().empty() ? "PellvarisMovas.dll" : dll.Error().c_str());
    return 1;
  }
  movastools::StoredParams stored;
  StoreGiven(options, stored);

  simhost::Host host;
  size_t calls = 0;
  std::vector<std::string> boxes;
  {
    simhost::Variant timeline = host.Timeline();
    simhost::Variant shapes = host.ShapeArray(options.shapes, options.lower);
    movastools::ErrorBoxes errorBoxes;
    dll.QuickApplyEffect(options.effect, timeline.get(), shapes.get());
    // Taken right after the apply, before any query made for printing.
    calls = host.CallCount();
    boxes = errorBoxes.Seen();
  }

  const auto effects = host.Effects();
  std::printf("effect %d \"%s\" on %d shape(s), bounds %ld..%ld\n", options.effect,
              dll.CaptionOf(options.effect).c_str(), options.shapes, options.lower,
              options.lower + options.shapes - 1);
  for (size_t i = 0; i < effects.size(); ++i) {
    const simhost::EffectModel& e = effects[i];
    std::printf("effect %zu: shape %s, id %s, level %s, trigger %s, exit %s\n", i + 1, e.shape.c_str(),
                e.effectId.c_str(), e.level.c_str(), e.trigger.c_str(), e.exit.empty() ? "-" : e.exit.c_str());
    std::printf("  timing %s\n", Timing(e.timing).c_str());
    for (size_t b = 0; b < e.behaviours.size(); ++b) PrintBehaviour(b + 1, e.behaviours[b]);
  }
  for (const std::string& box : boxes) std::printf("error box: %s\n", box.c_str());

  if (options.trace) {
    std::printf("calls:\n");
    const auto lines = host.TraceLines();
    for (size_t i = 0; i < lines.size(); ++i) std::printf("%5zu %s\n", i + 1, lines[i].c_str());
  }
  // Everything the tool itself held is released by now.
  std::printf("%zu host calls, %zu effect(s), %lld reference(s) left%s\n", calls, effects.size(), host.ExternalRefs(),
              host.OverReleased() ? ", RELEASED BELOW ZERO" : "");
  if (host.ExternalRefs() || host.OverReleased()) std::printf("%s", host.LeakReport().c_str());
  // 3 marks references the DLL kept or released too often. 0 is a balanced run, 1 a load failure
  // and 2 bad usage.
  return host.ExternalRefs() || host.OverReleased() ? 3 : 0;
}
