// MD5 digest (RFC 1321) used to turn the device identity text into the
// device identifier. Free of <windows.h> so it also builds natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Running state of one digest: the four state words, the message length in
// bits (low word first) and the bytes of the block not yet transformed.
struct Md5Context {
  uint32_t state[4];
  uint32_t count[2];
  unsigned char buffer[64];
};

class CMd5A {
 public:
  CMd5A() = default;
  virtual ~CMd5A() = default;

  void Init(Md5Context* ctx);
  void Update(Md5Context* ctx, const unsigned char* input, size_t length);
  // Pads, writes the 16-byte digest and wipes the context.
  void Final(unsigned char digest[16], Md5Context* ctx);

  // MD5 of the text's bytes as 32 lower-case hexadecimal characters.
  std::string HexDigest(const std::string& text);

  void Transform(uint32_t state[4], const unsigned char block[64]);
  static void Encode(unsigned char* output, const uint32_t* input, size_t length);
  static void Decode(uint32_t* output, const unsigned char* input, size_t length);
  static void MemCopy(unsigned char* output, const unsigned char* input, size_t length);
  static void MemFill(unsigned char* output, unsigned char value, size_t length);
};
