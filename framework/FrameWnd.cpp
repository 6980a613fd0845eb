/*
 * Builds menus, pop-ups and toolbars from the resource tables as Qt actions that carry their
 * command id in a dynamic property. A triggered action, an accelerator key or a hooked pop-up ends
 * in ExecuteCommand, which hands the frame to the command router; OnCmdMsg then offers the command
 * to the active view, the frame and the application. States travel the same route in a CCmdUI and
 * come back to the action through ApplyState, when a menu opens, when the toolbar timer fires and
 * after each click.
 */
#include "framework/FrameWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "framework/Document.h"
#include "framework/KeyMap.h"
#include "framework/View.h"
#include "framework/WinApp.h"
#include "res/Commands.h"
#include "res/Menus.h"
#include "res/Toolbars.h"

namespace {

// A function-local static is constructed on first use, so the hook can be set at any point of
// start-up.
PopupMenuHook& Hook()
{
  static PopupMenuHook hook;
  return hook;
}

constexpr const char* kCommandProperty = "quorvaneCommand";
// The entry's text without its key hint, on actions whose resource text
// shows a key.
constexpr const char* kHintBaseProperty = "quorvaneHintBase";

} // namespace

void SetPopupMenuHook(PopupMenuHook hook)
{
  Hook() = std::move(hook);
}

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent)
{
  setAttribute(Qt::WA_DeleteOnClose);
  m_pToolBarTimer = new QTimer(this);
  m_pToolBarTimer->setInterval(kToolBarUpdateMs);
  connect(m_pToolBarTimer, &QTimer::timeout, this, [this] { UpdateToolBars(); });
  m_pToolBarTimer->start();
}

CFrameWnd::~CFrameWnd() = default;

unsigned CFrameWnd::CommandOf(const QAction* action)
{
  if (!action)
    return 0;
  // Separators and submenu entries carry no command property and yield 0, which the update loops
  // skip.
  const QVariant id = action->property(kCommandProperty);
  return id.isValid() ? id.toUInt() : 0;
}

QAction* CFrameWnd::MakeAction(unsigned id, const QString& text, QObject* owner)
{
  auto* action = new QAction(text, owner);
  action->setProperty(kCommandProperty, id);
  // A text such as "Copy", tab, "Ctrl+C" keeps only "Copy" as its base; the key part is rebuilt
  // from the current accelerator table, so a remapped key shows correctly.
  if (text.contains(QLatin1Char('\t'))) {
    action->setProperty(kHintBaseProperty, text.section(QLatin1Char('\t'), 0, 0));
    ApplyKeyHint(action);
  }
  const std::string tip = res::CommandTip(id);
  if (!tip.empty())
    action->setToolTip(QString::fromStdString(tip));
  const std::string prompt = res::CommandPrompt(id);
  if (!prompt.empty())
    action->setStatusTip(QString::fromStdString(prompt));
  const std::string icon = res::CommandIconPath(id);
  if (!icon.empty())
    action->setIcon(QIcon(QString::fromStdString(icon)));
  connect(action, &QAction::triggered, this, [this, action, id] {
    ExecuteCommand(id);
    // A check mark that the click toggled shows the real state again.
    CCmdUI state(id);
    UpdateCommandUI(state);
    ApplyState(action, state);
  });
  return action;
}

QAction* CFrameWnd::GetCommandAction(unsigned id)
{
  // The action is created once and then reused, so a menu bar entry and a toolbar button of the
  // same command share their enabled and checked state.
  auto found = m_Actions.find(id);
  if (found != m_Actions.end())
    return found->second;
  std::string text;
  for (const res::CMenuResource& menu : res::Menus()) {
    for (const res::CMenuItem& item : menu.items)
      if (item.nId == id && item.pszText) {
        text = item.pszText;
        break;
      }
    if (!text.empty())
      break;
  }
  // Commands that appear in no menu, toolbar-only ones for example, take their tool tip as text.
  if (text.empty())
    text = res::CommandTip(id);
  QAction* action = MakeAction(id, QString::fromStdString(text), this);
  m_Actions.emplace(id, action);
  return action;
}

void CFrameWnd::ApplyState(QAction* action, const CCmdUI& state)
{
  action->setEnabled(state.m_bEnabled);
  if (state.m_bCheckChanged) {
    if (!action->isCheckable())
      action->setCheckable(true);
    action->setChecked(state.m_nCheck != 0);
  } else if (action->isCheckable()) {
    // A handler that sets no check this time must not leave the mark of an earlier update behind.
    action->setChecked(false);
  }
  if (state.m_bTextChanged)
    action->setText(state.m_strText);
}

// The order matters: command states first, then the recent files, then the frame's own hook, so
// dynamic entries are added to a menu that is already up to date.
void CFrameWnd::WatchMenu(QMenu* menu)
{
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    UpdateMenu(menu);
    if (CWinApp* app = AfxGetApp())
      app->UpdateRecentFileMenu(menu, this);
    OnMenuAboutToShow(menu);
  });
}

// Walks the flat item list, where depth alone gives the nesting. With skipRoot, item 0 is the
// pop-up itself and the depths shift by one, so an item of depth 1 lands in menus[0], the given
// root.
void CFrameWnd::BuildMenu(QMenu* root, QMenuBar* bar, unsigned resourceId, bool skipRoot)
{
  const res::CMenuResource* resource = res::FindMenu(resourceId);
  if (!resource)
    return;
  // menus[d] is the menu that items of depth d go into (null: the bar).
  std::vector<QMenu*> menus;
  const int offset = skipRoot ? 1 : 0;
  menus.push_back(root);
  for (size_t i = skipRoot ? 1 : 0; i < resource->items.size(); ++i) {
    const res::CMenuItem& item = resource->items[i];
    const size_t depth = static_cast<size_t>(item.nDepth - offset);
    // Cuts off submenus that are finished. After a pop-up at depth 0 the list has two entries and
    // a depth 1 item goes into menus[1]; the next depth 0 item shrinks the list to one and goes
    // back to the top.
    menus.resize(depth + 1);
    QMenu* parent = menus[depth];
    const bool transient = root != nullptr;
    if (item.IsSeparator()) {
      if (parent)
        parent->addSeparator();
      continue;
    }
    if (item.IsPopup()) {
      QMenu* sub = parent ? parent->addMenu(QString::fromUtf8(item.pszText))
                          : bar->addMenu(QString::fromUtf8(item.pszText));
      WatchMenu(sub);
      menus.push_back(sub);
      continue;
    }
    // Pop-up entries get actions of their own, owned by the root menu and deleted with it, while
    // menu bar entries use the frame's shared actions.
    QAction* action =
        transient ? MakeAction(item.nId, QString::fromUtf8(item.pszText), root) : GetCommandAction(item.nId);
    if (parent)
      parent->addAction(action);
    else
      bar->addAction(action);
  }
}

bool CFrameWnd::LoadMenu(unsigned resourceId)
{
  // Checked before the new bar is made, so an unknown id leaves the present menu bar in place.
  if (!res::FindMenu(resourceId))
    return false;
  auto* bar = new QMenuBar(this);
  BuildMenu(nullptr, bar, resourceId, false);
  setMenuBar(bar);
  return true;
}

QMenu* CFrameWnd::CreatePopupMenu(unsigned resourceId, QWidget* parent)
{
  const res::CMenuResource* resource = res::FindMenu(resourceId);
  // The resource has to start with a pop-up item: its text becomes the menu's title and the items
  // after it become the entries.
  if (!resource || resource->items.empty() || !resource->items.front().IsPopup())
    return nullptr;
  auto* menu = new QMenu(QString::fromUtf8(resource->items.front().pszText), parent);
  WatchMenu(menu);
  BuildMenu(menu, nullptr, resourceId, true);
  return menu;
}

unsigned CFrameWnd::TrackPopupMenu(unsigned resourceId, const QPoint& globalPosition)
{
  QMenu* menu = CreatePopupMenu(resourceId, this);
  if (!menu)
    return 0;
  unsigned chosen = 0;
  if (Hook()) {
    // The hook path never opens the menu, so aboutToShow is not emitted and the states are brought
    // up to date by hand. No action is triggered either, which is why the command is run
    // explicitly below.
    UpdateMenu(menu);
    chosen = Hook()(*menu);
    delete menu;
    if (chosen)
      ExecuteCommand(chosen);
    return chosen;
  }
  // The chosen entry's action runs its command when it is triggered.
  chosen = CommandOf(menu->exec(globalPosition));
  // The id was read before this delete because the actions belong to the menu. A menu dismissed
  // without a choice gives a null action and so 0.
  delete menu;
  return chosen;
}

QToolBar* CFrameWnd::CreateToolBarFromResource(unsigned resourceId)
{
  const res::CToolBarResource* resource = res::FindToolBar(resourceId);
  if (!resource)
    return nullptr;
  auto* bar = new QToolBar(QString::fromUtf8(resource->pszName), this);
  bar->setObjectName(QStringLiteral("Bar%1").arg(resourceId));
  bar->setIconSize(QSize(16, 16));
  for (unsigned id : resource->buttons) {
    if (id == res::kToolbarSeparator)
      bar->addSeparator();
    else
      bar->addAction(GetCommandAction(id));
  }
  return bar;
}

void CFrameWnd::SetAccelerators(std::vector<res::ACCEL> table)
{
  m_Accelerators = std::move(table);
  // The search is recursive and also reaches the actions of open pop-ups; actions without a stored
  // base text are left alone by ApplyKeyHint.
  for (QAction* action : findChildren<QAction*>())
    ApplyKeyHint(action);
}

// Rebuilds the text from the base each time, so old hints never pile up. The first table entry of
// the command supplies the key; with no entry the bare base text remains.
void CFrameWnd::ApplyKeyHint(QAction* action) const
{
  const QVariant base = action->property(kHintBaseProperty);
  if (!base.isValid())
    return;
  const unsigned id = CommandOf(action);
  QString text = base.toString();
  for (const res::ACCEL& entry : m_Accelerators)
    if (entry.cmd == id) {
      text += QLatin1Char('\t') + QString::fromStdString(AccelKeyText(entry.fVirt, entry.key));
      break;
    }
  action->setText(text);
}

// True means the key belongs to the table, even if the command turned out to be disabled. Id 0
// stands for no match, so it cannot be used as a command here.
bool CFrameWnd::TranslateAccelerator(uint8_t flags, uint16_t virtualKey)
{
  const unsigned id = FindAccelerator(m_Accelerators, flags, virtualKey);
  if (!id)
    return false;
  ExecuteCommand(id);
  return true;
}

void CFrameWnd::UpdateCommandUI(CCmdUI& state)
{
  UpdateCommandState(*this, state);
}

bool CFrameWnd::ExecuteCommand(unsigned id)
{
  // The leading colons are needed: a plain name would find this member and hide the free function.
  return ::ExecuteCommand(*this, id);
}

void CFrameWnd::UpdateMenu(QMenu* menu)
{
  for (QAction* action : menu->actions()) {
    const unsigned id = CommandOf(action);
    if (!id)
      continue;
    CCmdUI state(id);
    UpdateCommandUI(state);
    ApplyState(action, state);
  }
}

void CFrameWnd::UpdateToolBars()
{
  for (QToolBar* bar : findChildren<QToolBar*>()) {
    // Tests visibility relative to the frame, so bars count even while the frame itself is not yet
    // on screen; hidden bars cost no state queries.
    if (!bar->isVisibleTo(this))
      continue;
    for (QAction* action : bar->actions()) {
      const unsigned id = CommandOf(action);
      if (!id)
        continue;
      CCmdUI state(id);
      UpdateCommandUI(state);
      ApplyState(action, state);
    }
  }
}

CDocument* CFrameWnd::GetActiveDocument() const
{
  CView* view = GetActiveView();
  return view ? view->GetDocument() : nullptr;
}

bool CFrameWnd::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, phase, pCmdUI))
    return true;
  if (CCmdTarget::OnCmdMsg(id, phase, pCmdUI))
    return true;
  CWinApp* app = AfxGetApp();
  return app && app->OnCmdMsg(id, phase, pCmdUI);
}

void CFrameWnd::closeEvent(QCloseEvent* event)
{
  // An ignored event keeps the frame open; an accepted one lets WA_DeleteOnClose delete it.
  if (!OnClose()) {
    event->ignore();
    return;
  }
  event->accept();
}

void CFrameWnd::showEvent(QShowEvent* event)
{
  QMainWindow::showEvent(event);
  // Sets the buttons at once instead of leaving them stale until the next timer tick, up to 200 ms
  // later.
  UpdateToolBars();
}
