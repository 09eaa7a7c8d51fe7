// CStampDlg: the "Watermark" page of the image settings (template 172). Edits the text
// stamp of section "Stamp": whether it is on, its text, font face, size, weight, italic,
// underline, colour, position and offset, with a preview in the font and colour the
// pages will get. On OK it writes the section's eleven keys. UI thread only.
#pragma once

#include "app/property_page.h"
#include "app/settings_file.h"

#include <string>
#include <vector>

class QComboBox;

namespace app {

class CStampPreview;

class CStampDlg : public CPropertyPage {
  Q_OBJECT

 public:
  CStampDlg();

  // Takes a copy of `settings` and the settings file's path; before the sheet opens.
  void SetSettings(const StampSettings* settings, const std::string& profilePath);

  // Writes text, fsize, fname (when a face is selected), fcolor, fpos, foffx, foffy,
  // fuse, fbold, fitalic and funderline, in that order, as the controls hold them.
  void OnOK() override;

  // Handlers of the message map (ConnectSignals).
  void OnColor();
  void OnCheckStamp();
  void OnSelchangeFont();
  void OnSelchangeFontSize(int index);
  void OnEditchangeFontSize();
  void OnChangeStampText();
  void OnFontStyle();

  // The colour the preview and OK use (0x00BBGGRR).
  int StampColour() const { return m_settings.fcolor; }

 protected:
  void DoDataExchange(CDataExchange& dx) override;
  bool OnInitDialog() override;
  // Key filter of the two offset edits (IsNumberEditKey without the comma).
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The face names to list, duplicates and vertical-writing ("@") faces included: the
  // installed families as fontconfig names them.
  virtual std::vector<std::string> EnumerateFontFaces() const;

 private:
  void ConnectSignals();
  void FillFontList();
  void UpdatePreviewFont();
  void WriteKey(const char* key, const QString& text) const;
  void WriteKey(const char* key, int value) const;

  QComboBox* m_sizeCombo = nullptr;
  CStampPreview* m_preview = nullptr;
  QComboBox* m_fontCombo = nullptr;
  int m_nFontIndex = -1;
  int m_bUseStamp = 0;
  int m_nPosition = -1;
  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bUnderline = 0;
  StampSettings m_settings;  // fname, fsize and fcolor follow the user's choices
  std::string m_szProfilePath;
};

}  // namespace app
