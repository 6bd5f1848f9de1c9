// The desktop's edit mode driven as a user does: keys, the mouse on the
// picture, undo and redo (of edits and settings), the marks and a re-plan;
// the edits saved as text and replayed give the window's bytes.
#include <QToolBar>

#include "duoframe/edit_text.h"
#include "edit_controller.h"
#include "edit_mode.h"
#include "edit_view.h"
#include "window_fixture.h"

namespace {

const duoframe::IfliImageBytes& Image(WindowParts& form) {
  return form.document->IfliImage();
}

}  // namespace

class EditModeTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;

 private slots:
  void init() { ForgetRememberedSettings(); }

  void PaintsUndoesAndReplaysAsTheConverter() {
    ScriptedWindow scripted;
    WindowParts& form = scripted.parts;
    duoframe::MainWindow* window = &scripted.window;
    window->resize(1000, 760);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->OpenFile(WriteBmp(QDir(folder_.path()), "pic.bmp", {320, 200}, 90));
    form.convertButton->click();
    QVERIFY(form.document->HasConversion());
    const duoframe::IfliImageBytes converted = Image(form);

    auto* mode = Part<QAction>(*window, "editModeAction");
    mode->trigger();
    auto* canvas = Part<QWidget>(*window, "editCanvas");
    auto* view = Only<duoframe::EditView>(*window);
    QVERIFY(canvas->isVisible());
    QVERIFY(!form.previewView->isVisible());
    view->SetZoom(2);
    auto at = [&](int x, int y) { return QPoint(2 * x + 1, 2 * y + 1); };

    // Key 7 chooses yellow, key E light blue; the pencil paints where clicked.
    QTest::keyClick(window, Qt::Key_7);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(100, 50));
    QCOMPARE(duoframe::PixelColorAt(Image(form), 100, 50), 7);
    QVERIFY(window->isWindowModified());
    QTest::keyClick(window, Qt::Key_E);
    QTest::mousePress(canvas, Qt::LeftButton, {}, at(150, 80));
    QTest::mouseMove(canvas, at(160, 84));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at(160, 84));
    for (const int x : {150, 155, 160}) QCOMPARE(duoframe::PixelColorAt(Image(form), x, 80 + (x - 150) * 4 / 10), 14);
    const duoframe::IfliImageBytes painted = Image(form);

    // Ctrl+Z takes the stroke back, then the click; Ctrl+Shift+Z and Ctrl+Y redo.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Image(form), converted);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Image(form), painted);

    // A lock over the click, a re-plan: the click stays, the stroke goes.
    Part<QAction>(*window, "lockTool")->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(100, 50));
    Part<QAction>(*window, "replanAction")->trigger();
    QCOMPARE(duoframe::PixelColorAt(Image(form), 100, 50), 7);
    QCOMPARE(duoframe::PixelColorAt(Image(form), 155, 82), duoframe::PixelColorAt(converted, 155, 82));

    // The edits as text, replayed on the conversion, give the window's bytes.
    auto& edits = Only<duoframe::EditMode>(*window)->Controller();
    std::vector<duoframe::EditOp> ops;
    std::string error;
    QVERIFY(duoframe::ParseEdits(edits.EditsText().toStdString(), ops, error));
    duoframe::Converter converter;
    duoframe::EditSession session{converted, form.document->sourceBitmap.get(),
                                  form.document->ConvertedSettings(), &converter};
    QVERIFY(duoframe::ApplyEdits(ops, session, error));
    QCOMPARE(session.image, Image(form));

    // A setting change is a step of the same Undo: taken back before the
    // edits, brought back by Redo.
    const duoframe::IfliImageBytes edited = Image(form);
    form.nearestColorButton->click();
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(form.floydSteinbergButton->isChecked());
    QCOMPARE(Image(form), edited);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);  // the re-plan
    QVERIFY(Image(form) != edited);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(form.nearestColorButton->isChecked());
    QCOMPARE(Image(form), edited);

    // Pictures of the editor for a look, where asked for.
    if (const QByteArray shots = qgetenv("DUOFRAME_EDIT_SHOTS"); !shots.isEmpty()) {
      for (const int zoom : {1, 2}) {
        view->SetZoom(zoom);
        window->grab().save(QString::fromUtf8(shots) + QStringLiteral("/editor-%1x.png").arg(zoom));
      }
    }
    // Leaving the edit mode brings the panes back.
    mode->trigger();
    QVERIFY(form.previewView->isVisible());
  }
};

QTEST_MAIN(EditModeTest)
#include "ui_edit_mode_test.moc"
