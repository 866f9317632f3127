package com.scopeshot.jvmtest;

import com.scopeshot.jvm.GamePlayer;
import java.util.ArrayList;
import java.util.List;

/**
 * An activity the JNI tests script: it returns the info text it is given, and answers each
 * message as its mode says, by delivering the message's payload as the reply text to its
 * target (object and entry).
 *
 * <ul>
 *   <li>"quiet": nothing.
 *   <li>"echo": at once, from inside the call.
 *   <li>"thread": from a thread of its own, {@code copies} times (joinThreads() waits for them).
 *   <li>"throw": throws an IllegalStateException instead.
 * </ul>
 */
public final class ScriptedActivity {
  private String info = "";
  private boolean throwFromInfo;
  private String mode = "quiet";
  private String object = "MessageMaster";
  private String entry = "OnMessageFromPlatform";
  private int copies = 1;
  private final List<Thread> threads = new ArrayList<>();
  private int count;
  private int lastId;
  private String lastPayload;

  public void setInfo(String info, boolean throwFromInfo) {
    this.info = info;
    this.throwFromInfo = throwFromInfo;
  }

  public void setMode(String mode, int copies) {
    this.mode = mode;
    this.copies = copies;
  }

  public void setTarget(String object, String entry) {
    this.object = object;
    this.entry = entry;
  }

  public String getInfo() {
    if (throwFromInfo) throw new IllegalStateException("no info today");
    return info;
  }

  public void sendMessageToPlatform(int id, String payload) {
    ++count;
    lastId = id;
    lastPayload = payload;
    switch (mode) {
      case "echo":
        GamePlayer.sendMessage(object, entry, payload);
        break;
      case "thread":
        for (int i = 0; i < copies; ++i) {
          final String text = payload;
          Thread t = new Thread(() -> GamePlayer.sendMessage(object, entry, text), "scripted reply");
          t.start();
          threads.add(t);
        }
        break;
      case "throw":
        throw new IllegalStateException("refused " + id);
      default:
        break;
    }
  }

  /** Waits until every reply thread has delivered. */
  public void joinThreads() throws InterruptedException {
    for (Thread t : threads) t.join();
    threads.clear();
  }

  public int count() {
    return count;
  }

  public int lastId() {
    return lastId;
  }

  /** The last payload (null: none) and its length in code points (-1: none). */
  public String lastPayload() {
    return lastPayload;
  }

  public int lastPayloadCodePoints() {
    return lastPayload == null ? -1 : lastPayload.codePointCount(0, lastPayload.length());
  }

  /** Delivers as the activity would, with whatever the test gives (nulls included). */
  public static void deliver(String object, String entry, String text) {
    GamePlayer.sendMessage(object, entry, text);
  }

  /** Logs as the activity would, from a thread of its own; returns once it is written. */
  public static void logFromThread(int level, String text) throws InterruptedException {
    Thread t = new Thread(() -> GamePlayer.log(level, text), "scripted log");
    t.start();
    t.join();
  }

  /** Bytes of the Java heap in use after a collection. */
  public static long heapInUse() {
    Runtime r = Runtime.getRuntime();
    System.gc();
    return r.totalMemory() - r.freeMemory();
  }
}
