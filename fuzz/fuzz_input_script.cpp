// libFuzzer entry point: see FuzzChecks.h for what one input must satisfy.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The loaders log what they refuse; a million refusals on the terminal help nobody.
  engine::Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem = fuzz_checks::CheckInputScript(std::string(reinterpret_cast<const char*>(data), size));
  if (!problem.empty()) {
    std::fprintf(stderr, "CheckInputScript: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
