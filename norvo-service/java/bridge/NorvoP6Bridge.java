// Norvo's P6 bridge: reads one JSON request per line on standard input, answers one JSON reply per line
// on standard output, and reaches the P6 Integration API only through reflection, so it compiles and
// starts without the API's jars. It never writes to P6.
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.Writer;
import java.lang.reflect.Field;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Date;
import java.util.HashMap;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

public final class NorvoP6Bridge {
  private static Writer out;
  private static Object session;
  private static Object elm;
  private static final String RAW = "\u0001json:";
  private static final String SESSION_CLASS = "com.primavera.integration.client.Session";

  private static final String[] ACT_CORE = {"ObjectId", "Id", "Name", "ProjectObjectId", "WBSObjectId",
      "CalendarObjectId", "Type", "Status", "PlannedDuration", "RemainingDuration", "ActualStartDate",
      "ActualFinishDate", "EarlyStartDate", "EarlyFinishDate", "LateStartDate", "LateFinishDate",
      "PlannedStartDate", "PlannedFinishDate", "TotalFloat"};
  private static final String[] ACT_EXTRA = {"DurationType", "PercentCompleteType", "PhysicalPercentComplete",
      "RemainingEarlyStartDate", "RemainingEarlyFinishDate", "ExpectedFinishDate", "SuspendDate", "ResumeDate",
      "FreeFloat", "PrimaryConstraintType", "PrimaryConstraintDate", "SecondaryConstraintType",
      "SecondaryConstraintDate", "LevelingPriority", "PrimaryResourceObjectId", "GUID"};

  private NorvoP6Bridge() {}

  public static void main(String[] args) throws Exception {
    out = new OutputStreamWriter(new java.io.FileOutputStream(java.io.FileDescriptor.out), "UTF-8");
    System.setOut(new PrintStream(new java.io.FileOutputStream(java.io.FileDescriptor.err), true, "UTF-8"));
    BufferedReader in = new BufferedReader(new InputStreamReader(System.in, "UTF-8"));
    String line;
    while ((line = in.readLine()) != null) {
      line = line.trim();
      if (line.isEmpty()) continue;
      StringBuilder reply = new StringBuilder();
      String cmd = null;
      try {
        Map<String, String> req = parse(line);
        cmd = req.get("cmd");
        run(cmd, req, reply);
      } catch (Throwable t) {
        reply.setLength(0);
        Throwable e = t;
        while (e instanceof InvocationTargetException && e.getCause() != null) e = e.getCause();
        while (e.getCause() != null && e.getMessage() == null) e = e.getCause();
        reply.append("{\"ok\":false,\"error\":").append(q(e.getClass().getSimpleName() + ": " + e.getMessage()))
            .append('}');
      }
      out.write(reply.toString());
      out.write('\n');
      out.flush();
      if ("logout".equals(cmd)) break;
    }
    logout();
  }

  private static void run(String cmd, Map<String, String> req, StringBuilder reply) throws Exception {
    if ("ping".equals(cmd)) {
      reply.append("{\"ok\":true,\"bridge\":\"1\"}");
    } else if ("login".equals(cmd)) {
      login(req, reply);
    } else if ("databases".equals(cmd)) {
      databases(req, reply);
    } else if ("projects".equals(cmd)) {
      projects(reply);
    } else if ("load".equals(cmd)) {
      load(req, reply);
    } else if ("logout".equals(cmd)) {
      logout();
      reply.append("{\"ok\":true}");
    } else {
      throw new IllegalArgumentException("unknown command " + cmd);
    }
  }

  // ---- requests

  private static Map<String, String> parse(String s) {
    Map<String, String> m = new HashMap<String, String>();
    int[] pos = {0};
    skip(s, pos);
    expect(s, pos, '{');
    skip(s, pos);
    if (pos[0] < s.length() && s.charAt(pos[0]) == '}') return m;
    while (true) {
      skip(s, pos);
      String name = string(s, pos);
      skip(s, pos);
      expect(s, pos, ':');
      skip(s, pos);
      if (pos[0] < s.length() && s.charAt(pos[0]) == '"') {
        m.put(name, string(s, pos));
      } else {
        int start = pos[0];
        while (pos[0] < s.length() && ",} \t".indexOf(s.charAt(pos[0])) < 0) pos[0]++;
        String raw = s.substring(start, pos[0]);
        if (!raw.equals("null")) m.put(name, raw);
      }
      skip(s, pos);
      if (pos[0] >= s.length()) throw new IllegalArgumentException("bad request JSON");
      char c = s.charAt(pos[0]++);
      if (c == '}') return m;
      if (c != ',') throw new IllegalArgumentException("bad request JSON");
    }
  }

  private static void skip(String s, int[] pos) {
    while (pos[0] < s.length() && Character.isWhitespace(s.charAt(pos[0]))) pos[0]++;
  }

  private static void expect(String s, int[] pos, char c) {
    if (pos[0] >= s.length() || s.charAt(pos[0]) != c) throw new IllegalArgumentException("bad request JSON: expected " + c);
    pos[0]++;
  }

  private static String string(String s, int[] pos) {
    expect(s, pos, '"');
    StringBuilder b = new StringBuilder();
    while (true) {
      if (pos[0] >= s.length()) throw new IllegalArgumentException("bad request JSON: unterminated string");
      char c = s.charAt(pos[0]++);
      if (c == '"') return b.toString();
      if (c != '\\') {
        b.append(c);
        continue;
      }
      if (pos[0] >= s.length()) throw new IllegalArgumentException("bad request JSON: unterminated string");
      char e = s.charAt(pos[0]++);
      switch (e) {
        case 'b': b.append('\b'); break;
        case 'f': b.append('\f'); break;
        case 'n': b.append('\n'); break;
        case 'r': b.append('\r'); break;
        case 't': b.append('\t'); break;
        case 'u':
          if (pos[0] + 4 > s.length()) throw new IllegalArgumentException("bad request JSON: unterminated string");
          b.append((char) Integer.parseInt(s.substring(pos[0], pos[0] + 4), 16));
          pos[0] += 4;
          break;
        default: b.append(e);
      }
    }
  }

  // ---- sign-in

  private static Object rmiUrl(Map<String, String> req) throws Exception {
    String url = req.get("rmiUrl");
    if (url != null && !url.isEmpty()) return url;
    Class<?> c = Class.forName("com.primavera.integration.client.RMIURL");
    Field f = c.getField("LOCAL_SERVICE");
    return c.getMethod("getRMIURL", int.class).invoke(null, f.getInt(null));
  }

  private static Object[] databaseInstances(Object url) throws Exception {
    Class<?> c = Class.forName(SESSION_CLASS);
    Object r = c.getMethod("getDatabaseInstances", String.class).invoke(null, url);
    if (r == null || !r.getClass().isArray()) return new Object[0];
    Object[] a = new Object[java.lang.reflect.Array.getLength(r)];
    for (int i = 0; i < a.length; i++) a[i] = java.lang.reflect.Array.get(r, i);
    return a;
  }

  private static void login(Map<String, String> req, StringBuilder reply) throws Exception {
    logout();
    Class<?> c = Class.forName(SESSION_CLASS);
    Object url = rmiUrl(req);
    String database = req.get("database");
    if (database == null || database.isEmpty()) {
      Object[] dbs = databaseInstances(url);
      if (dbs.length == 0) throw new IllegalStateException("the P6 Integration API reports no databases");
      database = String.valueOf(call(dbs[0], "getDatabaseId"));
    }
    String password = req.remove("password");
    Method m = c.getMethod("login", String.class, String.class, String.class, String.class);
    Object s = m.invoke(null, url, database, req.get("user"), password);
    password = null;
    session = s;
    elm = call(s, "getEnterpriseLoadManager");
    reply.append("{\"ok\":true,\"database\":").append(q(database)).append('}');
  }

  private static void databases(Map<String, String> req, StringBuilder reply) throws Exception {
    Object[] dbs = databaseInstances(rmiUrl(req));
    reply.append("{\"ok\":true,\"databases\":[");
    for (int i = 0; i < dbs.length; i++) {
      if (i > 0) reply.append(',');
      reply.append("{\"id\":").append(q(String.valueOf(call(dbs[i], "getDatabaseId"))))
          .append(",\"name\":").append(q(String.valueOf(tryCall(dbs[i], "getDatabaseName")))).append('}');
    }
    reply.append("]}");
  }

  private static void logout() {
    if (session != null) {
      try {
        call(session, "logout");
      } catch (Throwable ignored) {
        // signing out is best effort
      }
    }
    session = null;
    elm = null;
  }

  private static void need() {
    if (elm == null) throw new IllegalStateException("not signed in to P6");
  }

  // ---- reads

  private static void projects(StringBuilder reply) throws Exception {
    need();
    List<Map<String, Object>> rows = loadFallback(elm, "loadProjects",
        new String[] {"ObjectId", "Id", "Name", "Status", "DataDate", "ParentEPSObjectId", "ParentEPSName"},
        new String[] {"ObjectId", "Id", "Name"}, null, new ArrayList<String>());
    reply.append("{\"ok\":true,\"projects\":");
    rows(reply, rows);
    reply.append('}');
  }

  private static void load(Map<String, String> req, StringBuilder reply) throws Exception {
    String text = req.get("projectObjectId");
    long id = Long.parseLong(text == null ? "" : text);
    need();
    List<String> w = new ArrayList<String>();
    String p = "ProjectObjectId = " + id;
    reply.append("{\"ok\":true");

    List<Map<String, Object>> project = loadFallback(elm, "loadProjects",
        new String[] {"ObjectId", "Id", "Name", "DataDate", "PlannedStartDate", "MustFinishByDate",
            "ScheduledFinishDate", "ActivityDefaultCalendarObjectId", "CriticalActivityFloatLimit",
            "CriticalActivityPathType", "GUID", "WBSObjectId", "CurrentBaselineProjectObjectId",
            "RelationshipLagCalendar", "MakeOpenEndedActivitiesCritical", "UseExpectedFinishDates"},
        new String[] {"ObjectId", "Id", "Name", "DataDate", "PlannedStartDate", "ActivityDefaultCalendarObjectId"},
        "ObjectId = " + id, w);
    if (project.isEmpty()) throw new IllegalStateException("project " + id + " was not found, or this user cannot see it");
    part(reply, "Project", project);
    part(reply, "WBS", loadFallback(elm, "loadWBS",
        new String[] {"ObjectId", "ProjectObjectId", "ParentObjectId", "Code", "Name", "SequenceNumber"},
        new String[] {"ObjectId", "ProjectObjectId", "ParentObjectId", "Code", "Name"}, p, w));
    String[] actAll = new String[ACT_CORE.length + ACT_EXTRA.length];
    System.arraycopy(ACT_CORE, 0, actAll, 0, ACT_CORE.length);
    System.arraycopy(ACT_EXTRA, 0, actAll, ACT_CORE.length, ACT_EXTRA.length);
    part(reply, "Activity", loadFallback(elm, "loadActivities", actAll, ACT_CORE, p, w));
    part(reply, "Relationship", loadFallback(elm, "loadRelationships",
        new String[] {"ObjectId", "PredecessorActivityObjectId", "SuccessorActivityObjectId",
            "PredecessorProjectObjectId", "SuccessorProjectObjectId", "Type", "Lag"},
        new String[] {"ObjectId", "PredecessorActivityObjectId", "SuccessorActivityObjectId", "Type", "Lag"},
        "SuccessorProjectObjectId = " + id + " or PredecessorProjectObjectId = " + id, w));

    List<Object> calendars = new ArrayList<Object>();
    List<Map<String, Object>> calRows = loadObjects(elm, new String[] {"loadCalendars"},
        new String[] {"ObjectId", "Name", "Type", "BaseCalendarObjectId", "IsDefault", "HoursPerDay", "HoursPerWeek",
            "ProjectObjectId"},
        new String[] {"ObjectId", "Name", "Type", "HoursPerDay"}, null, w, calendars);
    boolean anyWeek = false;
    for (int i = 0; i < calRows.size() && i < calendars.size(); i++) {
      String week = workWeek(calendars.get(i));
      if (week != null) {
        calRows.get(i).put("StandardWorkWeek", RAW + week);
        anyWeek = true;
      }
    }
    if (!anyWeek && !calRows.isEmpty())
      w.add("calendar work weeks could not be read through this P6 Integration API version; Mon-Fri at hours/day is assumed");
    part(reply, "Calendar", calRows);

    List<Map<String, Object>> assignments = loadFallback(elm, "loadResourceAssignments",
        new String[] {"ObjectId", "ActivityObjectId", "ResourceObjectId", "ProjectObjectId", "RoleObjectId",
            "ResourceType", "PlannedUnits", "RemainingUnits", "ActualRegularUnits", "ActualOvertimeUnits", "PlannedCost",
            "ActualRegularCost", "ActualOvertimeCost", "RemainingCost"},
        new String[] {"ObjectId", "ActivityObjectId", "ResourceObjectId", "PlannedUnits", "RemainingUnits",
            "PlannedCost", "RemainingCost"}, p, w);
    part(reply, "ResourceAssignment", assignments);
    part(reply, "Resource", assignments.isEmpty() ? new ArrayList<Map<String, Object>>() : loadFallback(elm, "loadResources",
        new String[] {"ObjectId", "Id", "Name", "ResourceType", "ParentObjectId", "CalendarObjectId",
            "DefaultUnitsPerTime", "IsActive", "MaxUnitsPerTime", "PricePerUnit"},
        new String[] {"ObjectId", "Id", "Name", "ResourceType"}, null, w));

    List<Map<String, Object>> codeAssignments = optional(elm, "loadActivityCodeAssignments",
        new String[] {"ActivityObjectId", "ActivityCodeObjectId", "ActivityCodeTypeObjectId"},
        new String[] {"ActivityObjectId", "ActivityCodeObjectId"}, p, w);
    part(reply, "ActivityCodeAssignment", codeAssignments);
    boolean codes = !codeAssignments.isEmpty();
    part(reply, "ActivityCodeType", !codes ? new ArrayList<Map<String, Object>>() : optional(elm, "loadActivityCodeTypes",
        new String[] {"ObjectId", "Name", "Scope", "ProjectObjectId", "SequenceNumber"},
        new String[] {"ObjectId", "Name"}, null, w));
    part(reply, "ActivityCode", !codes ? new ArrayList<Map<String, Object>>() : optional(elm, "loadActivityCodes",
        new String[] {"ObjectId", "CodeTypeObjectId", "ParentObjectId", "CodeValue", "Description", "SequenceNumber"},
        new String[] {"ObjectId", "CodeTypeObjectId", "CodeValue", "Description"}, null, w));
    part(reply, "ActivityExpense", optional(elm, "loadActivityExpenses",
        new String[] {"ObjectId", "ActivityObjectId", "ProjectObjectId", "ExpenseItem", "PlannedCost", "ActualCost",
            "RemainingCost"},
        new String[] {"ObjectId", "ActivityObjectId", "PlannedCost", "RemainingCost"}, p, w));

    reply.append(",\"Warnings\":[");
    for (int i = 0; i < w.size(); i++) {
      if (i > 0) reply.append(',');
      reply.append(q(w.get(i)));
    }
    reply.append("]}");
  }

  private static void part(StringBuilder reply, String key, List<Map<String, Object>> rows) {
    reply.append(',').append(q(key)).append(':');
    rows(reply, rows);
  }

  private static List<Map<String, Object>> loadFallback(Object manager, String method, String[] fields, String[] core,
      String where, List<String> warnings) throws Exception {
    return loadObjects(manager, new String[] {method}, fields, core, where, warnings, null);
  }

  private static List<Map<String, Object>> optional(Object manager, String method, String[] fields, String[] core,
      String where, List<String> warnings) {
    try {
      return loadFallback(manager, method, fields, core, where, warnings);
    } catch (Throwable t) {
      warnings.add(method.substring(4) + " not read: " + rootMessage(t));
      return new ArrayList<Map<String, Object>>();
    }
  }

  private static List<Map<String, Object>> loadObjects(Object manager, String[] methods, String[] fields, String[] core,
      String where, List<String> warnings, List<Object> collected) throws Exception {
    Method m = null;
    for (String name : methods) {
      try {
        m = manager.getClass().getMethod(name, String[].class, String.class, String.class);
        break;
      } catch (NoSuchMethodException e) {
        // try the next name
      }
    }
    if (m == null) throw new NoSuchMethodException(methods[0] + " is not available in this P6 Integration API");
    m.setAccessible(true);
    List<Map<String, Object>> rows = new ArrayList<Map<String, Object>>();
    try {
      read(m.invoke(manager, fields, where, null), fields, rows, collected);
      return rows;
    } catch (Throwable t) {
      if (fields.length <= core.length) {
        if (t instanceof Exception) throw (Exception) t;
        throw new RuntimeException(t);
      }
      warnings.add(methods[0].substring(4) + ": some optional fields were rejected (" + rootMessage(t)
          + "); read the core fields only");
      rows.clear();
      if (collected != null) collected.clear();
      read(m.invoke(manager, core, where, null), core, rows, collected);
      return rows;
    }
  }

  private static void read(Object iterator, String[] fields, List<Map<String, Object>> rows, List<Object> collected)
      throws Exception {
    while (Boolean.TRUE.equals(call(iterator, "hasNext"))) {
      Object o = call(iterator, "next");
      if (collected != null) collected.add(o);
      Map<String, Object> row = new LinkedHashMap<String, Object>();
      for (String f : fields) {
        Object v;
        try {
          v = jsonValue(call(o, "get" + f));
        } catch (Throwable t) {
          continue;
        }
        if (v != null) row.put(f, v);
      }
      rows.add(row);
    }
  }

  private static Object jsonValue(Object v) {
    if (v == null) return null;
    if (v instanceof Date) {
      return new SimpleDateFormat("yyyy-MM-dd'T'HH:mm:ss").format((Date) v);
    }
    if (v instanceof Boolean || v instanceof Number) return v;
    for (String name : new String[] {"toInteger", "doubleValue"}) {
      Object n = tryCall(v, name);
      if (n instanceof Number) return n;
    }
    Object d = tryCall(v, "getDescription");
    if (d instanceof String) return d;
    return v.toString();
  }

  // ---- calendars

  private static final String[] DAYS = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

  private static String workWeek(Object calendar) {
    try {
      Method m = null;
      for (Method c : calendar.getClass().getMethods())
        if (c.getName().equals("getStandardDetailedWorkHours") && c.getParameterTypes().length == 1) {
          m = c;
          break;
        }
      if (m == null) return null;
      Class<?> t = m.getParameterTypes()[0];
      Object[] argsByDay = new Object[7];
      for (int n = 1; n <= 7; n++) {
        if (t == int.class || t == Integer.class) {
          argsByDay[n - 1] = n;
          continue;
        }
        Object a = null;
        try {
          a = t.getField(DAYS[n - 1].toUpperCase()).get(null);
        } catch (Throwable e) {
          try {
            a = t.getMethod("getWeekDay", int.class).invoke(null, n);
          } catch (Throwable e2) {
            a = null;
          }
        }
        if (a == null) return null;
        argsByDay[n - 1] = a;
      }
      m.setAccessible(true);
      StringBuilder b = new StringBuilder("{\"StandardWorkHours\":[");
      for (int n = 0; n < 7; n++) {
        if (n > 0) b.append(',');
        Object day = m.invoke(calendar, argsByDay[n]);
        b.append("{\"DayOfWeek\":").append(q(DAYS[n])).append(",\"WorkTime\":[");
        int count = day == null ? 0 : ((Number) call(day, "getWorkTimeCount")).intValue();
        for (int j = 0; j < count; j++) {
          if (j > 0) b.append(',');
          Object start = day.getClass().getMethod("getStart", int.class).invoke(day, j);
          Object finish = day.getClass().getMethod("getFinish", int.class).invoke(day, j);
          b.append("{\"Start\":").append(q(hhmm(start))).append(",\"Finish\":").append(q(hhmm(finish))).append('}');
        }
        b.append("]}");
      }
      return b.append("]}").toString();
    } catch (Throwable t) {
      return null;
    }
  }

  private static String hhmm(Object v) {
    if (v instanceof Date) return new SimpleDateFormat("HH:mm").format((Date) v);
    String s = String.valueOf(v);
    return s.length() > 5 ? s.substring(0, 5) : s;
  }

  // ---- writing

  private static void rows(StringBuilder b, List<Map<String, Object>> rows) {
    b.append('[');
    for (int i = 0; i < rows.size(); i++) {
      if (i > 0) b.append(',');
      b.append('{');
      boolean first = true;
      for (Map.Entry<String, Object> e : rows.get(i).entrySet()) {
        if (!first) b.append(',');
        first = false;
        b.append(q(e.getKey())).append(':').append(value(e.getValue()));
      }
      b.append('}');
    }
    b.append(']');
  }

  private static String value(Object v) {
    if (v instanceof String && ((String) v).startsWith(RAW)) return ((String) v).substring(RAW.length());
    if (v instanceof Boolean) return v.toString();
    if (v instanceof Number) {
      double d = ((Number) v).doubleValue();
      if (Double.isNaN(d) || Double.isInfinite(d)) return "null";
      if (v instanceof Long || v instanceof Integer || v instanceof Short || v instanceof Byte) return v.toString();
      if (d == Math.rint(d) && Math.abs(d) < 1e15) return Long.toString((long) d);
      return Double.toString(d);
    }
    return q(String.valueOf(v));
  }

  private static String q(String s) {
    if (s == null) return "null";
    StringBuilder b = new StringBuilder(s.length() + 2).append('"');
    for (int i = 0; i < s.length(); i++) {
      char c = s.charAt(i);
      switch (c) {
        case '"': b.append("\\\""); break;
        case '\\': b.append("\\\\"); break;
        case '\n': b.append("\\n"); break;
        case '\r': b.append("\\r"); break;
        case '\t': b.append("\\t"); break;
        default:
          if (c < 0x20) b.append(String.format("\\u%04x", (int) c));
          else b.append(c);
      }
    }
    return b.append('"').toString();
  }

  // ---- reflection

  private static Object call(Object o, String name) throws Exception {
    Method m = o.getClass().getMethod(name);
    m.setAccessible(true);
    return m.invoke(o);
  }

  private static Object tryCall(Object o, String name) {
    try {
      return call(o, name);
    } catch (Throwable t) {
      return null;
    }
  }

  private static String rootMessage(Throwable t) {
    Throwable r = t;
    while (r.getCause() != null) r = r.getCause();
    String m = r.getMessage();
    return r.getClass().getSimpleName() + (m == null ? "" : ": " + m);
  }
}
