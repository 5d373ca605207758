package com.primavera.integration.client;

// Test stand-in business object.
public class ActivityCodeType extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getName() { return value("Name"); }

  public Object getScope() { return value("Scope"); }

  public Object getProjectObjectId() { return value("ProjectObjectId"); }

  public Object getSequenceNumber() { return value("SequenceNumber"); }
}
