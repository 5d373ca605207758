package com.primavera.integration.client;

import java.io.FileInputStream;
import java.io.InputStream;
import java.util.Properties;

// Test stand-in for the Integration API session. Its behaviour is tuned by standin.properties in the
// bootstrap folder (-Dprimavera.bootstrap.home): user, password, databases (comma-separated ids),
// reject (field names every load refuses), and hidden (project ids the user cannot see).
public final class Session {
  static Properties settings() {
    Properties p = new Properties();
    String home = System.getProperty("primavera.bootstrap.home", "");
    try (InputStream in = new FileInputStream(new java.io.File(home, "standin.properties"))) {
      p.load(in);
    } catch (Exception e) {
      // defaults only
    }
    return p;
  }

  private final EnterpriseLoadManager manager;

  private Session(EnterpriseLoadManager manager) { this.manager = manager; }

  public static DatabaseInstance[] getDatabaseInstances(String url) {
    String[] ids = settings().getProperty("databases", "PMDB").split(",");
    DatabaseInstance[] out = new DatabaseInstance[ids[0].isEmpty() ? 0 : ids.length];
    for (int i = 0; i < out.length; i++) out[i] = new DatabaseInstance(ids[i], "Database " + ids[i]);
    return out;
  }

  public static Session login(String url, String database, String user, String password) throws ServerException {
    Properties p = settings();
    System.err.println("stand-in login: url=" + url + " database=" + database + " user=[" + user + "]");
    boolean known = false;
    for (DatabaseInstance d : getDatabaseInstances(url)) known |= d.getDatabaseId().equals(database);
    if (!known) throw new ServerException("unknown database " + database);
    if (!p.getProperty("user", "planner").equals(user) || !p.getProperty("password", "s3cret").equals(password))
      throw new ServerException("invalid user name or password");
    return new Session(new EnterpriseLoadManager(p));
  }

  public EnterpriseLoadManager getEnterpriseLoadManager() { return manager; }

  public void logout() { System.err.println("stand-in logout"); }
}
