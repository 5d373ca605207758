package com.primavera.integration.client;

// Test stand-in business object.
public class Project extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getId() { return value("Id"); }

  public Object getName() { return value("Name"); }

  public Object getStatus() { return value("Status"); }

  public Object getDataDate() { return value("DataDate"); }

  public Object getParentEPSObjectId() { return value("ParentEPSObjectId"); }

  public Object getParentEPSName() { return value("ParentEPSName"); }

  public Object getPlannedStartDate() { return value("PlannedStartDate"); }

  public Object getMustFinishByDate() { return value("MustFinishByDate"); }

  public Object getScheduledFinishDate() { return value("ScheduledFinishDate"); }

  public Object getActivityDefaultCalendarObjectId() { return value("ActivityDefaultCalendarObjectId"); }

  public Object getCriticalActivityFloatLimit() { return value("CriticalActivityFloatLimit"); }

  public Object getCriticalActivityPathType() { return value("CriticalActivityPathType"); }

  public Object getGUID() { return value("GUID"); }

  public Object getWBSObjectId() { return value("WBSObjectId"); }

  public Object getCurrentBaselineProjectObjectId() { return value("CurrentBaselineProjectObjectId"); }

  public Object getRelationshipLagCalendar() { return value("RelationshipLagCalendar"); }

  public Object getMakeOpenEndedActivitiesCritical() { return value("MakeOpenEndedActivitiesCritical"); }

  public Object getUseExpectedFinishDates() { return value("UseExpectedFinishDates"); }
}
