package com.primavera.integration.client;

// Test stand-in: an object id value (read through toInteger).
public final class ObjectId {
  private final long id;

  public ObjectId(long id) { this.id = id; }

  public Long toInteger() { return id; }

  @Override
  public String toString() { return "ObjectId(" + id + ")"; }
}
