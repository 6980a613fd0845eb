/*
 * Starts with outputs 0 and 1 routed straight through, the rest silent.
 */
#include "engine/TransportState.h"

CTransportState::CTransportState()
{
  for (int c = 0; c < kOutputChannels; ++c) m_nRouting[c] = c < 2 ? c : -1;
}
