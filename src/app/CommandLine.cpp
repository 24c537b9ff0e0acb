/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * options against each other. The first problem ends the parse with a reason and no partial
 * result. As the cross-checks wait for the end of the pass, options may come in any order, and a
 * repeated one keeps its last value.
 */
#include "app/CommandLine.h"

#include <cmath>
#include <cstdint>

#include "engine/core/CharConv.h"

namespace app {
namespace {
constexpr double kMinFrameDt = 0.0001;
constexpr int64_t kMaxFrames = int64_t{1} << 53;  // counted exactly in a double as well
}  // namespace

const char* Usage() {
  return "usage: retrograde [--scene NAME] [--data-dir DIR] [--touch] [--fullscreen] [--skip-overview]\n"
         "                  [--headless] [--frames N | --seconds S] [--frame-dt SECONDS]\n"
         "                  [--input-script FILE] [--record-input FILE] [--trace FILE] [--screenshot FILE]\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error) {
  CommandLine cl;
  auto fail = [&](const std::string& why) -> std::optional<CommandLine> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i onto it, so that the loop does not
    // read it as an option. A missing or empty value is refused; one that starts with dashes is
    // taken as it stands.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size() || args[i + 1].empty()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad argument later in the list still fails the call.
      cl.help = true;
    } else if (a == "--touch") {
      cl.touch = true;
    } else if (a == "--fullscreen") {
      cl.fullscreen = true;
    } else if (a == "--skip-overview") {
      cl.skipOverview = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--scene" || a == "--data-dir" || a == "--input-script" || a == "--record-input" ||
               a == "--trace" || a == "--screenshot") {
      if (!value(v)) return fail(a + " needs a value");
      if (a == "--scene")
        cl.scene = v;
      else if (a == "--data-dir")
        cl.dataDir = v;
      else if (a == "--input-script")
        cl.inputScript = v;
      else if (a == "--record-input")
        cl.recordInput = v;
      else if (a == "--trace")
        cl.trace = v;
      else
        cl.screenshot = v;
    } else if (a == "--frames") {
      if (!value(v)) return fail("--frames needs a number of frames");
      int64_t n = 0;
      auto [p, ec] = engine::FromChars(v.data(), v.data() + v.size(), n);
      // p must reach the end of the text: "10x" leaves the x unread and is refused.
      if (ec != std::errc() || p != v.data() + v.size() || n <= 0 || n > kMaxFrames)
        return fail("--frames needs a whole number from 1 to " + std::to_string(kMaxFrames) + ", not \"" + v + "\"");
      cl.frames = n;
    } else if (a == "--seconds" || a == "--frame-dt") {
      if (!value(v)) return fail(a + " needs a number of seconds");
      double d = 0;
      auto [p, ec] = engine::FromChars(v.data(), v.data() + v.size(), d);
      // NaN needs the isfinite test, since d <= 0 is false for it.
      if (ec != std::errc() || p != v.data() + v.size() || !std::isfinite(d) || d <= 0)
        return fail(a + " needs a positive number of seconds, not \"" + v + "\"");
      if (a == "--seconds")
        cl.seconds = d;
      else
        cl.frameDt = d;
    } else {
      return fail("unknown argument \"" + a + "\"");
    }
  }
  if (cl.frames && cl.seconds) return fail("--frames and --seconds cannot be used together");
  if (cl.frameDt && *cl.frameDt > 1.0) return fail("--frame-dt must be at most 1 second");
  // Below this the frame count of a run of any length overflows long before the run ends.
  if (cl.frameDt && *cl.frameDt < kMinFrameDt) return fail("--frame-dt must be at least 0.0001 seconds");
  // Frames the run would take, at 1/60 second each without --frame-dt: 10 seconds at 0.01 make
  // about 1000. App::StartFrames casts such a quotient to int64_t, and this limit keeps it in
  // range.
  if (cl.seconds && *cl.seconds / cl.frameDt.value_or(1.0 / 60.0) > kMaxFrames)
    return fail("--seconds is too long: the run would last more than " + std::to_string(kMaxFrames) + " frames");
  return cl;
}

}  // namespace app
