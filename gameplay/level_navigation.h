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

namespace eng {
class Prefs;
}

namespace gameplay {

/// Preferences key of the scene index of the level to play next.
inline constexpr const char* kLevelKey = "level";
/// Its value when absent: the first level scene.
inline constexpr int kDefaultLevel = 2;

/// "level" (default 2); the default without a preferences store.
int StoredLevel(const eng::Prefs* prefs);

}  // namespace gameplay
