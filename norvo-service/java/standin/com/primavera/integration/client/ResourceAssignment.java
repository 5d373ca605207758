package com.primavera.integration.client;

// Test stand-in business object.
public class ResourceAssignment extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getActivityObjectId() { return value("ActivityObjectId"); }

  public Object getResourceObjectId() { return value("ResourceObjectId"); }

  public Object getProjectObjectId() { return value("ProjectObjectId"); }

  public Object getRoleObjectId() { return value("RoleObjectId"); }

  public Object getResourceType() { return value("ResourceType"); }

  public Object getPlannedUnits() { return value("PlannedUnits"); }

  public Object getRemainingUnits() { return value("RemainingUnits"); }

  public Object getActualRegularUnits() { return value("ActualRegularUnits"); }

  public Object getActualOvertimeUnits() { return value("ActualOvertimeUnits"); }

  public Object getPlannedCost() { return value("PlannedCost"); }

  public Object getActualRegularCost() { return value("ActualRegularCost"); }

  public Object getActualOvertimeCost() { return value("ActualOvertimeCost"); }

  public Object getRemainingCost() { return value("RemainingCost"); }
}
