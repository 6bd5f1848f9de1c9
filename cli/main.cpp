// duoframe-convert: converts pictures into C64 IFLI pictures from the
// command line, with the same reader, engine and writers as the desktop
// program.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch.h"
#include "duoframe/atomic_save.h"
#include "duoframe/disk_image.h"
#include "duoframe/huge_page_memory.h"
#include "duoframe/ifli_files.h"
#include "duoframe/message.h"
#include "duoframe/output_files.h"
#include "duoframe/packed_music.h"
#include "duoframe/palette_reader.h"
#include "duoframe/settings_text.h"
#include "options.h"
#include "output_plan.h"
#include "settings_file.h"

namespace {

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int UsageError(const std::string& reason) {
  std::fprintf(stderr,
               "duoframe-convert: %s\nTry 'duoframe-convert --help' for more information.\n",
               duoframe::EscapeControls(reason).c_str());
  return kExitUsage;
}

// Writes the text of --help, --version, --print-settings or --settings-schema;
// a full or closed standard output is a failure to report, not a silent
// success.
int PrintText(const std::string& text) {
  errno = 0;
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return kExitConverted;
  const int err = errno != 0 ? errno : EIO;
  std::clearerr(stdout);
  std::fprintf(stderr, "duoframe-convert: %s\n",
               duoframe::WithFullStop("Cannot write to standard output: " +
                                      std::generic_category().message(err))
                   .c_str());
  return kExitFailed;
}

int Failed(const std::string& error) {
  std::fprintf(stderr, "duoframe-convert: %s\n",
               duoframe::EscapeControls(duoframe::WithFullStop(error)).c_str());
  return kExitFailed;
}

// The disk of -f d64, once every picture is there; the batch's summary
// follows only a disk written.
int WriteDisk(const duoframe::cli::ConversionPlan& plan,
              const std::vector<duoframe::IfliImageBytes>& images, std::FILE* listWritten,
              bool showSummary, const duoframe::PackedTune* tune, int slideshowSeconds) {
  const std::string error = duoframe::cli::WriteDiskOf(plan, images, tune, slideshowSeconds);
  if (!error.empty()) return Failed(error);
  if (listWritten != nullptr) {
    std::fprintf(listWritten, "%s\n", plan.diskPath.c_str());
    std::fflush(listWritten);
  }
  if (showSummary)
    std::fprintf(stderr, "%s\n", duoframe::cli::SummaryLine(images.size(), 0).c_str());
  return kExitConverted;
}

int Run(int argc, char** argv) {
  using namespace duoframe::cli;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParseResult parsed = ParseOptions(args, ReadSettingsFile);
  switch (parsed.action) {
    case CliAction::kHelp:
      return PrintText(UsageText());
    case CliAction::kVersion:
      return PrintText("duoframe-convert " DUOFRAME_VERSION "\n");
    case CliAction::kPrintSettings:
      return PrintText(duoframe::WriteSettingsText(parsed.options.value));
    case CliAction::kSettingsSchema:
      return PrintText(duoframe::SettingsSchemaJson());
    case CliAction::kUsageError:
      return UsageError(parsed.error);
    case CliAction::kConvert:
      break;
  }

  CliOptions options = parsed.options;
  if (!options.palette.empty()) {
    std::string error;
    if (!duoframe::LoadPalette(options.palette, options.settings.palette, error))
      return UsageError(duoframe::WithFullStop(error));
  }
  EditFile edits;
  if (!options.editsPath.empty()) {
    std::string error;
    if (!LoadEditFile(options.editsPath, edits, error)) return UsageError(duoframe::WithFullStop(error));
  }
  const ConversionPlan plan = PlanConversions(options);
  if (!plan.error.empty()) return UsageError(plan.error);
  // The tune is read and checked before any picture is converted.
  duoframe::SidTune tune;
  duoframe::PackedTune packedTune;
  if (!options.sidPath.empty()) {
    std::string error;
    if (!duoframe::ReadSidTune(options.sidPath, tune, error))
      return UsageError(duoframe::WithFullStop(error));
    if (!duoframe::PrepareTune(tune, packedTune, error))
      return UsageError(duoframe::WithFullStop(options.sidPath + ": " + error));
  }

  for (const auto& folder : plan.foldersToMake) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      std::fprintf(
          stderr, "duoframe-convert: %s\n",
          duoframe::EscapeControls(
              duoframe::WithFullStop("Cannot create folder " + folder + ": " + ec.message()))
              .c_str());
      return kExitFailed;
    }
  }

  BatchOptions batch;
  batch.format = options.format;
  batch.settings = options.settings;
  batch.framing = options.framing;
  batch.edits = options.editsPath.empty() ? nullptr : &edits;
  batch.tune = options.sidPath.empty() ? nullptr : &packedTune;
  batch.threads =
      options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency());
  batch.showProgress = !options.quiet && plan.jobs.size() > 1 && ::isatty(STDERR_FILENO) == 1;
  batch.showSummary = !options.quiet && plan.jobs.size() > 1;
  if (options.verbose) batch.listWritten = ListingStream(plan);
  if (!duoframe::IsDiskImage(options.format))
    return RunConversions(plan.jobs, batch, stderr) != 0 ? kExitFailed : kExitConverted;
  // Plain programs are all the same size: a disk they do not fit on is
  // refused before converting; packed ones once they are made.
  if (options.format == duoframe::OutputFormat::kDiskImage) {
    const std::vector<std::size_t> sizes(plan.jobs.size(), duoframe::kExecutableFileSize);
    if (const std::string refusal = duoframe::DiskSpaceError(sizes); !refusal.empty())
      return Failed(refusal);
  }
  std::vector<duoframe::IfliImageBytes> diskImages(plan.jobs.size());
  batch.keptImages = &diskImages;
  const bool showSummary = batch.showSummary;
  batch.showSummary = false;
  const int failures = RunConversions(plan.jobs, batch, stderr);
  if (failures != 0) {
    const std::size_t failed = std::min(static_cast<std::size_t>(failures), plan.jobs.size());
    if (showSummary)
      std::fprintf(stderr, "%s\n", SummaryLine(plan.jobs.size() - failed, failed).c_str());
    return Failed("No disk written: " + std::to_string(failed) + " of " +
                  std::to_string(plan.jobs.size()) + " pictures failed");
  }
  return WriteDisk(plan, diskImages, batch.listWritten, showSummary, batch.tune,
                   options.slideshow ? options.showSeconds : -1);
}

}  // namespace

int main(int argc, char** argv) {
  // The working buffers in huge pages: a conversion's page faults cost more
  // than its work.
  duoframe::UseHugePageWorkingMemory();
  // A closed pipe (-p /dev/stdout | head) is a write error to report, not
  // a reason to die silently.
  ::signal(SIGPIPE, SIG_IGN);
  // Interrupted, a save in progress leaves no temporary file behind.
  duoframe::RemoveTemporaryFilesOnSignals();
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "duoframe-convert: %s\n",
                 duoframe::EscapeControls(duoframe::WithFullStop(e.what())).c_str());
    return kExitFailed;
  }
}
