#pragma once

// CTransportHost: the transport operations of the main frame, which owns
// playback. The document's transport commands (Play, Stop, Pause, Play
// from start, Rewind, Fast forward, Space, the media keys, the MIDI
// remote) call these; the main frame implements them once the audio
// output exists and hands out the pointer through
// CMainFrameHost::GetTransportHost. A null host means nothing can play:
// the transport commands are then disabled.
//
// Thread: UI only.

class CTransportHost {
public:
  virtual ~CTransportHost() = default;
  // The active document becomes the playing one, from its play cursor or
  // the start of its selection.
  virtual void Play() = 0;
  // The active document plays from its first frame, ignoring the
  // selection and the loop bounds.
  virtual void PlayFromStart() = 0;
  // Playing stops; the playing document's cursor returns to its play
  // cursor. The output device keeps running.
  virtual void Stop() = 0;
  // Pauses where the play position is (the next Play resumes there), or
  // plays when not playing.
  virtual void Pause() = 0;
  // Toggle the rewind and fast-forward modes, starting playback first
  // when neither runs.
  virtual void Rewind() = 0;
  virtual void FastForward() = 0;
  virtual bool IsPlaying() const = 0;
};
