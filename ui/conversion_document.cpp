/*
 * Holds the loaded picture, its framed form and the latest conversion, and tells listeners by
 * signals when one changes. A normal load goes through Reframe into sourceBitmap, Convert hands
 * that to the runner, and the runner's result comes back through Apply. An IFLI file skips the
 * runner: LoadIfliPicture renders it and calls Apply itself. Path and serial travel in three
 * stages, from picture to request to converted, so a result stays tied to the picture it was
 * started from even if another is loaded meanwhile.
 */
#include "conversion_document.h"

#include <string>

#include <QFile>

#include <QDir>
#include <QFileInfo>

#include "conversion_runner.h"
#include "duoframe/disk_image.h"
#include "duoframe/display.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_file_kind.h"
#include "duoframe/ifli_files.h"
#include "duoframe/output_files.h"
#include "duoframe/picture_reader.h"

namespace duoframe {
namespace {

constexpr PixelWord kWhite = 0x00FFFFFF;

std::string LocalPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString FromLocal(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool IsIfliPictureFile(const QString& path) {
  const std::string local = LocalPath(path);
  // The name is tried first; the file's content is looked at only when the name does not decide.
  return IsIfliPicturePath(local) || IfliFileFormatOfFile(local).has_value();
}

ConversionDocument::ConversionDocument(QObject* parent)
    : QObject(parent),
      sourceBitmap(std::make_unique<Picture>()),
      previewBitmap(std::make_unique<Picture>()),
      ifli_(std::make_unique<IfliImageBytes>()),
      runner_(std::make_unique<ConversionRunner>()) {
  sourceBitmap->fill(kWhite);
  previewBitmap->fill(kWhite);
  connect(runner_.get(), &ConversionRunner::Progress, this, &ConversionDocument::Progress);
  connect(runner_.get(), &ConversionRunner::Finished, this,
          [this](const RunnerResult& result) { Apply(result, false); });
}

// Defined here because the header only declares ConversionRunner, and unique_ptr needs the
// complete type to delete it.
ConversionDocument::~ConversionDocument() = default;

DocumentError ConversionDocument::Load(const QString& path) {
  if (IsIfliPictureFile(path)) return LoadIfliPicture(path);
  auto picture = std::make_unique<SourcePicture>();
  std::string error;
  // Read into a separate object, so a failure returns with the current picture, path and serial
  // untouched.
  if (!LoadSourcePicture(LocalPath(path), LoadRequest{}, *picture, error)) return FromLocal(error);
  original_ = std::move(picture);
  picturePath_ = path;
  // Raised before Reframe emits PictureChanged, so that listeners already see an existing
  // conversion as belonging to an earlier picture.
  ++pictureSerial_;
  hasPicture_ = true;
  Reframe(framing_);
  return std::nullopt;
}

DocumentError ConversionDocument::LoadIfliPicture(const QString& path) {
  auto result = std::make_unique<RunnerResult>();
  std::string error;
  const std::string local = LocalPath(path);
  // By its name (a disk's picture too), else by its content.
  const std::optional<IfliFileFormat> format =
      IsIfliPicturePath(local) ? std::nullopt : IfliFileFormatOfFile(local);
  if (!(format ? ReadIfliFile(local, *format, result->IfliImage, error)
               : ReadIfliFile(local, result->IfliImage, error))) {
    // What is wrong with the content comes after the file's name.
    if (!error.starts_with("Cannot ")) error = "Cannot read " + LocalPath(path) + ": " + error;
    return FromLocal(error);
  }
  auto frameA = std::make_unique<Picture>();
  auto frameB = std::make_unique<Picture>();
  RenderC64Frames(result->IfliImage, settings_.palette, *frameA, *frameB);
  BlendFrames(*frameA, *frameB, result->Preview);

  // What a C64 shows becomes the picture a later Convert starts from.
  auto picture = std::make_unique<SourcePicture>();
  picture->width = picture->sampleWidth = kPictureWidth;
  picture->height = picture->sampleHeight = kPictureHeight;
  picture->corner = result->Preview;
  picture->samples.reserve(3 * static_cast<std::size_t>(kPixelCount));
  // Multiplying by 257 stretches 8 bits evenly over 16: 0 stays 0, 128 becomes 32896 and 255
  // becomes 65535.
  for (const PixelWord pixel : result->Preview)
    for (const std::uint8_t channel : {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)})
      picture->samples.push_back(static_cast<std::uint16_t>(channel * 257));

  runner_->Cancel();  // a conversion still running must not replace this picture
  original_ = std::move(picture);
  picturePath_ = path;
  ++pictureSerial_;
  hasPicture_ = true;
  asLoaded_ = true;
  // Apply copies these to the converted path and serial, so the file counts both as the loaded
  // picture and as the source of the conversion shown.
  requestPath_ = path;
  requestSerial_ = pictureSerial_;
  Reframe(framing_);
  Apply(*result, true);
  return std::nullopt;
}

void ConversionDocument::UsePicture(const Picture& picture) {
  *sourceBitmap = picture;
  hasPicture_ = true;
  emit PictureChanged();
}

void ConversionDocument::Reframe(const FramingSettings& framing) {
  framing_ = framing;
  // Emitted even without a loaded file, since the framing is remembered for the first load.
  emit FramingChanged();
  if (!original_) return;
  FramePicture(*original_, framing_, *sourceBitmap);
  emit PictureChanged();
}

void ConversionDocument::Convert(const ConvertSettings& settings) {
  if (!hasPicture_) return;
  settings_ = settings;
  // Noted at the start because an interlace result arrives later, when picturePath_ and
  // pictureSerial_ may already name another picture.
  requestPath_ = picturePath_;
  requestSerial_ = pictureSerial_;
  runner_->Start(*sourceBitmap, settings);
  // Finish waits for the quick modes, so Apply has run and the preview is new when Convert
  // returns.
  if (settings.mode != ConversionMode::kInterlace) runner_->Finish();
}

bool ConversionDocument::IsConverting() const {
  return runner_->IsBusy();
}

// Takes results from the runner and from LoadIfliPicture. Everything is stored before
// ConversionChanged goes out, so listeners can read any of it. A picture taken as read counts as
// saved, a fresh conversion does not.
void ConversionDocument::Apply(const RunnerResult& result, bool asLoaded) {
  asLoaded_ = asLoaded;
  *ifli_ = result.IfliImage;
  *previewBitmap = result.Preview;
  hasConversion_ = true;
  ++conversionCount_;
  saved_ = asLoaded;
  convertedSettings_ = settings_;
  convertedPath_ = requestPath_;
  convertedSerial_ = requestSerial_;
  emit ConversionChanged();
}

void ConversionDocument::SetEditedImage(const IfliImageBytes& image) {
  if (!hasConversion_) return;
  *ifli_ = image;
  auto frameA = std::make_unique<Picture>();
  auto frameB = std::make_unique<Picture>();
  // Uses the palette of the conversion shown, not settings_, which may already belong to a newer
  // Convert still running.
  RenderC64Frames(image, convertedSettings_.palette, *frameA, *frameB);
  BlendFrames(*frameA, *frameB, *previewBitmap);
  saved_ = false;
  emit ConversionEdited();
}

bool ConversionDocument::IsPreviewOfEarlierPicture() const {
  // Compares serials, not paths: loading the same file twice gives two serials, so the preview
  // counts as earlier until the next conversion.
  return hasConversion_ && convertedSerial_ != pictureSerial_;
}

const IfliImageBytes& ConversionDocument::IfliImage() const {
  return *ifli_;
}

// Leaves the saved state alone; the caller reports success with MarkSaved.
DocumentError ConversionDocument::Save(const QString& path, OutputFormat kind) const {
  if (!hasConversion_) return QStringLiteral("There is no conversion to save yet");
  std::string error;
  bool saved = false;
  if (IsDiskImage(kind)) {
    // Names come from the converted file, not the one loaded now. For art/cat.v2.png, DiskName
    // receives cat.v2 for the program and art for the disk.
    const QFileInfo picture(convertedPath_);
    const std::vector<DiskFile> files = {
        {DiskName(picture.completeBaseName().toStdString()), ProgramFileFor(kind, *ifli_)}};
    saved = WriteDiskImage(LocalPath(path),
                           DiskName(picture.absoluteDir().dirName().toStdString(), "DUOFRAME"),
                           files, error);
  } else {
    saved = WriteOutputFile(LocalPath(path), kind, *ifli_, error);
  }
  if (!saved) return FromLocal(error);
  return std::nullopt;
}

}  // namespace duoframe
