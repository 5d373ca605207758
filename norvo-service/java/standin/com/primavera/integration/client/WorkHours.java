package com.primavera.integration.client;

import java.util.Calendar;
import java.util.Date;
import java.util.GregorianCalendar;

// Test stand-in: the working intervals of one weekday.
public final class WorkHours {
  private final int[][] intervals;  // minutes of the day: start, finish

  WorkHours(int[][] intervals) { this.intervals = intervals; }

  public int getWorkTimeCount() { return intervals.length; }

  public Date getStart(int i) { return at(intervals[i][0]); }

  public Date getFinish(int i) { return at(intervals[i][1]); }

  private static Date at(int minute) {
    GregorianCalendar c = new GregorianCalendar(2000, Calendar.JANUARY, 1, minute / 60, minute % 60);
    return c.getTime();
  }
}
