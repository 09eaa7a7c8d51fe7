#include "app/property_sheet.h"

#include "app/dialog_builder.h"
#include "app/property_page.h"
#include "app/res/resource.h"

#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace app {

using namespace res;

namespace {

// The row under the tabs, in dialog units: margins around everything, buttons of the
// platform's standard size and gap.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;

// The first control of `page` that Tab would reach: its controls stand in the focus chain
// in template order. Null when none is enabled.
QWidget* FirstTabStop(QWidget& page) {
  for (QWidget* w = page.nextInFocusChain(); w != &page; w = w->nextInFocusChain())
    if (page.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->focusProxy() == nullptr &&
        w->isEnabled() && w->isVisibleTo(&page))
      return w;
  return nullptr;
}

}  // namespace

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int selectPage)
    : QDialog(parent), m_tabs(new QTabWidget(this)), m_nStartPage(selectPage) {
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  const struct {
    int id;
    const char* text;
  } buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDHELP, "Help"}};
  for (const auto& [id, text] : buttons) {
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
  }
  GetDlgItem(IDOK)->setDefault(true);
  connect(GetDlgItem(IDOK), &QPushButton::clicked, this, &CPropertySheet::OnOKButton);
  connect(GetDlgItem(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
  connect(m_tabs, &QTabWidget::currentChanged, this, &CPropertySheet::OnPageShown);
  // Ctrl+Tab and Ctrl+Shift+Tab (or Ctrl+Page Down / Up) switch pages from any control, as
  // the platform's sheet takes them before a control sees them: a drop-down list would
  // take them for its type-ahead.
  const struct {
    QKeySequence keys;
    int step;
  } switches[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                  {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                  {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                  {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
  for (const auto& [keys, step] : switches) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, step = step] {
      const int count = m_tabs->count();
      if (count > 0) m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
    });
  }
}

CPropertySheet::~CPropertySheet() {
  // The pages belong to the caller: out of the tabs before Qt deletes the children.
  for (const QPointer<CPropertyPage>& page : m_pages)
    if (page) page->setParent(nullptr);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  m_pages.emplace_back(page);
  m_tabs->addTab(page, page->windowTitle());
}

QPushButton* CPropertySheet::GetDlgItem(int id) const {
  return findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CPropertySheet::Create() {
  if (m_bCreated) return;
  m_bCreated = true;
  // The first page's dialog font sets the sheet's measures.
  const QFont font = !m_pages.empty() && m_pages.front() ? m_pages.front()->font() : this->font();
  setFont(font);
  const DialogUnits units(font);
  const int margin = units.ToPixelsX(kMargin);
  m_tabs->setCurrentIndex(std::clamp(m_nStartPage, 0, std::max(0, m_tabs->count() - 1)));
  const QSize tabs = m_tabs->sizeHint().expandedTo(m_tabs->minimumSizeHint());
  m_tabs->setGeometry(margin, units.ToPixelsY(kMargin), tabs.width(), tabs.height());

  const int buttonWidth = units.ToPixelsX(kButtonWidth);
  const int buttonHeight = units.ToPixelsY(kButtonHeight);
  const int rowTop = m_tabs->geometry().bottom() + 1 + units.ToPixelsY(kMargin);
  int right = m_tabs->geometry().right() + 1;
  for (int id : {IDHELP, IDCANCEL, IDOK}) {
    GetDlgItem(id)->setGeometry(right - buttonWidth, rowTop, buttonWidth, buttonHeight);
    right -= buttonWidth + units.ToPixelsX(kButtonGap);
  }
  setFixedSize(m_tabs->geometry().right() + 1 + margin, rowTop + buttonHeight + units.ToPixelsY(kMargin));
  OnInitDialog();
}

int CPropertySheet::DoModal() {
  Create();
  return exec();
}

bool CPropertySheet::OnInitDialog() { return true; }

void CPropertySheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The start page has been built by now: its children are shown before the sheet.
  if (!event->spontaneous()) OnPageShown();
}

void CPropertySheet::OnPageShown() {
  auto* page = qobject_cast<CPropertyPage*>(m_tabs->currentWidget());
  if (page == nullptr || !page->IsCreated() || !isVisible()) return;
  PutButtonsLastInTabOrder();
  if (m_tabs->tabBar()->hasFocus()) return;
  if (QWidget* first = FirstTabStop(*page)) first->setFocus(Qt::TabFocusReason);
}

void CPropertySheet::PutButtonsLastInTabOrder() {
  // A page's controls are made when it is first shown, so they join the focus chain after
  // the buttons made with the sheet.
  const QWidget* buttons[] = {GetDlgItem(IDOK), GetDlgItem(IDCANCEL), GetDlgItem(IDHELP)};
  QWidget* last = previousInFocusChain();
  while (last != this && (last->focusPolicy() == Qt::NoFocus || std::ranges::count(buttons, last) != 0))
    last = last->previousInFocusChain();
  if (last == this) return;
  setTabOrder(last, GetDlgItem(IDOK));
  setTabOrder(GetDlgItem(IDOK), GetDlgItem(IDCANCEL));
  setTabOrder(GetDlgItem(IDCANCEL), GetDlgItem(IDHELP));
}

void CPropertySheet::OnOKButton() {
  if (auto* current = qobject_cast<CPropertyPage*>(m_tabs->currentWidget()); current && current->IsCreated())
    current->UpdateData(true);
  for (const QPointer<CPropertyPage>& page : m_pages)
    if (page && page->IsCreated()) page->OnOK();
  accept();
}

}  // namespace app
