#include "platform/game_entry.h"

#include "engine/core/log.h"
#include "engine/core/type_builder.h"

ENGINE_REGISTER(GameEntry)
void GameEntry::Reflect(eng::TypeBuilder<GameEntry>&) {}

eng::Component* GameEntry::FindChildComponent(std::string_view childName,
                                              std::string_view typeName) const {
  // A direct child only: Find would also take a path.
  eng::GameObject* child = nullptr;
  for (int i = 0; i < gameObject()->childCount() && !child; ++i) {
    eng::GameObject* c = gameObject()->GetChild(i);
    if (!c->doomed() && c->name() == childName) child = c;
  }
  eng::Component* found = child ? child->GetComponent(typeName) : nullptr;
  if (!found)
    eng::log::Error("GameEntry: no child \"" + std::string(childName) + "\" with a " +
                    std::string(typeName));
  return found;
}

void GameEntry::InitCustomComponents() {
  // By registered type name, so that the entry does not depend on the launch screen's headers;
  // GetComponent by name matches derived types as well.
  UI.SetComponent(FindChildComponent("Canvas", "UIComponent"));
  CommonSDK.SetComponent(FindChildComponent("CommonSDK", "CommonSDKComponent"));
  VIVOSDK.SetComponent(FindChildComponent("VIVOSDK", "VIVOSDKComponent"));
  OPPOSDK.SetComponent(FindChildComponent("OPPOSDK", "OPPOSDKComponent"));
  HUAWEISDK.SetComponent(FindChildComponent("HUAWEISDK", "HUAWEISDKComponent"));
  OhayooSDK.SetComponent(FindChildComponent("OhayooSDK", "OhayooSDKComponent"));
  XiaoMiSDK.SetComponent(FindChildComponent("XiaoMiSDK", "XiaoMiSDKComponent"));
  Scene.SetComponent(FindChildComponent("SceneMgr", "SceneComponent"));
}
