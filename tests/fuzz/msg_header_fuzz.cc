// Stored message headers of any bytes: what the duplicate check and CLEANUP
// read from a message file.
//
// What must hold: any 190 bytes read into the record and written back give
// the same 190 bytes, whatever the host's byte order; 16-bit fields are read
// low byte first; StoreHeaderText always leaves a NUL at the end of a field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_check.h"
#include "msg/msg_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kMsgHeaderSize)
    return 0;
  MsgHeader h;
  MsgHeaderFromBytes(data, &h);
  unsigned char back[kMsgHeaderSize];
  MsgHeaderToBytes(h, back);
  FUZZ_CHECK(std::memcmp(back, data, kMsgHeaderSize) == 0);
  FUZZ_CHECK(std::memcmp(h.Subject, data + 72, 72) == 0);
  FUZZ_CHECK(h.Attribute == (data[186] | (data[187] << 8)));
  FUZZ_CHECK(static_cast<uint16_t>(h.DestNet) == (data[174] | (data[175] << 8)));
  FUZZ_CHECK(static_cast<uint16_t>(h.DestNode) == (data[166] | (data[167] << 8)));

  // The bytes after the header, as a value stored into the subject field.
  const Text value(std::string_view(reinterpret_cast<const char*>(data) + kMsgHeaderSize,
                                    size - kMsgHeaderSize));
  StoreHeaderText(h.Subject, sizeof h.Subject, value);
  const std::size_t kept = value.size() < 71 ? value.size() : 71;
  FUZZ_CHECK(std::memcmp(h.Subject, value.ch, kept) == 0);
  for (std::size_t i = kept; i < sizeof h.Subject; ++i)
    FUZZ_CHECK(h.Subject[i] == '\0');
  return 0;
}
