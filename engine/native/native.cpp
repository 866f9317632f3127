#include "engine/native/native.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace eng {

Native::Native(World& world) : world_(world) {}

Native::~Native() = default;

void Native::SetActivity(std::shared_ptr<NativeActivity> activity) {
  activity_ = std::move(activity);
}

void Native::Post(std::string objectName, std::string entry, std::string text) {
  queue_.push_back({std::move(objectName), std::move(entry), std::move(text)});
}

void Native::OnPhase(Phase phase) {
  // Keep the activity alive for the call even if it replaces itself meanwhile.
  if (std::shared_ptr<NativeActivity> a = activity_) a->OnPhase(world_, phase);
  if (phase == Phase::NativeMessages) Deliver();
}

void Native::Deliver() {
  // Replies posted by the entries themselves wait for the next frame.
  std::vector<NativeReply> batch;
  batch.swap(queue_);
  for (NativeReply& r : batch) {
    // Names only: a text with a slash would be taken as a path.
    GameObject* target =
        r.objectName.find('/') == std::string::npos ? world_.Find(r.objectName) : nullptr;
    if (!target) {
      log::Warning("Native: no active object \"" + r.objectName + "\" to receive " + r.entry +
                   "; reply dropped");
      continue;
    }
    if (target->SendMessage(r.entry, r.text) == 0)
      log::Warning("Native: object \"" + r.objectName + "\" has no " + r.entry + "; reply dropped");
  }
}

std::shared_ptr<NativeActivity> CurrentActivity(World& world) {
  Native* n = world.service<Native>();
  return n ? n->currentActivity() : nullptr;
}

}  // namespace eng
