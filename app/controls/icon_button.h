// CIconButton: a flat push button that paints its icon and caption itself. It raises a
// border while the mouse is over it, shows a generated grey look of its icon while
// disabled, and can act as a check box, open a drop-down menu or open a link when clicked.
// Owned by its parent widget; used only on the user-interface thread.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <array>
#include <cstdint>
#include <string>

class QMenu;
class QPainter;

namespace app {

// Image placements
inline constexpr std::uint8_t IB_ALIGN_LEFT = 0;   // image left of the caption
inline constexpr std::uint8_t IB_ALIGN_TOP = 1;    // image above the caption
inline constexpr std::uint8_t IB_ALIGN_RIGHT = 2;  // image right of the caption
inline constexpr std::uint8_t IB_ALIGN_OVER = 3;   // image and caption both over the whole button

// Second-icon modes of SetIconResource / LoadIconImages / AssignIcons
inline constexpr int IB_ICON_NONE = 0;
inline constexpr int IB_ICON_GREY = -2;
inline constexpr int IB_ICON_DARKER = -3;

// Setter results
using IconButtonResult = std::uint32_t;
inline constexpr IconButtonResult IB_OK = 0;
inline constexpr IconButtonResult IB_ERR_ICON_INFO = 1;    // an icon's pixels could not be read
inline constexpr IconButtonResult IB_ERR_ALIGNMENT = 4;    // placement above 3
inline constexpr IconButtonResult IB_ERR_PRESS_STYLE = 6;  // press style other than 0 or 1

// A rectangle with exclusive right and bottom edges, as the layout rules count them.
struct ButtonRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  static ButtonRect FromQRect(const QRect& r) {
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  }
  QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  void Offset(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
  void Deflate(int d) { left += d, top += d, right -= d, bottom -= d; }
  bool operator==(const ButtonRect&) const = default;
};

class CIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit CIconButton(QWidget* parent = nullptr);
  ~CIconButton() override;

  // Icons from the program's resources at their own size (LoadIconImages with sizes 0).
  IconButtonResult SetIconResource(int iconId, int secondMode);
  // Loads icon `firstId` (and, by `secondMode`, a second icon or a generated copy) at the
  // given size, 0 x 0 meaning the resource's own; then AssignIcons. A missing resource gives
  // no icon and IB_OK.
  IconButtonResult LoadIconImages(int firstId, int width, int height, int secondMode, int width2,
                                  int height2);
  // Takes the icons, makes the disabled look, and for IB_ICON_GREY / IB_ICON_DARKER the
  // second icon from the first (any other mode: no second icon). Repaints.
  IconButtonResult AssignIcons(const QImage& first, int secondMode);
  IconButtonResult AssignIcons(const QImage& first, const QImage& second);

  // Placement above IB_ALIGN_OVER: IB_ERR_ALIGNMENT and nothing changes.
  IconButtonResult SetImageAlignment(std::uint8_t placement, bool repaint);
  // Style 0: pressed shift (1, 1); style 1: (0, 2); other styles: IB_ERR_PRESS_STYLE.
  IconButtonResult SetPressOffset(std::uint8_t style, bool repaint);
  // Only in check-box mode: checked for a non-zero state. Always IB_OK.
  IconButtonResult SetChecked(int state, bool repaint);
  int IsChecked() const { return m_bChecked ? 1 : 0; }
  // Check-state message of a button: 1 (checked) and 2 (indeterminate) check, others clear.
  void SetCheck(int buttonState);
  int GetCheck() const { return IsChecked(); }
  // All six state colours back to the palette's button face and button text.
  IconButtonResult ResetColours(bool repaint);
  // The border a flat button draws while hovered or pressed.
  IconButtonResult EnableBorder(bool borderOn, bool repaint);
  // Link opened by a click (nullptr clears it); at most 259 bytes are kept.
  IconButtonResult SetLinkUrl(const char* link);

  // Settings that the program leaves at their defaults.
  void SetFlatLook(bool flat, bool repaint);
  void SetTransparent(bool transparent, bool repaint);
  void SetCheckBoxMode(bool on);
  void SetDefaultButton(bool isDefault);
  // A flat button shows the keyboard focus too, as a button with a 3-D border always does.
  void SetFocusRectWhenFlat(bool on, bool repaint);
  // Drop-down menu shown below the button on a click; the button takes ownership. The
  // chosen action's data() (an int command id) is posted through MenuCommand.
  void SetMenu(QMenu* menu);

  // Where the image goes for an image of width x height, given whether there is a
  // caption; the caption rectangle is narrowed or moved to make room.
  ButtonRect LayoutImageRect(bool hasCaption, const ButtonRect& item, ButtonRect& caption, bool pressed,
                             int width, int height) const;

  std::uint8_t ImageAlignment() const { return m_imagePlacement; }
  QPoint PressShift() const { return m_pressShift; }
  bool IsHovered() const { return m_bHovered; }
  bool HoverBorder() const { return m_bHoverBorder; }
  const QImage& IconSlot(int index) const { return m_iconSlots.at(index); }
  const QImage& DisabledIcon() const { return m_hDisabledIcon; }
  const std::string& LinkUrl() const { return m_linkTarget; }
  QColor StateColour(int index) const { return m_stateColours.at(index); }

  QSize sizeHint() const override;

 signals:
  // Just before the drop-down menu opens, so the receiver can prepare its items.
  void MenuAboutToOpen(QMenu* menu);
  // Posted (queued) after a menu command was chosen.
  void MenuCommand(int commandId);

 protected:
  // Painting steps, called by paintEvent in this order.
  virtual void DrawBackground(QPainter& painter, ButtonRect& work);
  virtual void DrawFrame(QPainter& painter, const ButtonRect& work);
  virtual void DrawIconImage(QPainter& painter, bool hasCaption, const ButtonRect& item, ButtonRect& caption,
                             bool pressed, bool disabled);
  virtual void DrawCaption(QPainter& painter, const QString& text, const ButtonRect& item,
                           ButtonRect& caption, bool pressed, bool disabled);
  // Last, on a button that shows its focus (ShowsFocus): the dotted focus rectangle.
  virtual void DrawFocusRect(QPainter& painter, const ButtonRect& work);

  // Whether this paint shows the keyboard focus: the button has it, is not flat or has
  // the focus-rectangle switch on, and its window shows focus, as it does once the
  // keyboard has moved the focus there (a click alone does not).
  bool ShowsFocus() const;

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

  void EndHover();
  void OnReflectClicked();

  // State shared with the themed subclass.
  bool m_bFlatLook = true;
  bool m_bHovered = false;
  bool m_bTransparent = false;
  bool m_bPaintPressed = false;
  bool m_bPaintFocused = false;
  bool m_bPaintDisabled = false;
  bool m_bDefaultButton = false;
  bool m_bCheckBoxMode = false;
  std::uint8_t m_imagePlacement = IB_ALIGN_LEFT;
  bool m_bHoverBorder = true;
  bool m_bFocusRectWhenFlat = false;

 private:
  // Entries 0/1: hovered or pressed (background, text); 2/3: at rest; 4/5: focused at rest.
  enum { kInBack = 0, kInText = 1, kOutBack = 2, kOutText = 3, kFocusBack = 4, kFocusText = 5 };

  void ReleaseImages();
  void PassFocusOn();
  // The state colour pair of this paint: hovered or pressed, else focused, else at rest.
  int StatePair() const;

  QPoint m_imageMargin{3, 3};
  QPoint m_pressShift{1, 1};
  std::array<QColor, 6> m_stateColours;
  QPointer<QMenu> m_dropMenu;
  bool m_bMenuOpen = false;
  QImage m_hDisabledIcon;
  bool m_bTrackWhenInactive = true;
  bool m_bChecked = false;
  std::string m_linkTarget;
  std::array<QImage, 2> m_iconSlots;
};

}  // namespace app
