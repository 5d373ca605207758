package com.primavera.integration.client;

// Test stand-in: an enumerated field value (read through getDescription).
public final class EnumValue {
  private final String description;

  public EnumValue(String description) { this.description = description; }

  public String getDescription() { return description; }
}
