#pragma once
// The keys of a "form" section, applied to the window itself.

#include "engine/ObjectTypes.h"

#include <string>

class TSkForm;

const TKeyTable& WindowKeyTable();

// "top", "left", "width" or "height" of the window; a window placed by "top" or "left" keeps
// its place when shown.
void SetFormEdge(TSkForm* form, const std::string& key, int value);
