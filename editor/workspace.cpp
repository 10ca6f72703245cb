// The editor's workspace, in its start-up state.
#include "editor/workspace.h"

Workspace workspace;
