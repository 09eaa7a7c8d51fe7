// CDialog: a modal dialog built from a dialog template. Create() builds the controls and
// runs OnInitDialog once; DoModal() does that if needed and then runs the dialog.
// DoDataExchange moves values between members and controls, UpdateData runs it. UI thread
// only.
#pragma once

#include "app/res/dialog_template.h"

#include <QDialog>
#include <QString>

namespace app {

class CDataExchange;

class CDialog : public QDialog {
  Q_OBJECT

 public:
  // `tmpl` must outlive the dialog (the program's templates live for the whole run).
  explicit CDialog(const res::DialogTemplate& tmpl, QWidget* parent = nullptr);
  ~CDialog() override;

  // Builds the controls and initialises the dialog; later calls do nothing.
  void Create();
  // Create(), then runs the dialog modally; returns its result code.
  int DoModal();
  // True once Create() has built the controls.
  bool IsCreated() const { return m_bCreated; }

  // saveAndValidate true: controls to members; false: members to controls.
  bool UpdateData(bool saveAndValidate = true);

  // The control with this id, or null.
  template <typename Control>
  Control* GetDlgItem(int id) const {
    return findChild<Control*>(QString::number(id));
  }
  QWidget* GetDlgItem(int id) const { return GetDlgItem<QWidget>(id); }
  // The text of the control with this id (a combo box's current text); empty when missing.
  QString GetDlgItemText(int id) const;
  void SetDlgItemText(int id, const QString& text);
  // Typing into the edit with this id stops at `maxChars` characters; text the program
  // sets is kept whole, as with the platform's edit limit.
  void LimitText(int id, int maxChars);

 protected:
  virtual void DoDataExchange(CDataExchange& dx);
  // Runs once the controls exist; the base exchanges the members into the controls.
  virtual bool OnInitDialog();

 private:
  const res::DialogTemplate& m_template;
  bool m_bCreated = false;
};

// The exchange of one UpdateData run between members and the dialog's controls.
class CDataExchange {
 public:
  CDataExchange(CDialog& dialog, bool saveAndValidate)
      : m_dialog(dialog), m_bSaveAndValidate(saveAndValidate) {}

  bool SaveAndValidate() const { return m_bSaveAndValidate; }

  // Binds a member pointer to the control with this id.
  template <typename T>
  void Control(int id, T*& member) {
    member = m_dialog.GetDlgItem<T>(id);
  }
  // Selected index of a combo box (-1: none).
  void ComboIndex(int id, int& value);
  // Check box or radio button state as 0/1.
  void Check(int id, int& value);
  // Index of the set radio button of the group whose first button has this id (-1: none
  // set); showing -1 or an index beyond the group clears every button.
  void Radio(int firstId, int& value);
  // Text of an edit, label or editable combo box.
  void Text(int id, QString& value);

 private:
  CDialog& m_dialog;
  bool m_bSaveAndValidate;
};

}  // namespace app
