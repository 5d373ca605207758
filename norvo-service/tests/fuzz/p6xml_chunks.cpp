// Any bytes as a P6 XML export read in chunks: whenever the chunks read it, they read exactly what
// one walk of the whole text reads, wherever the cuts fall.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "connectors/p6xml_chunks.hpp"
#include "norvo/connectors/p6xml_reader.hpp"
#include "norvo/xer/decoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const norvo::DetectedEncoding encoding = norvo::detect_encoding(bytes);
  if (encoding.decoder != norvo::Decoder::None || bytes.size() >= norvo::connectors::p6xml::kChunksFrom) return 0;
  const auto walked = norvo::connectors::p6xml_read_objects(bytes);
  for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
    const auto chunks = norvo::connectors::p6xml::read_chunked(encoding.bytes, chunk).set;
    if (chunks && (!walked.ok() || *chunks != *walked)) std::abort();
  }
  return 0;
}
