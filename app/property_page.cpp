#include "app/property_page.h"

#include "app/dialog_builder.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace app {

CPropertyPage::CPropertyPage(const res::DialogTemplate& tmpl) : CDialog(tmpl) {
  setWindowTitle(QString::fromStdString(tmpl.caption));
  const QFont font = DialogFont(tmpl);
  setFont(font);
  const DialogUnits units(font);
  setFixedSize(units.ToPixelsX(tmpl.cx), units.ToPixelsY(tmpl.cy));
}

void CPropertyPage::OnOK() {}

void CPropertyPage::showEvent(QShowEvent* event) {
  // Not QDialog's: it would place the page like a window of its own.
  QWidget::showEvent(event);
  Create();
}

void CPropertyPage::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }

}  // namespace app
