/*
 * Runs a Java activity as the native part of a World: it hands over the configuration once, then
 * relays time, messages and clicks, and draws what the Java side reports. InstallJavaNativePart
 * builds and starts the object and only then gives it to the Native service. Messages and frame
 * steps both pass the game's clock across first and re-read the view bits afterwards, so drawing
 * and pointer tests work from the cached state. The method ids in m_ double as the mode: for an
 * activity without the configure method they stay null, and the extra calls are skipped.
 */
#include "platform/jvm/java_stand_in.h"

#include <cmath>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/settings/settings.h"
#include "platform/channels.h"
#include "platform/common_sdk.h"

namespace jvm {

namespace {

const eng::Setting<bool> kReplyThread{kReplyThreadKey, false,
                                      "inside a JVM: every reply of the Java stand-in comes from a "
                                      "Java thread of its own"};

// Java addresses the replies to the names the game's receiver answers to.
static_assert(std::string_view(names::kReceiverObject) == CommonSDKComponent::kReceiverObjectName);
static_assert(std::string_view(names::kReceiverEntry) == CommonSDKComponent::kReceiverEntry);
// The engine's bridge reads the log levels as 0, 1, 2.
static_assert(names::kLogInfo == 0 && names::kLogWarning == 1 && names::kLogError == 2);
// Java answers an unfilled native request as the C++ stand-in does.
static_assert(names::kNativeNotFilled == desktop::kNativeNotFilled);

// The switch has no default label, so a compiler that warns about unhandled enum values points
// here when a fault is added.
const char* FaultName(desktop::ReplyFault f) {
  switch (f) {
    case desktop::ReplyFault::Fail:
      return "fail";
    case desktop::ReplyFault::Silent:
      return "silent";
    case desktop::ReplyFault::Twice:
      return "twice";
    case desktop::ReplyFault::Garble:
      return "garble";
    case desktop::ReplyFault::None:
      break;
  }
  return "none";
}

/// The faults of `config` in the text form both stand-ins read.
std::string FaultsText(const desktop::NativeStandInConfig& config) {
  // Writes one "id=fault," pair per configured id and closes with the "*" entry, which carries
  // anyFault. With only 305 set to Fail and anyFault None the text is "305=fail,*=none"; with no
  // ids it is just "*=none".
  std::string text;
  for (const auto& [id, fault] : config.faults)
    text += std::to_string(id) + "=" + FaultName(fault) + ",";
  return text + "*=" + FaultName(config.anyFault);
}

}  // namespace

eng::jni::ActivityNames Names() {
  eng::jni::ActivityNames n;
  n.playerClass = names::kPlayerClass;
  n.activityField = names::kActivityField;
  n.getInfo = names::kGetInfo;
  n.sendToPlatform = names::kSendToPlatform;
  n.deliver = names::kDeliver;
  n.log = names::kLog;
  return n;
}

// The method ids start out null, so isStandIn is false until Start has looked them up.
JavaStandIn::JavaStandIn(eng::World& world)
    : JniActivity(Names()), world_(world), strip_(desktop::BannerSlot::Of(world)) {}

JavaStandIn::~JavaStandIn() = default;

// The one clock for both sides: Java is handed this value, and the start time it reports for a
// video is subtracted from it here.
double JavaStandIn::Now() const {
  return world_.time().realtimeSinceStartup();
}

bool JavaStandIn::Start(const desktop::NativeStandInConfig& config, bool threadReplies,
                        std::string& error) {
  if (!Attach(error)) return false;
  // Kept after the hand-over because the countdown and the progress bar need videoSeconds later.
  config_ = config;
  JNIEnv* env = eng::jni::Env();
  m_ = {};
  // This lookup decides the mode. The signature must match the Java method exactly: an int, three
  // strings, four doubles, two strings and a boolean.
  m_.configure =
      FindMethod(env, names::kStandInConfigure,
                 "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;DDDDLjava/lang/String;"
                 "Ljava/lang/String;Z)V");
  if (!m_.configure) return true;  // an activity of its own: used as it is
  m_.setTime = FindMethod(env, names::kStandInSetTime, "(D)V");
  m_.step = FindMethod(env, names::kStandInStep, "(D)V");
  m_.views = FindMethod(env, names::kStandInViews, "()I");
  m_.videoStarted = FindMethod(env, names::kStandInVideoStarted, "()D");
  m_.close = FindMethod(env, names::kStandInClose, "(I)V");
  m_.receivedCount = FindMethod(env, names::kStandInReceivedCount, "()I");
  m_.received = FindMethod(env, names::kStandInReceived, "(I)Ljava/lang/String;");
  m_.bannerCount = FindMethod(env, names::kStandInBannerCount, "()I");
  const jmethodID channels = FindMethod(env, names::kStandInChannels, "([I[I)V");
  // The further methods are required as a set. Clearing m_ on every failure from here on keeps
  // isStandIn from being true for an activity that was only partly set up.
  if (!m_.setTime || !m_.step || !m_.views || !m_.videoStarted || !m_.close || !m_.receivedCount ||
      !m_.received || !m_.bannerCount || !channels) {
    m_ = {};
    error = "the activity has the stand-in's " + std::string(names::kStandInConfigure) +
            " but not all of its further methods";
    return false;
  }
  if (!HandOverChannels(env, channels)) {
    m_ = {};
    error = "the Java stand-in did not take the channel table";
    return false;
  }
  const std::string faults = FaultsText(config);
  std::string why;
  eng::jni::Local<jstring> server = eng::jni::NewString(env, config.serverType, why);
  eng::jni::Local<jstring> company = eng::jni::NewString(env, config.company, why);
  eng::jni::Local<jstring> qq = eng::jni::NewString(env, config.qq, why);
  eng::jni::Local<jstring> faultsText = eng::jni::NewString(env, faults, why);
  eng::jni::Local<jstring> trace = eng::jni::NewString(env, config.tracePath, why);
  // The five conversions are checked together, so a single string that cannot be converted stops
  // the start before Java is configured.
  if (!server || !company || !qq || !faultsText || !trace) {
    m_ = {};
    error = "a setting of the native part cannot cross to Java: it " + why;
    return false;
  }
  // JNI takes these as variable arguments and checks neither order nor type, so they must follow
  // the signature above. The casts to jint and jboolean make the passed types explicit.
  env->CallVoidMethod(activity(), m_.configure, static_cast<jint>(config.channel), server.get(),
                      company.get(), qq.get(), config.replyDelaySeconds, config.videoSeconds,
                      config.nativeIntervalSeconds, config.splashSeconds, faultsText.get(),
                      trace.get(), static_cast<jboolean>(threadReplies));
  if (CheckException(env, names::kStandInConfigure)) {
    m_ = {};
    error = "the Java stand-in refused its configuration";
    return false;
  }
  // The baseline for sendMessageToPlatform: only a count that differs from this one claims the
  // banner strip.
  bannersSeen_ = BannerCount();
  bannerTicket_ = 0;
  SetTime();
  return true;
}

// The two arrays are not parallel: every channel gives its number, but only those with a native
// advert add a message id, so the second may be shorter or empty.
bool JavaStandIn::HandOverChannels(JNIEnv* env, jmethodID channels) {
  std::vector<jint> numbers, nativeRequests;
  for (const Channel& c : Channel::All()) {
    numbers.push_back(c.number);
    if (c.adverts.native) nativeRequests.push_back(c.MessageId(c.adverts.native));
  }
  eng::jni::Local<jintArray> numberArray(env, env->NewIntArray(static_cast<jsize>(numbers.size())));
  eng::jni::Local<jintArray> nativeArray(
      env, env->NewIntArray(static_cast<jsize>(nativeRequests.size())));
  // NewIntArray returns null with a Java exception pending, and most JNI calls are not allowed in
  // that state, so the exception is dealt with before returning.
  if (!numberArray || !nativeArray) {
    CheckException(env, names::kStandInChannels);
    return false;
  }
  env->SetIntArrayRegion(numberArray.get(), 0, static_cast<jsize>(numbers.size()), numbers.data());
  env->SetIntArrayRegion(nativeArray.get(), 0, static_cast<jsize>(nativeRequests.size()),
                         nativeRequests.data());
  env->CallVoidMethod(activity(), channels, numberArray.get(), nativeArray.get());
  return !CheckException(env, names::kStandInChannels);
}

void JavaStandIn::SetTime() {
  if (!m_.setTime) return;
  JNIEnv* env = eng::jni::Env();
  env->CallVoidMethod(activity(), m_.setTime, Now());
  CheckException(env, names::kStandInSetTime);
}

void JavaStandIn::sendMessageToPlatform(int messageId, const std::optional<std::string>& payload) {
  // The time goes first, so that Java dates a message sent in mid-frame by the current clock and
  // not by the last step. Reading the views afterwards makes a view that the message opened count
  // at once.
  SetTime();
  JniActivity::sendMessageToPlatform(messageId, payload);
  ReadViews();
  // A banner the Java side put up takes the window's strip, as one of the C++ stand-in's does.
  if (const int banners = BannerCount(); banners != bannersSeen_ && banners >= 0) {
    // A count going from 2 to 3 takes a new ticket and thereby the strip. A failed read gives -1
    // and changes nothing.
    bannersSeen_ = banners;
    bannerTicket_ = strip_->Take();
  }
}

int JavaStandIn::BannerCount() {
  if (!m_.bannerCount) return -1;
  JNIEnv* env = eng::jni::Env();
  const jint count = env->CallIntMethod(activity(), m_.bannerCount);
  return CheckException(env, names::kStandInBannerCount) ? -1 : count;
}

bool JavaStandIn::bannerShowing() const {
  // Both tests are needed: the Java bit can still be set after another banner has taken the strip.
  return (views_ & kBanner) != 0 && strip_->Holds(bannerTicket_);
}

void JavaStandIn::ReadViews() {
  if (!m_.views) return;
  JNIEnv* env = eng::jni::Env();
  const jint views = env->CallIntMethod(activity(), m_.views);
  // A failed call leaves the previously read views in place.
  if (CheckException(env, names::kStandInViews)) return;
  views_ = views;
  double started = -1;
  if (views_ & kVideo) {
    started = env->CallDoubleMethod(activity(), m_.videoStarted);
    if (CheckException(env, names::kStandInVideoStarted)) started = -1;
  }
  // Going from -1 or 12.0 to 40.5 is a new video and resets the tracker; going back to -1 when a
  // video ends does not.
  if (started != videoStartedAt_ && started >= 0)
    clicks_.Reset();  // a new video: no press of the last one counts
  videoStartedAt_ = started;
}

void JavaStandIn::Close(View view) {
  JNIEnv* env = eng::jni::Env();
  env->CallVoidMethod(activity(), m_.close, static_cast<jint>(view));
  CheckException(env, names::kStandInClose);
  ReadViews();
}

void JavaStandIn::OnPhase(eng::World& world, eng::Phase phase) {
  if (&world == &world_ && phase == eng::Phase::NativeMessages && isStandIn()) {
    // Once a frame, early in it, in the C++ stand-in's order: hooks, clicks, then what is due.
    Hook();
    HandlePointer();
    JNIEnv* env = eng::jni::Env();
    // Stepping after the clicks means Java already knows of this frame's closes when it decides
    // what is due.
    env->CallVoidMethod(activity(), m_.step, Now());
    CheckException(env, names::kStandInStep);
    ReadViews();
  }
  // Then the replies Java posted reach the Native service, which delivers them in this phase.
  JniActivity::OnPhase(world, phase);
}

// The list is empty when the count cannot be read, and ends early if fetching a line throws. A
// line that cannot be converted keeps its place with the reason as its text, so positions still
// match the Java side's.
std::vector<std::string> JavaStandIn::ReceivedLines() const {
  std::vector<std::string> lines;
  if (!m_.receivedCount) return lines;
  JNIEnv* env = eng::jni::Env();
  const jint count = env->CallIntMethod(activity(), m_.receivedCount);
  if (CheckException(env, names::kStandInReceivedCount)) return lines;
  for (jint i = 0; i < count; ++i) {
    eng::jni::Local<jstring> line(
        env, static_cast<jstring>(env->CallObjectMethod(activity(), m_.received, i)));
    if (CheckException(env, names::kStandInReceived)) break;
    std::string error;
    std::optional<std::string> text = eng::jni::GetString(env, line.get(), error);
    lines.push_back(text ? std::move(*text) : "(unreadable: " + error + ")");
  }
  return lines;
}

int JavaStandIn::videoSecondsLeft() const {
  if (!videoShowing()) return 0;
  const double left = config_.videoSeconds - (Now() - videoStartedAt_);
  // With a 30 second video started at 10.0, the time 12.5 leaves 27.5 and shows 28. The small
  // subtraction absorbs rounding noise: 27.0000000001 shows 27, not 28.
  return left <= 0 ? 0 : static_cast<int>(std::ceil(left - 1e-9));
}

bool JavaStandIn::TakesPointerAt(eng::Vec2 p) const {
  return desktop::NativeViewsTakePointerAt(*this, desktop::ScreenSizeOf(world_), p);
}

void JavaStandIn::Hook() {
  // The functions keep `this`: the hooks end with the stand-in.
  hooks_.Hook(
      world_, [this](eng::Vec2 p) { return TakesPointerAt(p); },
      [this](eng::Renderer& r) { Draw(r); });
}

void JavaStandIn::HandlePointer() {
  clicks_.Track(
      world_,
      [this](eng::Vec2 p) {
        return static_cast<int>(desktop::NativeButtonAt(*this, desktop::ScreenSizeOf(world_), p));
      },
      [this](int clicked) {
        using desktop::NativeButton;
        // The tracker deals in plain ints, so the button is cast to int in the test above and back
        // here.
        switch (static_cast<NativeButton>(clicked)) {
          case NativeButton::VideoClose:
            Close(kVideo);
            break;
          case NativeButton::NativeClose:
            Close(kNative);
            break;
          case NativeButton::BannerClose:
            Close(kBanner);
            break;
          case NativeButton::None:
            break;
        }
      });
}

void JavaStandIn::Draw(eng::Renderer& r) {
  // Stays at its defaults unless a video is showing, since videoStartedAt_ is -1 otherwise and
  // would give a meaningless fraction.
  desktop::VideoProgress progress;
  if (videoShowing())
    progress = {videoSecondsLeft(), (Now() - videoStartedAt_) / config_.videoSeconds};
  desktop::DrawNativeViews(r, painter_, *this, progress, "Java 模拟");
}

std::shared_ptr<eng::NativeActivity> InstallJavaNativePart(
    eng::World& world, const desktop::NativeStandInConfig& config) {
  eng::Native* native = world.service<eng::Native>();
  if (!native) {
    eng::log::Error("Java native part: the World has no Native service");
    return nullptr;
  }
  const eng::Settings* settings = world.service<eng::Settings>();
  const bool threadReplies = settings ? settings->Get(kReplyThread) : kReplyThread.defaultValue();
  auto part = std::make_shared<JavaStandIn>(world);
  std::string error;
  // Start comes before SetActivity, so on failure the Native service never receives this part.
  if (!part->Start(config, threadReplies, error)) {
    eng::log::Error("Java native part: " + error + "; the game runs without a native part");
    return nullptr;
  }
  if (part->isStandIn()) part->Hook();
  native->SetActivity(part);
  return part;
}

}  // namespace jvm
