/*
 * Maps theme calls onto the application's QStyle. OpenThemeData hands out an owned record for the
 * button or toolbar class, DrawThemedBackground turns a part and state into a Qt style option and
 * draws the matching panel, and CloseThemeData consumes the record. Each of these checks m_bLoaded
 * or IsAppThemed, so a library built unavailable takes every fallback.
 */
#include "app/controls/theme_library.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>

namespace app {
namespace {

// PBS_NORMAL and PBS_DEFAULTED both fall to the default, enabled and raised; the caller adds the
// defaulted look itself. Disabled is expressed only by leaving out State_Enabled.
QStyle::State PanelState(int state) {
  switch (state) {
    case PBS_HOT:
      return QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
    case PBS_PRESSED:
      return QStyle::State_Enabled | QStyle::State_Sunken;
    case PBS_DISABLED:
      return QStyle::State_Raised;
    default:
      return QStyle::State_Enabled | QStyle::State_Raised;
  }
}

}  // namespace

CThemeLibrary::CThemeLibrary(bool available) : m_bLoaded(available) {}

CThemeLibrary::~CThemeLibrary() { m_bLoaded = false; }

bool CThemeLibrary::IsAppThemed() const {
  const QStyle* style = m_bLoaded ? QApplication::style() : nullptr;
  // Any style whose name is not "windows", compared without case, counts as themed; e.g. "Fusion"
  // does.
  return style != nullptr && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

ThemeHandle CThemeLibrary::OpenThemeData(QWidget*, std::wstring_view classList) const {
  if (!IsAppThemed()) return nullptr;
  if (classList != L"BUTTON" && classList != L"TOOLBAR") return nullptr;
  return std::make_unique<ThemeData>(ThemeData{QApplication::style(), classList == L"TOOLBAR"});
}

// The handle is taken by value, so the record is freed when this call returns.
bool CThemeLibrary::CloseThemeData(ThemeHandle theme) const { return m_bLoaded && theme != nullptr; }

bool CThemeLibrary::DrawThemedBackground(const ThemeData* theme, QWidget* window, QPainter& painter, int part,
                                         int state, const QRect& rect, const QRect* clip,
                                         bool focused) const {
  // Only the push-button part is drawn; another part, a null record or a null style returns false.
  if (!m_bLoaded || theme == nullptr || theme->style == nullptr || part != BP_PUSHBUTTON) return false;
  const QStyle::State focus =
      focused ? QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange : QStyle::State_None;
  // save and restore keep the clip from reaching the caller's later painting.
  painter.save();
  if (clip != nullptr) painter.setClipRect(*clip);
  if (theme->toolbarClass) {
    QStyleOptionToolButton option;
    if (window != nullptr) option.initFrom(window);
    option.rect = rect;
    option.state = PanelState(state) | focus;
    // In the toolbar class the defaulted state shows as a checked tool button.
    if (state == PBS_DEFAULTED) option.state |= QStyle::State_On;
    theme->style->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, window);
  } else {
    QStyleOptionButton option;
    if (window != nullptr) option.initFrom(window);
    option.rect = rect;
    option.state = PanelState(state) | focus;
    if (state == PBS_DEFAULTED) option.features |= QStyleOptionButton::DefaultButton;
    theme->style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, window);
  }
  painter.restore();
  return true;
}

}  // namespace app
