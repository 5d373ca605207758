/*
 * Checks how request paths are matched to the built-in page files, how the bridge script is put
 * into a page, and which policy and identity the program gives its page. The lookup runs on a
 * small table whose contents are short words, so a wrong match is easy to see. The last test uses
 * the real context built into the program.
 */
#include <gtest/gtest.h>

#include "app_config.hpp"
#include "page_files.hpp"

namespace norvo::app {
namespace {

// Holds just enough entries for an exact match, a page without its extension, a folder index and
// the fallback.
AppConfig table() {
  AppConfig c;
  c.files = {{"/index.html", "INDEX"},
             {"/about.html", "ABOUT"},
             {"/docs/index.html", "DOCS"},
             {"/assets/app-1.js", "JS"},
             {"/norvo-icon.png", "PNG"}};
  return c;
}

TEST(LookupPageFile, FollowsTheLookupOrder) {
  const AppConfig c = table();
  struct Case {
    const char* path;
    const char* bytes;
    const char* type;
  };
  // "/about" finds "/about.html" and "/docs" finds "/docs/index.html", while the unknown "/x/y"
  // gets the main index, as does an empty path.
  const Case cases[] = {
      {"/assets/app-1.js", "JS", "text/javascript; charset=utf-8"},
      {"/about", "ABOUT", "text/html; charset=utf-8"},
      {"/docs", "DOCS", "text/html; charset=utf-8"},
      {"/docs/", "DOCS", "text/html; charset=utf-8"},
      {"/", "INDEX", "text/html; charset=utf-8"},
      {"/x/y", "INDEX", "text/html; charset=utf-8"},
      {"/norvo-icon.png", "PNG", "image/png"},
      {"", "INDEX", "text/html; charset=utf-8"},
  };
  for (const auto& k : cases) {
    const PageFile f = lookup_page_file(c, k.path);
    EXPECT_EQ(f.bytes, k.bytes) << k.path;
    EXPECT_EQ(f.content_type, k.type) << k.path;
  }
}

TEST(WithBridgeScript, GoesFirstInTheHead) {
  const std::string tag = "<script src=\"/__norvo/bridge.js\"></script>";
  // The tag name matches in capitals and with attributes, and the script goes right after the
  // closing bracket of that tag.
  EXPECT_EQ(with_bridge_script("<!doctype html><html><HEAD lang=x><title>t</title></head></html>"),
            "<!doctype html><html><HEAD lang=x>" + tag + "<title>t</title></head></html>");
  // "<header>" only begins like "<head>" and must not match; without a head the script goes after
  // the html tag, and without either to the front.
  EXPECT_EQ(with_bridge_script("<!doctype html><html lang=en><header></header></html>"),
            "<!doctype html><html lang=en>" + tag + "<header></header></html>");
  EXPECT_EQ(with_bridge_script("plain"), tag + "plain");
}

TEST(ContentSecurityPolicy, HasTheFourDirectivesAndNamesOnlyThisServer) {
  // The port is part of the policy text, so the page can connect only to the server that sent it.
  EXPECT_EQ(content_security_policy(5123),
            "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
            "connect-src http://127.0.0.1:5123");
}

TEST(BuildAppContext, HoldsTheIdentityAndThePage) {
  auto c = build_app_context();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->product_name, "Norvo Project Simulator");
  EXPECT_EQ(c->identifier, "com.brantel.norvo");
  EXPECT_EQ(c->version, NORVO_PROGRAM_VERSION);
  EXPECT_EQ(c->window.width, 1500);
  EXPECT_EQ(c->window.min_height, 700);
  EXPECT_TRUE(c->files.contains("/index.html"));
}

}  // namespace
}  // namespace norvo::app
