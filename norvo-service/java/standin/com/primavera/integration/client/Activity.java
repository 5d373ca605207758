package com.primavera.integration.client;

// Test stand-in business object.
public class Activity extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getId() { return value("Id"); }

  public Object getName() { return value("Name"); }

  public Object getProjectObjectId() { return value("ProjectObjectId"); }

  public Object getWBSObjectId() { return value("WBSObjectId"); }

  public Object getCalendarObjectId() { return value("CalendarObjectId"); }

  public Object getType() { return value("Type"); }

  public Object getStatus() { return value("Status"); }

  public Object getPlannedDuration() { return value("PlannedDuration"); }

  public Object getRemainingDuration() { return value("RemainingDuration"); }

  public Object getActualStartDate() { return value("ActualStartDate"); }

  public Object getActualFinishDate() { return value("ActualFinishDate"); }

  public Object getEarlyStartDate() { return value("EarlyStartDate"); }

  public Object getEarlyFinishDate() { return value("EarlyFinishDate"); }

  public Object getLateStartDate() { return value("LateStartDate"); }

  public Object getLateFinishDate() { return value("LateFinishDate"); }

  public Object getPlannedStartDate() { return value("PlannedStartDate"); }

  public Object getPlannedFinishDate() { return value("PlannedFinishDate"); }

  public Object getTotalFloat() { return value("TotalFloat"); }

  public Object getDurationType() { return value("DurationType"); }

  public Object getPercentCompleteType() { return value("PercentCompleteType"); }

  public Object getPhysicalPercentComplete() { return value("PhysicalPercentComplete"); }

  public Object getRemainingEarlyStartDate() { return value("RemainingEarlyStartDate"); }

  public Object getRemainingEarlyFinishDate() { return value("RemainingEarlyFinishDate"); }

  public Object getExpectedFinishDate() { return value("ExpectedFinishDate"); }

  public Object getSuspendDate() { return value("SuspendDate"); }

  public Object getResumeDate() { return value("ResumeDate"); }

  public Object getFreeFloat() { return value("FreeFloat"); }

  public Object getPrimaryConstraintType() { return value("PrimaryConstraintType"); }

  public Object getPrimaryConstraintDate() { return value("PrimaryConstraintDate"); }

  public Object getSecondaryConstraintType() { return value("SecondaryConstraintType"); }

  public Object getSecondaryConstraintDate() { return value("SecondaryConstraintDate"); }

  public Object getLevelingPriority() { return value("LevelingPriority"); }

  public Object getPrimaryResourceObjectId() { return value("PrimaryResourceObjectId"); }

  public Object getGUID() { return value("GUID"); }
}
