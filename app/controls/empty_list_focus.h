// CEmptyListFocus: the keyboard focus of an item view that has no rows. A view shows the
// focus on its current row, so an empty one would show none; this overlay lies over the
// view's viewport, lets every mouse and drop event through, and draws the dotted focus
// rectangle just inside the viewport while the view is empty and shows the focus cue
// (ShowsFocusCue). UI thread only.
#pragma once

#include <QWidget>

class QAbstractItemView;

namespace app {

class CEmptyListFocus : public QWidget {
  Q_OBJECT

 public:
  // Made a child of the view, which owns it; the view must have its model.
  explicit CEmptyListFocus(QAbstractItemView& view);

 protected:
  // Follows the viewport's place and size and the view's focus.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QAbstractItemView& m_view;
  QWidget& m_viewport;
};

}  // namespace app
