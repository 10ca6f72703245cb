// The editor's one workspace: the library, its frame settings and base
// picture, and the picture being cut, for the whole run.
#pragma once
#include "core/flows.h"

extern Workspace workspace;  // the one the editor's commands, display and cycling work on
