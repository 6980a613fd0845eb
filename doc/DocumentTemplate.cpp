/*
 * Describes the application's document type as one template: a resource id, a loaded string and
 * three factories that each create a new object per call.
 */
#include "doc/DocumentTemplate.h"

#include "app/framework/DocTemplate.h"
#include "doc/ChildFrame.h"
#include "doc/QuorvaneDoc.h"
#include "doc/QuorvaneView.h"
#include "res/Resource.h"
#include "res/Strings.h"

std::unique_ptr<CDocTemplate> MakeDocumentTemplate()
{
  return std::make_unique<CDocTemplate>(
      IDR_MAINFRAME, res::LoadString(res::IDS_DOC_TEMPLATE), [] { return new CQuorvaneDoc; },
      [] { return new CChildFrame; }, [] { return new CQuorvaneView; });
}
