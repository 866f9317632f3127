#pragma once
/// The game run as the executable runs it: the command line, the World from the recipe with its
/// assets found, the start scene, then the window or headless loop, or the autoplay player.
///
/// Without a display the run is headless; a headless run without a scene or a number of frames
/// plays every level with the autoplay player, which keeps its preferences in memory unless a
/// store is named, prints a line per level and a summary, and ends with `Exit::NotCleared` when
/// a level was left uncleared.

#include <string>
#include <vector>

namespace runtime {

/// Runs the game for the arguments after the program name; returns the exit code (`Exit`).
/// `argv0` finds the executable when /proc does not.
int RunGame(const std::vector<std::string>& args, const char* argv0);

}  // namespace runtime
