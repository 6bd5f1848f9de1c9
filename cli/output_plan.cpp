/*
 * Turns the parsed options into concrete paths before anything is converted. PlanConversions
 * resolves each option that was given into a vector parallel to the inputs, through Place for
 * files and PlanDisk for a disk image, and stops at the first error. It then passes the disk and
 * each job's paths through one claim step, which compares file identities rather than spellings.
 * Folders still to be made are only noted in the plan, so a refusal leaves the file system as it
 * was.
 */
#include "output_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

#include "duoframe/disk_image.h"
#include "duoframe/disk_reading.h"
#include "duoframe/ifli_files.h"

namespace duoframe::cli {
namespace {

namespace fs = std::filesystem;

// The trailing slash counts even when nothing exists there, which is how a new folder is asked
// for. A failed lookup means "not a folder" instead of an exception.
bool IsFolderPath(const std::string& path) {
  if (path.ends_with('/')) return true;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 127 in a name can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The path an input's outputs are named after: for a picture on a disk,
// "DISK.d64:NAME", the name beside the disk.
fs::path NamedAs(const std::string& input) {
  std::string disk, name;
  if (!SplitDiskPath(input, disk, name)) return input;
  // A slash inside the name would become a folder level: "pics/ART.d64:A/B" is to give "pics/A-B".
  std::replace(name.begin(), name.end(), '/', '-');
  return fs::path(disk).parent_path() / name;
}

// Only the last part of the input's path is kept, so a/cat.bmp and b/cat.bmp come to the same file
// in the folder; claim in PlanConversions refuses that pair. An empty extension leaves the bare
// stem.
std::string InFolder(const std::string& folder, const std::string& input, const char* extension) {
  fs::path name = NamedAs(input).filename();
  name.replace_extension(extension);
  return (fs::path(folder) / name).string();
}

// Identity of a path: the device and inode of an existing file (so links to
// one file compare equal), else its normalised absolute path.
std::string Identity(const std::string& path) {
  // This form can equal neither "#device:inode" nor an absolute path, so "-" matches only another
  // "-".
  if (path == kStandardStream) return "<standard output>";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return std::string("#")
        .append(std::to_string(st.st_dev))
        .append(":")
        .append(std::to_string(st.st_ino));
  std::error_code ec;
  // For a file that does not exist yet, links in the existing part of its path are still resolved,
  // so one new file named through two folders compares equal. The purely textual form is the
  // fallback.
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) p = fs::absolute(path, ec).lexically_normal();
  return p.string();
}

// A preview or picture file name the writers know: .png, .bmp, or none.
bool WritablePictureName(const std::string& path) {
  const std::string extension = Lower(fs::path(path).extension().string());
  return extension.empty() || extension == ".png" || extension == ".bmp";
}

// Resolves one of -o / -p / --picture for every input; returns an error.
std::string Place(const std::string& given, const char* folderExtension,
                  const std::vector<std::string>& inputs, std::vector<std::string>& targets,
                  std::vector<std::string>& foldersToMake, const char* option, bool isPicture) {
  const std::string prefix = std::string("option ") + option + ": ";
  if (given == kStandardStream) {
    if (inputs.size() > 1) return prefix + "standard output (-) takes one picture only";
    targets.assign(1, given);
    return {};
  }
  if (!IsFolderPath(given)) {
    std::error_code ec;
    if (inputs.size() > 1) {
      if (fs::exists(given, ec)) return prefix + given + " is not a folder";
      return prefix + given +
             " is not a folder; several inputs need an existing folder or a name ending in /";
    }
    // Not checked for --output and --c64-frames, which pass isPicture as false: their names do not
    // select a picture encoder.
    if (isPicture && !WritablePictureName(given))
      return prefix + "cannot write " + fs::path(given).extension().string() +
             " files; pictures are written as PNG (.png) or BMP (.bmp)";
    // Several inputs have returned above, so this fills at most one entry.
    targets.assign(inputs.size(), given);
    return {};
  }
  std::error_code ec;
  const fs::file_status status = fs::status(given, ec);
  if (fs::exists(status) && !fs::is_directory(status)) return prefix + given + " is not a folder";
  // Noted, not made, since a later check may still refuse the plan. The same new folder given to
  // two options is listed twice.
  if (!fs::exists(status)) foldersToMake.push_back(given);
  targets.clear();
  for (const auto& input : inputs) targets.push_back(InFolder(given, input, folderExtension));
  return {};
}

// The one disk of -f d64: where it goes, its name and the programs' names.
std::string PlanDisk(const CliOptions& options, ConversionPlan& plan) {
  // Needs at least one input, because the disk's path and default name come from inputs.front().
  const auto& inputs = options.inputs;
  plan.diskFormat = options.format;
  // Plain programs all have the size kExecutableFileSize, so the blocks needed follow from the
  // number of inputs alone. The packed format skips this check.
  const int needed = static_cast<int>(inputs.size()) * BlocksForFile(kExecutableFileSize);
  if (options.format == OutputFormat::kDiskImage && needed > kDiskFreeBlocks)
    return std::to_string(inputs.size()) + " pictures need " + std::to_string(needed) +
           " blocks, a D64 disk holds " + std::to_string(kDiskFreeBlocks) + " (" +
           std::to_string(kDiskFreeBlocks / BlocksForFile(kExecutableFileSize)) + " pictures)";
  std::error_code ec;
  // "-" has neither folder nor name; with this substitute, -o out/ gives out/picture.d64.
  const fs::path first = inputs.front() == kStandardStream ? fs::path("picture") : fs::path(inputs.front());
  // Made absolute first because a bare "cat.bmp" has an empty parent; this way it yields the
  // current folder's name. For a file directly under the root the name stays empty.
  const std::string folderName = fs::absolute(first, ec).parent_path().filename().string();
  // art/cat.bmp alone gives cat.d64; together with art/dog.bmp it gives art.d64. Without a folder
  // name the first picture's stem serves.
  const std::string diskStem = inputs.size() == 1 || folderName.empty()
                                   ? first.stem().string()
                                   : folderName;
  if (options.outputPath.empty()) {
    plan.diskPath = (first.parent_path() / (diskStem + ".d64")).string();
  } else if (options.outputPath != kStandardStream && IsFolderPath(options.outputPath)) {
    const fs::file_status status = fs::status(options.outputPath, ec);
    if (fs::exists(status) && !fs::is_directory(status))
      return "option --output: " + options.outputPath + " is not a folder";
    if (!fs::exists(status)) plan.foldersToMake.push_back(options.outputPath);
    plan.diskPath = (fs::path(options.outputPath) / (diskStem + ".d64")).string();
  } else {
    plan.diskPath = options.outputPath;
  }
  // The name inside the disk defaults to the folder even for a single input: art/cat.bmp gives the
  // file cat.d64 but a disk named from "art".
  plan.diskName = DiskName(options.diskName.empty() ? folderName : options.diskName, "DUOFRAME");
  std::vector<std::string> names;
  // Collected in input order before they are made unique, since a name can only be compared with
  // the whole list, and the results are matched to the jobs by position.
  for (const auto& input : inputs)
    names.push_back(DiskName(input == kStandardStream ? "" : NamedAs(input).stem().string()));
  plan.diskFileNames = UniqueDiskNames(names);
  return {};
}

}  // namespace

// Compares the last four characters instead of using fs::path, whose extension() is empty for a
// file named just ".bmp".
bool HasBmpExtension(const std::string& path) {
  return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".bmp";
}

ConversionPlan PlanConversions(const CliOptions& options) {
  ConversionPlan plan;
  const auto& inputs = options.inputs;
  const std::string outputExtension(ExtensionOf(options.format));

  const bool readsStandardInput =
      std::find(inputs.begin(), inputs.end(), kStandardStream) != inputs.end();
  if (readsStandardInput && inputs.size() > 1) {
    plan.error = "standard input (-) takes one picture only";
    return plan;
  }
  // There is no input name to derive an output from. This covers disk images too, so PlanDisk does
  // not meet "-" without an output path.
  if (readsStandardInput && options.outputPath.empty()) {
    plan.error = "a picture from standard input (-) needs -o";
    return plan;
  }

  std::vector<std::string> outputs, previews, pictures, c64Previews, c64Frames;
  if (IsDiskImage(options.format)) {
    plan.error = PlanDisk(options, plan);
    // Empty entries keep outputs[i] valid in the job loop, and claim ignores them; the disk itself
    // is claimed once, separately.
    outputs.assign(inputs.size(), std::string());
  } else if (options.outputPath.empty()) {
    // The input's folder is kept here, unlike in InFolder. A plain input that already has the
    // output extension comes to its own path, which claim then refuses.
    for (const auto& input : inputs)
      outputs.push_back(NamedAs(input).replace_extension(outputExtension).string());
  } else {
    plan.error = Place(options.outputPath, outputExtension.c_str(), inputs, outputs,
                       plan.foldersToMake, "--output", false);
  }
  if (plan.error.empty() && !options.previewPath.empty())
    plan.error =
        Place(options.previewPath, ".png", inputs, previews, plan.foldersToMake, "--preview", true);
  if (plan.error.empty() && !options.picturePath.empty())
    plan.error =
        Place(options.picturePath, ".png", inputs, pictures, plan.foldersToMake, "--picture", true);
  if (plan.error.empty() && !options.c64PreviewPath.empty())
    plan.error = Place(options.c64PreviewPath, ".png", inputs, c64Previews, plan.foldersToMake,
                       "--c64-preview", true);
  if (plan.error.empty() && !options.c64FramesPrefix.empty()) {
    // Place would accept "-" for a single input, but each input writes two frame files.
    if (options.c64FramesPrefix == kStandardStream)
      plan.error = "option --c64-frames: two pictures cannot go to standard output (-)";
    else
      plan.error = Place(options.c64FramesPrefix, "", inputs, c64Frames, plan.foldersToMake,
                         "--c64-frames", false);
  }
  if (!plan.error.empty()) return plan;

  // emplace keeps the first spelling when one file is given twice; that alone is no error, only a
  // clash of outputs is.
  std::map<std::string, std::string> inputIds;  // identity -> input
  for (const auto& input : inputs)
    inputIds.emplace(input == kStandardStream ? "<standard input>" : Identity(input), input);
  std::map<std::string, std::size_t> written;  // identity -> index of the input writing it
  // Reserves a path for the input at `index` and returns the reason when it is taken. Identities
  // are taken while nothing has been written yet.
  auto claim = [&](const std::string& path, std::size_t index) -> std::string {
    if (path.empty()) return {};
    const std::string id = Identity(path);
    if (auto it = inputIds.find(id); it != inputIds.end())
      return "output " + path + " would overwrite the input " + it->second;
    if (auto [it, fresh] = written.emplace(id, index); !fresh) {
      // Two options of one input met, as with -o x.png -p x.png; a different index means two
      // inputs met.
      if (it->second == index) return inputs[index] + " would write " + path + " twice";
      return inputs[it->second] + " and " + inputs[index] + " would both write " + path;
    }
    return {};
  };
  // Claimed before the jobs' files and under index 0, so a preview aimed at the disk's path is
  // caught in the loop below.
  if (const std::string error = claim(plan.diskPath, 0); !error.empty()) {
    plan.error = error;
    plan.foldersToMake.clear();
    return plan;
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    ConversionJob job;
    job.input = inputs[i];
    job.output = outputs[i];
    if (!previews.empty()) job.preview = previews[i];
    if (!pictures.empty()) job.picture = pictures[i];
    if (!c64Previews.empty()) job.c64Preview = c64Previews[i];
    if (!c64Frames.empty()) {
      // The suffixes are added before claiming so that the real file names are checked, not the
      // prefix: out/cat becomes out/cat-a.png and out/cat-b.png.
      job.c64FrameA = c64Frames[i] + "-a.png";
      job.c64FrameB = c64Frames[i] + "-b.png";
    }
    for (const std::string* path : {&job.output, &job.preview, &job.picture, &job.c64Preview,
                                    &job.c64FrameA, &job.c64FrameB}) {
      plan.error = claim(*path, i);
      if (!plan.error.empty()) {
        // Jobs already accepted for earlier inputs go too, so that no part of a refused plan can
        // be run.
        plan.jobs.clear();
        plan.foldersToMake.clear();
        return plan;
      }
    }
    plan.jobs.push_back(std::move(job));
  }
  return plan;
}

}  // namespace duoframe::cli
