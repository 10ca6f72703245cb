// The editor application: start-up, command loop, commands, display, cycling.
#pragma once
#include "editor/commands.h"
#include "editor/cycle.h"
#include "editor/display.h"
#include "editor/startup.h"
