package com.primavera.integration.client;

import java.util.Iterator;
import java.util.List;

// Test stand-in: the iterator a load gives.
public final class BOIterator {
  private final Iterator<?> it;

  BOIterator(List<?> items) { it = items.iterator(); }

  public boolean hasNext() { return it.hasNext(); }

  public Object next() { return it.next(); }
}
