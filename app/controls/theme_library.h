// CThemeLibrary: the program's access to the platform look (the application's QStyle) for
// painting button panels, with a fallback result for each call where there is none. The
// look counts as themed while a style other than Qt's classic "Windows" style is in use.
// UI thread only.
#pragma once

#include <QRect>

#include <memory>
#include <string_view>

class QPainter;
class QStyle;
class QWidget;

namespace app {

// Part and states of a themed button panel.
inline constexpr int BP_PUSHBUTTON = 1;  // also TP_BUTTON of the "TOOLBAR" class
inline constexpr int PBS_NORMAL = 1;
inline constexpr int PBS_HOT = 2;
inline constexpr int PBS_PRESSED = 3;
inline constexpr int PBS_DISABLED = 4;
inline constexpr int PBS_DEFAULTED = 5;  // in the "TOOLBAR" class: checked

// Theme data of one class for one paint; opened and closed around it.
struct ThemeData {
  QStyle* style = nullptr;
  bool toolbarClass = false;
};
using ThemeHandle = std::unique_ptr<ThemeData>;

class CThemeLibrary {
 public:
  // `available` false stands for a platform without a style library: every call then
  // takes its fallback (not themed, no theme data, drawing fails).
  explicit CThemeLibrary(bool available = true);
  virtual ~CThemeLibrary();
  CThemeLibrary(const CThemeLibrary&) = delete;
  CThemeLibrary& operator=(const CThemeLibrary&) = delete;

  // Theme data for "BUTTON" or "TOOLBAR"; null when not themed or for another class.
  ThemeHandle OpenThemeData(QWidget* window, std::wstring_view classList) const;
  // Ends the theme data; false when there was none.
  bool CloseThemeData(ThemeHandle theme) const;
  // Paints the panel of `part` in `state` into `rect` (clipped to `clip` when given),
  // `focused` with the keyboard focus shown as the style shows it on a push button; false
  // when there is nothing to paint with.
  bool DrawThemedBackground(const ThemeData* theme, QWidget* window, QPainter& painter, int part, int state,
                            const QRect& rect, const QRect* clip, bool focused = false) const;
  bool IsAppThemed() const;

 private:
  bool m_bLoaded;
};

}  // namespace app
