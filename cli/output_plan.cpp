#include "output_plan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace duoframe::cli {
namespace {

namespace fs = std::filesystem;

bool IsFolderPath(const std::string& path, std::size_t inputCount) {
  if (inputCount > 1 || path.ends_with('/')) return true;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string InFolder(const std::string& folder, const std::string& input, const char* extension) {
  fs::path name = fs::path(input).filename();
  name.replace_extension(extension);
  return (fs::path(folder) / name).string();
}

// Identity of a path: the device and inode of an existing file (so links to
// one file compare equal), else its normalised absolute path.
std::string Identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return std::string("#")
        .append(std::to_string(st.st_dev))
        .append(":")
        .append(std::to_string(st.st_ino));
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) p = fs::absolute(path, ec).lexically_normal();
  return p.string();
}

// Resolves one of -o / -p / --picture for every input; returns an error.
std::string Place(const std::string& given, const char* folderExtension,
                  const std::vector<std::string>& inputs, std::vector<std::string>& targets,
                  std::vector<std::string>& foldersToMake, const char* option) {
  if (!IsFolderPath(given, inputs.size())) {
    targets.assign(inputs.size(), given);
    return {};
  }
  std::error_code ec;
  const fs::file_status status = fs::status(given, ec);
  if (fs::exists(status) && !fs::is_directory(status))
    return std::string("option ").append(option).append(": ").append(given).append(
        " is not a folder");
  if (!fs::exists(status)) foldersToMake.push_back(given);
  targets.clear();
  for (const auto& input : inputs) targets.push_back(InFolder(given, input, folderExtension));
  return {};
}

}  // namespace

bool HasBmpExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".bmp";
}

ConversionPlan PlanConversions(const CliOptions& options) {
  ConversionPlan plan;
  const auto& inputs = options.inputs;
  const char* outputExtension = options.format == OutputFormat::kRaw ? ".ifli" : ".prg";

  std::vector<std::string> outputs, previews, pictures;
  if (options.outputPath.empty()) {
    for (const auto& input : inputs)
      outputs.push_back(fs::path(input).replace_extension(outputExtension).string());
  } else {
    plan.error =
        Place(options.outputPath, outputExtension, inputs, outputs, plan.foldersToMake, "--output");
  }
  if (plan.error.empty() && !options.previewPath.empty())
    plan.error =
        Place(options.previewPath, ".png", inputs, previews, plan.foldersToMake, "--preview");
  if (plan.error.empty() && !options.picturePath.empty())
    plan.error =
        Place(options.picturePath, ".png", inputs, pictures, plan.foldersToMake, "--picture");
  if (!plan.error.empty()) return plan;

  std::map<std::string, std::string> inputIds;  // identity -> input
  for (const auto& input : inputs) inputIds.emplace(Identity(input), input);
  std::map<std::string, std::size_t> written;  // identity -> index of the input writing it
  auto claim = [&](const std::string& path, std::size_t index) -> std::string {
    if (path.empty()) return {};
    const std::string id = Identity(path);
    if (auto it = inputIds.find(id); it != inputIds.end())
      return "output " + path + " would overwrite the input " + it->second;
    if (auto [it, fresh] = written.emplace(id, index); !fresh) {
      if (it->second == index) return inputs[index] + " would write " + path + " twice";
      return inputs[it->second] + " and " + inputs[index] + " would both write " + path;
    }
    return {};
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    ConversionJob job{inputs[i], outputs[i], previews.empty() ? "" : previews[i],
                      pictures.empty() ? "" : pictures[i]};
    for (const std::string* path : {&job.output, &job.preview, &job.picture}) {
      plan.error = claim(*path, i);
      if (!plan.error.empty()) {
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
