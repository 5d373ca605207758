package com.primavera.integration.client;

// Test stand-in business object.
public class ActivityCode extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getCodeTypeObjectId() { return value("CodeTypeObjectId"); }

  public Object getParentObjectId() { return value("ParentObjectId"); }

  public Object getCodeValue() { return value("CodeValue"); }

  public Object getDescription() { return value("Description"); }

  public Object getSequenceNumber() { return value("SequenceNumber"); }
}
