// Every window built from a template, at the platform's font: each text shows whole (a
// label of one line on that line), and each control stands inside the frame around it.
#include "app/controls/group_frame.h"
#include "app/controls/themed_icon_button.h"
#include "app/dialog.h"
#include "app/res/dialog_template.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <string>
#include <vector>

namespace app {
namespace {

// Pairs a template with the name that failure messages use to say which window broke.
struct NamedTemplate {
  const char* name;
  const res::DialogTemplate& tmpl;
};

// Built on the first call and kept for every later test; the sixteen entries cover the main
// window, the about box, the password and text-settings dialogs and each page of output settings.
const std::vector<NamedTemplate>& AllTemplates() {
  static const std::vector<NamedTemplate> kAll = {
      {"main window", res::ConvertDialogTemplate()},
      {"about box", res::AboutDialogTemplate()},
      {"password", res::PasswordDialogTemplate()},
      {"text settings", res::TextSettingsTemplate()},
      {"common", res::CommonPageTemplate()},
      {"watermark", res::WatermarkPageTemplate()},
      {"jpeg", res::JpegPageTemplate()},
      {"tiff", res::TiffPageTemplate()},
      {"bmp", res::BmpPageTemplate()},
      {"png", res::PngPageTemplate()},
      {"gif", res::GifPageTemplate()},
      {"pcx", res::PcxPageTemplate()},
      {"tga", res::TgaPageTemplate()},
      {"jp2", res::Jp2PageTemplate()},
      {"jpc", res::JpcPageTemplate()},
      {"ras", res::RasPageTemplate()},
  };
  return kAll;
}

// Builds the failure text from the window name, the control's objectName and the text in quotes;
// for example window "password", a control named edit and text Hi give: password control edit
// "Hi".
std::string Describe(const char* window, const QWidget* control, const QString& text) {
  return std::string(window) + " control " + control->objectName().toStdString() + " \"" +
         text.toStdString() + "\"";
}

// The controls of a built window, without the frames and etched lines that only decorate.
std::vector<QWidget*> Controls(const CDialog& dialog) {
  std::vector<QWidget*> controls;
  // Only direct children are taken, so widgets built inside a control are not measured. The
  // exact-type test on QFrame drops plain frames used as lines, yet keeps QFrame subclasses such
  // as QLabel.
  for (auto* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (qobject_cast<CGroupFrame*>(child) == nullptr && child->metaObject() != &QFrame::staticMetaObject)
      controls.push_back(child);
  return controls;
}

// Each dialog is built with Create() so the template places its controls. Each kind of control
// then gets its own width test, measured with that control's own font metrics.
TEST(TemplateTexts, EveryTextShowsWholeAtThePlatformFont) {
  for (const auto& [name, tmpl] : AllTemplates()) {
    CDialog dialog(tmpl);
    dialog.Create();
    for (QWidget* control : Controls(dialog)) {
      const QFontMetrics metrics = control->fontMetrics();
      // Labels that show a picture are skipped; only text labels are measured.
      if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull()) {
        const QString text = label->text();
        const QRect area = label->contentsRect();
        // A contents height under two lines counts as a one-line label, which must not wrap and
        // must fit its whole text across. With a 13-pixel line, for example, a 20-pixel label is
        // one line, while a 26-pixel label is multi-line and must hold its wrapped height.
        if (area.height() < 2 * metrics.height()) {
          EXPECT_FALSE(label->wordWrap()) << Describe(name, label, text);
          EXPECT_LE(metrics.horizontalAdvance(text), area.width()) << Describe(name, label, text);
        } else {
          EXPECT_LE(label->heightForWidth(label->width()), label->height()) << Describe(name, label, text);
        }
      } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
        const auto* button = static_cast<QAbstractButton*>(control);
        // Check boxes and radio buttons are held to the style's size hint, which counts the
        // indicator and its spacing as well as the text.
        EXPECT_LE(button->sizeHint().width(), button->width()) << Describe(name, button, button->text());
      } else if (auto* button = qobject_cast<QPushButton*>(control);
                 button && qobject_cast<CThemedIconButton*>(control) == nullptr) {
        // Push buttons, themed icon buttons left out, need the text's advance plus the style's
        // button margin on each side.
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        EXPECT_LE(metrics.horizontalAdvance(button->text()) + 2 * margin, button->width())
            << Describe(name, button, button->text());
      }
    }
    // A group frame's title needs its text plus two average character widths within the frame.
    for (auto* frame : dialog.findChildren<CGroupFrame*>()) {
      const QFontMetrics metrics = frame->fontMetrics();
      EXPECT_LE(metrics.horizontalAdvance(frame->title()) + 2 * metrics.averageCharWidth(), frame->width())
          << Describe(name, frame, frame->title());
    }
  }
}

// Every control must lie inside the dialog's rectangle and inside any group frame that holds its
// centre. It must also stay clear of every other control that is not hidden.
TEST(TemplateTexts, EveryControlStandsInsideItsFrameAndClearOfTheOthers) {
  for (const auto& [name, tmpl] : AllTemplates()) {
    CDialog dialog(tmpl);
    dialog.Create();
    const std::vector<QWidget*> controls = Controls(dialog);
    for (QWidget* control : controls) {
      const QRect place = control->geometry();
      EXPECT_TRUE(dialog.rect().contains(place)) << Describe(name, control, {});
      for (auto* frame : dialog.findChildren<CGroupFrame*>()) {
        // A frame counts as enclosing the control only when it contains the control's centre;
        // other frames are not checked against it.
        if (!frame->geometry().contains(place.center())) continue;
        // FrameRect is in the frame's own coordinates; shifting it by pos() puts it in the
        // dialog's, the same space as geometry().
        const QRect edge = frame->FrameRect().translated(frame->pos());
        // A control that crosses the frame's top line is taken as a caption. For example, a
        // control from 10 to 22 with the edge at 15 counts.
        const bool onTopLine = place.top() <= edge.top() && place.bottom() >= edge.top();
        if (onTopLine && qobject_cast<QAbstractButton*>(control) != nullptr) {
          // A check box standing for the caption: within the frame's width.
          EXPECT_GT(place.left(), edge.left()) << Describe(name, control, frame->title());
          // A caption only has to lie between the frame's left and right edges, not below its top
          // line.
          EXPECT_LT(place.right(), edge.right()) << Describe(name, control, frame->title());
        } else {
          // Clear of the etched lines, which are two pixels thick.
          EXPECT_TRUE(edge.adjusted(2, 2, -2, -2).contains(place))
              << Describe(name, control, frame->title()) << " at " << place.x() << "," << place.y() << " "
              << place.width() << "x" << place.height();
        }
      }
      // Each pair is visited from both sides, so one overlap shows up as two failures.
      for (QWidget* other : controls)
        if (other != control && !other->isHidden() && !control->isHidden()) {
          EXPECT_FALSE(place.intersects(other->geometry()))
              << Describe(name, control, {}) << " overlaps " << other->objectName().toStdString();
        }
    }
  }
}

}  // namespace
}  // namespace app
