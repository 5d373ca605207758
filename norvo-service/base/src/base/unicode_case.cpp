/*
 * Changes the case of UTF-8 text through ICU, which works on UTF-16. Invalid input is repaired
 * first, and if any ICU step fails the repaired text comes back with its case unchanged.
 */
#include "norvo/base/unicode_case.hpp"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include "norvo/text/unicode.hpp"

namespace norvo::base {

namespace {

// UTF-8 -> UTF-16, full case mapping of the root locale, back to UTF-8.
std::string unicode_case(std::string_view text, bool upper) {
  std::string valid = decode_utf8_lossy(text);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n16 = 0;
  // With no buffer, ICU only measures and reports an overflow together with the length needed, so
  // that error is expected here.
  u_strFromUTF8(nullptr, 0, &n16, valid.data(), static_cast<int32_t>(valid.size()), &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return valid;
  std::u16string wide(static_cast<size_t>(n16), u'\0');
  // ICU functions return at once when handed a failure code, so it is cleared before each call.
  err = U_ZERO_ERROR;
  u_strFromUTF8(wide.data(), n16, nullptr, valid.data(), static_cast<int32_t>(valid.size()), &err);
  if (U_FAILURE(err)) return valid;
  // A full mapping grows a UTF-16 text at most threefold.
  std::u16string mapped(wide.size() * 3 + 1, u'\0');
  err = U_ZERO_ERROR;
  // The empty locale name selects the root rules, so the result does not depend on the machine's
  // language. Lengths can change: "ß" becomes "SS" in upper case.
  int32_t nm = upper ? u_strToUpper(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(), n16, "", &err)
                     : u_strToLower(mapped.data(), static_cast<int32_t>(mapped.size()), wide.data(), n16, "", &err);
  if (U_FAILURE(err)) return valid;
  int32_t n8 = 0;
  err = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &n8, mapped.data(), nm, &err);
  if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return valid;
  std::string out(static_cast<size_t>(n8), '\0');
  err = U_ZERO_ERROR;
  u_strToUTF8(out.data(), n8, nullptr, mapped.data(), nm, &err);
  if (U_FAILURE(err)) return valid;
  return out;
}

}  // namespace

std::string unicode_lower(std::string_view text) { return unicode_case(text, false); }
std::string unicode_upper(std::string_view text) { return unicode_case(text, true); }

}  // namespace norvo::base
