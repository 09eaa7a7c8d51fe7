/*
 * Decides on each paint between the style-drawn panel and CIconButton's own painting, asking the
 * theme library whether the application is themed every time. Background, frame and focus
 * rectangle use the same test, so a themed paint never mixes the two looks.
 */
#include "app/controls/themed_icon_button.h"

#include "app/controls/theme_library.h"

namespace app {

int ChooseThemeState(bool toolbarClass, bool defaultButton, bool hoverBorder, bool hovered, bool pressed,
                     bool disabled) {
  int state = PBS_NORMAL;
  // Example: a default button in the toolbar class without the hover border stays PBS_NORMAL. If
  // it is also hovered it becomes PBS_HOT, and disabled overrides everything.
  if (defaultButton && (!toolbarClass || hoverBorder)) state = PBS_DEFAULTED;
  if (hovered) state = PBS_HOT;
  if (pressed) state = PBS_PRESSED;
  if (disabled) state = PBS_DISABLED;
  return state;
}

CThemedIconButton::CThemedIconButton(QWidget* parent) : CIconButton(parent) { m_bHoverBorder = false; }

void CThemedIconButton::AttachThemeLibrary(const CThemeLibrary* library) {
  m_pThemeLib = library;
  // The hover border is only switched on here, never back off; a themed library attached later
  // leaves it on.
  if (library == nullptr || !library->IsAppThemed()) m_bHoverBorder = true;
}

void CThemedIconButton::DrawBackground(QPainter& painter, ButtonRect& work) {
  if (m_pThemeLib != nullptr && m_pThemeLib->IsAppThemed()) {
    ThemeHandle theme = m_pThemeLib->OpenThemeData(this, m_bToolbarClass ? L"TOOLBAR" : L"BUTTON");
    // Without theme data this falls through to CIconButton's background.
    if (theme != nullptr) {
      const int state = ChooseThemeState(m_bToolbarClass, m_bDefaultButton, m_bHoverBorder, m_bHovered,
                                         m_bPaintPressed, m_bPaintDisabled);
      m_pThemeLib->DrawThemedBackground(theme.get(), this, painter, BP_PUSHBUTTON, state, work.ToQRect(),
                                        nullptr, ShowsFocus());
      // The handle is moved in, so the theme data is released before returning; the draw result is
      // not checked.
      m_pThemeLib->CloseThemeData(std::move(theme));
      return;
    }
  }
  CIconButton::DrawBackground(painter, work);
}

void CThemedIconButton::DrawFrame(QPainter& painter, const ButtonRect& work) {
  // The themed panel carries the button's edge.
  if (m_pThemeLib != nullptr && m_pThemeLib->IsAppThemed()) return;
  CIconButton::DrawFrame(painter, work);
}

void CThemedIconButton::DrawFocusRect(QPainter& painter, const ButtonRect& work) {
  // The themed panel shows the focus.
  if (m_pThemeLib != nullptr && m_pThemeLib->IsAppThemed()) return;
  CIconButton::DrawFocusRect(painter, work);
}

}  // namespace app
