/*
 * Drives a World frame by frame until it asks to quit, the stop callback holds or the frame limit
 * is reached. The window loop times the work of a foreground frame, asks a FramePacer how long to
 * sleep, and passes the measured length of that frame on as the delta of the next one. The
 * headless loop passes a fixed delta and neither measures nor sleeps.
 */
#include "runtime/loops.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/settings/settings.h"
#include "runtime/frame_pacer.h"

namespace runtime {

namespace {
const eng::Setting<int> kTargetFps{
    "window.target_fps",
    60,
    "window frames a second at most, held by sleeping where the display "
    "does not pace the window (0: as fast as it can)",
    {.min = 0, .max = 1000}};

// The length of a frame while the app is in the background.
constexpr std::chrono::milliseconds kBackgroundFrame{50};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

std::string Millis(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000.0);
  return text;
}
}  // namespace

void RunWindow(eng::World& world, eng::Renderer& renderer, long frames,
               const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  const eng::Input* input = world.service<eng::Input>();
  const eng::Settings* settings = world.service<eng::Settings>();
  const int target = settings ? settings->Get(kTargetFps) : kTargetFps.defaultValue();
  FramePacer pacer(target);
  FrameTimes times;
  auto last = Clock::now();
  // No frame has been measured yet, so the first one is given a sixtieth of a second.
  double delta = 1.0 / 60.0;
  // How much longer the last sleep took than asked. The pacer gets it with the next frame's busy
  // time: asked for 10 ms and woken after 10.4 ms, it is told 0.4 ms.
  double overshoot = 0.0;
  // Background frames count towards the limit too, since they also advance i.
  for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested() && !stop(); ++i) {
    const auto start = Clock::now();
    if (world.inBackground()) {
      // Nothing is drawn while away; a slow idle frame keeps the machine quiet, and the pacer
      // and the frame times see only the game's own frames.
      world.Frame(delta);
      std::this_thread::sleep_for(kBackgroundFrame);
      // Moving the mark here keeps the time spent away out of the first foreground delta. Until
      // then the background frames reuse the last foreground delta, not the 50 ms they sleep.
      last = Clock::now();
      continue;
    }
    world.Frame(delta);
    // Read after world.Frame, so the keys are in the state that frame left them in.
    if (input && (input->GetKeyDown(eng::Key::F11) ||
                  (input->GetKey(eng::Key::LeftAlt) && input->GetKeyDown(eng::Key::Return))))
      renderer.SetFullscreen(!renderer.fullscreen());
    const auto busyEnd = Clock::now();
    const double sleep = pacer.SleepAfter(Seconds(busyEnd - start), overshoot);
    overshoot = 0.0;
    if (sleep > 0.0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
      overshoot = Seconds(Clock::now() - busyEnd) - sleep;
    }
    const auto now = Clock::now();
    // Measured from mark to mark, so it covers the work and the sleep. The floor of 0.1 ms keeps
    // the delta above zero even when two clock readings coincide.
    delta = std::max(Seconds(now - last), 1e-4);
    last = now;
    times.Add(delta);
  }
  // A run that stayed in the background has no frame times, and so logs no summary.
  if (times.count() > 0)
    eng::log::Info("Window: " + std::to_string(times.count()) + " frames in " +
                   std::to_string(static_cast<int>(times.totalSeconds() + 0.5)) +
                   " s, frame time median " + Millis(times.Percentile(0.5)) + ", p99 " +
                   Millis(times.Percentile(0.99)) + "; target " +
                   (target > 0 ? std::to_string(target) + " fps" : std::string("none")) +
                   (pacer.displayPaces() ? ", paced by the display" : ""));
}

void RunHeadless(eng::World& world, long frames, const std::function<bool()>& stop) {
  for (long i = 0; (frames == 0 || i < frames) && !world.quitRequested() && !stop(); ++i)
    world.Frame(kHeadlessFrameSeconds);
}

}  // namespace runtime
