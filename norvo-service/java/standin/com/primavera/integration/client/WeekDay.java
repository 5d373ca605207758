package com.primavera.integration.client;

// Test stand-in: the weekday a calendar's standard week is asked for.
public final class WeekDay {
  public static final WeekDay SUNDAY = new WeekDay(1);
  public static final WeekDay MONDAY = new WeekDay(2);
  public static final WeekDay TUESDAY = new WeekDay(3);
  public static final WeekDay WEDNESDAY = new WeekDay(4);
  public static final WeekDay THURSDAY = new WeekDay(5);
  public static final WeekDay FRIDAY = new WeekDay(6);
  public static final WeekDay SATURDAY = new WeekDay(7);

  final int number;

  private WeekDay(int number) { this.number = number; }
}
