// Helpers shared by the file list and batch tests: corpus copies in a scratch folder,
// waiting while the event loop runs, the file list and its rows (texts, count, selection),
// button clicks, the list's context menu, a thread's processor time since an engine call
// (ThreadWork), a hold at the worker's engine calls (EngineCallHold), answers to the
// password dialog, drops, and a main window over its own Profile.ini and scratch folder
// (MainWindowTest).
#pragma once

#include "app/convert_dlg.h"
#include "app/password_dlg.h"
#include "app/res/resource.h"
#include "app_test_support.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/thread_time.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace app::test {

// Copies a corpus file into `folder` (created if missing) as `name`; returns the copy's path.
inline std::string CopyCorpus(const std::string& corpusName, const std::string& folder,
                              const std::string& name) {
  const std::string target = folder + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  std::filesystem::copy_file(fenwolde::test::CorpusPath(corpusName), target,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(target,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return target;
}

// One pass of the event loop between two looks at what a test waits for.
inline void TurnEventLoop() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Runs the event loop until `done` holds or `milliseconds` pass; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    TurnEventLoop();
  }
  return true;
}

inline QTreeWidget* FileList(CConvertDlg& dlg) { return dlg.GetDlgItem<QTreeWidget>(res::IDC_FILE_LIST); }

inline QString RowText(CConvertDlg& dlg, int row, int column) {
  QTreeWidgetItem* item = FileList(dlg)->topLevelItem(row);
  return item != nullptr ? item->text(column) : QStringLiteral("<no row>");
}

inline int RowCount(CConvertDlg& dlg) { return FileList(dlg)->topLevelItemCount(); }

inline std::vector<int> SelectedRows(CConvertDlg& dlg) {
  std::vector<int> rows;
  for (int row = 0; row < RowCount(dlg); ++row)
    if (FileList(dlg)->topLevelItem(row)->isSelected()) rows.push_back(row);
  return rows;
}

inline void Click(CConvertDlg& dlg, int id) { dlg.GetDlgItem<QAbstractButton>(id)->click(); }

struct MenuItem {
  QString text;  // "-" for a separator
  bool enabled;
  bool operator==(const MenuItem&) const = default;
};

// Opens the list's context menu as a right click does, reads its items, and then chooses
// the command `choose` (when it can be chosen) or closes the menu. Empty when no menu came.
inline std::vector<MenuItem> ContextMenu(CConvertDlg& dlg, int choose = 0) {
  std::vector<MenuItem> items;
  QTimer::singleShot(0, [&items, choose] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      items.push_back({action->isSeparator() ? QStringLiteral("-") : action->text(), action->isEnabled()});
      if (!action->isSeparator() && action->data().toInt() == choose) chosen = action;
    }
    if (chosen != nullptr && chosen->isEnabled()) {
      menu->setActiveAction(chosen);
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      menu->close();
    }
  });
  QWidget* viewport = FileList(dlg)->viewport();
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(viewport, &event);
  return items;
}

// The processor time one thread has spent since it marked itself: Mark() runs on that
// thread (the batch's engine-call hook, right before the engine is called), the waits on
// the user-interface thread, with its event loop running. Unlike a wall-clock wait, it
// tells how far a page has got on a loaded machine or under a sanitizer too. Declare it
// before the window whose hook marks it, so that the window's worker never marks a
// destroyed one.
class ThreadWork {
 public:
  void Mark() { clock_.Mark(); }
  // Until the thread has worked `milliseconds` of processor time since Mark(). Fails at
  // once, saying why, when its clock cannot be read (as once the thread has ended), and
  // after a minute when it has not worked that long.
  ::testing::AssertionResult WaitUntilWorked(int milliseconds) const {
    const std::string failure =
        fenwolde::test::WaitUntilWorked(clock_, std::chrono::milliseconds(milliseconds), TurnEventLoop);
    if (failure.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the worker: " << failure;
  }
  // Presses `stop` and runs the event loop until `ended` holds: the thread's processor
  // time and the wall time from the press to then, with a failure when that came past
  // fenwolde::test::kStoppedEndWall (see fenwolde::test::WaitForEndAfterStop, which ends
  // the process when it has not come by then: the window's end would wait for its stopped
  // worker for good).
  fenwolde::test::WorkAfterStop StopAndWaitForEnd(const std::function<void()>& stop,
                                                  const std::function<bool()>& ended) const {
    return fenwolde::test::StopAndWaitForEnd(clock_, stop, ended, TurnEventLoop);
  }

 private:
  fenwolde::test::ThreadClock clock_;
};

// Success, or why the stop `after` measured failed.
inline ::testing::AssertionResult EndedInTime(const fenwolde::test::WorkAfterStop& after) {
  if (after.failure.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << after.failure;
}

// Presses `stop` (Stop, or what lets go a worker held after a Stop) and runs the event loop
// until `ended` holds: the stopped batch has ended, or the window has let go of its page.
// As ThreadWork::StopAndWaitForEnd, on the wall time alone: fails when that came past
// fenwolde::test::kStoppedEndWall after the press, and ends the process when it has not
// come by then.
inline ::testing::AssertionResult StopAndWaitUntil(const std::function<void()>& stop,
                                                   const std::function<bool()>& ended) {
  return EndedInTime(
      fenwolde::test::StopAndWaitForEnd(fenwolde::test::ThreadClock(), stop, ended, TurnEventLoop));
}

// The same for a Stop pressed at `stoppedAt` from inside the event loop.
inline ::testing::AssertionResult WaitUntilEndedSince(std::chrono::steady_clock::time_point stoppedAt,
                                                      const std::function<bool()>& ended) {
  fenwolde::test::WorkAfterStop after;
  after.stoppedAt = stoppedAt;
  fenwolde::test::WaitForEndAfterStop(fenwolde::test::ThreadClock(), after, ended, TurnEventLoop);
  return EndedInTime(after);
}

// Holds the batch's worker at its engine calls, from construction until Release() or the
// end of the hold: it is the window's engine-call hook, which also marks `worker` (when
// given) at each. Declare it after the window: the window's end waits for its worker, so a
// hold that outlives the window would hold it for good. A worker still held after 60 s
// fails the test and goes on.
class EngineCallHold {
 public:
  explicit EngineCallHold(CConvertDlg& dlg, ThreadWork* worker = nullptr) {
    dlg.SetEngineCallHookForTest([held = held_, released = release_.get_future().share(), worker] {
      if (worker != nullptr) worker->Mark();
      *held = true;
      if (released.wait_for(std::chrono::seconds(60)) == std::future_status::timeout)
        ADD_FAILURE() << "an engine call was held for 60 s: the hold was never released, or it "
                         "ends after the window, which waits for the held worker";
    });
  }
  // Whether the worker has reached an engine call.
  bool Held() const { return *held_; }
  void Release() { release_.set_value(); }

 private:
  std::shared_ptr<std::atomic<bool>> held_ = std::make_shared<std::atomic<bool>>(false);
  std::promise<void> release_;
};

// Answers the next password dialog while the returned timer lives: types `password` and
// presses OK, or presses Cancel when it is null. `asked` (when given) is set once a dialog
// came.
[[nodiscard]] inline std::unique_ptr<QTimer> AnswerPasswordDialog(const char* password,
                                                                  bool* asked = nullptr) {
  auto poll = std::make_unique<QTimer>();
  QTimer* timer = poll.get();
  QObject::connect(timer, &QTimer::timeout, [timer, password, asked] {
    auto* dialog = qobject_cast<CPasswordDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    timer->stop();
    if (asked != nullptr) *asked = true;
    if (password == nullptr) {
      dialog->GetDlgItem<QPushButton>(res::IDCANCEL)->click();
      return;
    }
    dialog->GetDlgItem<QLineEdit>(res::IDC_PASSWORD_EDIT)->setText(QString::fromUtf8(password));
    dialog->GetDlgItem<QPushButton>(res::IDOK)->click();
  });
  poll->start(10);
  return poll;
}

inline void Drop(CConvertDlg& dlg, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  // A drop reaches the widget that took the drag's entry.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &enter);
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&dlg, &drop);
}

// A main window over its own Profile.ini and a scratch folder for documents and output.
class MainWindowTest : public ::testing::Test {
 protected:
  std::string Docs() const { return scratch.path() + "/docs"; }
  // Starts the batch and waits for its end; false when it did not end in time.
  static bool RunBatch(CConvertDlg& dlg, int milliseconds = 120000) {
    Click(dlg, res::IDC_START);
    return WaitUntil([&] { return !dlg.IsConverting(); }, milliseconds);
  }
  std::string Copy(const std::string& corpusName, const std::string& name) {
    return CopyCorpus(corpusName, Docs(), name);
  }

  ScratchConfig config;
  fenwolde::test::TempDir scratch;
};

}  // namespace app::test
