package com.primavera.integration.client;

// Test stand-in business object.
public class Calendar extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getName() { return value("Name"); }

  public Object getType() { return value("Type"); }

  public Object getBaseCalendarObjectId() { return value("BaseCalendarObjectId"); }

  public Object getIsDefault() { return value("IsDefault"); }

  public Object getHoursPerDay() { return value("HoursPerDay"); }

  public Object getHoursPerWeek() { return value("HoursPerWeek"); }

  public Object getProjectObjectId() { return value("ProjectObjectId"); }

  public WorkHours getStandardDetailedWorkHours(WeekDay day) {
    // Monday to Friday, 08:00 to 12:00 and 13:00 to 17:00.
    if (day.number == 1 || day.number == 7) return new WorkHours(new int[0][]);
    return new WorkHours(new int[][] {{480, 720}, {780, 1020}});
  }
}
