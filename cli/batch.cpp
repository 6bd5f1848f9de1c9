#include "batch.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "duoframe/bmp_reader.h"
#include "duoframe/ifli_files.h"
#include "duoframe/message.h"
#include "picture_files.h"

namespace duoframe::cli {
namespace {

// Serialises the error lines and the progress line of all workers.
class Reporter {
 public:
  Reporter(std::FILE* out, std::size_t total, bool showProgress)
      : out_(out), total_(total), showProgress_(showProgress) {}

  void Finished(const ConversionJob& job, const std::string& error) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (!error.empty()) {
      ++failures_;
      if (showProgress_) std::fputs("\r\033[K", out_);
      std::fprintf(out_, "%s: %s\n", job.input.c_str(), WithFullStop(error).c_str());
    }
    if (showProgress_) {
      std::fprintf(out_, "\r%zu/%zu", done_, total_);
      if (done_ == total_) std::fputc('\n', out_);
    }
    std::fflush(out_);
  }

  int Failures() const { return static_cast<int>(failures_); }

 private:
  std::mutex mutex_;
  std::FILE* out_;
  std::size_t total_;
  bool showProgress_;
  std::size_t done_ = 0;
  std::size_t failures_ = 0;
};

}  // namespace

std::string ConvertOne(const ConversionJob& job, OutputFormat format,
                       const ConvertSettings& settings, Workspace& workspace) {
  std::string error;
  if (!LoadBmpFile(job.input, workspace.source, error)) return error;
  workspace.engine.Convert(workspace.source, settings, workspace.preview);
  const bool written = format == OutputFormat::kRaw
                           ? WriteRawFile(job.output, workspace.engine.IfliImage, error)
                           : WriteExecutableFile(job.output, workspace.engine.IfliImage, error);
  if (!written) return error;
  if (!job.preview.empty() && !WritePictureFile(job.preview, workspace.preview, error))
    return error;
  if (!job.picture.empty() && !WritePictureFile(job.picture, workspace.source, error)) return error;
  return {};
}

int RunConversions(const std::vector<ConversionJob>& jobs, const BatchOptions& options,
                   std::FILE* errors) {
  Reporter reporter(errors, jobs.size(), options.showProgress);
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    std::unique_ptr<Workspace> workspace;
    try {
      workspace = std::make_unique<Workspace>();
    } catch (const std::bad_alloc&) {
      return;  // the other workers, or the check below, take the jobs
    }
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      std::string error;
      try {
        error = ConvertOne(jobs[i], options.format, options.settings, *workspace);
      } catch (const std::exception& e) {  // out of memory on the way: this input fails
        error = e.what();
      }
      reporter.Finished(jobs[i], error);
    }
  };

  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(options.threads, 1)), jobs.size());
  if (threads <= 1) {
    work();
  } else {
    std::vector<std::jthread> workers;
    try {
      for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    } catch (const std::system_error&) {
      if (workers.empty()) work();  // no thread to be had: convert here
    }
  }
  // Left over only when no worker could get its workspace.
  for (std::size_t i = next++; i < jobs.size(); i = next++)
    reporter.Finished(jobs[i], "Out of memory");
  return reporter.Failures();
}

}  // namespace duoframe::cli
