/*
 * Saves the list of open documents with their view state and window placement to the profile, and
 * reads it back one entry at a time. A reader checks ReadLastOpenedOk, takes the limit from
 * ReadLastOpenedCount and calls ReadLastOpenedEntry for indexes below it. Entries come back as
 * stored, so SanitizeLastOpened is a separate step to run before the values are used. Reader and
 * writer share the key stems and Key, which must stay in step.
 */
#include "state/LastOpened.h"

#include "platform/Numbers.h"
#include "state/Profile.h"

namespace {

constexpr const char* kSection = "Last Opened";

// Pads the index to at least two digits: 3 gives "FileName#03", while 100 gives "FileName#100".
std::string Key(const char* stem, int index)
{
  return platform::FormatC("%s%2.2d", stem, index);
}

bool IsPowerOfTwoUpTo(int value, int limit)
{
  // A power of two has a single bit set, so clearing its lowest bit leaves 0: 8 & 7 is 0, but 6 &
  // 5 is 4. The lower bound must be tested first, since 0 would pass the bit test.
  return value >= 1 && value <= limit && (value & (value - 1)) == 0;
}

} // namespace

bool ReadLastOpenedOk(const CProfile& profile)
{
  return profile.GetProfileBool(kSection, "Ok", false);
}

int ReadLastOpenedCount(const CProfile& profile)
{
  const int n = profile.GetProfileInt(kSection, "Number", 0);
  if (n < 0)
    return 0;
  return n > kMaxLastOpened ? kMaxLastOpened : n;
}

CLastOpenedDocument ReadLastOpenedEntry(const CProfile& profile, int i)
{
  CLastOpenedDocument d;
  d.strFileName = profile.GetProfileString(kSection, Key("FileName#", i), "");
  d.nSelStart = profile.GetProfileInt(kSection, Key("SelStart#", i), 0);
  d.nSelStop = profile.GetProfileInt(kSection, Key("SelStop#", i), 0);
  d.nPlayBar = profile.GetProfileInt(kSection, Key("PlayBar#", i), 0);
  d.nFirst = profile.GetProfileInt(kSection, Key("First#", i), 0);
  d.nZoom = profile.GetProfileInt(kSection, Key("Zoom#", i), 1);
  d.nAmpZoom = profile.GetProfileInt(kSection, Key("AmpZoom#", i), 1);
  // The default 0 is SW_HIDE, which SanitizeLastOpened turns into SW_SHOWNORMAL.
  d.nFlag = profile.GetProfileInt(kSection, Key("Flag", i), 0);
  d.nTop = profile.GetProfileInt(kSection, Key("Top#", i), 0);
  d.nBottom = profile.GetProfileInt(kSection, Key("Bottom#", i), 200);
  d.nRight = profile.GetProfileInt(kSection, Key("Right#", i), 500);
  d.nLeft = profile.GetProfileInt(kSection, Key("Left#", i), 0);
  return d;
}

void WriteLastOpened(const CProfile& profile, bool remember,
                     const std::vector<CLastOpenedDocument>& documents)
{
  if (!remember) {
    profile.WriteProfileBool(kSection, "Ok", false);
    profile.WriteProfileInt(kSection, "Number", 0);
    return;
  }
  profile.WriteProfileBool(kSection, "Ok", true);
  profile.WriteProfileInt(kSection, "Number", static_cast<int>(documents.size()));
  for (size_t n = 0; n < documents.size(); ++n) {
    const CLastOpenedDocument& d = documents[n];
    const int i = static_cast<int>(n);
    profile.WriteProfileString(kSection, Key("FileName#", i), d.strFileName);
    profile.WriteProfileInt(kSection, Key("SelStart#", i), d.nSelStart);
    profile.WriteProfileInt(kSection, Key("SelStop#", i), d.nSelStop);
    profile.WriteProfileInt(kSection, Key("PlayBar#", i), d.nPlayBar);
    profile.WriteProfileInt(kSection, Key("First#", i), d.nFirst);
    profile.WriteProfileInt(kSection, Key("Zoom#", i), d.nZoom);
    profile.WriteProfileInt(kSection, Key("AmpZoom#", i), d.nAmpZoom);
    profile.WriteProfileInt(kSection, Key("Top#", i), d.nTop);
    profile.WriteProfileInt(kSection, Key("Bottom#", i), d.nBottom);
    profile.WriteProfileInt(kSection, Key("Right#", i), d.nRight);
    profile.WriteProfileInt(kSection, Key("Left#", i), d.nLeft);
    profile.WriteProfileInt(kSection, Key("Flag", i), d.nFlag);
  }
}

void SanitizeLastOpened(CLastOpenedDocument& d)
{
  const CLastOpenedDocument defaults;
  if (d.nZoom == 0)
    d.nZoom = 1;
  if (!IsPowerOfTwoUpTo(d.nAmpZoom, 16384))
    d.nAmpZoom = 1;
  if (d.nFlag != SW_SHOWNORMAL && d.nFlag != SW_SHOWMINIMIZED && d.nFlag != SW_SHOWMAXIMIZED)
    d.nFlag = SW_SHOWNORMAL;
  // The four edges are replaced together, since mixing stored and default edges could give another
  // empty rectangle. Left 600 with right 500 yields top 0, bottom 200, right 500, left 0.
  if (d.nLeft < 0 || d.nTop < 0 || d.nRight <= d.nLeft || d.nBottom <= d.nTop) {
    d.nTop = defaults.nTop;
    d.nBottom = defaults.nBottom;
    d.nRight = defaults.nRight;
    d.nLeft = defaults.nLeft;
  }
}
