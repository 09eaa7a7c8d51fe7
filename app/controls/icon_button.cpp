/*
 * Paints a push button by hand: paintEvent takes a snapshot of the pressed, focused and disabled
 * state into the m_bPaint* fields, then calls DrawBackground, DrawFrame, DrawIconImage,
 * DrawCaption and DrawFocusRect in that order, and those steps and StatePair read the snapshot, so
 * they hold only during a paint. Icons sit in two slots plus a disabled look built from slot 0.
 * Hover is set only by mouse moves on a flat button and cleared by leaving, focus loss,
 * deactivation or disabling. A click goes to OnReflectClicked, which toggles the check, runs the
 * drop-down menu or opens the link, in that order of precedence.
 */
#include "app/controls/icon_button.h"

#include "app/controls/focus_cue.h"
#include "app/controls/icon_effects.h"
#include "app/res/icons.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace app {
namespace {

// SetLinkUrl keeps at most this many bytes of a longer string.
constexpr std::size_t kMaxLinkBytes = 259;

// Colours of the platform's 3-D button edges, taken from the widget's palette.
QColor ButtonHighlight(const QWidget& w) { return w.palette().color(QPalette::Light); }
QColor ButtonLight(const QWidget& w) { return w.palette().color(QPalette::Midlight); }
QColor ButtonShadow(const QWidget& w) { return w.palette().color(QPalette::Dark); }
QColor ButtonDarkShadow(const QWidget& w) { return w.palette().color(QPalette::Shadow); }

// A raised or sunken one-pixel edge: top and left in one colour, bottom and right in the other.
void Draw3dRect(QPainter& p, const ButtonRect& r, const QColor& topLeft, const QColor& bottomRight) {
  // With exclusive right and bottom edges, the top row stops one pixel short and the left column
  // one pixel higher; for (0,0)-(10,5) the pixels (9,0) and (0,4) get the bottom-right colour.
  const int w = r.Width(), h = r.Height();
  p.fillRect(r.left, r.top, w - 1, 1, topLeft);
  p.fillRect(r.left, r.top, 1, h - 1, topLeft);
  p.fillRect(r.right - 1, r.top, 1, h, bottomRight);
  p.fillRect(r.left, r.bottom - 1, w, 1, bottomRight);
}

void FrameRect(QPainter& p, const ButtonRect& r, const QColor& colour) { Draw3dRect(p, r, colour, colour); }

// A horizontal or vertical line from `from` up to, not including, `to`.
void DrawLineTo(QPainter& p, const QColor& colour, QPoint from, QPoint to) {
  if (from.y() == to.y()) {
    // The line includes `from` and stops before `to` either way: from (5,0) to (2,0) fills x = 3,
    // 4, 5.
    const int first = to.x() > from.x() ? from.x() : to.x() + 1;
    p.fillRect(first, from.y(), std::abs(to.x() - from.x()), 1, colour);
  } else {
    const int first = to.y() > from.y() ? from.y() : to.y() + 1;
    p.fillRect(from.x(), first, 1, std::abs(to.y() - from.y()), colour);
  }
}

// MoveTo(a), LineTo(b), LineTo(c), each line ending before its end point.
void DrawCorner(QPainter& p, const QColor& colour, QPoint a, QPoint b, QPoint c) {
  DrawLineTo(p, colour, a, b);
  DrawLineTo(p, colour, b, c);
}

}  // namespace

// Runs the setters so the fields start as those setters would leave them; mouse tracking is needed
// for mouseMoveEvent to arrive with no button held, which is what hover rests on.
CIconButton::CIconButton(QWidget* parent) : QAbstractButton(parent) {
  ReleaseImages();
  SetPressOffset(0, false);
  ResetColours(false);
  SetLinkUrl(nullptr);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Connected before any owner's handler, so the button's own click handling runs first.
  connect(this, &QAbstractButton::clicked, this, &CIconButton::OnReflectClicked);
}

// If the menu was already destroyed the QPointer is null and the delete does nothing.
CIconButton::~CIconButton() { delete m_dropMenu.data(); }

IconButtonResult CIconButton::SetIconResource(int iconId, int secondMode) {
  return LoadIconImages(iconId, 0, 0, secondMode, 0, 0);
}

IconButtonResult CIconButton::LoadIconImages(int firstId, int width, int height, int secondMode, int width2,
                                             int height2) {
  const QImage first = res::LoadIconImage(firstId, QSize(width, height));
  // Any other secondMode is taken as the resource id of a second icon, loaded at width2 x height2.
  if (secondMode == IB_ICON_NONE || secondMode == IB_ICON_GREY || secondMode == IB_ICON_DARKER)
    return AssignIcons(first, secondMode);
  return AssignIcons(first, res::LoadIconImage(secondMode, QSize(width2, height2)));
}

IconButtonResult CIconButton::AssignIcons(const QImage& first, int secondMode) {
  // A null first icon goes to the clearing path, which drops the icons and returns IB_OK.
  if (first.isNull()) return AssignIcons(first, QImage());
  QImage second;
  if (secondMode == IB_ICON_GREY) {
    second = MakeGreyIcon(first);
    // If the generated copy fails, every icon is dropped, so no half-set button remains.
    if (second.isNull()) return (ReleaseImages(), update(), IB_ERR_ICON_INFO);
  } else if (secondMode == IB_ICON_DARKER) {
    second = MakeDarkerIcon(first);
    if (second.isNull()) return (ReleaseImages(), update(), IB_ERR_ICON_INFO);
  }
  return AssignIcons(first, second);
}

IconButtonResult CIconButton::AssignIcons(const QImage& first, const QImage& second) {
  // Old icons are dropped first, so any failure below leaves the button with no icon at all.
  ReleaseImages();
  if (first.isNull()) {
    update();
    return IB_OK;
  }
  m_iconSlots[0] = first.convertToFormat(QImage::Format_ARGB32);
  if (m_iconSlots[0].isNull()) {
    ReleaseImages();
    return IB_ERR_ICON_INFO;
  }
  // The disabled look comes from the converted first icon, whatever second icon follows.
  m_hDisabledIcon = BuildDisabledIcon(m_iconSlots[0]);
  if (!second.isNull()) {
    m_iconSlots[1] = second.convertToFormat(QImage::Format_ARGB32);
    if (m_iconSlots[1].isNull()) {
      ReleaseImages();
      return IB_ERR_ICON_INFO;
    }
  }
  update();
  return IB_OK;
}

IconButtonResult CIconButton::SetImageAlignment(std::uint8_t placement, bool repaint) {
  if (placement > IB_ALIGN_OVER) return IB_ERR_ALIGNMENT;
  m_imagePlacement = placement;
  if (repaint) update();
  return IB_OK;
}

IconButtonResult CIconButton::SetPressOffset(std::uint8_t style, bool repaint) {
  switch (style) {
    case 0:
      m_pressShift = QPoint(1, 1);
      break;
    case 1:
      m_pressShift = QPoint(0, 2);
      break;
    default:
      return IB_ERR_PRESS_STYLE;
  }
  if (repaint) update();
  return IB_OK;
}

IconButtonResult CIconButton::SetChecked(int state, bool repaint) {
  if (m_bCheckBoxMode) {
    m_bChecked = state != 0;
    if (repaint) update();
  }
  return IB_OK;
}

void CIconButton::SetCheck(int buttonState) {
  SetChecked(buttonState == 1 || buttonState == 2 ? 1 : 0, true);
}

IconButtonResult CIconButton::ResetColours(bool repaint) {
  const QPalette& pal = palette();
  // Steps i = 0, 2, 4 fill the three pairs: even entries background, odd entries text.
  for (int i = 0; i < 6; i += 2) {
    m_stateColours[i] = pal.color(QPalette::Button);
    m_stateColours[i + 1] = pal.color(QPalette::ButtonText);
  }
  if (repaint) update();
  return IB_OK;
}

IconButtonResult CIconButton::EnableBorder(bool borderOn, bool repaint) {
  m_bHoverBorder = borderOn;
  if (repaint) update();
  return IB_OK;
}

IconButtonResult CIconButton::SetLinkUrl(const char* link) {
  m_linkTarget.clear();
  if (link != nullptr) m_linkTarget.assign(link, std::min(std::strlen(link), kMaxLinkBytes));
  return IB_OK;
}

void CIconButton::SetFlatLook(bool flat, bool repaint) {
  m_bFlatLook = flat;
  if (repaint) update();
}

void CIconButton::SetTransparent(bool transparent, bool repaint) {
  m_bTransparent = transparent;
  if (repaint) update();
}

void CIconButton::SetCheckBoxMode(bool on) { m_bCheckBoxMode = on; }

void CIconButton::SetDefaultButton(bool isDefault) {
  m_bDefaultButton = isDefault;
  update();
}

void CIconButton::SetFocusRectWhenFlat(bool on, bool repaint) {
  m_bFocusRectWhenFlat = on;
  if (repaint) update();
}

void CIconButton::SetMenu(QMenu* menu) {
  // Passing the current menu again keeps it; passing nullptr deletes the old menu and leaves none.
  if (m_dropMenu != menu) delete m_dropMenu.data();
  m_dropMenu = menu;
}

void CIconButton::ReleaseImages() {
  m_iconSlots = {};
  m_hDisabledIcon = QImage();
}

// Sized for an icon beside its caption: a 16 x 16 icon, 40 x 13 text and margin (3, 3) give 62 x
// 22. Without an icon the null image adds 0 x 0.
QSize CIconButton::sizeHint() const {
  const QSize icon = m_iconSlots[0].size();
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
  return QSize(icon.width() + text.width() + 2 * m_imageMargin.x(),
               std::max(icon.height(), text.height()) + 2 * m_imageMargin.y());
}

// Example: item (0,0)-(80,24), a 16 x 16 image, IB_ALIGN_LEFT with a caption: image.left = 3,
// caption.left = 19, centring gives top 4, so the image is (3,4)-(19,20), or (4,5)-(20,21) when
// pressed with shift (1, 1). For IB_ALIGN_OVER the image stays at the item's top-left corner.
ButtonRect CIconButton::LayoutImageRect(bool hasCaption, const ButtonRect& item, ButtonRect& caption,
                                        bool pressed, int width, int height) const {
  ButtonRect image = item;
  auto centreX = [&] { image.left += (image.right - image.left - width) / 2; };
  auto centreY = [&] { image.top += (image.bottom - image.top - height) / 2; };
  switch (m_imagePlacement) {
    case IB_ALIGN_LEFT:
      if (hasCaption) {
        image.left += m_imageMargin.x();
        caption.left += m_imageMargin.x() + width;
      } else {
        centreX();
      }
      centreY();
      break;
    case IB_ALIGN_TOP:
      centreX();
      if (hasCaption) {
        image.top = m_imageMargin.y();
        caption.top += height;
      } else {
        centreY();
      }
      break;
    case IB_ALIGN_RIGHT:
      if (hasCaption) {
        // For an 80-wide button and a 16-wide image: caption runs 3 to 61 and the image starts at
        // 61.
        caption.right = (caption.right - caption.left) - m_imageMargin.x() - width;
        caption.left = m_imageMargin.x();
        image.left = rect().x() + rect().width() - m_imageMargin.x() - width;
        centreY();
      } else {
        centreX();
      }
      break;
    default:  // IB_ALIGN_OVER
      break;
  }
  image.right = image.left + width;
  image.bottom = image.top + height;
  // A check-box button shows its state by the held pressed look, not by moving the image.
  if (pressed && !m_bCheckBoxMode) image.Offset(m_pressShift.x(), m_pressShift.y());
  return image;
}

void CIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A checked check-box button stays drawn pressed; otherwise it also looks pressed while its menu
  // is open.
  if (m_bCheckBoxMode)
    m_bPaintPressed = isDown() || m_bChecked;
  else
    m_bPaintPressed = isDown() || (m_dropMenu && m_bMenuOpen);
  m_bPaintFocused = hasFocus();
  m_bPaintDisabled = !isEnabled();

  const ButtonRect item = ButtonRect::FromQRect(rect());
  ButtonRect work = item;
  // In transparent mode nothing is filled, so the parent's pixels show through.
  if (!m_bTransparent) DrawBackground(painter, work);
  // The frame goes inside the black outline if DrawBackground drew one and shrank `work`.
  DrawFrame(painter, work);

  const QString caption = text();
  // The caption rectangle starts as the whole item; DrawIconImage narrows it for the icon before
  // DrawCaption uses it, so these calls cannot swap.
  ButtonRect captionRect = item;
  const bool hasCaption = !caption.isEmpty();
  if (!m_iconSlots[0].isNull())
    DrawIconImage(painter, hasCaption, item, captionRect, m_bPaintPressed, m_bPaintDisabled);
  if (hasCaption) DrawCaption(painter, caption, item, captionRect, m_bPaintPressed, m_bPaintDisabled);

  // Drawn last so nothing paints over the focus rectangle.
  if (ShowsFocus()) DrawFocusRect(painter, work);
}

bool CIconButton::ShowsFocus() const {
  return (!m_bFlatLook || m_bFocusRectWhenFlat) && m_bPaintFocused && ShowsFocusCue(*this);
}

int CIconButton::StatePair() const {
  // Returns the background entry; the text colour is the next entry. Hover or press outranks
  // focus.
  if (m_bHovered || m_bPaintPressed) return kInBack;
  return m_bPaintFocused ? kFocusBack : kOutBack;
}

void CIconButton::DrawBackground(QPainter& painter, ButtonRect& work) {
  // A 3-D button with focus or default status gets a black outline, and the rest is drawn one
  // pixel inside it.
  if (!m_bFlatLook && (m_bPaintFocused || m_bDefaultButton)) {
    FrameRect(painter, work, Qt::black);
    work.Deflate(1);
  }
  painter.fillRect(work.ToQRect(), m_stateColours[StatePair()]);
}

void CIconButton::DrawFrame(QPainter& painter, const ButtonRect& r) {
  // Pressed: a flat button shows a sunken edge only with the border switch on; a 3-D button shows
  // a single shadow-coloured frame.
  if (m_bPaintPressed) {
    if (m_bFlatLook) {
      if (m_bHoverBorder) Draw3dRect(painter, r, ButtonShadow(*this), ButtonHighlight(*this));
    } else {
      FrameRect(painter, r, ButtonShadow(*this));
    }
    return;
  }
  if (m_bFlatLook) {
    if (m_bHovered && m_bHoverBorder) Draw3dRect(painter, r, ButtonHighlight(*this), ButtonShadow(*this));
    return;
  }
  // The four lines of a raised 3-D border: highlight and light along the outer and inner top-left,
  // dark shadow and shadow along the outer and inner bottom-right.
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  DrawCorner(painter, ButtonHighlight(*this), {L, B - 1}, {L, T}, {R, T});
  DrawCorner(painter, ButtonLight(*this), {L + 1, B - 1}, {L + 1, T + 1}, {R, T + 1});
  DrawCorner(painter, ButtonDarkShadow(*this), {L, B - 1}, {R - 1, B - 1}, {R - 1, T - 1});
  DrawCorner(painter, ButtonShadow(*this), {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T});
}

void CIconButton::DrawIconImage(QPainter& painter, bool hasCaption, const ButtonRect& item,
                                ButtonRect& caption, bool pressed, bool disabled) {
  // Slot 0 shows while pressed or hovered (pressed only in check-box mode); at rest slot 1 shows
  // when present.
  const bool showFirst = m_bCheckBoxMode ? pressed : (pressed || m_bHovered);
  const QImage& icon = showFirst || m_iconSlots[1].isNull() ? m_iconSlots[0] : m_iconSlots[1];
  const ButtonRect place = LayoutImageRect(hasCaption, item, caption, pressed, icon.width(), icon.height());
  if (!disabled) {
    painter.drawImage(QPoint(place.left, place.top), icon);
  } else if (!m_hDisabledIcon.isNull()) {
    painter.drawImage(QPoint(place.left, place.top), m_hDisabledIcon);
  } else {
    // No generated look: the style's own disabled effect.
    QStyleOption option;
    option.initFrom(this);
    const QPixmap greyed = style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(icon), &option);
    painter.drawPixmap(QPoint(place.left, place.top), greyed);
  }
}

void CIconButton::DrawCaption(QPainter& painter, const QString& text, const ButtonRect&, ButtonRect& caption,
                              bool pressed, bool disabled) {
  if (pressed && !m_bCheckBoxMode) caption.Offset(m_pressShift.x(), m_pressShift.y());
  const ButtonRect box = caption;
  constexpr int kFlags = Qt::TextWordWrap | Qt::AlignHCenter;
  // The text's extent when wrapped to the box's width, then centred in the box.
  const QRect extent = painter.fontMetrics().boundingRect(
      QRect(box.left, box.top, box.Width(), 0x7FFF), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  caption = {box.left, box.top, box.left + extent.width(), box.top + extent.height()};
  // Centres the measured text in the box: box 80 x 24 and text 40 x 13 give offset (20, 5).
  caption.Offset((box.Width() - caption.Width()) / 2, (box.Height() - caption.Height()) / 2);

  if (disabled) {
    // Disabled text is drawn twice, a highlight copy one pixel down-right under a shadow copy,
    // ignoring the state colours.
    ButtonRect light = caption;
    light.Offset(1, 1);
    painter.setPen(ButtonHighlight(*this));
    painter.drawText(light.ToQRect(), kFlags, text);
    painter.setPen(ButtonShadow(*this));
    painter.drawText(caption.ToQRect(), kFlags, text);
    return;
  }
  painter.setPen(m_stateColours[StatePair() + 1]);
  painter.drawText(caption.ToQRect(), kFlags, text);
}

void CIconButton::DrawFocusRect(QPainter& painter, const ButtonRect& work) {
  ButtonRect focus = work;
  // Three pixels in keeps clear of a border; a button drawn without any border marks its
  // edge instead and leaves the room inside to its image.
  if (!m_bFlatLook || m_bHoverBorder) focus.Deflate(3);
  DrawFocusRectangle(painter, focus.ToQRect(), m_stateColours[StatePair() + 1]);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
  QAbstractButton::mouseMoveEvent(event);
  // With the left button held a hover is not started, though one already on keeps being checked.
  if ((event->buttons() & Qt::LeftButton) && !m_bHovered) return;
  // Only flat buttons track hover, so a 3-D button never sets m_bHovered.
  if (!m_bFlatLook) return;
  // With m_bTrackWhenInactive off, hover starts only while some window of the application is
  // active.
  const bool active = m_bTrackWhenInactive || QApplication::activeWindow() != nullptr;
  if (rect().contains(event->position().toPoint()) && active) {
    // Already hovered: no repaint on every move.
    if (m_bHovered) return;
    m_bHovered = true;
    update();
  } else {
    // A move outside the rectangle, as under mouse capture, ends the hover.
    EndHover();
  }
}

void CIconButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  EndHover();
}

void CIconButton::focusOutEvent(QFocusEvent* event) {
  QAbstractButton::focusOutEvent(event);
  EndHover();
}

void CIconButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  switch (event->type()) {
    case QEvent::ActivationChange:
      if (!isActiveWindow()) EndHover();
      break;
    case QEvent::EnabledChange:
      if (!isEnabled()) {
        // Focus is handed on first, since a disabled button should not keep the keyboard focus.
        PassFocusOn();
        EndHover();
      }
      break;
    case QEvent::PaletteChange:
      // The six state colours are reloaded from the new palette.
      ResetColours(true);
      break;
    default:
      break;
  }
}

bool CIconButton::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void CIconButton::EndHover() {
  // Only a hovered flat button has anything to clear.
  if (!m_bFlatLook || !m_bHovered) return;
  m_bHovered = false;
  update();
}

// A disabled button hands the keyboard focus to the next tab item of its window, or the
// window itself, whichever control had the focus before.
void CIconButton::PassFocusOn() {
  QWidget* top = window();
  // Walks the focus chain once round, stopping when it comes back to this button or the chain
  // ends.
  for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
    if (w != top && top->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(top) &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  // No suitable tab item: the window itself takes the focus.
  if (top != this) top->setFocus(Qt::OtherFocusReason);
}

void CIconButton::OnReflectClicked() {
  // A click moves the focus to the button, keyboard-only buttons included.
  setFocus(Qt::MouseFocusReason);
  if (m_bCheckBoxMode) {
    m_bChecked = !m_bChecked;
    update();
    return;
  }
  if (m_dropMenu) {
    // repaint() rather than update(), so the pressed look is on screen before exec blocks.
    m_bMenuOpen = true;
    repaint();
    emit MenuAboutToOpen(m_dropMenu);
    // Blocks until the menu closes; it opens under the button's bottom-left corner in global
    // coordinates.
    QAction* chosen = m_dropMenu->exec(mapToGlobal(QPoint(0, height())));
    m_bMenuOpen = false;
    repaint();
    // No action chosen, or data not a non-zero int, sends no command.
    const int command = chosen != nullptr ? chosen->data().toInt() : 0;
    if (command != 0)
      QMetaObject::invokeMethod(
          this, [this, command] { emit MenuCommand(command); }, Qt::QueuedConnection);
    return;
  }
  if (!m_linkTarget.empty())
    QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(m_linkTarget)));
}

}  // namespace app
