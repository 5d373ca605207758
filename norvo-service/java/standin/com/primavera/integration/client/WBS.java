package com.primavera.integration.client;

// Test stand-in business object.
public class WBS extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getProjectObjectId() { return value("ProjectObjectId"); }

  public Object getParentObjectId() { return value("ParentObjectId"); }

  public Object getCode() { return value("Code"); }

  public Object getName() { return value("Name"); }

  public Object getSequenceNumber() { return value("SequenceNumber"); }
}
