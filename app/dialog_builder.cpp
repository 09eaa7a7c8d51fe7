#include "app/dialog_builder.h"

#include "app/controls/group_frame.h"
#include "app/controls/hyper_link.h"
#include "app/controls/list_view.h"
#include "app/controls/stamp_preview.h"
#include "app/controls/static_text.h"
#include "app/controls/themed_icon_button.h"
#include "app/controls/track_bar.h"
#include "app/res/icons.h"
#include "app/res/resource.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>

namespace app {
namespace {

using res::ControlKind;
using res::ControlTemplate;

// Multiply and divide with rounding half away from zero.
int MulDiv(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

QString Text(const ControlTemplate& c) { return QString::fromStdString(c.text); }

Qt::Alignment HorizontalAlignment(const ControlTemplate& c) {
  if (c.style & res::kStyleRightAlign) return Qt::AlignRight;
  if (c.style & res::kStyleCenter) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

QComboBox* MakeCombo(const ControlTemplate& c, bool editable, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(editable);
  if (editable) {
    // The edit field holds what was typed: no completion, and Enter adds no entry.
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
  }
  for (const std::string& entry : c.entries) combo->addItem(QString::fromStdString(entry));
  return combo;
}

QFrame* MakeLine(QFrame::Shape shape, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// A group of radio buttons is one tab stop, at its set button (its first while none is
// set), as with the platform's dialog manager: Tab neither visits nor sets the others, the
// arrow keys move within the group. Kept so as the set button changes, by the user or
// the program.
void PlaceRadioGroupTabStop(const QButtonGroup& group) {
  const QList<QAbstractButton*> buttons = group.buttons();
  if (buttons.isEmpty()) return;
  QAbstractButton* stop = buttons.front();
  for (QAbstractButton* button : buttons)
    if (button->isChecked()) stop = button;
  for (QAbstractButton* button : buttons)
    button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

QButtonGroup* MakeRadioGroup(QWidget* parent) {
  auto* group = new QButtonGroup(parent);
  QObject::connect(group, &QButtonGroup::buttonToggled, group, [group] { PlaceRadioGroupTabStop(*group); });
  return group;
}

QWidget* MakeControl(const ControlTemplate& c, QWidget* parent, QButtonGroup*& radioGroup) {
  switch (c.kind) {
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(Text(c), parent);
      button->setAutoDefault(false);
      button->setDefault((c.style & res::kStyleDefault) != 0);
      return button;
    }
    case ControlKind::kIconButton: {
      auto* button = new CThemedIconButton(parent);
      button->setText(Text(c));
      button->SetDefaultButton((c.style & res::kStyleDefault) != 0);
      return button;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(Text(c), parent);
    case ControlKind::kRadioButton: {
      auto* radio = new QRadioButton(Text(c), parent);
      if (radioGroup == nullptr || (c.style & res::kStyleGroup)) radioGroup = MakeRadioGroup(parent);
      radioGroup->addButton(radio);
      PlaceRadioGroupTabStop(*radioGroup);
      return radio;
    }
    case ControlKind::kGroupBox:
      return new CGroupFrame(Text(c), parent);
    case ControlKind::kStaticText: {
      auto* label = new CStaticText(Text(c), parent);
      label->setAlignment(HorizontalAlignment(c) | Qt::AlignTop);
      return label;
    }
    case ControlKind::kStampPreview:
      return new CStampPreview(Text(c), parent);
    case ControlKind::kIcon: {
      auto* label = new QLabel(parent);
      label->setPixmap(c.image == res::IDR_MAINFRAME ? res::ProgramIcon().pixmap(32, 32)
                                                     : QPixmap::fromImage(res::LoadIconImage(c.image)));
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::kLink:
      return new CHyperLink(Text(c), parent);
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(Text(c), parent);
      edit->setReadOnly((c.style & res::kStyleReadOnly) != 0);
      if (c.style & res::kStyleRightAlign) edit->setAlignment(Qt::AlignRight);
      if (c.style & res::kStylePassword) edit->setEchoMode(QLineEdit::Password);
      if (c.style & res::kStyleDigitsOnly)
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
      return edit;
    }
    case ControlKind::kMultiLineEdit: {
      auto* edit = new QPlainTextEdit(Text(c), parent);
      edit->setLineWrapMode(QPlainTextEdit::NoWrap);  // scrolls both ways instead
      edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      edit->setTabChangesFocus(true);
      edit->document()->setDocumentMargin(1);
      return edit;
    }
    case ControlKind::kDropDownList:
      return MakeCombo(c, false, parent);
    case ControlKind::kDropDownEdit:
      return MakeCombo(c, true, parent);
    case ControlKind::kListView: {
      auto* list = new CListView(parent);
      list->setRootIsDecorated(false);
      list->setItemsExpandable(false);
      list->setUniformRowHeights(true);
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
      list->setFrameShape((c.style & res::kStyleBorder) ? QFrame::StyledPanel : QFrame::NoFrame);
      list->header()->setStretchLastSection(false);
      list->header()->setSectionsMovable(false);
      return list;
    }
    case ControlKind::kProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      bar->setRange(0, 100);
      bar->setValue(0);
      return bar;
    }
    case ControlKind::kSlider: {
      auto* slider = new CTrackBar(parent);
      if (c.style & res::kStyleTicksAbove) slider->setTickPosition(QSlider::TicksAbove);
      return slider;
    }
    case ControlKind::kEtchedHorzLine:
      return MakeLine(QFrame::HLine, parent);
    case ControlKind::kEtchedVertLine:
      return MakeLine(QFrame::VLine, parent);
  }
  return new QWidget(parent);
}

// `r` made at least `needed` pixels wide, growing away from the side its text keeps to.
QRect WidenedTo(QRect r, int needed, Qt::Alignment alignment) {
  const int extra = needed - r.width();
  if (extra <= 0) return r;
  if (alignment & Qt::AlignRight)
    r.setLeft(r.left() - extra);
  else if (alignment & Qt::AlignHCenter)
    r.adjust(-extra / 2, 0, extra - extra / 2, 0);
  else
    r.setRight(r.right() + extra);
  return r;
}

// A label as tall as one line keeps its text on that line and, where the font is wider
// than the template's, grows to the text's width; a taller label breaks its text into
// lines.
QRect FitLabel(QRect r, QLabel& label) {
  const QFontMetrics metrics = label.fontMetrics();
  const bool oneLine = r.height() < 2 * metrics.height();
  label.setWordWrap(!oneLine);
  if (!oneLine) return r;
  const QMargins margins = label.contentsMargins();
  return WidenedTo(r, metrics.horizontalAdvance(label.text()) + margins.left() + margins.right(),
                   label.alignment());
}

// The widget's rectangle: combo boxes keep their own closed height (the template's height
// includes the dropped list), lines are at least two pixels thick so their etch shows,
// labels, links, check boxes and radio buttons are at least as wide as their text.
QRect ControlRect(const ControlTemplate& c, const DialogUnits& units, QWidget& widget) {
  QRect r = units.ToPixels(c.x, c.y, c.cx, c.cy);
  switch (c.kind) {
    case ControlKind::kDropDownList:
    case ControlKind::kDropDownEdit:
      r.setHeight(widget.sizeHint().height());
      break;
    case ControlKind::kStaticText:
    case ControlKind::kLink:
      r = FitLabel(r, static_cast<QLabel&>(widget));
      break;
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      r = WidenedTo(r, widget.sizeHint().width(), Qt::AlignLeft);
      break;
    case ControlKind::kEtchedHorzLine:
      r.setHeight(std::max(r.height(), 2));
      break;
    case ControlKind::kEtchedVertLine:
      r.setWidth(std::max(r.width(), 2));
      break;
    default:
      break;
  }
  return r;
}

}  // namespace

QFont DialogFont(const res::DialogTemplate& tmpl) {
  const QString face = QString::fromStdString(tmpl.fontFace);
  QFont font =
      QFontDatabase::hasFamily(face) ? QFont(face) : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(tmpl.fontPoints);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // Average width over the 52 letters, rounded, as the dialog manager measures it.
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  m_baseX = (letters / 26 + 1) / 2;
  m_baseY = metrics.height();
}

int DialogUnits::ToPixelsX(int units) const { return MulDiv(units, m_baseX, 4); }
int DialogUnits::ToPixelsY(int units) const { return MulDiv(units, m_baseY, 8); }

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const {
  return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(cx), ToPixelsY(cy));
}

void BuildDialog(QWidget& host, const res::DialogTemplate& tmpl) {
  const QFont font = DialogFont(tmpl);
  host.setFont(font);
  host.setWindowTitle(QString::fromStdString(tmpl.caption));
  const DialogUnits units(font);

  QButtonGroup* radioGroup = nullptr;
  for (const ControlTemplate& c : tmpl.controls) {
    QWidget* widget = MakeControl(c, &host, radioGroup);
    widget->setObjectName(QString::number(c.id));
    widget->setGeometry(ControlRect(c, units, *widget));
    if (c.style & res::kStyleDisabled) widget->setEnabled(false);
    // Said outright, so controls built into a window already shown (a settings page shown
    // for the first time) appear too.
    widget->setHidden((c.style & res::kStyleHidden) != 0);
    // Frames only decorate: kept below the controls they surround and out of the mouse's way.
    if (c.kind == ControlKind::kGroupBox || c.kind == ControlKind::kEtchedHorzLine ||
        c.kind == ControlKind::kEtchedVertLine) {
      widget->lower();
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
      widget->setFocusPolicy(Qt::NoFocus);
    }
  }
  // Whether a drop is taken is the window's own drop handler's decision.
  host.setAcceptDrops((tmpl.style & res::kDialogAcceptFiles) != 0);
  host.setFixedSize(units.ToPixelsX(tmpl.cx), units.ToPixelsY(tmpl.cy));
}

void GrowLabelToText(QWidget& host, QLabel& label) {
  const int extra = label.heightForWidth(label.width()) - label.height();
  if (extra <= 0) return;
  const int below = label.geometry().bottom() + 1;
  for (auto* control : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (control->y() >= below) control->move(control->x(), control->y() + extra);
  label.resize(label.width(), label.height() + extra);
  host.setFixedSize(host.width(), host.height() + extra);
}

}  // namespace app
