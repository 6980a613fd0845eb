#pragma once

// The update check without windows: the start counter that runs the
// automatic check every fifth start, and the check itself, which asks the
// update server for its version text and says what to show.
//
// The version text's first line is the newest version, compared as a
// whole with this program's; the lines after it are a message shown before
// the version lines. A first line that is empty, longer than
// kMaxVersionLength or holds a control byte is no version text. The shown
// text is valid UTF-8 of at most kMaxShownText bytes, without control bytes
// but the line feed.
//
// Thread: any (the check runs on a worker thread).

#include <cstdint>
#include <stop_token>
#include <string>

#include "app/UrlFile.h"

// What the next start stores in "Auto check counter" and whether it checks.
struct CStartCount {
  int nStore;
  bool bCheck;
};
CStartCount CountStart(int64_t stored);

enum class EUpdateResult {
  Stopped,      // the stop token asked to stop: nothing is shown
  NoConnection, // "Checking for update: unable to connect to server"
  NoNewVersion, // "No new version"
  NewVersion,   // the text, with OK and Cancel
};

struct CUpdateCheckResult {
  EUpdateResult result = EUpdateResult::NoConnection;
  std::string strText;
};

constexpr size_t kMaxVersionLength = 64;
constexpr size_t kMaxShownText = 4096;

// The address of the version text; tests point it at their own server.
std::string GetUpdateCheckUrl();
void SetUpdateCheckUrl(std::string url);

// Runs the check against url.
CUpdateCheckResult CheckForUpdateText(const std::string& url, std::stop_token stop,
                                      CUrlFile::CTimeouts timeouts = CUrlFile::CTimeouts());

// The rules above, for the check and its tests.
bool IsVersionLine(const std::string& line);
std::string MakeShownText(const std::string& text);
