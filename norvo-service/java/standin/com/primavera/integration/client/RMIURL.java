package com.primavera.integration.client;

// Test stand-in for the Integration API's server address helper.
public final class RMIURL {
  public static final int LOCAL_SERVICE = 0;

  private RMIURL() {}

  public static String getRMIURL(int kind) {
    return kind == LOCAL_SERVICE ? "local" : "remote:" + kind;
  }
}
