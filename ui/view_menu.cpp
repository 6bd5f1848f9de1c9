/*
 * Builds the View menu, inserts it before About1 and leaves the menu and its checkable action in
 * the form's members, so MainMenu1 and About1 must exist before the call.
 */
#include "view_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "Unit1.h"
#include "settings_store.h"

namespace duoframe {

void BuildViewMenu(TForm1& form) {
  form.View1 = new QMenu(QStringLiteral("&View"), form.MainMenu1);
  form.MainMenu1->insertMenu(form.About1, form.View1);
  form.View1->setObjectName(QStringLiteral("View1"));
  // The menu's action is a separate object, so it needs the name too.
  form.View1->menuAction()->setObjectName(QStringLiteral("View1"));
  form.ConvertAutomatically1 = form.View1->addAction(QStringLiteral("Convert &Automatically"));
  form.ConvertAutomatically1->setObjectName(QStringLiteral("ConvertAutomatically1"));
  form.ConvertAutomatically1->setCheckable(true);
  form.ConvertAutomatically1->setChecked(ConvertAutomaticallySetting());
  form.ConvertAutomatically1->setToolTip(
      QStringLiteral("Convert at once whenever the mode, an offset or the flicker weight changes"));
}

}  // namespace duoframe
