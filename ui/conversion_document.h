#pragma once
// The document of the desktop program, without any widget: the picture as
// loaded, how it is framed to 320x200, the settings of the latest conversion
// and its result (IFLI image and preview). The window shows it and forwards
// its commands to it; menus work on it directly.
//
//   ConversionDocument document;
//   if (auto error = document.Load(path)) show(*error);   // a picture, or an IFLI file
//   document.Convert(settings);   // the result arrives with ConversionChanged
//   if (auto error = document.Save(target, OutputFormat::kExecutable)) show(*error);
//
// Every conversion, whatever its mode, runs on the worker thread of a
// ConversionRunner. Nearest colour and Floyd-Steinberg take about a
// millisecond: Convert waits for them, so that their result is there when it
// returns. Interlace takes longer: Convert returns at once and the result
// follows; a newer Convert supersedes it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/output_formats.h"
#include "duoframe/picture.h"
#include "duoframe/source_picture.h"

namespace duoframe {

class ConversionRunner;
struct RunnerResult;

// An error, as the message shown to the user; nothing when all went well.
using DocumentError = std::optional<QString>;

// True for the files Load takes as an IFLI picture (.ifli, .prg, .gun, .fp2,
// .pp, told by the name, or DISK.d64:NAME) instead of a picture to convert.
bool IsIfliPictureFile(const QString& path);

class ConversionDocument : public QObject {
  Q_OBJECT

 public:
  explicit ConversionDocument(QObject* parent = nullptr);
  ~ConversionDocument() override;

  // Reads the picture file at `path` and frames it into sourceBitmap. An
  // IFLI picture file is taken as it is instead: it becomes the latest
  // conversion (saved and exported unchanged), and what a PAL C64 shows for
  // it becomes both the preview and the picture a later Convert starts from.
  // On an error nothing changes.
  [[nodiscard]] DocumentError Load(const QString& path);
  // Frames the loaded picture anew (without reading its file again); before
  // the first load only remembers the framing.
  void Reframe(const FramingSettings& framing);
  // Converts sourceBitmap with `settings`; nothing before the first load.
  void Convert(const ConvertSettings& settings);
  // Writes the latest conversion to `path` exactly as given; on an error the
  // file is left as it was. A disk holds one program, named after the
  // converted picture, on a disk named after that picture's folder.
  [[nodiscard]] DocumentError Save(const QString& path, OutputFormat kind) const;

  // Replaces the latest conversion's image by a touch-up of it (the edit
  // mode's): the preview becomes what a PAL C64 shows for it, and it is
  // unsaved. Emits ConversionEdited, not ConversionChanged.
  void SetEditedImage(const IfliImageBytes& image);

  // Takes `picture` as the framed picture, as if a file of it had been
  // loaded: for pictures made in the program rather than read.
  void UsePicture(const Picture& picture);

  // Set by the first load and the first conversion, never cleared.
  bool HasPicture() const { return hasPicture_; }
  bool HasConversion() const { return hasConversion_; }
  // Counts the conversions delivered so far.
  std::uint64_t ConversionCount() const { return conversionCount_; }
  // True while an interlace conversion runs.
  bool IsConverting() const;
  // The loaded file, and the file the latest conversion was made from (the
  // one the preview shows and the saves write); empty before either.
  const QString& PicturePath() const { return picturePath_; }
  const QString& ConvertedPath() const { return convertedPath_; }
  // A picture was loaded after the latest conversion: the preview and the
  // saves still belong to the earlier picture.
  bool IsPreviewOfEarlierPicture() const;
  // The latest conversion has been written to a file by a save or export
  // (MarkSaved), or was read from one as it is.
  bool IsSaved() const { return saved_; }
  void MarkSaved() { saved_ = true; }
  // The conversion shown is an IFLI picture file as it was read, not
  // converted here.
  bool IsConversionAsRead() const { return asLoaded_; }
  // ... and that file is the picture loaded now.
  bool IsIfliPictureAsLoaded() const { return asLoaded_ && !IsPreviewOfEarlierPicture(); }
  // The loaded file had no bytes: it is an empty, white picture.
  bool IsEmptyFile() const { return original_ && original_->emptyFile; }

  const FramingSettings& Framing() const { return framing_; }
  // The settings of the newest Convert, and of the conversion now shown.
  const ConvertSettings& Settings() const { return settings_; }
  // The palette an IFLI picture loaded from now on is shown in (until the
  // next Convert, which brings its own).
  void SetPalette(const Palette& palette) { settings_.palette = palette; }
  const ConvertSettings& ConvertedSettings() const { return convertedSettings_; }
  // The loaded file as read, at its own size; null before the first load.
  const SourcePicture* Original() const { return original_.get(); }
  const IfliImageBytes& IfliImage() const;
  ConversionRunner& Runner() const { return *runner_; }

  // The framed picture (white until the first load) and the latest preview.
  std::unique_ptr<Picture> sourceBitmap;
  std::unique_ptr<Picture> previewBitmap;

 signals:
  // sourceBitmap holds a new picture: a file was loaded or re-framed.
  void PictureChanged();
  // Reframe was given a framing (also before there is a picture).
  void FramingChanged();
  // A conversion finished: previewBitmap and IfliImage() hold it.
  void ConversionChanged();
  // SetEditedImage changed the image and the preview.
  void ConversionEdited();
  // Progress of the conversion running, positions 0..199.
  void Progress(int position);

 private:
  // `asLoaded`: the result is an IFLI picture file as it was read.
  void Apply(const RunnerResult& result, bool asLoaded);
  DocumentError LoadIfliPicture(const QString& path);

  std::unique_ptr<SourcePicture> original_;
  FramingSettings framing_;
  ConvertSettings settings_;
  ConvertSettings convertedSettings_;
  std::unique_ptr<IfliImageBytes> ifli_;
  std::unique_ptr<ConversionRunner> runner_;
  // Loads are counted, so that loading the same file again counts as new.
  QString picturePath_;
  std::uint64_t pictureSerial_ = 0;
  QString requestPath_;
  std::uint64_t requestSerial_ = 0;
  QString convertedPath_;
  std::uint64_t convertedSerial_ = 0;
  bool hasPicture_ = false;
  bool hasConversion_ = false;
  std::uint64_t conversionCount_ = 0;
  bool saved_ = false;
  bool asLoaded_ = false;
};

}  // namespace duoframe
