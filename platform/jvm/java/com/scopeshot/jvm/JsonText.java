package com.scopeshot.jvm;

/** JSON texts written exactly as the game writes them (its trace lines and platform info). */
final class JsonText {
  private JsonText() {}

  /**
   * {@code text} as a JSON string: quote, backslash and the control characters below U+0020
   * escaped ("\n", "\t", "\u001b"...), everything else as it is.
   */
  static String quote(String text) {
    StringBuilder out = new StringBuilder(text.length() + 2);
    out.append('"');
    for (int i = 0; i < text.length(); ++i) {
      char c = text.charAt(i);
      switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
          if (c < 0x20) {
            out.append(String.format("\\u%04x", (int) c));
          } else {
            out.append(c);
          }
      }
    }
    return out.append('"').toString();
  }
}
