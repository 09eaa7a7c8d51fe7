// CListView: the report-style list of the dialogs, rows of columns under a header. Its rows
// show the keyboard focus on the current row; while it has no rows it draws the dotted
// focus rectangle just inside its white area instead, so an empty list shows the focus
// too. UI thread only.
#pragma once

#include <QTreeWidget>

namespace app {

class CListView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CListView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace app
