/*
 * Turns a skin's colours into ready-made Qt drawing objects and keeps them with the skin, so that
 * painting need not rebuild them. The constructor reads every colour once, and the accessor runs
 * it only when the skin holds no set. A set is therefore a snapshot: a changed colour shows only
 * after the skin's pointer has been cleared and the set is requested again.
 */
#include "document/SkinObjects.h"

#include <memory>

#include "document/DrawContext.h"
#include "document/SkinSettings.h"

namespace {

QColor ColorOf(const CSkinSettings& skin, int index)
{
  return CDrawContext::Color(skin.GetColor(index));
}

} // namespace

CSkinObjects::CSkinObjects(const CSkinSettings& skin)
{
  m_brBackGround = QBrush(ColorOf(skin, CSkinSettings::kBackGround));
  m_brBackGroundSample = QBrush(ColorOf(skin, CSkinSettings::kBackGroundSample));
  m_brSelectionActive = QBrush(ColorOf(skin, CSkinSettings::kSelectionActive));
  m_brSelectionInactive = QBrush(ColorOf(skin, CSkinSettings::kSelectionInactive));
  m_penGrid = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kGrid));
  m_penSubGrid = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kSubGrid));
  m_penSelectedGrid = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kSelectedGrid));
  m_penPlaybar = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kPlaybar));
  m_penGridBackGd = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kGridBackGd));
  m_penSubGridBackGd = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kSubGridBackGd));
  m_penLoop = CDrawContext::DottedPen(ColorOf(skin, CSkinSettings::kLoop));
  m_penMarker = CDrawContext::DottedPen(ColorOf(skin, CSkinSettings::kMarker));
  // Each channel's colour index is the base plus c, so the skin needs kChannels consecutive
  // colours from each base: with kSample at 20, channel 15 takes colour 35.
  for (int c = 0; c < kChannels; ++c) {
    m_penSample[c] = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kSample + c));
    m_penSampleSelected[c] = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kSampleSelected + c));
    m_penVolumeAutomation[c] = CDrawContext::SolidPen(ColorOf(skin, CSkinSettings::kVolumeAutomation + c), 2);
  }
  // A font of a family the system lacks falls back to its sans-serif face;
  // Qt always gives a usable font, so there is no second attempt to make.
  m_Font = QFont(QStringLiteral("Tahoma"));
  m_Font.setStyleHint(QFont::SansSerif);
  m_Font.setPixelSize(kFontPixels);
  m_Font.setWeight(QFont::Normal);
}

// The result is a plain reference that holds no share of the set. Call this again after the skin
// drops its objects rather than keeping the old reference.
const CSkinObjects& CSkinObjects::Of(CSkinSettings& skin)
{
  if (!skin.m_pObjects)
    skin.m_pObjects = std::make_shared<const CSkinObjects>(skin);
  return *skin.m_pObjects;
}
