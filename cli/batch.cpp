/*
 * Converts a batch of pictures and reports on it. Workers draw job numbers from one shared
 * counter, and each takes its jobs through reading, converting or rendering, editing and writing
 * in a workspace of its own. Every outcome goes to a single reporter, whose lock keeps counts and
 * output lines consistent and whose tallies become the return value. Images that were kept rather
 * than written can be put on a disk in a separate last step.
 */
#include "batch.h"

#include "duoframe/edit_text.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "duoframe/atomic_save.h"
#include "duoframe/disk_image.h"
#include "duoframe/display.h"
#include "duoframe/edit_text.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_file_kind.h"
#include "duoframe/ifli_files.h"
#include "duoframe/message.h"
#include "duoframe/output_files.h"
#include "duoframe/slideshow_disk.h"
#include "load_input.h"
#include "picture_files.h"

namespace duoframe::cli {
namespace {

// Serialises the error lines and the progress line of all workers.
class Reporter {
 public:
  Reporter(std::FILE* out, std::size_t total, const BatchOptions& options)
      : out_(out), total_(total), showProgress_(options.showProgress), list_(options.listWritten) {}

  // Takes the outcome of one job, from whichever thread ran it. The lock is held to the end, so
  // the lines of one job stay together and the progress line is drawn last.
  void Finished(const ConversionJob& job, const std::string& error, const std::string& warning,
                const std::vector<std::string>& written) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (list_ != nullptr && !written.empty()) {
      // Goes back to the first column and clears to the end of the line, or the rest of the old
      // progress line would stand behind the shorter text printed over it.
      if (showProgress_) Check(std::fputs("\r\033[K", out_) >= 0);
      for (const auto& name : written) ListLine(name);
    }
    if (!warning.empty()) {
      if (showProgress_) Check(std::fputs("\r\033[K", out_) >= 0);
      Check(std::fprintf(out_, "%s: warning: %s\n", EscapeControls(job.input).c_str(),
                         EscapeControls(WithFullStop(warning)).c_str()) >= 0);
    }
    if (!error.empty()) {
      ++failures_;
      if (showProgress_) Check(std::fputs("\r\033[K", out_) >= 0);
      Check(std::fprintf(out_, "%s: %s\n", EscapeControls(job.input).c_str(),
                         EscapeControls(WithFullStop(error)).c_str()) >= 0);
    }
    if (showProgress_) {
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
      Check(std::fprintf(out_, "\r%s\033[K",
                         ProgressLine(done_, total_, failures_, elapsed.count()).c_str()) >= 0);
      // Until the last job the line is redrawn in place; the newline then lets whatever follows,
      // such as the summary, start on a line of its own.
      if (done_ == total_) Check(std::fputc('\n', out_) != EOF);
    }
    Check(std::fflush(out_) == 0);
  }

  // The failures, and one more when a line could not be written.
  int Failures() const { return static_cast<int>(failures_) + (writeFailed_ ? 1 : 0); }

  void Summary() {
    std::lock_guard lock(mutex_);
    Check(std::fprintf(out_, "%s\n", SummaryLine(done_ - failures_, failures_).c_str()) >= 0);
    Check(std::fflush(out_) == 0);
  }

 private:
  // A message that cannot be written is a failure of the run.
  void Check(bool written) {
    // The flag is never reset, so any number of lost lines adds just one to Failures().
    if (!written) writeFailed_ = true;
  }

  // One line of the list of written files; a list that cannot be written is
  // said once on the messages' stream.
  void ListLine(const std::string& name) {
    // Cleared first so that an old error is not given as the reason; if the failed write sets
    // none, EIO stands in.
    errno = 0;
    if (std::fprintf(list_, "%s\n", name.c_str()) >= 0 && std::fflush(list_) == 0) return;
    const int err = errno != 0 ? errno : EIO;
    std::clearerr(list_);
    // When the list shares the messages' stream, the complaint would go to the very stream that
    // just failed, so only the flags record it.
    if (!listFailed_ && list_ != out_) {
      Check(std::fprintf(out_, "duoframe-convert: %s\n",
                         WithFullStop(std::string("Cannot write the list of files written: ") +
                                      std::generic_category().message(err))
                             .c_str()) >= 0);
    }
    listFailed_ = true;
    writeFailed_ = true;
  }

  // Guards the counts, the flags and the writing. Failures() reads without it and so belongs after
  // the workers have ended.
  std::mutex mutex_;
  std::FILE* out_;
  std::size_t total_;
  bool showProgress_;
  std::FILE* list_;
  std::size_t done_ = 0;
  std::size_t failures_ = 0;
  bool writeFailed_ = false;
  bool listFailed_ = false;
  // Set when the reporter is made, so the rate also counts the time workers spend setting up their
  // workspaces.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(double seconds) {
  // Rounds up, so 59.2 seconds show as 1:00 and 0:00 means nothing is left. The cap keeps a huge
  // estimate within the integer and the text buffer.
  const long long whole = std::llround(std::ceil(std::min(seconds, 1e9)));
  char text[32];
  if (whole >= 3600) {
    // For 3725 seconds: 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5 give "1:02:05".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string SummaryLine(std::size_t converted, std::size_t failed) {
  return std::to_string(converted) + " converted, " + std::to_string(failed) + " failed";
}

std::string ProgressLine(std::size_t done, std::size_t total, std::size_t failures,
                         double elapsedSeconds) {
  std::string rate = "-", left = "-";
  // Both conditions protect the divisions: with no picture done the rate would be zero, and the
  // time left is divided by it.
  if (done > 0 && elapsedSeconds > 0) {
    const double perSecond = static_cast<double>(done) / elapsedSeconds;
    char text[32];
    std::snprintf(text, sizeof text, perSecond >= 100 ? "%.0f" : "%.1f", perSecond);
    rate = text;
    // With 50 of 200 done in 20 seconds the rate is 2.5, and 150 / 2.5 = 60 seconds show as
    // "1:00". The subtraction is unsigned, so done must not exceed total.
    left = Duration(static_cast<double>(total - done) / perSecond);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%zu/%zu  %s pictures/s  %s left  %zu failed", done, total,
                rate.c_str(), left.c_str(), failures);
  return text;
}

// Each step returns its message at once on failure, so later files are not attempted, while
// `written` still names those already finished.
std::string ConvertOne(const ConversionJob& job, OutputFormat format,
                       const ConvertSettings& settings, const FramingSettings& framing,
                       Workspace& workspace, std::vector<std::string>& written,
                       IfliImageBytes* kept, const EditFile* edits,
                       const PackedTune* tune) {
  // Standard output goes through its descriptor link, which the save writes
  // in place, at the descriptor's position and in its mode.
  auto target = [](const std::string& path) {
    return path == kStandardStream ? std::string("/dev/stdout") : path;
  };
  auto done = [&](const std::string& path) { written.push_back(path); };
  std::string error;
  // An IFLI picture by its name (a disk's picture too), or by its content
  // when its name has no extension of one.
  std::optional<IfliFileFormat> ifliFormat;
  // Standard input is not examined for an IFLI picture; it goes to LoadInput.
  const bool namedIfli = job.input != kStandardStream && IsIfliPicturePath(job.input);
  if (job.input != kStandardStream && !namedIfli) ifliFormat = IfliFileFormatOfFile(job.input);
  const bool readsIfli = namedIfli || ifliFormat.has_value();
  const Picture* source = &workspace.result.preview;  // what the picture file shows
  if (readsIfli) {
    if (!(ifliFormat ? ReadIfliFile(job.input, *ifliFormat, workspace.read, error)
                     : ReadIfliFile(job.input, workspace.read, error)))
      return error;
    // Rendered even when no preview file is wanted, because `source` points at this buffer and the
    // picture file is written from it.
    RenderC64Frames(workspace.read, settings.palette, workspace.c64FrameA, workspace.c64FrameB);
    BlendFrames(workspace.c64FrameA, workspace.c64FrameB, workspace.result.preview);
  } else {
    // From here on the returned pointer says which picture to convert; null means failure, with
    // the message in `error`.
    source = LoadInput(job.input, framing, workspace.original, workspace.source, error);
    if (source == nullptr) return error;
    // The preview is made only to be written.
    if (job.preview.empty()) {
      workspace.converter.ConvertImage(*source, settings, workspace.result);
    } else {
      workspace.converter.Convert(*source, settings, workspace.result);
    }
  }
  // A reference into the workspace, so the edited image assigned below is what every later step
  // writes.
  IfliImageBytes& image = readsIfli ? workspace.read : workspace.result.image;
  if (edits != nullptr && !edits->ops.empty()) {
    // An IFLI input was not converted from anything, so its session gets no source picture.
    EditSession session{image, readsIfli ? nullptr : source, settings, &workspace.converter};
    // The edit file's name goes in front, and the reporter adds the input's: "INPUT: EDITS:
    // MESSAGE."
    if (!ApplyEdits(edits->ops, session, error)) return edits->path + ": " + error;
    image = session.image;
    // The preview made earlier shows the image before the edits, so it is rendered again from the
    // edited one.
    if (!job.preview.empty()) {
      RenderC64Frames(image, settings.palette, workspace.c64FrameA, workspace.c64FrameB);
      BlendFrames(workspace.c64FrameA, workspace.c64FrameB, workspace.result.preview);
    }
  }
  // A kept image adds no name to `written`, but the preview and the other pictures below are still
  // written as files.
  if (kept != nullptr) {
    *kept = image;
  } else {
    if (!WriteOutputFile(target(job.output), format, image, error, tune)) return error;
    done(job.output);
  }
  if (!job.preview.empty()) {
    if (!WritePictureFile(target(job.preview), workspace.result.preview, error)) return error;
    done(job.preview);
  }
  if (!job.picture.empty()) {
    if (!WritePictureFile(target(job.picture), *source, error)) return error;
    done(job.picture);
  }
  if (job.c64Preview.empty() && job.c64FrameA.empty()) return {};
  // Needed even after a conversion with a preview: the frames above are rendered only for an IFLI
  // input or for an edited image's preview.
  RenderC64Frames(image, settings.palette, workspace.c64FrameA, workspace.c64FrameB);
  BlendFrames(workspace.c64FrameA, workspace.c64FrameB, workspace.c64Blend);
  for (const auto& [path, picture] : {std::pair{&job.c64Preview, &workspace.c64Blend},
                                      std::pair{&job.c64FrameA, &workspace.c64FrameA},
                                      std::pair{&job.c64FrameB, &workspace.c64FrameB}}) {
    if (path->empty()) continue;
    if (!WritePictureFile(target(*path), *picture, error)) return error;
    done(*path);
  }
  return {};
}

int RunConversions(const std::vector<ConversionJob>& jobs, const BatchOptions& options,
                   std::FILE* errors) {
  Reporter reporter(errors, jobs.size(), options);
  // At least one worker, but no more than jobs: 8 threads for 3 jobs give 3, and 0 threads give 1.
  // Without jobs the result is 0, and the work runs inline and ends at once.
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(options.threads, 1)), jobs.size());
  // Several workers keep the cores busy already; one worker plans an
  // interlace picture on two threads (the second is made only for that mode).
  const bool interlace = options.settings.mode == ConversionMode::kInterlace;
  const int interlaceThreads = threads > 1 || !interlace ? 1 : kDefaultInterlaceThreads;
  // Each increment hands out a different index, so no job is done twice and a worker with quick
  // jobs simply takes more.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::unique_ptr<Workspace> workspace;
    try {
      workspace = std::make_unique<Workspace>(interlaceThreads);
    } catch (const std::bad_alloc&) {
      return;  // the other workers, or the check below, take the jobs
    }
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      std::string error;
      // Declared outside the try block, so files written before an exception are still listed.
      std::vector<std::string> written;
      // Caught for each job, so one bad input does not end the worker; an exception leaving a
      // thread's function would terminate the program.
      try {
        error = ConvertOne(jobs[i], options.format, options.settings, options.framing, *workspace,
                           written,
                           options.keptImages != nullptr ? &(*options.keptImages)[i] : nullptr,
                           options.edits, options.tune);
      } catch (const std::exception& e) {  // out of memory on the way: this input fails
        error = e.what();
      }
      reporter.Finished(jobs[i], error, error.empty() ? workspace->original.warning : "",
                        written);
    }
  };

  if (threads <= 1) {
    work();
  } else {
    // A jthread joins when destroyed, so leaving this block waits for all workers, and the code
    // below sees final counts.
    std::vector<std::jthread> workers;
    try {
      // If a later thread cannot be started, those already running share out all the jobs through
      // the counter.
      for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
      if (workers.empty()) work();  // no thread to be had: convert here
    }
  }
  // Left over only when no worker could get its workspace.
  for (std::size_t i = next++; i < jobs.size(); i = next++)
    reporter.Finished(jobs[i], "Out of memory", {}, {});
  // Comes after the leftover jobs are reported, so that they count as failed in the summary.
  if (options.showSummary) reporter.Summary();
  return reporter.Failures();
}

// Images and planned file names are matched by index, so the plan needs a name for each image.
std::string WriteDiskOf(const ConversionPlan& plan, const std::vector<IfliImageBytes>& images,
                        const PackedTune* tune, int slideshowSeconds) {
  std::string error;
  const std::string path = plan.diskPath == kStandardStream ? "/dev/stdout" : plan.diskPath;
  // Zero is a valid slideshow time, so only a negative value leads to the plain disk below.
  if (slideshowSeconds >= 0) {
    std::vector<std::uint8_t> disk;
    // The disk is built whole in memory first; if that fails, the save is not reached and the
    // target stays as it was.
    if (!BuildSlideshowDisk(plan.diskName, plan.diskFileNames, images, slideshowSeconds, disk, error) ||
        !SaveFileAtomically(path, {ByteSpan(disk)}, error))
      return error;
    return {};
  }
  std::vector<DiskFile> files;
  for (std::size_t i = 0; i < images.size(); ++i)
    files.push_back({plan.diskFileNames[i], ProgramFileFor(plan.diskFormat, images[i], tune)});
  if (!WriteDiskImage(path, plan.diskName, files, error)) return error;
  return {};
}

}  // namespace duoframe::cli
