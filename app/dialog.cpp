/*
 * Implements CDialog's build-once life cycle and the moving of values between members and
 * controls. Create builds the widgets from the template through BuildDialog and then calls
 * OnInitDialog, whose base version fills the controls from the members with UpdateData(false).
 * DoModal runs Create first, so a dialog that is never created explicitly is still built before
 * exec. Controls are found by their numeric id, which is their object name, and each accessor does
 * nothing when the id is missing or the control is of another kind.
 */
#include "app/dialog.h"

#include "app/dialog_builder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace app {

CDialog::CDialog(const res::DialogTemplate& tmpl, QWidget* parent) : QDialog(parent), m_template(tmpl) {}

CDialog::~CDialog() = default;

void CDialog::Create() {
  // The flag is set before building, so a Create reached again from OnInitDialog returns at once
  // instead of building the controls twice.
  if (m_bCreated) return;
  m_bCreated = true;
  BuildDialog(*this, m_template);
  OnInitDialog();
}

int CDialog::DoModal() {
  Create();
  return exec();
}

bool CDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  // Always true: no exchange step here can fail validation.
  return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

// A missing id and a control of any other kind both give an empty string.
QString CDialog::GetDlgItemText(int id) const {
  QWidget* item = GetDlgItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(item)) return edit->toPlainText();
  if (auto* combo = qobject_cast<QComboBox*>(item)) return combo->currentText();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  return {};
}

void CDialog::SetDlgItemText(int id, const QString& text) {
  QWidget* item = GetDlgItem(id);
  // A combo box that is not editable fails its condition and matches none of the later casts, so
  // its text stays unchanged.
  if (auto* edit = qobject_cast<QLineEdit*>(item))
    edit->setText(text);
  else if (auto* plainEdit = qobject_cast<QPlainTextEdit*>(item))
    plainEdit->setPlainText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(item); combo && combo->isEditable())
    combo->setEditText(text);
  else if (auto* label = qobject_cast<QLabel*>(item))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(item))
    button->setText(text);
}

void CDialog::LimitText(int id, int maxChars) {
  auto* edit = GetDlgItem<QLineEdit>(id);
  if (edit == nullptr) return;
  // A validator, unlike QLineEdit's maximum length, does not cut text set by the program.
  // The only pattern validator a template gives is the digits-only one.
  const bool digitsOnly = qobject_cast<const QRegularExpressionValidator*>(edit->validator()) != nullptr;
  // For example, maxChars 10 gives "[0-9]{0,10}" on a digits-only edit and ".{0,10}" on any other,
  // which replaces the edit's current validator.
  const QString pattern = QStringLiteral("%1{0,%2}")
                              .arg(digitsOnly ? QStringLiteral("[0-9]") : QStringLiteral("."))
                              .arg(maxChars);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

void CDataExchange::ComboIndex(int id, int& value) {
  auto* combo = m_dialog.GetDlgItem<QComboBox>(id);
  if (combo == nullptr) return;
  // Reading gives -1 when nothing is selected; showing an index outside 0..count-1 shows no
  // selection.
  if (m_bSaveAndValidate)
    value = combo->currentIndex();
  else
    combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : -1);
}

void CDataExchange::Check(int id, int& value) {
  auto* button = m_dialog.GetDlgItem<QAbstractButton>(id);
  if (button == nullptr) return;
  if (m_bSaveAndValidate)
    value = button->isChecked() ? 1 : 0;
  else
    button->setChecked(value != 0);
}

void CDataExchange::Radio(int firstId, int& value) {
  auto* first = m_dialog.GetDlgItem<QAbstractButton>(firstId);
  if (first == nullptr || first->group() == nullptr) return;
  QButtonGroup* group = first->group();
  const QList<QAbstractButton*> buttons = group->buttons();  // in template order
  if (m_bSaveAndValidate) {
    value = -1;
    // The index is the button's position in the group; when several are set, the last one wins.
    for (qsizetype i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isChecked()) value = static_cast<int>(i);
    return;
  }
  // An exclusive group cannot clear its last set button.
  group->setExclusive(false);
  for (qsizetype i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == value);
  // Exclusivity comes back on so that clicks still leave exactly one button set.
  group->setExclusive(true);
}

void CDataExchange::Text(int id, QString& value) {
  if (m_bSaveAndValidate)
    value = m_dialog.GetDlgItemText(id);
  else
    m_dialog.SetDlgItemText(id, value);
}

}  // namespace app
