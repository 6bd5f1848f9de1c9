// The C boundary of the WebAssembly build, called by the page's worker
// (site/worker.js). One session per module instance: a loaded picture, its
// framing, the last conversion and the bytes of the last file asked for.
//
// Bytes go in through df_buffer: the caller asks for a buffer of n bytes,
// writes into the module's memory there and calls a df_load_* function (or
// df_settings). Settings come as one text in the settings file's form
// (settings_text.h: "key = value" lines; a key not named keeps its default),
// checked by the core's settings table, which df_schema gives as JSON.
// Pictures come out as pointers to 320x200 pixel words (0x00RRGGBB), files
// as a pointer and df_output_size(). A function that fails returns 0 and
// leaves its message in df_error(); nothing the session holds changes.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cctype>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "duoframe/bmp_picture.h"
#include "duoframe/byte_source.h"
#include "duoframe/color_adjustments.h"
#include "duoframe/disk_image.h"
#include "duoframe/disk_reading.h"
#include "duoframe/ifli_file_reading.h"
#include "duoframe/display.h"
#include "duoframe/edit.h"
#include "duoframe/edit_text.h"
#include "duoframe/engine.h"
#include "duoframe/framing.h"
#include "duoframe/ifli_file_formats.h"
#include "duoframe/ifli_files.h"
#include "duoframe/output_formats.h"
#include "duoframe/palette_file.h"
#include "duoframe/settings.h"
#include "duoframe/settings_text.h"
#include "duoframe/source_picture.h"
#include "jpeg_picture.h"
#include "kept_picture.h"

namespace {

using namespace duoframe;

// The worker's stop flag and progress line (worker.js sets the two hooks).
EM_JS(int, StopFlagRaised, (), { return Module.stopRequested ? Module.stopRequested() : 0; });
EM_JS(void, ShowProgress, (int stage, int done, int total),
      { if (Module.progress) Module.progress(stage, done, total); });

class WorkerSink : public ProgressSink {
 public:
  void Reached(ConversionStage stage, int done, int total) override {
    ShowProgress(static_cast<int>(stage), done, total);
  }
  bool StopRequested() override { return StopFlagRaised() != 0; }
};

EngineSettings DefaultEngineSettings() {
  EngineSettings engine;
  std::string error;
  ToEngineSettings(SettingsValue{}, engine, error);
  return engine;
}

// The pictures a caller can ask for by number (df_picture).
enum PictureKind { kFramed, kAdjusted, kPreview, kFrameA, kFrameB, kC64View, kPictureKinds };

struct Session {
  Converter converter{1};  // one thread: a worker has no others
  std::vector<std::uint8_t> buffer;
  SourcePicture source;
  bool loaded = false;
  Palette filePalette = kStandardPalette;  // the last .vpl file read
  std::string filePaletteName;             // and its name
  SettingsValue settings;                  // the last df_settings
  std::vector<EditOp> edits;               // the last df_edits, applied to each result
  std::string editsName;
  EngineSettings engine = DefaultEngineSettings();
  std::unique_ptr<Picture> pictures[kPictureKinds];
  std::unique_ptr<ConversionResult> result = std::make_unique<ConversionResult>();
  bool converted = false;
  IfliImageBytes readImage{};  // the IFLI file opened last
  // The last conversion before its edits, for df_apply_edits.
  IfliImageBytes unedited{};
  std::unique_ptr<Picture> uneditedPreview = std::make_unique<Picture>();
  bool uneditedValid = false;
  std::string diskPictures = "[]";
  std::vector<int> region;  // the last df_region
  StrokeCost editCost;      // what the edits on the last result cost
  Palette palette = kStandardPalette;  // the last conversion's
  std::vector<std::uint8_t> output;
  std::string error;

  Session() {
    for (auto& picture : pictures) picture = std::make_unique<Picture>();
  }
  Picture& operator[](PictureKind kind) { return *pictures[kind]; }
};

Session& TheSession() {
  static Session session;
  return session;
}

// JSON text of `text`.
std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') json += '\\';
    json += c;
  }
  return json + "\"";
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

int Fail(Session& session, std::string message) {
  session.error = std::move(message);
  return 0;
}

// The edits applied to the result, as duoframe-convert --edits applies them
// (a re-plan from the framed picture, none for an IFLI file), and the
// preview then shown as the C64 shows the edited picture.
bool ApplySessionEdits(Session& session, const Picture* source) {
  session.editCost = {};
  if (session.edits.empty()) return true;
  EditSession edit{session.result->image, source, session.engine.convert, &session.converter};
  std::string error;
  if (!ApplyEdits(session.edits, edit, error)) {
    session.converted = false;
    return Fail(session, session.editsName + ": " + error) != 0;
  }
  session.result->image = edit.image;
  session.editCost = edit.cost;
  Picture frameA, frameB;
  RenderC64Frames(session.result->image, session.engine.convert.palette, frameA, frameB);
  BlendFrames(frameA, frameB, session[kPreview]);
  return true;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE std::uint8_t* df_buffer(std::size_t size) {
  Session& session = TheSession();
  session.buffer.assign(size, 0);
  return session.buffer.data();
}

EMSCRIPTEN_KEEPALIVE const char* df_error() {
  return TheSession().error.c_str();
}

// A picture the browser decoded: width x height RGBA pixels in the buffer.
EMSCRIPTEN_KEEPALIVE int df_load_rgba(int width, int height) {
  Session& session = TheSession();
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 !=
      session.buffer.size())
    return Fail(session, "Cannot read picture: its pixels do not match its size");
  SourcePicture source;
  std::string error;
  if (!SourcePictureFromRgba(session.buffer, width, height, LoadRequest{}, source, error))
    return Fail(session, error);
  session.source = std::move(source);
  session.loaded = true;
  session.uneditedValid = false;
  session.buffer = {};
  return 1;
}

// A BMP file (or an empty file, an empty white picture) in the buffer,
// read by our own reader.
EMSCRIPTEN_KEEPALIVE int df_load_bmp() {
  Session& session = TheSession();
  LoadRequest request;  // the corner and the whole picture
  SourcePicture source;
  std::string error;
  if (!LoadBmpPicture(MemorySource(session.buffer), request, source, error))
    return Fail(session, error);
  source.emptyFile = session.buffer.empty();
  session.source = std::move(source);
  session.loaded = true;
  session.uneditedValid = false;
  session.buffer = {};
  return 1;
}

// A JPEG file in the buffer, read as the command line reads it
// (jpeg_picture.h): 1 when read, 0 when it fails (df_error says why), 2 when
// it is one to decode another way.
EMSCRIPTEN_KEEPALIVE int df_load_jpeg() {
  Session& session = TheSession();
  SourcePicture source;
  std::string error;
  switch (LoadJpegPicture(session.buffer, source, error)) {
    case JpegLoad::kFailed:
      return Fail(session, error);
    case JpegLoad::kNotRead:
      return 2;
    case JpegLoad::kLoaded:
      break;
  }
  session.source = std::move(source);
  session.loaded = true;
  session.uneditedValid = false;
  session.buffer = {};
  return 1;
}

// A .vpl palette file: its name (nameLength bytes) and then its text in the
// buffer.
EMSCRIPTEN_KEEPALIVE int df_load_palette(std::size_t nameLength) {
  Session& session = TheSession();
  if (nameLength > session.buffer.size()) return Fail(session, "Palette file name out of range");
  const std::string_view all(reinterpret_cast<const char*>(session.buffer.data()),
                             session.buffer.size());
  if (all.size() - nameLength > kMaxPaletteFileSize)
    return Fail(session, std::string(all.substr(0, nameLength)) + ": more than 1 MB, not a palette");
  Palette palette;
  std::string error;
  if (!ParsePaletteText(all.substr(nameLength), all.substr(0, nameLength), palette, error))
    return Fail(session, error);
  session.filePalette = palette;
  session.filePaletteName = std::string(all.substr(0, nameLength));
  return 1;
}

// The settings, as the text of a settings file in the buffer, for the
// next df_frame and df_convert. A palette file they name must have been read
// by df_load_palette under that name.
EMSCRIPTEN_KEEPALIVE int df_settings() {
  Session& session = TheSession();
  const std::string_view text(reinterpret_cast<const char*>(session.buffer.data()),
                              session.buffer.size());
  SettingsValue value;
  EngineSettings engine;
  std::string error;
  if (!ReadSettingsText(text, "settings", value, error) || !ToEngineSettings(value, engine, error))
    return Fail(session, error);
  // A tune or a slideshow disk the page cannot make yet: said, not left out
  // of the file without a word.
  if (engine.slideshow) return Fail(session, "slideshow: the page writes no slideshow disks yet");
  if (!engine.sidFile.empty()) return Fail(session, "sid: the page plays no tunes yet");
  if (!engine.paletteFile.empty()) {
    if (engine.paletteFile != session.filePaletteName)
      return Fail(session, "palette: " + engine.paletteFile + " is not loaded");
    engine.convert.palette = session.filePalette;
  }
  session.settings = std::move(value);
  session.engine = std::move(engine);
  return 1;
}

// The edits for every result from now on: their file's name (nameLength
// bytes) and then their text (edit_text.h) in the buffer; no text, none.
EMSCRIPTEN_KEEPALIVE int df_edits(std::size_t nameLength) {
  Session& session = TheSession();
  if (nameLength > session.buffer.size()) return Fail(session, "Edit file name out of range");
  const std::string_view all(reinterpret_cast<const char*>(session.buffer.data()),
                             session.buffer.size());
  std::vector<EditOp> ops;
  std::string error;
  if (!ParseEdits(all.substr(nameLength), ops, error))
    return Fail(session, std::string(all.substr(0, nameLength)) + ": " + error);
  session.edits = std::move(ops);
  session.editsName = std::string(all.substr(0, nameLength));
  return 1;
}

// The colour number (0-15) the last result shows at picture pixel (x, y);
// -1 outside the picture or before a result.
EMSCRIPTEN_KEEPALIVE int df_pixel_color(int x, int y) {
  Session& session = TheSession();
  if (!session.converted || !InRange(x, 0, kPictureWidth - 1) || !InRange(y, 0, kPictureHeight - 1))
    return -1;
  return PixelColorAt(session.result->image, x, y);
}

// What picture pixel (x, y) of the last result is, for the editor's cursor:
// bits 0-3 the colour frame A shows there (picture column x & ~1), 4-7
// frame B's (x | 1), and from bit 8 four colours of four bits each, the
// colours the pixel may show (AvailableColors) in their bit-pair order; -1
// outside the picture or before a result.
EMSCRIPTEN_KEEPALIVE int df_cell_info(int x, int y) {
  Session& session = TheSession();
  if (!session.converted || !InRange(x, 0, kPictureWidth - 1) || !InRange(y, 0, kPictureHeight - 1))
    return -1;
  const IfliImageBytes& image = session.result->image;
  int info = PixelColorAt(image, x & ~1, y) | PixelColorAt(image, x | 1, y) << 4;
  const std::array<std::uint8_t, 4> available = AvailableColors(image, x, y);
  for (std::size_t i = 0; i < available.size(); ++i) info |= available[i] << (8 + 4 * i);
  return info;
}

// The region a fill of picture pixel (x, y) paints in the last result
// (RegionOf): the count of its pixels, whose indices (y * 320 + x, rising)
// df_region_pixels() then holds. A fill is kept as one paint line a pixel,
// as the edit text form has it.
EMSCRIPTEN_KEEPALIVE int df_region(int x, int y) {
  Session& session = TheSession();
  session.region.clear();
  if (session.converted && InRange(x, 0, kPictureWidth - 1) && InRange(y, 0, kPictureHeight - 1))
    session.region = RegionOf(session.result->image, x, y);
  return static_cast<int>(session.region.size());
}

EMSCRIPTEN_KEEPALIVE const int* df_region_pixels() {
  return TheSession().region.data();
}

// Which picture pixels may be painted (CheckPaintable): 320x200 bytes,
// y * 320 + x, 1 where a pixel may be, for the editor to leave the others
// out of a stroke.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* df_paintable() {
  static const std::vector<std::uint8_t> mask = [] {
    std::vector<std::uint8_t> paintable(kPixelCount);
    std::string ignored;
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x) paintable[y * kPictureWidth + x] = CheckPaintable(x, y, ignored);
    return paintable;
  }();
  return mask.data();
}

// Why picture pixel (x, y) may not be painted, in words; "" when it may.
EMSCRIPTEN_KEEPALIVE const char* df_paint_refusal(int x, int y) {
  Session& session = TheSession();
  session.error.clear();  // kept until the next call
  CheckPaintable(x, y, session.error);
  return session.error.c_str();
}

// What the edits on the last result cost: `what` 0 the pixels they
// painted, 1 the pixels beside them changed to keep the IFLI rules.
EMSCRIPTEN_KEEPALIVE int df_edit_cost(int what) {
  const StrokeCost& cost = TheSession().editCost;
  return what == 0 ? cost.painted : cost.changedBeside;
}

// The names of the 16 colours as a JSON array, by colour number.
EMSCRIPTEN_KEEPALIVE const char* df_color_names() {
  static const std::string names = [] {
    std::string json = "[";
    for (std::size_t i = 0; i < C64ColorNames.size(); ++i) json += (i ? ", " : "") + JsonString(C64ColorNames[i]);
    return json + "]";
  }();
  return names.c_str();
}

// The editors' limits as JSON: the largest brush and detail weight (edit.h).
EMSCRIPTEN_KEEPALIVE const char* df_edit_limits() {
  static const std::string limits = "{\"brush\": " + std::to_string(kMaxBrushSize) +
                                    ", \"weight\": " + std::to_string(static_cast<int>(kMaxDetailWeight)) + "}";
  return limits.c_str();
}

// The table of every setting as JSON (settings_text.h).
EMSCRIPTEN_KEEPALIVE const char* df_schema() {
  static const std::string schema = SettingsSchemaJson();
  return schema.c_str();
}

// The forms df_encode writes, as a JSON array: number (df_encode's),
// word, name and file name extension.
EMSCRIPTEN_KEEPALIVE const char* df_output_forms() {
  static const std::string forms = [] {
    std::string json = "[";
    for (int number = 0; number <= static_cast<int>(OutputFormat::kPackedDiskImage); ++number) {
      const auto format = static_cast<OutputFormat>(number);
      std::string_view word;
      for (const OutputFormatWord& entry : kOutputFormatWords)
        if (entry.format == (IsDiskImage(format) ? OutputFormat::kDiskImage : format) ||
            (format == OutputFormat::kPackedExecutable && entry.format == OutputFormat::kExecutable))
          word = entry.word;
      const bool packed = format == OutputFormat::kPackedExecutable ||
                          format == OutputFormat::kPackedDiskImage;
      json += (number ? ", " : "") + std::string("{\"number\": ") + std::to_string(number) +
              ", \"word\": " + JsonString(word) + ", \"packed\": " + (packed ? "true" : "false") +
              ", \"name\": " + JsonString(LayoutOf(IfliFileFormatFor(format)).name) +
              ", \"disk\": " + (IsDiskImage(format) ? "true" : "false") +
              ", \"extension\": " + JsonString(ExtensionOf(format)) + "}";
    }
    return json + "]";
  }();
  return forms.c_str();
}

// The duoframe-convert command that converts the picture named in the
// buffer with the last settings.
EMSCRIPTEN_KEEPALIVE const char* df_command_line() {
  Session& session = TheSession();
  const std::string arguments[] = {std::string(reinterpret_cast<const char*>(session.buffer.data()),
                                               session.buffer.size())};
  session.error = CommandLineText(session.settings, arguments);  // kept until the next call
  return session.error.c_str();
}

// Frames the loaded picture and shows it with the colour adjustments, both
// as the settings say; df_picture(0) and (1) then hold the two.
EMSCRIPTEN_KEEPALIVE int df_frame() {
  Session& session = TheSession();
  if (!session.loaded) return Fail(session, "No picture loaded");
  session.uneditedValid = false;
  FramePicture(session.source, session.engine.framing, session[kFramed]);
  AdjustColors(session[kFramed], session.engine.convert.adjustments, session[kAdjusted]);
  return 1;
}

// Converts the framed picture with the settings. Returns 0 also when the
// caller's stop flag ended an interlace conversion (df_error then says
// "stopped"). On success df_picture(2) holds the preview, and
// df_render_c64_view() makes the rest.
EMSCRIPTEN_KEEPALIVE int df_convert() {
  Session& session = TheSession();
  if (!session.loaded) return Fail(session, "No picture loaded");
  WorkerSink sink;
  session.converted = false;
  if (!session.converter.Convert(session[kFramed], session.engine.convert, *session.result, &sink))
    return Fail(session, "stopped");
  session[kPreview] = session.result->preview;
  session.palette = session.engine.convert.palette;
  session.converted = true;
  session.unedited = session.result->image;
  *session.uneditedPreview = session.result->preview;
  session.uneditedValid = true;
  return ApplySessionEdits(session, &session[kFramed]) ? 1 : 0;
}

// The edits (df_edits) applied afresh to the last conversion, which the
// settings and the picture have not changed since: a touch-up's step
// without converting again. 0 when there is no such conversion.
EMSCRIPTEN_KEEPALIVE int df_apply_edits() {
  Session& session = TheSession();
  if (!session.loaded || !session.uneditedValid) return Fail(session, "Nothing converted");
  session.result->image = session.unedited;
  session[kPreview] = *session.uneditedPreview;
  session.converted = true;
  return ApplySessionEdits(session, &session[kFramed]) ? 1 : 0;
}

// The two frames a PAL C64 shows for the last conversion (df_picture(3) and
// (4)) and their blend (5).
EMSCRIPTEN_KEEPALIVE int df_render_c64_view() {
  Session& session = TheSession();
  if (!session.converted) return Fail(session, "Nothing converted");
  RenderC64Frames(session.result->image, session.palette, session[kFrameA], session[kFrameB]);
  BlendFrames(session[kFrameA], session[kFrameB], session[kC64View]);
  return 1;
}

EMSCRIPTEN_KEEPALIVE const PixelWord* df_picture(int kind) {
  Session& session = TheSession();
  if (!InRange(kind, 0, kPictureKinds - 1)) return nullptr;
  return session[static_cast<PictureKind>(kind)].data();
}

// The bytes of the last conversion as a file of OutputFormat `format`; for
// the disk image, the buffer holds the program's name (the disk's too,
// unless the settings give one). 0 before a
// conversion.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* df_encode(int format) {
  Session& session = TheSession();
  if (!session.converted) return Fail(session, "Nothing converted"), nullptr;
  if (!InRange(format, 0, static_cast<int>(OutputFormat::kPackedDiskImage)))
    return Fail(session, "Unknown file form"), nullptr;
  const auto outputFormat = static_cast<OutputFormat>(format);
  session.output = outputFormat == OutputFormat::kPackedExecutable || IsDiskImage(outputFormat)
                       ? ProgramFileFor(outputFormat, session.result->image)
                       : EncodeIfliFile(IfliFileFormatFor(outputFormat), session.result->image);
  if (IsDiskImage(outputFormat)) {
    // The program is named after the picture; the disk too, unless the
    // settings name it.
    const std::string name =
        DiskName(std::string_view(reinterpret_cast<const char*>(session.buffer.data()),
                                  session.buffer.size()));
    const std::string diskName =
        session.engine.diskName.empty() ? name : DiskName(session.engine.diskName, "DUOFRAME");
    std::vector<std::uint8_t> disk;
    std::string error;
    if (!BuildDiskImage(diskName, {DiskFile{name, std::move(session.output)}}, disk, error))
      return Fail(session, error), nullptr;
    session.output = std::move(disk);
  }
  return session.output.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t df_output_size() {
  return TheSession().output.size();
}

bool IsDiskName(std::string_view name) {
  if (name.size() < 4) return false;
  std::string ending(name.substr(name.size() - 4));
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".d64";
}

// The name of the IFLI picture file form ("Gunpaint") of the file name in
// the buffer, by its extension, "D64 disk" for a disk; "" when it names none.
EMSCRIPTEN_KEEPALIVE const char* df_ifli_form() {
  Session& session = TheSession();
  const std::string_view name(reinterpret_cast<const char*>(session.buffer.data()),
                              session.buffer.size());
  if (IsDiskName(name)) return "D64 disk";
  const std::optional<IfliFileFormat> format = IfliFileFormatOf(name);
  return format ? LayoutOf(*format).name.data() : "";
}

// An IFLI picture file: its name (nameLength bytes, which tell its form by
// the extension: a .prg plain or packed) and then its bytes in the buffer;
// for a D64 disk, its picture number `picture` (df_disk_pictures names
// them). It is shown as it is, without converting it (df_show_ifli), and
// saved in every form.
EMSCRIPTEN_KEEPALIVE int df_load_ifli(std::size_t nameLength, int picture) {
  Session& session = TheSession();
  if (nameLength > session.buffer.size()) return Fail(session, "File name out of range");
  const std::string name(reinterpret_cast<const char*>(session.buffer.data()), nameLength);
  std::span<const std::uint8_t> bytes = std::span(session.buffer).subspan(nameLength);
  IfliImageBytes image;
  OutputFormat form;
  std::string error;
  std::vector<std::uint8_t> file;
  std::string shownName = name;
  if (IsDiskName(name)) {
    DiskDirectory directory;
    if (!ReadDiskDirectory(bytes, directory, error)) return Fail(session, name + ": " + error);
    const std::vector<DiskPicture> pictures = DiskPictures(bytes, directory);
    if (pictures.empty()) return Fail(session, name + ": no IFLI picture on the disk");
    if (!InRange(picture, 0, static_cast<int>(pictures.size()) - 1))
      return Fail(session, name + ": no such picture on the disk");
    session.diskPictures = "[";
    for (std::size_t i = 0; i < pictures.size(); ++i)
      session.diskPictures += (i ? ", " : "") + JsonString(pictures[i].name);
    session.diskPictures += "]";
    const std::string& entry = pictures[static_cast<std::size_t>(picture)].name;
    if (!ReadDiskFile(bytes, directory, entry, file, error)) return Fail(session, name + ": " + error);
    bytes = file;
    shownName = name + ":" + entry;
    if (!DecodeIfliPicture(bytes, "", image, form, error)) return Fail(session, shownName + ": " + error);
  } else {
    session.diskPictures = "[]";
    if (!DecodeIfliPicture(bytes, name, image, form, error)) return Fail(session, name + ": " + error);
  }
  session.result->image = image;
  session.readImage = image;
  session.loaded = false;
  session.converted = true;
  session.buffer = {};
  return 1;
}

// The pictures on the D64 disk opened last, as a JSON array of their names
// ([] for any other file).
EMSCRIPTEN_KEEPALIVE const char* df_disk_pictures() {
  return TheSession().diskPictures.c_str();
}

// Shows the IFLI picture opened last in the settings' palette:
// df_picture(2) and (5) its blended frames, (3) and (4) the frames.
EMSCRIPTEN_KEEPALIVE int df_show_ifli() {
  Session& session = TheSession();
  if (session.loaded) return Fail(session, "Nothing opened");
  session.result->image = session.readImage;  // the edits apply to the file's picture
  session.converted = true;
  session.palette = session.engine.convert.palette;
  RenderC64Frames(session.result->image, session.palette, session[kFrameA], session[kFrameB]);
  BlendFrames(session[kFrameA], session[kFrameB], session[kC64View]);
  session[kPreview] = session[kC64View];
  if (!ApplySessionEdits(session, nullptr)) return 0;
  RenderC64Frames(session.result->image, session.palette, session[kFrameA], session[kFrameB]);
  BlendFrames(session[kFrameA], session[kFrameB], session[kC64View]);
  return 1;
}

// The loaded picture as it is kept (kept_picture.h), in df_output_size()
// bytes, for a fresh module to take with df_load_kept().
EMSCRIPTEN_KEEPALIVE const std::uint8_t* df_kept_source() {
  Session& session = TheSession();
  if (!session.loaded) return Fail(session, "No picture loaded"), nullptr;
  session.output = KeptPictureBytes(session.source);
  return session.output.data();
}

// A picture another module kept, in the buffer.
EMSCRIPTEN_KEEPALIVE int df_load_kept() {
  Session& session = TheSession();
  std::string error;
  if (!ReadKeptPicture(session.buffer, session.source, error)) return Fail(session, error);
  session.loaded = true;
  session.uneditedValid = false;
  session.buffer = {};
  return 1;
}

// Whether the loaded picture was an empty file, and its size.
EMSCRIPTEN_KEEPALIVE int df_source_info(int what) {
  const SourcePicture& source = TheSession().source;
  return what == 0 ? source.width : what == 1 ? source.height : source.emptyFile ? 1 : 0;
}

}  // extern "C"
