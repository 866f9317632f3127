#pragma once
/// Leaving a level: the stored level and the operations of the level manager that go on to the
/// next level, play it again or skip it (`Ingamemanager::onnextbuttonpress`,
/// `onretrybuttonpress`, `onskipbuttonpress`, `rewardsuccess`, in level_navigation.cpp).
///
/// | operation          | effect                                                                 |
/// |--------------------|------------------------------------------------------------------------|
/// | onnextbuttonpress  | "level" L < N − 1 and a scene after the current one: load the current  |
/// |                    | scene's index + 1, store "level" + 1; otherwise (every level played,   |
/// |                    | or the current scene is the last) load a scene drawn from 0 to N − 2   |
/// |                    | and keep "level"; then a native advert between levels                  |
/// | onretrybuttonpress | load the current scene again                                           |
/// | onskipbuttonpress  | a rewarded video whose reward runs onnextbuttonpress on this manager   |
/// |                    | (nothing when the video is not watched, or the level has gone)         |
/// | rewardsuccess      | onnextbuttonpress                                                      |
///
/// N is the number of scenes; scene loads take effect at the end of the frame.

#include "ui/level_progress.h"

namespace gameplay {

// The stored level ("level", default 2), shared with the menu (ui/level_progress.h).
using ui::kDefaultLevel;
using ui::kLevelKey;
using ui::StoredLevel;

}  // namespace gameplay
