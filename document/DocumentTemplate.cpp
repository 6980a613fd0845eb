/*
 * Builds the template from a resource id, its strings and three factories, each of which makes a
 * new document, frame or view per call.
 */
#include "document/DocumentTemplate.h"

#include "document/ChildFrame.h"
#include "document/QuorvaneDoc.h"
#include "document/QuorvaneView.h"
#include "framework/DocTemplate.h"
#include "res/Resource.h"
#include "res/Strings.h"

std::unique_ptr<CDocTemplate> MakeDocumentTemplate()
{
  return std::make_unique<CDocTemplate>(
      IDR_MAINFRAME, res::LoadString(res::IDS_DOC_TEMPLATE), [] { return new CQuorvaneDoc; },
      [] { return new CChildFrame; }, [] { return new CQuorvaneView; });
}
