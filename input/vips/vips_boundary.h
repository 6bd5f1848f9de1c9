#pragma once
// The boundary between the programs and the libvips module
// (libduoframe-vips.so): plain C data and one C function, found by name, so
// that nothing of either side's C++ runtime (strings, vectors, exceptions,
// allocators) crosses it. The program owns every buffer; the module writes
// into them only when a load succeeds.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// What libjpeg read of a JPEG file's header before the module was asked.
enum DuoframeJpegHeaderState {
  kDuoframeJpegHeaderNotRead = 0,     // the module reads it, if the file is a JPEG
  kDuoframeJpegHeaderRead = 1,        // the fields of DuoframeJpegHeader hold
  kDuoframeJpegHeaderUnreadable = 2,  // libjpeg could not read it
};

struct DuoframeJpegHeader {
  int state;  // a DuoframeJpegHeaderState
  int width;
  int height;
  int bands;
  int progressive;
  int firstScansSuit;
  int plain;
  int orientation;
  uint64_t coefficientBytes;
};

struct DuoframeVipsRequest {
  const uint8_t* bytes;  // the file in memory, when fd < 0
  int fd;                // or an open regular file, read from its start
  uint64_t size;         // bytes available
  int corner;            // keep the top-left 320x200
  int whole;             // keep the whole picture, reduced
  int64_t maxPixels;
  int checked;  // the data has been read through and found undamaged already
  struct DuoframeJpegHeader jpeg;
};

struct DuoframeVipsPicture {
  int width;  // upright
  int height;
  // 320x200 pixel words (0x00RRGGBB), filled when the request keeps the corner.
  uint32_t* corner;
  int sampleWidth;
  int sampleHeight;
  // Called once when the request keeps the whole picture, with the number of
  // 16-bit samples; returns where they go, or a null pointer when there is no
  // memory. Never throws.
  uint16_t* (*samples)(void* context, size_t count);
  void* context;
  // One line each, cut to the buffer's size and ended by a zero byte: a
  // decoder warning about something that does not reach the pixels ("" when
  // there was none); why a load failed ("Cannot read picture: <reason>").
  char* warning;
  size_t warningSize;
  char* error;
  size_t errorSize;
};

enum DuoframeVipsResult {
  kDuoframeVipsNotRecognised = 0,  // no loader we allow claims the content
  kDuoframeVipsLoaded = 1,
  kDuoframeVipsFailed = 2,  // `error` says why
};

// Returns a DuoframeVipsResult.
typedef int (*DuoframeDecodeWithVips)(const struct DuoframeVipsRequest* request,
                                      struct DuoframeVipsPicture* picture);
}

#define DUOFRAME_DECODE_WITH_VIPS "duoframe_decode_with_vips"
