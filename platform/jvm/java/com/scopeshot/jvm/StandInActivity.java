package com.scopeshot.jvm;

import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.HashSet;
import java.util.Iterator;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The desktop stand-in for the phone's native part, in Java: the activity the game reaches
 * through JNI when it runs inside a JVM. Message for message it behaves as the C++ stand-in
 * (platform/desktop/native_stand_in.cpp) does; what it shows the game draws from {@link
 * #views()}.
 *
 * <p>What it does with each message (all of it in {@link #sendMessageToPlatform}, {@link #step}
 * and {@link #close}, in the C++ stand-in's order):
 *
 * <ul>
 *   <li>x01 advert SDK, x02 game centre, x07 login: answered with 1 after the reply delay.
 *   <li>x05 rewarded video: shown; watched to the end (the video's length) it is answered with
 *       1, closed early with 0. A request while a video plays is ignored with a warning.
 *   <li>Native adverts, x04 and the channels' native requests (104, 210, 304, 504): a card, shown
 *       until closed, at most one per native interval (counted from the last one shown; the
 *       first always); a request in between shows none. The native requests are answered in the
 *       next frame: 1 when the card is up, {@link BridgeNames#NATIVE_NOT_FILLED} when not.
 *       Closing the card is not answered.
 *   <li>x06 splash: shown for the splash time. x03 banner: shown until closed; each one counts
 *       ({@link #bannerCount}), for the game takes the window's one banner strip for it. 112
 *       more games and -2 privacy page: a log line. None of these is answered.
 *   <li>Faults by id, or for every id ("*"): fail answers 0, silent answers nothing, twice
 *       answers twice in the same frame, garble answers with text that is not JSON. An id that
 *       is normally not answered is answered under fail, twice and garble.
 *   <li>Every message goes to the trace: the id, a blank, the payload as a JSON string or null.
 * </ul>
 *
 * <p>Which ids are channel messages and which are the channels' native requests the game hands
 * over from its channel table ({@link #channels}) before it configures the stand-in.
 *
 * <p>Replies go by name to the game's receiver object through {@link GamePlayer#sendMessage};
 * with thread replies on, each from a thread of its own. The game hands it its clock ({@link
 * #setTime}, {@link #step}); everything else is called on the game's thread too.
 */
public final class StandInActivity {
  /** How a reply is changed (the C++ stand-in's ReplyFault). */
  enum Fault {
    NONE,
    FAIL,
    SILENT,
    TWICE,
    GARBLE;

    /** Whether an id that is normally not answered gets a reply. */
    boolean answersUnasked() {
      return this != NONE && this != SILENT;
    }
  }

  private static final class Pending {
    final double due;
    final int id;
    final int code;
    final Fault fault;

    Pending(double due, int id, int code, Fault fault) {
      this.due = due;
      this.id = id;
      this.code = code;
      this.fault = fault;
    }
  }

  private static final class Video {
    final int id;
    final double started;
    final Fault fault;

    Video(int id, double started, Fault fault) {
      this.id = id;
      this.started = started;
      this.fault = fault;
    }
  }

  // Configuration (configure()); the defaults are the C++ stand-in's.
  private int channel = 3;
  private String serverType = "public_server";
  private String company = "本地测试公司";
  private String qq = "10000";
  private double replyDelaySeconds = 0.5;
  private double videoSeconds = 5;
  private double nativeIntervalSeconds = 45;
  private double splashSeconds = 2;
  private final Map<Integer, Fault> faults = new HashMap<>();
  private Fault anyFault = Fault.NONE;
  private boolean threadReplies;

  // The game's channel table (channels()).
  private final Set<Integer> channelNumbers = new HashSet<>();
  private final Set<Integer> nativeRequests = new HashSet<>();

  // State.
  private double now;
  private final List<String> received = new ArrayList<>();
  private Writer trace;
  private final List<Pending> pending = new ArrayList<>();
  private Video video;
  private Double splashUntil;
  private boolean banner;
  private int bannerCount;
  private boolean nativeShown;
  private Double lastNativeShown;

  /**
   * Starts afresh with this configuration: nothing pending or shown, nothing received, the trace
   * file (if any) truncated. {@code faultsText} reads "305=fail,101=twice,*=silent" (fail,
   * silent, twice, garble, none).
   *
   * @throws IllegalArgumentException on a malformed faults text
   */
  public void configure(int channel, String serverType, String company, String qq,
      double replyDelaySeconds, double videoSeconds, double nativeIntervalSeconds,
      double splashSeconds, String faultsText, String tracePath, boolean threadReplies) {
    Map<Integer, Fault> parsedFaults = new HashMap<>();
    Fault parsedAny = parseFaults(faultsText, parsedFaults);
    finish();
    this.channel = channel;
    this.serverType = serverType;
    this.company = company;
    this.qq = qq;
    this.replyDelaySeconds = replyDelaySeconds;
    this.videoSeconds = videoSeconds;
    this.nativeIntervalSeconds = nativeIntervalSeconds;
    this.splashSeconds = splashSeconds;
    faults.clear();
    faults.putAll(parsedFaults);
    anyFault = parsedAny;
    this.threadReplies = threadReplies;
    received.clear();
    pending.clear();
    video = null;
    splashUntil = null;
    banner = false;
    bannerCount = 0;
    nativeShown = false;
    lastNativeShown = null;
    if (tracePath != null && !tracePath.isEmpty()) {
      try {
        trace = new OutputStreamWriter(new FileOutputStream(tracePath), StandardCharsets.UTF_8);
      } catch (IOException e) {
        GamePlayer.log(BridgeNames.LOG_WARNING, "Java stand-in: cannot write the trace file " + tracePath);
      }
    }
  }

  /**
   * The game's channel table: the channel numbers (a message id is 100 × number + event), and
   * the channels' native advert requests, which are answered once the card is up or not filled.
   */
  public void channels(int[] numbers, int[] nativeRequestIds) {
    channelNumbers.clear();
    for (int n : numbers) channelNumbers.add(n);
    nativeRequests.clear();
    for (int id : nativeRequestIds) nativeRequests.add(id);
  }

  /** Closes the trace file. */
  public void finish() {
    if (trace == null) return;
    try {
      trace.close();
    } catch (IOException e) {
      // The lines written so far were flushed one by one.
    }
    trace = null;
  }

  // The activity --------------------------------------------------------------------------------

  /** The platform info text: channel, server kind, company and QQ. */
  public String getInfo() {
    return "{\"mChannel\":" + channel + ",\"mCompany\":" + JsonText.quote(company)
        + ",\"mQQ\":" + JsonText.quote(qq) + ",\"mServertype\":" + JsonText.quote(serverType) + "}";
  }

  /** One message of the game; {@code payload} may be null (no payload, not the empty text). */
  public void sendMessageToPlatform(int messageId, String payload) {
    trace(messageId, payload);
    final int channelOfId = messageId / 100;
    final int event = messageId % 100;
    final boolean channelId = messageId >= 100 && channelNumbers.contains(channelOfId);
    final Fault fault = faultOf(messageId);
    if (!channelId) {
      if (messageId == -2) GamePlayer.log(BridgeNames.LOG_INFO, "Java stand-in: privacy-policy page");
      if (fault.answersUnasked()) schedule(messageId, fault == Fault.FAIL ? 0 : 1, replyDelaySeconds);
      return;
    }
    switch (event) {
      case 1:
      case 2:
      case 7:
        schedule(messageId, 1, replyDelaySeconds);
        return;
      case 5:
        if (video != null) {
          GamePlayer.log(BridgeNames.LOG_WARNING,
              "Java stand-in: a video is already playing; request " + messageId + " ignored");
          return;
        }
        video = new Video(messageId, now, fault);
        return;
      case 6:
        splashUntil = now + splashSeconds;
        break;
      case 3:
        banner = true;
        ++bannerCount;
        break;
      default:
        if (event == 4 || answersNativeShown(messageId)) {
          final boolean filled = fillsNative();
          if (filled) {
            nativeShown = true;
            lastNativeShown = now;
          } else {
            GamePlayer.log(BridgeNames.LOG_INFO, "Java stand-in: native advert " + messageId
                + " not filled (one per " + (int) nativeIntervalSeconds + " s)");
          }
          // The card is up from the next frame on: reported shown then, or not filled.
          if (answersNativeShown(messageId)) {
            schedule(messageId, filled ? 1 : BridgeNames.NATIVE_NOT_FILLED, 0);
            return;
          }
          break;
        }
        if (messageId == 112) GamePlayer.log(BridgeNames.LOG_INFO, "Java stand-in: more-games page");
        break;
    }
    // Messages that are normally not answered are answered only under a fault that says so.
    if (fault.answersUnasked()) schedule(messageId, fault == Fault.FAIL ? 0 : 1, replyDelaySeconds);
  }

  // The game's clock and views ---------------------------------------------------------------------

  /** The game's real time, seconds (the virtual clock in headless runs). */
  public void setTime(double now) {
    this.now = now;
  }

  /** Once a frame: ends what is over and posts the replies that are due, in the order asked. */
  public void step(double now) {
    this.now = now;
    if (video != null && now - video.started >= videoSeconds) {
      Video v = video;
      video = null;
      post(v.id, 1, v.fault); // watched to the end
    }
    if (splashUntil != null && now >= splashUntil) splashUntil = null;
    List<Pending> due = new ArrayList<>();
    for (Iterator<Pending> it = pending.iterator(); it.hasNext();) {
      Pending p = it.next();
      if (p.due > now) continue;
      due.add(p);
      it.remove();
    }
    for (Pending p : due) post(p.id, p.code, p.fault);
  }

  /** What is shown: the bits BridgeNames.VIEW_*. */
  public int views() {
    return (video != null ? BridgeNames.VIEW_VIDEO : 0)
        | (splashUntil != null ? BridgeNames.VIEW_SPLASH : 0)
        | (banner ? BridgeNames.VIEW_BANNER : 0)
        | (nativeShown ? BridgeNames.VIEW_NATIVE : 0);
  }

  /** How many banners were put up since configure(); each takes the window's banner strip. */
  public int bannerCount() {
    return bannerCount;
  }

  /** When the video on screen started; -1 when none. */
  public double videoStarted() {
    return video != null ? video.started : -1;
  }

  /** The close button of a view was clicked (a VIEW_* bit). */
  public void close(int view) {
    if (view == BridgeNames.VIEW_VIDEO && video != null) {
      Video v = video;
      video = null;
      post(v.id, 0, v.fault); // closed before the end: no reward
    } else if (view == BridgeNames.VIEW_NATIVE) {
      nativeShown = false;
    } else if (view == BridgeNames.VIEW_BANNER) {
      banner = false;
    }
  }

  /** The messages received so far, as trace lines. */
  public int receivedCount() {
    return received.size();
  }

  public String received(int i) {
    return received.get(i);
  }

  // Inside ----------------------------------------------------------------------------------------

  private Fault faultOf(int id) {
    Fault f = faults.get(id);
    return f != null ? f : anyFault;
  }

  /** The native messages whose channel takes a "shown" answer: the channels' native requests. */
  private boolean answersNativeShown(int id) {
    return nativeRequests.contains(id);
  }

  /** Whether a native request now gets a card (the interval since the last one has passed). */
  private boolean fillsNative() {
    return lastNativeShown == null || now - lastNativeShown >= nativeIntervalSeconds;
  }

  private void schedule(int id, int code, double delay) {
    pending.add(new Pending(now + delay, id, code, faultOf(id)));
  }

  private void post(int id, int code, Fault fault) {
    if (fault == Fault.SILENT) return;
    if (fault == Fault.FAIL) code = 0;
    String text = "{\"iMsgId\":" + id + ",\"iPararm1\":" + code + "}";
    if (fault == Fault.GARBLE) text = text.substring(0, text.length() / 2); // cut: not JSON
    final int times = fault == Fault.TWICE ? 2 : 1;
    for (int i = 0; i < times; ++i) deliver(text);
  }

  private void deliver(String text) {
    if (!threadReplies) {
      GamePlayer.sendMessage(BridgeNames.RECEIVER_OBJECT, BridgeNames.RECEIVER_ENTRY, text);
      return;
    }
    Thread t = new Thread(
        () -> GamePlayer.sendMessage(BridgeNames.RECEIVER_OBJECT, BridgeNames.RECEIVER_ENTRY, text),
        "stand-in reply");
    t.setDaemon(true);
    t.start();
  }

  private void trace(int id, String payload) {
    String line = id + " " + (payload == null ? "null" : JsonText.quote(payload));
    received.add(line);
    if (trace == null) return;
    try {
      trace.write(line);
      trace.write('\n');
      trace.flush();
    } catch (IOException e) {
      GamePlayer.log(BridgeNames.LOG_WARNING, "Java stand-in: the trace file cannot be written: " + e.getMessage());
      finish();
    }
  }

  /** Reads a faults text into {@code out}; returns the fault of "*" (NONE when absent). */
  static Fault parseFaults(String text, Map<Integer, Fault> out) {
    Fault any = Fault.NONE;
    if (text == null || text.isEmpty()) return any;
    for (String raw : text.split(",", -1)) {
      String item = raw.trim();
      if (item.isEmpty()) continue;
      int eq = item.indexOf('=');
      if (eq < 0) throw new IllegalArgumentException("fault \"" + item + "\" needs the form id=kind");
      String key = item.substring(0, eq);
      Fault f;
      try {
        f = Fault.valueOf(item.substring(eq + 1).toUpperCase(java.util.Locale.ROOT));
      } catch (IllegalArgumentException e) {
        throw new IllegalArgumentException("unknown fault in \"" + item + "\" (none, fail, silent, twice, garble)");
      }
      if (key.equals("*")) {
        any = f;
        continue;
      }
      int id;
      try {
        id = Integer.parseInt(key);
      } catch (NumberFormatException e) {
        throw new IllegalArgumentException("fault \"" + item + "\": \"" + key + "\" is not a message id");
      }
      if (f == Fault.NONE) {
        out.remove(id);
      } else {
        out.put(id, f);
      }
    }
    return any;
  }
}
