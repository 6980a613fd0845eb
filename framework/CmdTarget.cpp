/*
 * Finds the handler for a command id in two lists of id ranges, one for commands and one for
 * updates. ExecuteCommand lets UpdateCommandState settle whether the command is enabled, and only
 * then sends the id down the route to run.
 */
#include "framework/CmdTarget.h"

CCmdTarget::~CCmdTarget() = default;

bool CCmdTarget::OnCmdMsg(unsigned id, EPhase phase, CCmdUI* pCmdUI)
{
  if (phase == EPhase::Update) {
    // The first match in order of mapping wins, so a single id must be mapped before a range that
    // covers it.
    for (const CUpdateEntry& entry : m_Updates)
      if (id >= entry.nFirst && id <= entry.nLast) {
        entry.update(pCmdUI);
        return true;
      }
    return false;
  }
  for (const CCommandEntry& entry : m_Commands)
    if (id >= entry.nFirst && id <= entry.nLast) {
      if (phase == EPhase::Execute)
        entry.command(id);
      return true;
    }
  return false;
}

void CCmdTarget::MapCommand(unsigned id, std::function<void()> handler)
{
  m_Commands.push_back({id, id, [handler = std::move(handler)](unsigned) { handler(); }});
}

void CCmdTarget::MapCommandRange(unsigned first, unsigned last, std::function<void(unsigned)> handler)
{
  m_Commands.push_back({first, last, std::move(handler)});
}

void CCmdTarget::MapUpdate(unsigned id, std::function<void(CCmdUI*)> handler)
{
  m_Updates.push_back({id, id, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(unsigned first, unsigned last, std::function<void(CCmdUI*)> handler)
{
  m_Updates.push_back({first, last, std::move(handler)});
}

void UpdateCommandState(CCmdTarget& route, CCmdUI& state)
{
  route.OnCmdMsg(state.m_nID, CCmdTarget::EPhase::Update, &state);
  // An update handler that set only the check mark or text leaves this false, and the probe then
  // decides.
  if (!state.m_bEnableChanged)
    state.Enable(route.OnCmdMsg(state.m_nID, CCmdTarget::EPhase::Probe, nullptr));
}

bool ExecuteCommand(CCmdTarget& route, unsigned id)
{
  CCmdUI state(id);
  UpdateCommandState(route, state);
  if (!state.m_bEnabled)
    return false;
  return route.OnCmdMsg(id, CCmdTarget::EPhase::Execute, nullptr);
}
