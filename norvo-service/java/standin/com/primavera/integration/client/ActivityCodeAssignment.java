package com.primavera.integration.client;

// Test stand-in business object.
public class ActivityCodeAssignment extends BusinessObject {
  public Object getActivityObjectId() { return value("ActivityObjectId"); }

  public Object getActivityCodeObjectId() { return value("ActivityCodeObjectId"); }

  public Object getActivityCodeTypeObjectId() { return value("ActivityCodeTypeObjectId"); }
}
