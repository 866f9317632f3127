package com.scopeshot.jvm;

/**
 * The game's side of the activity, as an engine's player class offers it on a phone: the
 * activity the game takes once when its bridge starts, and the game's entries for Java. The
 * native methods are registered by the game when it takes the activity.
 */
public final class GamePlayer {
  private GamePlayer() {}

  /** The current activity; null: the game runs without a native part. */
  public static volatile Object currentActivity;

  /**
   * Delivers {@code text} to the entry {@code entry} of the game's object {@code object}, by
   * name. Any thread may call it; the game hands the text out on its own thread, in the next
   * frame's native-message phase.
   */
  public static native void sendMessage(String object, String entry, String text);

  /**
   * A line in the game's log at {@link BridgeNames#LOG_INFO}, {@link BridgeNames#LOG_WARNING}
   * or {@link BridgeNames#LOG_ERROR}. Any thread may call it; from another thread than the
   * game's the line is written in the next native-message phase.
   */
  public static native void log(int level, String text);
}
