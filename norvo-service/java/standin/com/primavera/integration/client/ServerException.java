package com.primavera.integration.client;

// Test stand-in: a failure reported by the P6 server.
public final class ServerException extends Exception {
  public ServerException(String message) { super(message); }
}
