#include "conversion_document.h"

#include <string>

#include <QFile>

#include "conversion_runner.h"
#include "duoframe/ifli_files.h"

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

ConversionDocument::ConversionDocument(QObject* parent)
    : QObject(parent),
      SourceBitmap(std::make_unique<Picture>()),
      PreviewBitmap(std::make_unique<Picture>()),
      ifli_(std::make_unique<IfliImageBytes>()),
      runner_(std::make_unique<ConversionRunner>()) {
  SourceBitmap->fill(kWhite);
  PreviewBitmap->fill(kWhite);
  connect(runner_.get(), &ConversionRunner::Progress, this, &ConversionDocument::Progress);
  connect(runner_.get(), &ConversionRunner::Finished, this, &ConversionDocument::Apply);
}

ConversionDocument::~ConversionDocument() = default;

DocumentError ConversionDocument::Load(const QString& path) {
  auto picture = std::make_unique<SourcePicture>();
  std::string error;
  if (!LoadSourcePicture(LocalPath(path), LoadRequest{}, *picture, error)) return FromLocal(error);
  original_ = std::move(picture);
  picturePath_ = path;
  ++pictureSerial_;
  ImageLoaded = 1;
  Reframe(framing_);
  return std::nullopt;
}

void ConversionDocument::Reframe(const FramingSettings& framing) {
  framing_ = framing;
  if (!original_) return;
  FramePicture(*original_, framing_, *SourceBitmap);
  emit PictureChanged();
}

void ConversionDocument::Convert(const ConvertSettings& settings) {
  if (ImageLoaded == 0) return;
  settings_ = settings;
  requestPath_ = picturePath_;
  requestSerial_ = pictureSerial_;
  runner_->Start(*SourceBitmap, settings);
  if (settings.mode != ConversionMode::kInterlace) runner_->Finish();
}

bool ConversionDocument::IsConverting() const {
  return runner_->IsBusy();
}

void ConversionDocument::Apply(const RunnerResult& result) {
  *ifli_ = result.IfliImage;
  *PreviewBitmap = result.Preview;
  ImageConverted = 1;
  if (requestSerial_ != convertedSerial_) newName_ = true;
  convertedSettings_ = settings_;
  convertedPath_ = requestPath_;
  convertedSerial_ = requestSerial_;
  emit ConversionChanged();
}

bool ConversionDocument::IsPreviewOfEarlierPicture() const {
  return ImageConverted != 0 && convertedSerial_ != pictureSerial_;
}

const IfliImageBytes& ConversionDocument::IfliImage() const {
  return *ifli_;
}

DocumentError ConversionDocument::Save(const QString& path, SaveKind kind) const {
  if (ImageConverted == 0) return QStringLiteral("There is no conversion to save yet");
  std::string error;
  const bool saved = kind == SaveKind::kRaw ? WriteRawFile(LocalPath(path), *ifli_, error)
                                           : WriteExecutableFile(LocalPath(path), *ifli_, error);
  if (!saved) return FromLocal(error);
  return std::nullopt;
}

}  // namespace duoframe
