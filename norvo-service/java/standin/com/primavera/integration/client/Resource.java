package com.primavera.integration.client;

// Test stand-in business object.
public class Resource extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getId() { return value("Id"); }

  public Object getName() { return value("Name"); }

  public Object getResourceType() { return value("ResourceType"); }

  public Object getParentObjectId() { return value("ParentObjectId"); }

  public Object getCalendarObjectId() { return value("CalendarObjectId"); }

  public Object getDefaultUnitsPerTime() { return value("DefaultUnitsPerTime"); }

  public Object getIsActive() { return value("IsActive"); }

  public Object getMaxUnitsPerTime() { return value("MaxUnitsPerTime"); }

  public Object getPricePerUnit() { return value("PricePerUnit"); }
}
