// CThemedIconButton: a CIconButton that, while the application is themed, paints its
// background as the platform's push-button panel, which also shows the keyboard focus as
// the platform's push buttons do, and draws no frame or focus rectangle of its own;
// otherwise it paints exactly like CIconButton. UI thread only.
#pragma once

#include "app/controls/icon_button.h"

namespace app {

class CThemeLibrary;

// The panel state for a paint; later rules win: normal, default (for "BUTTON", or for
// "TOOLBAR" with the hover border on), hot, pressed, disabled.
int ChooseThemeState(bool toolbarClass, bool defaultButton, bool hoverBorder, bool hovered, bool pressed,
                     bool disabled);

class CThemedIconButton : public CIconButton {
  Q_OBJECT

 public:
  // A themed button draws no hover border of its own.
  explicit CThemedIconButton(QWidget* parent = nullptr);

  // Borrows `library` (may be null; the owner outlives the button). Without a library, or
  // when the application is not themed now, the plain look gets its hover border back.
  void AttachThemeLibrary(const CThemeLibrary* library);

 protected:
  void DrawBackground(QPainter& painter, ButtonRect& work) override;
  void DrawFrame(QPainter& painter, const ButtonRect& work) override;
  void DrawFocusRect(QPainter& painter, const ButtonRect& work) override;

 private:
  const CThemeLibrary* m_pThemeLib = nullptr;
  bool m_bToolbarClass = false;
};

}  // namespace app
