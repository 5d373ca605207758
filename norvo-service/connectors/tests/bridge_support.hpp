#pragma once
// Helpers of the bridge tests: a fake `java` that answers from a script of replies, and the real JVM
// with the stand-in P6 Integration API library that the build makes.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "norvo/wire/p6_config.hpp"

namespace norvo::connectors::testing {

// The fake bridge: a program named java that logs each request line to requests.log beside it and
// answers it with the next line of replies. A reply line EXIT writes two error lines and exits;
// SILENT stops answering (the process lives on); VERSION prints a version banner to standard error.
inline std::filesystem::path write_fake_java(const std::filesystem::path& dir,
                                             const std::vector<std::string>& replies) {
  const std::filesystem::path bin = dir / "fake" / "bin";
  std::filesystem::create_directories(bin);
  {
    std::ofstream r(bin / "replies", std::ios::binary | std::ios::trunc);
    for (const std::string& line : replies) r << line << "\n";
  }
  const std::filesystem::path java = bin / "java";
  {
    std::ofstream s(java, std::ios::binary | std::ios::trunc);
    s << "#!/bin/sh\n"
         "dir=$(dirname \"$0\")\n"
         "if [ \"$1\" = -version ]; then echo 'openjdk version \"17.0.99\" 2026-01-01' >&2; echo 'OpenJDK Runtime' "
         ">&2; exit 0; fi\n"
         "exec 3<\"$dir/replies\"\n"
         "while IFS= read -r line; do\n"
         "  printf '%s\\n' \"$line\" >> \"$dir/requests.log\"\n"
         "  IFS= read -r reply <&3 || exit 0\n"
         "  case \"$reply\" in\n"
         "    EXIT) echo 'Picked up JAVA_TOOL_OPTIONS: -Xmx64m' >&2; echo 'Error: the bridge gave up' >&2; exit 3;;\n"
         "    SILENT) exec sleep 60;;\n"
         "  esac\n"
         "  printf '%s\\n' \"$reply\"\n"
         "done\n";
  }
  ::chmod(java.c_str(), 0755);
  return java;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline wire::JavaConfig fake_config(const std::filesystem::path& java, std::string user = "planner") {
  wire::JavaConfig c;
  c.home = "";
  c.java = java.string();
  c.username = std::move(user);
  return c;
}

// The JDK's java and the stand-in library's install folder, empty when the build found no JDK.
inline std::string real_java() { return NORVO_BRIDGE_JAVA; }
inline std::string standin_home() { return NORVO_STANDIN_P6_HOME; }

// A copy of the stand-in install folder with its own standin.properties.
inline std::filesystem::path standin_copy(const std::filesystem::path& dir, const std::string& properties) {
  const std::filesystem::path home = dir / "p6api";
  std::filesystem::create_directories(home / "lib");
  std::filesystem::copy_file(std::filesystem::path(standin_home()) / "lib" / "intgclient.jar",
                             home / "lib" / "intgclient.jar");
  std::ofstream(home / "standin.properties") << properties;
  return home;
}

}  // namespace norvo::connectors::testing
