#pragma once
/// The two frame loops of a game run.

#include <functional>

namespace eng {
class World;
class Renderer;
}  // namespace eng

namespace runtime {

/// Seconds of one headless frame on the virtual clock.
inline constexpr double kHeadlessFrameSeconds = 1.0 / 60.0;

/// Window frames take the real time they take, at most the setting "window.target_fps" a
/// second (runtime/frame_pacer.h: sleeping where the display does not pace them), until the game
/// quits, the window closes, `frames` frames have run (0: no limit) or `stop` holds. F11 and
/// Alt+Enter switch full screen. Logs the frame-time median and 99th percentile at the end.
/// While the app is in the background (World::Frame) frames come every 50 ms, draw nothing and
/// are left out of the frame times.
void RunWindow(eng::World& world, eng::Renderer& renderer, long frames,
               const std::function<bool()>& stop);

/// Headless frames: a fixed frame time on the virtual clock, as fast as the machine allows, with
/// the same ends (`frames` 0: no limit).
void RunHeadless(eng::World& world, long frames, const std::function<bool()>& stop);

}  // namespace runtime
