// The editor application: start-up, command loop, commands, display, cycling, unsaved work.
#pragma once
#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/edits.h"
#include "editor/frame_commands.h"
#include "editor/history.h"
#include "editor/loop.h"
#include "editor/session.h"
#include "editor/settings_dialog.h"
#include "editor/startup.h"
#include "editor/trees.h"
#include "editor/unsaved.h"
