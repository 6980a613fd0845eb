#pragma once

// The program's one document template (resource 128): CQuorvaneDoc shown
// by a CQuorvaneView in a CChildFrame, with the template's strings. The
// application is given this factory at start-up.

#include <memory>

class CDocTemplate;

std::unique_ptr<CDocTemplate> MakeDocumentTemplate();
