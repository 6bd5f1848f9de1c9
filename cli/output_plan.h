#pragma once
// Where each input's files go: the -o / -p / --picture rules, and the checks
// that keep one conversion from overwriting an input or another's output.

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"

namespace duoframe::cli {

struct ConversionJob {
  std::string input;
  std::string output;      // empty with -f d64: the picture goes onto the disk
  std::string preview;     // empty: none
  std::string picture;     // empty: none
  std::string c64Preview;  // empty: none
  std::string c64FrameA;   // both empty: none
  std::string c64FrameB;
};

struct ConversionPlan {
  std::vector<ConversionJob> jobs;         // in input order
  std::vector<std::string> foldersToMake;  // output folders that do not exist yet
  std::string error;                       // a usage error, one line; empty when none
  // -f d64: the one disk, its name, and each job's program name on it.
  std::string diskPath;
  std::string diskName;
  std::vector<std::string> diskFileNames;
  OutputFormat diskFormat = OutputFormat::kDiskImage;  // plain or packed programs
};

// A path names a folder when it ends in "/" or is an existing folder; several
// inputs need a folder. In a folder, a file takes its input's name with the
// extension replaced. "-" is standard input or output, for one picture only.
// Refused (error set, no jobs): an output that is an input file (also through
// a link), two outputs that are the same file, a folder path that is an
// existing non-folder, a file path for several inputs, a preview or picture
// name with an extension other than .png or .bmp, standard input among
// several inputs or without -o. With
// -f d64 every input goes onto one disk: -o names it (a folder gets it named
// after the first input, or after the inputs' folder when several), else it
// goes beside the first input. Whether the programs fit on the disk is
// checked apart (DiskSpaceError, disk_image.h).
// Reads the file system but changes nothing.
ConversionPlan PlanConversions(const CliOptions& options);

// Whether writing `path` writes this process's standard output: "-", or
// any name of the same file (/dev/stdout, /proc/self/fd/1, the file that
// standard output is redirected to).
bool IsStandardOutput(const std::string& path);

// Where -v lists the files written: standard output, or standard error when
// any file of the plan goes to standard output, so that nothing but that
// file's bytes goes there.
std::FILE* ListingStream(const ConversionPlan& plan);

// True when the path ends in ".bmp", in any letter case.
bool HasBmpExtension(const std::string& path);

}  // namespace duoframe::cli
