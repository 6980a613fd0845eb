#pragma once

// The progress callback pair: a plain function taking a fraction 0..1 and a
// context pointer, and that context. Set by the caller of a long operation on
// the object doing it; called once per block.
//
// A long operation that can stop half-way also asks the optional cancel
// query, with the same context, once per block; when it answers true the
// operation stops at that block boundary and reports that it was cancelled
// (what it changed before stays changed: the caller's undo record restores it).

using PFNPROGRESS = void (*)(float fraction, void* context);
using PFNCANCEL = bool (*)(void* context);

struct ProgressCallback {
  PFNPROGRESS pfn = nullptr;
  void* context = nullptr;
  PFNCANCEL pfnCancel = nullptr;

  void Report(float fraction) const
  {
    if (pfn)
      pfn(fraction, context);
  }
  // True when the owner of the operation asked it to stop.
  bool IsCancelled() const { return pfnCancel != nullptr && pfnCancel(context); }
  explicit operator bool() const { return pfn != nullptr; }
};
