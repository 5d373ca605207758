package com.primavera.integration.client;

import java.util.HashMap;
import java.util.Map;

// Test stand-in: a business object whose getters read a map of field values.
public abstract class BusinessObject {
  private final Map<String, Object> values = new HashMap<String, Object>();

  BusinessObject set(String field, Object value) {
    values.put(field, value);
    return this;
  }

  protected Object value(String field) { return values.get(field); }

  Object raw(String field) { return values.get(field); }
}
