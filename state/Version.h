#pragma once

// The program's version, as the About box, the settings file and the
// version chunk of saved files show it.
constexpr const char* kQuorvaneVersion = "1.3.0.0";
