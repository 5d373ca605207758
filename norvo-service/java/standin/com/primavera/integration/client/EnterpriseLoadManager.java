package com.primavera.integration.client;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.GregorianCalendar;
import java.util.HashSet;
import java.util.List;
import java.util.Properties;
import java.util.Set;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

// Test stand-in for the load manager: one small project (ObjectId 10, "PLANT") with a calendar, a
// WBS element, three activities, two relationships, one resource assignment and one code assignment.
// There is no loadActivityExpenses, as in API versions without expenses.
public final class EnterpriseLoadManager {
  private final Set<String> rejected;
  private final Set<Long> hidden = new HashSet<Long>();

  EnterpriseLoadManager(Properties p) {
    rejected = new HashSet<String>(Arrays.asList(p.getProperty("reject", "").split(",")));
    for (String id : p.getProperty("hidden", "").split(","))
      if (!id.isEmpty()) hidden.add(Long.parseLong(id));
  }

  private static java.util.Date at(int y, int m, int d, int h) {
    return new GregorianCalendar(y, m - 1, d, h, 0).getTime();
  }

  private static ObjectId id(long v) { return new ObjectId(v); }

  private static EnumValue e(String d) { return new EnumValue(d); }

  public BOIterator loadProjects(String[] fields, String where, String order) throws ServerException {
    check(Project.class, fields);
    List<BusinessObject> all = new ArrayList<BusinessObject>();
    all.add(new Project().set("ObjectId", id(10)).set("Id", "PLANT").set("Name", "Plant").set("Status", e("Active"))
        .set("DataDate", at(2025, 1, 6, 8)).set("PlannedStartDate", at(2025, 1, 6, 8))
        .set("ActivityDefaultCalendarObjectId", id(1)).set("WBSObjectId", id(100)).set("ParentEPSName", "Sites")
        .set("GUID", "{43AC9E2F-3033-40D7-879E-6E7825B73CEC}"));
    all.add(new Project().set("ObjectId", id(3000000000L)).set("Id", "BIG").set("Name", "Large ids")
        .set("DataDate", at(2025, 1, 6, 8)).set("ActivityDefaultCalendarObjectId", id(1)));
    List<BusinessObject> out = new ArrayList<BusinessObject>();
    Long wanted = number(where);
    for (BusinessObject o : all) {
      long oid = ((ObjectId) o.raw("ObjectId")).toInteger();
      if (hidden.contains(oid)) continue;
      if (wanted == null || wanted == oid) out.add(o);
    }
    return new BOIterator(out);
  }

  public BOIterator loadWBS(String[] fields, String where, String order) throws ServerException {
    check(WBS.class, fields);
    return of(where, new WBS().set("ObjectId", id(101)).set("ProjectObjectId", id(10)).set("ParentObjectId", id(100))
        .set("Code", "CIV").set("Name", "Civil").set("SequenceNumber", 1));
  }

  public BOIterator loadActivities(String[] fields, String where, String order) throws ServerException {
    check(Activity.class, fields);
    return of(where,
        activity(1000, "A1", "Dig", 16).set("PlannedStartDate", at(2025, 1, 6, 8)).set("PlannedFinishDate", at(2025, 1, 7, 17)),
        activity(1001, "A2", "Pour", 8),
        activity(1002, "A3", "Cure\tslab", 24).set("PhysicalPercentComplete", Double.NaN));
  }

  private static BusinessObject activity(long oid, String code, String name, double hours) {
    return new Activity().set("ObjectId", id(oid)).set("Id", code).set("Name", name).set("ProjectObjectId", id(10))
        .set("WBSObjectId", id(101)).set("CalendarObjectId", id(1)).set("Type", e("Task Dependent"))
        .set("Status", e("Not Started")).set("PlannedDuration", hours).set("RemainingDuration", hours)
        .set("DurationType", e("Fixed Duration and Units")).set("PercentCompleteType", e("Duration"));
  }

  public BOIterator loadRelationships(String[] fields, String where, String order) throws ServerException {
    check(Relationship.class, fields);
    return of(where,
        new Relationship().set("ObjectId", id(2000)).set("PredecessorActivityObjectId", id(1000))
            .set("SuccessorActivityObjectId", id(1001)).set("Type", e("Finish to Start")).set("Lag", 0.0),
        new Relationship().set("ObjectId", id(2001)).set("PredecessorActivityObjectId", id(1001))
            .set("SuccessorActivityObjectId", id(1002)).set("Type", e("Finish to Start")).set("Lag", 8.0));
  }

  public BOIterator loadCalendars(String[] fields, String where, String order) throws ServerException {
    check(Calendar.class, fields);
    return new BOIterator(Arrays.asList(new Calendar().set("ObjectId", id(1)).set("Name", "Standard")
        .set("Type", e("Global")).set("HoursPerDay", 8.0).set("HoursPerWeek", 40.0).set("IsDefault", true)));
  }

  public BOIterator loadResourceAssignments(String[] fields, String where, String order) throws ServerException {
    check(ResourceAssignment.class, fields);
    return of(where, new ResourceAssignment().set("ObjectId", id(4000)).set("ActivityObjectId", id(1001))
        .set("ResourceObjectId", id(500)).set("ProjectObjectId", id(10)).set("ResourceType", e("Labor"))
        .set("PlannedUnits", 8.0).set("RemainingUnits", 8.0).set("PlannedCost", 400.0).set("RemainingCost", 400.0));
  }

  public BOIterator loadResources(String[] fields, String where, String order) throws ServerException {
    check(Resource.class, fields);
    return new BOIterator(Arrays.asList(new Resource().set("ObjectId", id(500)).set("Id", "CREW").set("Name", "Crew")
        .set("ResourceType", e("Labor")).set("IsActive", true).set("PricePerUnit", 50.0)));
  }

  public BOIterator loadActivityCodeAssignments(String[] fields, String where, String order) throws ServerException {
    check(ActivityCodeAssignment.class, fields);
    return of(where, new ActivityCodeAssignment().set("ActivityObjectId", id(1000)).set("ActivityCodeObjectId", id(710))
        .set("ActivityCodeTypeObjectId", id(700)));
  }

  public BOIterator loadActivityCodeTypes(String[] fields, String where, String order) throws ServerException {
    check(ActivityCodeType.class, fields);
    return new BOIterator(Arrays.asList(new ActivityCodeType().set("ObjectId", id(700)).set("Name", "Phase")
        .set("Scope", e("Global"))));
  }

  public BOIterator loadActivityCodes(String[] fields, String where, String order) throws ServerException {
    check(ActivityCode.class, fields);
    return new BOIterator(Arrays.asList(new ActivityCode().set("ObjectId", id(710)).set("CodeTypeObjectId", id(700))
        .set("CodeValue", "P1").set("Description", "Phase 1")));
  }

  // The project's objects only, for a "ProjectObjectId = N" clause (every object here belongs to project 10).
  private BOIterator of(String where, BusinessObject... objects) {
    Long wanted = number(where);
    if (wanted != null && wanted != 10L) return new BOIterator(new ArrayList<Object>());
    return new BOIterator(Arrays.asList(objects));
  }

  private static Long number(String where) {
    if (where == null) return null;
    Matcher m = Pattern.compile("=\\s*(-?\\d+)").matcher(where);
    return m.find() ? Long.valueOf(m.group(1)) : null;
  }

  private void check(Class<?> type, String[] fields) throws ServerException {
    for (String f : fields) {
      boolean known;
      try {
        type.getMethod("get" + f);
        known = true;
      } catch (NoSuchMethodException e) {
        known = false;
      }
      if (!known || rejected.contains(f))
        throw new ServerException("InvalidFieldException: " + f + " is not a field of " + type.getSimpleName());
    }
  }
}
