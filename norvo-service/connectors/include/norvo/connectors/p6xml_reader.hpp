#pragma once
// Reading a P6 XML export (root element APIBusinessObjects) into a P6 object set. The file is
// decoded and walked one business object at a time, so no document tree of the whole file is held.
#include <string_view>
#include <vector>

#include "norvo/connectors/p6_objects.hpp"
#include "norvo/text/result.hpp"
#include "norvo/xml/xml.hpp"

namespace norvo::connectors {

// The objects of a P6 XML export. Fails with "not a readable XML file: {fault}" when the text is not
// well-formed XML (or breaks a parsing limit), and with "this XML file is not a Primavera P6 XML
// export (root element is <{name}>, expected <APIBusinessObjects>)" for another root element.
// Everything below the root is read leniently; baseline projects and sections without a collection
// are only counted, in two warnings.
Result<P6ObjectSet> p6xml_read_objects(std::string_view bytes);

// An element's leaf children (children without child elements) as a row: key = local name, value =
// the trimmed text of its first child node when that is text, else empty; the first of a repeated
// name wins; attributes are ignored.
P6Row xml_element_row(const xml::Element& element);

// The WorkTime children whose Start and Finish read and start < finish, sorted by start, then finish.
std::vector<P6WorkTime> xml_work_times(const xml::Element& element);

}  // namespace norvo::connectors
