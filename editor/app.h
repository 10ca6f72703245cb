// The editor application: start-up, command loop, commands, display, cycling.
#pragma once
#include "editor/startup.h"
#include "editor/commands.h"
#include "editor/display.h"
#include "editor/cycle.h"
