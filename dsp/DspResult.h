#pragma once

// What a processing worker did. It converts to true only when the worker ran
// to its end, so callers that treat the result as the designed bool keep
// working; a refusal (bad argument, empty sound: nothing changed) and a stop
// at the cancel query (blocks before it changed) both convert to false and
// are told apart by IsCancelled.

class DspResult {
public:
  enum Code { kRefused, kDone, kCancelled };

  constexpr DspResult(Code code) : m_nCode(code) {}
  constexpr Code GetCode() const { return m_nCode; }
  constexpr bool IsDone() const { return m_nCode == kDone; }
  constexpr bool IsCancelled() const { return m_nCode == kCancelled; }
  constexpr operator bool() const { return m_nCode == kDone; }

private:
  Code m_nCode;
};
