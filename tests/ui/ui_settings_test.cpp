// The window's settings as the settings table describes them: the value a
// control shows is the value converted with; every setting is remembered
// between runs; Settings > Restore Defaults, Save Settings... and Load
// Settings... use the settings file's form; Edit > Copy Command Line gives
// the duoframe-convert command that writes the same bytes as the save.

#include <QtTest>
#include <QtWidgets>

#include "duoframe/settings.h"
#include "duoframe/settings_text.h"
#include "window_fixture.h"

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
    qFatal("cannot write %s", qPrintable(path));
}

QByteArray Text(const duoframe::SettingsValue& value) {
  return QByteArray::fromStdString(duoframe::WriteSettingsText(value));
}

// Shows the choice of `key`'s entry with the word `word` in `box`, as the
// user would choose it.
void ChooseWord(QComboBox* box, std::string_view key, std::string_view word) {
  int index = -1;
  for (const duoframe::SettingChoice& choice : duoframe::FindSetting(key)->choices) {
    if (choice.word == word) index = box->findData(choice.number);
  }
  QVERIFY2(index >= 0, word.data());
  box->setCurrentIndex(index);
}

// Runs `command` in a shell that finds the converter built beside the test.
void RunConverter(const QString& command) {
  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", QFileInfo(QStringLiteral(DUOFRAME_CONVERT)).absolutePath() + ":" +
                                 environment.value("PATH"));
  shell.setProcessEnvironment(environment);
  shell.start("/bin/sh", {"-c", command});
  QVERIFY(shell.waitForFinished(60000));
  QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
}

// Changes one setting of every kind away from its default, through the
// controls (the dialogs' included).
void ChangeEverySetting(WindowParts& form) {
  form.dithering->strength->SetText("$20");
  form.dithering->serpentine->click();
  ChooseWord(form.dithering->colorMatch, "color-match", "perceptual");
  form.interlaceButton->click();
  form.redOffset->SetText("$1F");
  form.greenSlider->setValue(-7);
  form.blueOffset->SetText("0x10");
  form.flickerSlider->setValue(70);
  form.adjustments->brightness->setValue(12);
  form.adjustments->contrast->setValue(-30);
  form.adjustments->saturation->setValue(40);
  form.adjustments->gamma->setValue(13);
  form.window.findChild<QAction*>("FramingFill")->trigger();
  form.window.findChild<QAction*>("AspectNtsc")->trigger();
  form.window.findChild<QAction*>("CropTop")->trigger();
  form.palettes->builtInActions[1]->trigger();
}

QAction* Action(const WindowParts& form, const char* name) {
  return Part<QAction>(form.window, name);
}

}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  QString Path(const QString& name) const { return QDir(folder_.path()).filePath(name); }

 private slots:
  void init() { ForgetRememberedSettings(); }

  // At every position of every colour adjustment slider the number shown is
  // the number the conversion uses, and the one the settings file holds.
  void ShownValueIsTheValueUsed() {
    duoframe::MainWindow window;
    WindowParts form(window);
    duoframe::AdjustColorsDialog& dialog = *form.adjustments;
    const QList<QSlider*> sliders = {dialog.brightness, dialog.contrast, dialog.saturation,
                                     dialog.gamma};
    const std::string_view keys[] = {"brightness", "contrast", "saturation", "gamma"};
    for (int row = 0; row < sliders.size(); ++row) {
      QSlider* slider = sliders[row];
      for (int position = slider->minimum(); position <= slider->maximum(); ++position) {
        slider->setValue(position);
        const QString shown = dialog.values[static_cast<std::size_t>(row)]->text();
        const duoframe::ColorAdjustments used = form->CurrentSettings().adjustments;
        const double value = row == 0   ? used.brightness
                             : row == 1 ? used.contrast
                             : row == 2 ? used.saturation
                                        : used.gamma;
        QVERIFY2(value == shown.toDouble(), qPrintable(shown));
        duoframe::SettingValue parsed;
        std::string error;
        QVERIFY(duoframe::ParseSettingValue(*duoframe::FindSetting(keys[row]),
                                            shown.toStdString(), parsed, error));
        QCOMPARE(form->Settings().Get(keys[row]).number, parsed.number);
      }
      slider->setValue(0);
    }
  }

  // Every setting comes back in the next run; Settings > Restore Defaults
  // sets every one to its default, and so the run after starts.
  void EverySettingIsRememberedAndRestoreDefaultsResetsAll() {
    duoframe::SettingsValue changed;
    {
      ScriptedWindow window;
      ChangeEverySetting(window.parts);
      changed = window.window.Settings();
      QCOMPARE(changed.Number("red"), 31.0);
      QCOMPARE(changed.Number("blue"), 16.0);
      for (const duoframe::Setting& setting : duoframe::SettingsTable()) {
        const bool shown = setting.scope == duoframe::SettingScope::kConversion &&
                           setting.key != "format" && setting.key != "pack" &&
                           setting.key != "disk-name" && setting.key != "sid" &&
                           setting.key != "slideshow" && setting.key != "show-seconds";
        QVERIFY2(!shown || !changed.IsDefault(setting), setting.key.data());
      }
    }
    {
      ScriptedWindow window;
      QCOMPARE(Text(window.window.Settings()), Text(changed));
      QVERIFY(window.parts.interlaceButton->isChecked() && window.parts.flickerGroup->isEnabled());
      QCOMPARE(window.parts.redBox->text(), "31");
      QVERIFY(window.window.findChild<QAction*>("CropTop")->isChecked());
      QVERIFY(window.parts.palettes->builtInActions[1]->isChecked());
      // Shown, and greyed out: the interlace mode does not use it.
      QVERIFY(window.parts.dithering->serpentine->isChecked() &&
              !window.parts.dithering->serpentine->isEnabled());
      Action(window.parts, "restoreAllDefaultsAction")->trigger();
      QCOMPARE(Text(window.window.Settings()), Text(duoframe::SettingsValue()));
      QVERIFY(window.parts.floydSteinbergButton->isChecked());
      QCOMPARE(window.parts.flickerBox->text(),
               QString::number(duoframe::SettingsValue().Number("flicker")));
      QVERIFY(window.window.findChild<QAction*>("FramingTopLeft")->isChecked());
      QVERIFY(window.parts.palettes->builtInActions[0]->isChecked());
      QVERIFY(!window.parts.dithering->serpentine->isChecked() &&
              window.parts.dithering->serpentine->isEnabled());
      QVERIFY(window.errors.isEmpty());
    }
    ScriptedWindow window;
    QCOMPARE(Text(window.window.Settings()), Text(duoframe::SettingsValue()));
  }

  // Save Settings writes the settings file's form (the extension added to a
  // bare name); Load Settings brings it back; a file that does not read is
  // named with its fault and changes nothing.
  void SettingsFilesSaveAndLoad() {
    ScriptedWindow window;
    ChangeEverySetting(window.parts);
    const duoframe::SettingsValue changed = window.window.Settings();
    window.answers = {Path("mine")};
    Action(window.parts, "saveSettingsAction")->trigger();
    const QByteArray saved = ReadBytes(Path("mine.dfs"));
    QCOMPARE(saved, Text(changed));

    Action(window.parts, "restoreAllDefaultsAction")->trigger();
    window.answers = {Path("mine.dfs")};
    Action(window.parts, "loadSettingsAction")->trigger();
    QCOMPARE(Text(window.window.Settings()), saved);
    QVERIFY(window.errors.isEmpty());

    struct Bad {
      const char* name;
      QByteArray text;
      const char* says;
    };
    const Bad bad[] = {{"range.dfs", "dither = none\nred = 500\n", ":2: red: "},
                       {"word.dfs", "frame = sideways\n", ":1: frame: "},
                       {"key.dfs", "colour = 3\n", ":1: "}};
    for (const Bad& file : bad) {
      WriteText(Path(file.name), file.text);
      window.answers = {Path(file.name)};
      window.errors.clear();
      Action(window.parts, "loadSettingsAction")->trigger();
      QCOMPARE(window.errors.size(), 1);
      QVERIFY2(window.errors[0].contains(Path(file.name) + file.says), qPrintable(window.errors[0]));
      QCOMPARE(Text(window.window.Settings()), saved);
    }
  }

  // The command on the clipboard, run as it stands, writes byte for byte
  // what the window's save wrote, also when the controls have moved on
  // since the conversion.
  void CommandLineRepeatsTheSave_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::newRow("program") << "saveProgramAction" << "window.prg";
    QTest::newRow("raw") << "saveRawAction" << "window.ifli";
    QTest::newRow("gunpaint") << "exportGunpaintAction" << "window.gun";
    QTest::newRow("packed program") << "exportPackedProgramAction" << "packed one.prg";
  }
  void CommandLineRepeatsTheSave() {
    QFETCH(QString, action);
    QFETCH(QString, name);
    ScriptedWindow window;
    WindowParts& form = window.parts;
    QVERIFY(!Action(form, "copyCommandLineAction")->isEnabled());  // no picture to name
    window.Open(WriteBmp(QDir(folder_.path()), "photo.bmp", {400, 260}, 77));
    form.nearestColorButton->click();
    form.redOffset->SetText("$1F");
    form.adjustments->gamma->setValue(7);  // 1.12 or so: a value with decimals
    form.window.findChild<QAction*>("FramingFill")->trigger();
    form.palettes->builtInActions[2]->trigger();
    form.convertButton->click();
    QTRY_VERIFY(form.document->HasConversion() && !form.document->IsConverting());

    const QString path = Path(name);
    QFile::remove(path);
    window.answers = {path};
    Action(form, action.toLatin1().constData())->trigger();
    const QByteArray saved = ReadBytes(path);
    QVERIFY(!saved.isEmpty());
    const QString gamma = form.adjustments->values[3]->text();
    form.adjustments->gamma->setValue(60);  // not converted with
    Action(form, "copyCommandLineAction")->trigger();
    const QString command = QApplication::clipboard()->text();
    QVERIFY2(command.contains("--gamma " + gamma), qPrintable(command));
    QVERIFY(QFile::remove(path));

    RunConverter(command);
    QVERIFY2(ReadBytes(path) == saved, qPrintable(command));
    QVERIFY(window.errors.isEmpty());
  }

  // The dithers of Picture > Dithering... convert as the command line's
  // words do, reach the copied command line and come back in the next run.
  // A dither chosen there checks Floyd Steinberg; another mode chosen after
  // it converts with that mode.
  void DitheringDialogConvertsLikeTheCommandLine_data() {
    QTest::addColumn<QString>("dither");  // the dialog's choice, by its word
    QTest::addColumn<int>("strength");
    QTest::addColumn<bool>("serpentine");
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("then");  // a mode button clicked afterwards, or none
    QTest::addColumn<QString>("flags");
    QTest::newRow("atkinson") << "atkinson" << 50 << true << "rgb" << QString()
                              << "-d atkinson --dither-strength 50 --serpentine";
    QTest::newRow("bayer, perceptual") << "bayer8" << 100 << false << "perceptual" << QString()
                                       << "-d bayer8 --color-match perceptual";
    QTest::newRow("nearest, perceptual")
        << "burkes" << 30 << true << "perceptual"
        << "nearestColorButton"
        << "-d none --dither-strength 30 --serpentine --color-match perceptual";
  }
  void DitheringDialogConvertsLikeTheCommandLine() {
    QFETCH(QString, dither);
    QFETCH(int, strength);
    QFETCH(bool, serpentine);
    QFETCH(QString, match);
    QFETCH(QString, then);
    QFETCH(QString, flags);
    const QString picture = WriteBmp(QDir(folder_.path()), "dithered.bmp", {330, 210}, 140);
    const QString path = Path("dithered.ifli");
    duoframe::SettingsValue used;
    QByteArray saved;
    {
      ScriptedWindow window;
      WindowParts& form = window.parts;
      window.Open(picture);
      form.interlaceButton->click();
      form.dithering->ditheringAction->trigger();
      QVERIFY(form.dithering->isVisible() && !form.dithering->strength->isEnabled());
      ChooseWord(form.dithering->dither, "dither", dither.toStdString());
      QVERIFY(form.floydSteinbergButton->isChecked() && form.dithering->strength->isEnabled());
      form.dithering->strength->SetText(QString::number(strength));
      form.dithering->serpentine->setChecked(serpentine);
      ChooseWord(form.dithering->colorMatch, "color-match", match.toStdString());
      if (!then.isEmpty()) Part<QRadioButton>(form.window, then.toLatin1().constData())->click();
      form.convertButton->click();
      QTRY_VERIFY(form.document->HasConversion() && !form.document->IsConverting());
      QFile::remove(path);
      window.answers = {path};
      form.saveRawAction->trigger();
      saved = ReadBytes(path);
      QVERIFY(!saved.isEmpty());
      used = window.window.Settings();

      Action(form, "copyCommandLineAction")->trigger();
      const QString copied = QApplication::clipboard()->text();
      QVERIFY(QFile::remove(path));
      RunConverter(copied);
      QVERIFY2(ReadBytes(path) == saved, qPrintable(copied));
      QVERIFY(window.errors.isEmpty());
    }
    QVERIFY(QFile::remove(path));
    RunConverter(
        QStringLiteral("duoframe-convert %1 -f raw -o '%2' '%3'").arg(flags, path, picture));
    QVERIFY2(ReadBytes(path) == saved, qPrintable(flags));

    ScriptedWindow next;
    for (const char* key : {"dither", "dither-strength", "serpentine", "color-match"})
      QVERIFY2(next.window.Settings().Get(key) == used.Get(key), key);
    // The dialog shows the dither it converted with, in the mode it belongs to.
    if (then.isEmpty())
      QCOMPARE(next.parts.dithering->dither->currentData().toDouble(), used.Number("dither"));
    // The window's Defaults sets the dither to its default, this one's too.
    next.parts.defaultsButton->click();
    QCOMPARE(next.window.Settings().Get("dither"), duoframe::SettingsValue().Get("dither"));
  }

  // A touched-up picture: the command on the clipboard replays the edit
  // file last saved and writes the window's bytes; the title marks every
  // touch-up after a save as unsaved.
  void CommandLineRepeatsATouchUp() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(QDir(folder_.path()), "touch.bmp", {320, 200}, 40));
    form.adjustments->gamma->setValue(5);
    form.convertButton->click();
    const QString program = Path("touched.prg"), edits = Path("touched-edits");
    window.answers = {program};
    Action(form, "saveProgramAction")->trigger();
    QVERIFY(!form->isWindowModified());

    Action(form, "editModeAction")->trigger();
    auto* canvas = form->findChild<QWidget*>("editCanvas");
    QVERIFY(canvas != nullptr);
    Part<QAction>(form.window, "color7")->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QVERIFY(form->isWindowModified());
    window.answers = {program};
    Action(form, "saveProgramAction")->trigger();
    Action(form, "copyCommandLineAction")->trigger();
    QVERIFY2(form.statusPanels[1]->text().contains("Save Edits first"),
             qPrintable(form.statusPanels[1]->text()));
    window.answers = {edits};
    Action(form, "saveEditsAction")->trigger();
    QVERIFY(QFile::exists(edits + ".txt"));
    const QByteArray saved = ReadBytes(program);
    Action(form, "copyCommandLineAction")->trigger();
    const QString command = QApplication::clipboard()->text();
    QVERIFY2(command.contains("--edits"), qPrintable(command));
    QVERIFY(QFile::remove(program));

    RunConverter(command);
    QVERIFY2(ReadBytes(program) == saved, qPrintable(command));
    QVERIFY(window.errors.isEmpty());
  }

  // Every save and export adds its form's extension to a name typed
  // without one, and none proposes another's name.
  void EverySaveAddsItsExtension() {
    ScriptedWindow window;
    WindowParts& form = window.parts;
    window.Open(WriteBmp(QDir(folder_.path()), "names.bmp", {320, 200}, 5));
    form.convertButton->click();
    const QList<std::pair<const char*, QString>> saves = {
        {"saveRawAction", ".ifli"},
        {"saveProgramAction", ".prg"},
        {"exportGunpaintAction", ".gun"},
        {"exportFunpaintAction", ".fp2"},
        {"exportPixelPerfectAction", ".pp"},
        {"exportDiskImageAction", ".d64"},
        {"exportPackedProgramAction", ".prg"},
        {"exportPackedDiskImageAction", ".d64"},
        {"exportPreviewAction", ".png"},
        {"saveSettingsAction", ".dfs"},
        {"saveEditsAction", ".txt"}};
    Action(form, "editModeAction")->trigger();  // Save Edits is the edit mode's
    for (const auto& [action, extension] : saves) {
      const QString typed = Path(QString::fromLatin1(action));
      window.answers = {typed};
      Action(form, action)->trigger();
      QVERIFY2(QFile::exists(typed + extension), action);
      QVERIFY2(!QFile::exists(typed), action);
      QVERIFY(window.offeredNames.last().endsWith(extension));
    }
    QCOMPARE(QSet<QString>(window.offeredNames.begin(), window.offeredNames.end()).size(),
             window.offeredNames.size());
    QVERIFY(window.errors.isEmpty());
  }
};

QTEST_MAIN(SettingsTest)
#include "ui_settings_test.moc"
