#include "app/dialog.h"

#include "app/dialog_builder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace app {

CDialog::CDialog(const res::DialogTemplate& tmpl, QWidget* parent) : QDialog(parent), m_template(tmpl) {}

CDialog::~CDialog() = default;

void CDialog::Create() {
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
  return true;
}

void CDialog::DoDataExchange(CDataExchange&) {}

bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

QString CDialog::GetDlgItemText(int id) const {
  QWidget* item = GetDlgItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  if (auto* combo = qobject_cast<QComboBox*>(item)) return combo->currentText();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  return {};
}

void CDialog::SetDlgItemText(int id, const QString& text) {
  QWidget* item = GetDlgItem(id);
  if (auto* edit = qobject_cast<QLineEdit*>(item))
    edit->setText(text);
  else if (auto* combo = qobject_cast<QComboBox*>(item); combo && combo->isEditable())
    combo->setEditText(text);
  else if (auto* label = qobject_cast<QLabel*>(item))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(item))
    button->setText(text);
}

void CDataExchange::ComboIndex(int id, int& value) {
  auto* combo = m_dialog.GetDlgItem<QComboBox>(id);
  if (combo == nullptr) return;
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

void CDataExchange::Text(int id, QString& value) {
  if (m_bSaveAndValidate)
    value = m_dialog.GetDlgItemText(id);
  else
    m_dialog.SetDlgItemText(id, value);
}

}  // namespace app
