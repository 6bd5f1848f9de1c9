#pragma once
// Runs the planned conversions, one after another or on several worker
// threads, each worker with its own engine.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/picture.h"
#include "duoframe/source_picture.h"
#include "duoframe/working_memory.h"
#include "edit_file.h"
#include "options.h"
#include "output_plan.h"

namespace duoframe::cli {

// What one worker converts with; allocate it on the heap (about 1.3 MB, and
// the converter about 8 MB more, mostly for the interlace mode), where it
// lives in working memory (working_memory.h). The pictures are not cleared:
// each is written in full before it is read, so that those a conversion does
// not need (the C64's frames, an IFLI picture read) are never touched.
struct Workspace {
  // An interlace conversion runs on `interlaceThreads` threads (1 or 2).
  explicit Workspace(int interlaceThreads = kDefaultInterlaceThreads)
      : converter(interlaceThreads) {}
  static void* operator new(std::size_t size) { return AllocateWorkingMemory(size); }
  static void operator delete(void* memory, std::size_t size) { FreeWorkingMemory(memory, size); }
  Converter converter;
  ConversionResult result;  // the image, and the preview (also of an IFLI picture read)
  SourcePicture original;  // the input as read, before framing
  Picture source;          // framed, where the framing scales
  Picture c64FrameA;  // what a PAL C64 shows, and its blend
  Picture c64FrameB;
  Picture c64Blend;
  IfliImageBytes read;  // an IFLI picture read as input
};

// Reads, frames, converts and writes one input: the output file, then the preview,
// then the picture, then what a PAL C64 shows (blend, frame A, frame B); "-" reads standard input
// or writes standard output. Returns the failing step's message as the reader or writer gave it (no
// full stop added), or an empty string on success. Each file is written
// all-or-nothing; files of earlier steps stay when a later one fails.
// `written` receives the names of the files written (standard output is none).
// An input named as an IFLI picture file (.ifli, .prg, .gun, .fp2, .pp) is
// read as it is, not converted; its preview and picture are what a PAL C64
// shows. With `kept` set the image goes there instead of to job.output.
// With `edits` they are applied to the picture converted or read before
// anything is written (a failing edit writes nothing); the preview is then
// what a PAL C64 shows for the edited picture.
std::string ConvertOne(const ConversionJob& job, OutputFormat format,
                       const ConvertSettings& settings, const FramingSettings& framing,
                       Workspace& workspace, std::vector<std::string>& written,
                       IfliImageBytes* kept = nullptr, const EditFile* edits = nullptr,
                       const PackedTune* tune = nullptr);

struct BatchOptions {
  OutputFormat format = OutputFormat::kExecutable;
  ConvertSettings settings;
  FramingSettings framing;
  int threads = 1;                   // at most this many workers, never more than jobs
  bool showProgress = false;         // a ProgressLine, redrawn in place
  bool showSummary = false;          // "N converted, M failed" at the end
  std::FILE* listWritten = nullptr;  // where to list each file written; null: nowhere
  // -f d64: one image per job lands here (sized to the jobs) instead of a file.
  std::vector<IfliImageBytes>* keptImages = nullptr;
  const EditFile* edits = nullptr;  // --edits; null: none
  const PackedTune* tune = nullptr;  // --sid: the tune packed programs play
};

// The progress line of a batch: "done/total", pictures per second, the time
// left at that rate and the failures so far, e.g.
// "412/1000  9.8 pictures/s  1:00 left  2 failed". Before the first picture
// is done (or with no time passed) the rate and time left show as "-".
std::string ProgressLine(std::size_t done, std::size_t total, std::size_t failures,
                         double elapsedSeconds);

// Converts every job; reports each failure on `errors` as one line
// "INPUT: MESSAGE." (a picture that loaded with a decoder warning as
// "INPUT: warning: WARNING.") and returns the number of failures, one more
// when a message or the list of files written could not be written.
int RunConversions(const std::vector<ConversionJob>& jobs, const BatchOptions& options,
                   std::FILE* errors);

// The summary line of a batch, "N converted, M failed". A disk's batch says it
// only once the disk is written.
std::string SummaryLine(std::size_t converted, std::size_t failed);

// Writes the disk of -f d64 (plan.diskPath, "-" for standard output) with
// one picture program per image, named as planned; returns the writer's
// message, or an empty string on success.
// `slideshowSeconds` 0 or more: a slideshow disk (slideshow_disk.h) showing
// each picture that long (0: until a key).
std::string WriteDiskOf(const ConversionPlan& plan, const std::vector<IfliImageBytes>& images,
                        const PackedTune* tune = nullptr, int slideshowSeconds = -1);

}  // namespace duoframe::cli
