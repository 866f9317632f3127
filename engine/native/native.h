#pragma once
/// The native part of the app as the game sees it: the current activity (absent when the game
/// runs without one), its "getInfo" call, its send-to-platform method, and the replies it sends
/// back as text to a scene object by name.
///
/// Replies posted with `Native::Post` are queued and delivered in Phase::NativeMessages of the
/// next frame that runs (or of the current frame, when posted before that phase): the target is
/// the first active object of that name in any loaded scene (the surviving scene included),
/// and the entry runs on every component of it that has an operation of that name. With no
/// such object, or no component with that entry, the reply is dropped with a warning.
///
/// Everything runs on the main thread; the activity's calls return at once.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace eng {

/// The activity of the native part. Implementations: the desktop stand-in, test doubles.
class NativeActivity {
 public:
  virtual ~NativeActivity() = default;
  /// "getInfo": the platform info text, returned at once.
  virtual std::string getInfo() = 0;
  /// The send-to-platform method: one message id and a payload, which may be absent (an absent
  /// payload is not the empty text). Returns at once; a reply, if any, comes through
  /// `Native::Post` later.
  virtual void sendMessageToPlatform(int messageId, const std::optional<std::string>& payload) = 0;
  /// Called by the Native service for every phase of every frame, before it delivers the
  /// replies of that phase: the native side posts replies that have become due and keeps its
  /// own views (Phase::Render: queue screen-space drawing). Default: nothing.
  virtual void OnPhase(World& /*world*/, Phase /*phase*/) {}
};

/// One reply of the native part, waiting for delivery.
struct NativeReply {
  std::string objectName;
  std::string entry;
  std::string text;
};

/// The engine service that holds the current activity and delivers its replies by name.
/// Install it before the renderer (its activity may draw in Phase::Render).
class Native final : public Service {
 public:
  explicit Native(World& world);
  ~Native() override;
  Native(const Native&) = delete;
  Native& operator=(const Native&) = delete;

  /// The current activity; empty when there is no native part. Callers that keep it across
  /// frames hold it as a weak_ptr, so that a replaced or removed activity reads as absent.
  std::shared_ptr<NativeActivity> currentActivity() const { return activity_; }
  /// Makes `activity` the current one (nullptr: no native part).
  void SetActivity(std::shared_ptr<NativeActivity> activity);

  /// Queues a reply for delivery in Phase::NativeMessages.
  void Post(std::string objectName, std::string entry, std::string text);
  /// Replies queued and not yet delivered.
  const std::vector<NativeReply>& pending() const { return queue_; }

  void OnPhase(Phase phase) override;

  World& world() const { return world_; }

 private:
  void Deliver();

  World& world_;
  std::shared_ptr<NativeActivity> activity_;
  std::vector<NativeReply> queue_;
};

/// The World's current activity, or empty when there is no Native service or no activity.
std::shared_ptr<NativeActivity> CurrentActivity(World& world);

}  // namespace eng
