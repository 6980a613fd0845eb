#pragma once

// The application profile's values as the document's commands keep their
// dialog settings: read with a default and written back, doing nothing
// when no application runs (documents made by tests without one).
//
// Thread: UI only.

#include "framework/WinApp.h"

namespace profilevalues {

inline int ReadInt(const char* section, const char* key, int defaultValue)
{
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileInt(section, key, defaultValue) : defaultValue;
}

inline void WriteInt(const char* section, const char* key, int value)
{
  if (CWinApp* app = AfxGetApp())
    app->WriteProfileInt(section, key, value);
}

inline float ReadFloat(const char* section, const char* key, float defaultValue)
{
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfile().GetProfileFloat(section, key, defaultValue) : defaultValue;
}

inline void WriteFloat(const char* section, const char* key, double value)
{
  if (CWinApp* app = AfxGetApp())
    app->GetProfile().WriteProfileFloat(section, key, static_cast<float>(value));
}

} // namespace profilevalues
