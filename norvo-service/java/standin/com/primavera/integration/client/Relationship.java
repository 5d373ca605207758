package com.primavera.integration.client;

// Test stand-in business object.
public class Relationship extends BusinessObject {
  public Object getObjectId() { return value("ObjectId"); }

  public Object getPredecessorActivityObjectId() { return value("PredecessorActivityObjectId"); }

  public Object getSuccessorActivityObjectId() { return value("SuccessorActivityObjectId"); }

  public Object getPredecessorProjectObjectId() { return value("PredecessorProjectObjectId"); }

  public Object getSuccessorProjectObjectId() { return value("SuccessorProjectObjectId"); }

  public Object getType() { return value("Type"); }

  public Object getLag() { return value("Lag"); }
}
