package com.primavera.integration.client;

// Test stand-in: one configured P6 database.
public final class DatabaseInstance {
  private final String id;
  private final String name;

  DatabaseInstance(String id, String name) {
    this.id = id;
    this.name = name;
  }

  public String getDatabaseId() { return id; }

  public String getDatabaseName() { return name; }
}
