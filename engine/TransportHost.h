#pragma once

// CTransportHost: the transport operations as the document's commands reach
// them (toolbar, menu, keyboard, MIDI). The main frame implements it and
// hands out a pointer; the document never includes the main frame.
//
// Thread: UI only.

class CTransportHost {
public:
  virtual void Play() = 0;
  virtual void PlayFromStart() = 0;
  virtual void Stop() = 0;
  virtual void Pause() = 0;
  virtual void Rewind() = 0;
  virtual void FastForward() = 0;
  virtual bool IsPlaying() const = 0;

protected:
  ~CTransportHost() = default;
};
