// Runs a program as a child process for tests that treat it as a black box:
// its standard input fed from a string or an endless stream, its standard
// error collected, its standard output sent to a file, its wall time and
// peak memory bounded and reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ondavel::test_support {

struct TChildResult {
  bool finished = false;    // false: killed after the time limit
  int exit_code = -1;       // -1 when it did not exit normally
  std::string stderr_text;
  long max_rss_kib = 0;     // peak resident memory
  double seconds = 0.0;     // wall time
};

struct TChildOptions {
  std::string stdin_text;
  // When set, called for more standard input until it returns an empty
  // string or the child stops reading.
  std::function<std::string()> stdin_stream;
  double time_limit_seconds = 60.0;
  // Where the child's standard output goes.
  std::string stdout_path = "/dev/null";
  // When >= 0, the child's file-size limit in bytes (RLIMIT_FSIZE).
  long long file_size_limit = -1;
  // Run the child as the user nobody when the test runs as root, so that
  // permission bits stop it as they would stop anyone else.
  bool drop_root = false;
};

TChildResult RunChild(const std::vector<std::string>& argv, const TChildOptions& options = {});

}  // namespace ondavel::test_support
