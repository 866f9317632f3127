package com.scopeshot.jvm;

/**
 * Runs the game inside this JVM, as a phone's app does: the activity first (the desktop
 * stand-in), then the game's library, whose entry runs the game on the calling thread until it
 * ends.
 */
public final class GameLauncher {
  private GameLauncher() {}

  /**
   * Loads the game library at {@code library} (an absolute path) and runs the game with the
   * command-line arguments {@code args} (each as the bytes the system gave); returns its exit
   * code.
   */
  public static int run(String library, byte[][] args) {
    StandInActivity activity = new StandInActivity();
    GamePlayer.currentActivity = activity;
    try {
      System.load(library);
      return runGame(args);
    } finally {
      GamePlayer.currentActivity = null;
      activity.finish();
    }
  }

  /** The game's entry, registered by the game library when it is loaded. */
  private static native int runGame(byte[][] args);
}
