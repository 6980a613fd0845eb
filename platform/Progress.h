#pragma once

// The progress callback pair: a plain function taking a fraction 0..1 and a
// context pointer, and that context. Set by the caller of a long operation on
// the object doing it; called once per block.

using PFNPROGRESS = void (*)(float fraction, void* context);

struct ProgressCallback {
  PFNPROGRESS pfn = nullptr;
  void* context = nullptr;

  void Report(float fraction) const
  {
    if (pfn)
      pfn(fraction, context);
  }
  explicit operator bool() const { return pfn != nullptr; }
};
