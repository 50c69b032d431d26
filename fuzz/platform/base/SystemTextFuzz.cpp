// Names come from the system as any bytes at all (a folder, a file the
// dialog picked, a variable): each must come back as it was from the
// program's text, and that text must not change on a second trip.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/base/SystemText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = ProgramText(bytes);
  const std::string back = SystemName(text);
  if (back != bytes || ProgramText(back) != text) std::abort();
  return 0;
}
